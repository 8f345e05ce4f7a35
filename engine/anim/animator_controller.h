#pragma once
// An animator controller: parameters, states playing clips, and transitions between them.
// A data asset:
//
//   {"type": "AnimatorController", "fields": {
//      "parameters": [{"name": "Depart", "type": "Trigger"},
//                     {"name": "Movement Multiplier", "type": "Float", "default": 1}],
//      "defaultState": "Parked",                          (else the first state)
//      "states": [{"name": "Parked", "clip": "animations/car_parked.json"},
//                 {"name": "Run", "clip": "...", "speed": 1, "speedParameter": "Movement Multiplier"}],
//      "transitions": [
//        {"from": "Parked", "to": "Departing", "conditions": [{"parameter": "Depart", "mode": "If"}]},
//        {"from": "Departing", "to": "Away", "hasExitTime": true, "exitTime": 1},
//        {"from": "Any State", "to": "Spawn", "conditions": [{"parameter": "Spawn", "mode": "If"}],
//         "duration": 0.1, "offset": 0}]}}
//
// Parameter types: Trigger, Bool, Float, Int. Condition modes: If / IfNot (bool or trigger),
// Greater / Less (float or int), Equals / NotEqual (int). A transition fires when all its
// conditions hold and, with hasExitTime, once the state's normalised time reaches exitTime
// (each loop for a looping clip with exitTime < 1). The triggers it tests are consumed.
// "Any State" transitions are tried before the current state's own, in file order.
// duration (seconds) cross-fades into the new state, which starts at offset (normalised).
// A state plays its clip at speed × speedParameter (when named) × the animator's speed.

#include "engine/anim/animation_clip.h"
#include "engine/assets/assets.h"

#include <string>
#include <vector>

namespace engine {

enum class AnimatorParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };
enum class AnimatorConditionMode { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };

}  // namespace engine

template <>
struct engine::EnumTraits<engine::AnimatorParameterType> {
    static constexpr std::pair<std::string_view, int> values[] = {{"Float", 1}, {"Int", 3}, {"Bool", 4}, {"Trigger", 9}};
};
template <>
struct engine::EnumTraits<engine::AnimatorConditionMode> {
    static constexpr std::pair<std::string_view, int> values[] = {{"If", 1},   {"IfNot", 2},  {"Greater", 3},
                                                                  {"Less", 4}, {"Equals", 6}, {"NotEqual", 7}};
};

namespace engine {

struct AnimatorParameterDef {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultValue = 0.0f;  // bool and trigger: non-zero is true
    int hash = 0;               // Animator::StringToHash(name)
};

// A parameter's default may be a number or true/false, so it is read by hand.
template <>
struct FieldCodec<AnimatorParameterDef> {
    static bool Read(const Json& j, AnimatorParameterDef& out, LoadContext& ctx);
};

struct AnimatorConditionDef {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;
    int parameterIndex = -1;  // resolved after loading
    static void Reflect(TypeBuilder<AnimatorConditionDef>& t) {
        t.Field("parameter", &AnimatorConditionDef::parameter)
            .Field("mode", &AnimatorConditionDef::mode)
            .Field("threshold", &AnimatorConditionDef::threshold);
    }
};

struct AnimatorStateDef {
    std::string name;
    AnimationClip* clip = nullptr;  // none: an empty state one second long
    float speed = 1.0f;
    std::string speedParameter;
    int hash = 0;
    int speedParameterIndex = -1;
    static void Reflect(TypeBuilder<AnimatorStateDef>& t) {
        t.Field("name", &AnimatorStateDef::name)
            .Field("clip", &AnimatorStateDef::clip)
            .Field("speed", &AnimatorStateDef::speed)
            .Field("speedParameter", &AnimatorStateDef::speedParameter);
    }
};

struct AnimatorTransitionDef {
    std::string from;  // a state name or "Any State"
    std::string to;
    std::vector<AnimatorConditionDef> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;  // normalised
    float duration = 0.0f;  // seconds
    float offset = 0.0f;    // normalised start in the destination
    bool canTransitionToSelf = true;  // Any State only
    int fromIndex = -1;  // -1: any state
    int toIndex = -1;
    bool valid = false;
    static void Reflect(TypeBuilder<AnimatorTransitionDef>& t) {
        t.Field("from", &AnimatorTransitionDef::from)
            .Field("to", &AnimatorTransitionDef::to)
            .Field("conditions", &AnimatorTransitionDef::conditions)
            .Field("hasExitTime", &AnimatorTransitionDef::hasExitTime)
            .Field("exitTime", &AnimatorTransitionDef::exitTime)
            .Field("duration", &AnimatorTransitionDef::duration)
            .Field("offset", &AnimatorTransitionDef::offset)
            .Field("canTransitionToSelf", &AnimatorTransitionDef::canTransitionToSelf);
    }
};

class AnimatorController : public Asset {
public:
    static constexpr std::string_view ANY_STATE = "Any State";

    std::vector<AnimatorParameterDef> parameters;
    std::vector<AnimatorStateDef> states;
    std::vector<AnimatorTransitionDef> transitions;
    std::string defaultState;

    // Resolved by OnLoaded (or Resolve, for controllers built in code).
    int defaultStateIndex = -1;
    std::vector<int> anyStateTransitions;             // indices into transitions
    std::vector<std::vector<int>> stateTransitions;   // per state

    int FindParameter(int hash) const;
    int FindState(int hash) const;

    static void Reflect(TypeBuilder<AnimatorController>& t);
    void OnLoaded() override { Resolve(); }
    // Checks names and links everything by index; problems are logged with the file name and
    // the broken transition or parameter is left out.
    void Resolve();
};

}  // namespace engine
