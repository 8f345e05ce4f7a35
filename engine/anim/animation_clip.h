#pragma once
// An animation clip: keyframed tracks on named nodes under the animated object, and events at
// given times. A data asset:
//
//   {"type": "AnimationClip", "fields": {
//      "length": 1.5, "loop": false,                      (length: defaults to the last key or event)
//      "tracks": [
//        {"path": "Body", "property": "position", "interpolation": "linear",
//         "keys": [{"t": 0, "v": [0, 0, 0]}, {"t": 1.5, "v": [0, 0, 12]}]},
//        {"path": "Body", "property": "rotation", "keys": [{"t": 0, "v": [0, 90, 0]}]},   (Euler degrees)
//        {"path": "Flag", "property": "active", "keys": [{"t": 0, "v": true}, {"t": 1, "v": false}]}],
//      "events": [{"time": 1.0, "function": "ResetStorage"}]}}
//
// path is relative to the animated object ("" is the object itself; "A/B" a grandchild).
// property: position, rotation, scale (local values) or active. interpolation: linear
// (default), constant (holds each key until the next) or smooth (eased in and out between keys).
// active tracks always hold. Times are seconds.

#include "engine/assets/assets.h"
#include "engine/core/math.h"

#include <string>
#include <vector>

namespace engine {

enum class AnimatedProperty { Position, Rotation, Scale, Active };
enum class KeyInterpolation { Linear, Constant, Smooth };

}  // namespace engine

template <>
struct engine::EnumTraits<engine::AnimatedProperty> {
    static constexpr std::string_view names[] = {"position", "rotation", "scale", "active"};
};
template <>
struct engine::EnumTraits<engine::KeyInterpolation> {
    static constexpr std::string_view names[] = {"linear", "constant", "smooth"};
};

namespace engine {

struct AnimationKey {
    float time = 0.0f;
    Vector3 vector{0.0f};           // position, scale
    Quaternion rotation{1, 0, 0, 0};
    bool active = true;
};

struct AnimationTrack {
    std::string path;
    AnimatedProperty property = AnimatedProperty::Position;
    KeyInterpolation interpolation = KeyInterpolation::Linear;
    std::vector<AnimationKey> keys;  // sorted by time, at least one

    // Value at time t (seconds, already wrapped or clamped into the clip).
    Vector3 SampleVector(float t) const;
    Quaternion SampleRotation(float t) const;
    bool SampleActive(float t) const;
};

struct AnimationEventDef {
    float time = 0.0f;
    std::string function;  // a name registered with AnimationEvents
    static void Reflect(TypeBuilder<AnimationEventDef>& t) {
        t.Field("time", &AnimationEventDef::time).Field("function", &AnimationEventDef::function);
    }
};

class AnimationClip : public Asset {
public:
    float length = -1.0f;  // seconds; negative: taken from the keys and events
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEventDef> events;  // sorted by time after loading

    static void Reflect(TypeBuilder<AnimationClip>& t);
    void OnLoaded() override;
};

// Tracks are read by hand: a key's value depends on the track's property.
template <>
struct FieldCodec<AnimationTrack> {
    static bool Read(const Json& j, AnimationTrack& out, LoadContext& ctx);
};

}  // namespace engine
