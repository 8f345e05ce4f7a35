#pragma once
// Plays an AnimatorController on its object: parameters drive transitions between states, the
// current state's clip poses the named child nodes, and clip events call registered methods on
// the object's components (AnimationEvents). Advanced once per frame in Phase::Animation, after
// Update and the routines, by scaled time (or unscaled, with updateMode UnscaledTime) × speed.
//
// Nodes the controller's clips animate are bound on first play; each frame every bound property
// is written from the current state, or back to its value at binding when the state does not
// animate it. A cross-fade blends both states (positions and scales linearly, rotations by
// slerp, active flags switch at the half-way point); events of both states fire during it, and
// no other transition starts until it ends (triggers set meanwhile wait).
// Disabling the animator or deactivating its object resets it to the default state with
// default parameters (keepAnimatorStateOnDisable keeps them).

#include "engine/anim/animator_controller.h"
#include "engine/core/component.h"

#include <string_view>
#include <vector>

namespace engine {

enum class AnimatorUpdateMode { Normal, UnscaledTime };

}  // namespace engine

template <>
struct engine::EnumTraits<engine::AnimatorUpdateMode> {
    static constexpr std::string_view names[] = {"Normal", "UnscaledTime"};
};

namespace engine {

class Animator : public Component {
public:
    AnimatorController* controller = nullptr;
    float speed = 1.0f;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    bool keepAnimatorStateOnDisable = false;

    // The id parameters and states are known by (a stable 32-bit hash of the name).
    static int StringToHash(std::string_view name);

    void SetTrigger(std::string_view name) { SetBoolean(StringToHash(name), name, true, true); }
    void SetTrigger(int id) { SetBoolean(id, {}, true, true); }
    void ResetTrigger(std::string_view name) { SetBoolean(StringToHash(name), name, false, true); }
    void ResetTrigger(int id) { SetBoolean(id, {}, false, true); }
    void SetBool(std::string_view name, bool v) { SetBoolean(StringToHash(name), name, v, false); }
    void SetBool(int id, bool v) { SetBoolean(id, {}, v, false); }
    bool GetBool(std::string_view name) const { return GetBoolean(StringToHash(name), name); }
    bool GetBool(int id) const { return GetBoolean(id, {}); }
    void SetFloat(std::string_view name, float v) { SetNumber(StringToHash(name), name, v, AnimatorParameterType::Float); }
    void SetFloat(int id, float v) { SetNumber(id, {}, v, AnimatorParameterType::Float); }
    float GetFloat(std::string_view name) const { return GetNumber(StringToHash(name), name, AnimatorParameterType::Float); }
    float GetFloat(int id) const { return GetNumber(id, {}, AnimatorParameterType::Float); }
    void SetInteger(std::string_view name, int v) { SetNumber(StringToHash(name), name, float(v), AnimatorParameterType::Int); }
    void SetInteger(int id, int v) { SetNumber(id, {}, float(v), AnimatorParameterType::Int); }
    int GetInteger(std::string_view name) const { return int(GetNumber(StringToHash(name), name, AnimatorParameterType::Int)); }
    int GetInteger(int id) const { return int(GetNumber(id, {}, AnimatorParameterType::Int)); }
    bool HasParameter(std::string_view name) const;

    // Jumps to a state at once (no cross-fade), at normalizedTime. Unknown names are logged.
    void Play(std::string_view state, float normalizedTime = 0.0f);
    void Play(int stateHash, float normalizedTime = 0.0f);

    // Current state ("" before the first frame or without a controller); during a cross-fade,
    // the state being left.
    std::string_view GetCurrentStateName() const;
    bool IsInState(std::string_view name) const { return GetCurrentStateName() == name; }
    std::string_view GetNextStateName() const;  // "" unless cross-fading
    bool IsInTransition() const { return next >= 0; }
    float GetCurrentNormalizedTime() const;

    // A node of the animated model by name, searched depth first under the animator's object
    // (the object itself included); null when there is none. For bones such as a foot.
    Transform* GetBoneTransform(std::string_view nodeName) const;

    // Replaces the controller: bindings, parameters and state start afresh.
    void SetController(AnimatorController* c);
    // Binds the clips' nodes again, taking their present values as the values to return to.
    void Rebind();

    // One step of dt seconds (already scaled). Called by the animation phase.
    void Advance(float dt);

    static void Reflect(TypeBuilder<Animator>& t);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Param {
        AnimatorParameterType type;
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };
    struct Binding {
        Ref<GameObject> node;
        AnimatedProperty property;
        Vector3 restVector{0.0f};
        Quaternion restRotation{1, 0, 0, 0};
        bool restActive = true;
    };
    struct Value {
        Vector3 v;
        Quaternion q;
        bool active;
    };
    struct Playing {
        int state = -1;
        float time = 0.0f;    // seconds into the state, unwrapped
        float cursor = 0.0f;  // events up to here have fired
        bool inclusive = true;  // an event exactly at cursor is still due
    };

    friend class AnimatorSystem;
    void SetBoolean(int id, std::string_view name, bool v, bool trigger);
    bool GetBoolean(int id, std::string_view name) const;
    void SetNumber(int id, std::string_view name, float v, AnimatorParameterType type);
    float GetNumber(int id, std::string_view name, AnimatorParameterType type) const;
    // The parameter id names, if it has one of the given types; otherwise warns once and gives null.
    Param* Lookup(int id, std::string_view name, AnimatorParameterType a, AnimatorParameterType b) const;
    bool FirstWarning(int key) const;  // true the first time key is seen
    void Sync() const;
    void ResetParameters() const;
    void ResetState() const;
    void EnsureBound();
    float StateLength(int state) const;
    float StateSpeed(int state) const;
    void Enter(Playing& p, int state, float normalized) const;
    void CollectEvents(Playing& p);
    bool ConditionsHold(const AnimatorTransitionDef& t) const;
    bool ExitTimeReached(const AnimatorTransitionDef& t, float prevTime) const;
    int PickTransition(float prevTime) const;
    void StartTransition(int index);
    void Sample(const Playing& p, std::vector<Value>& out) const;
    void WritePose();
    void FireEvents();

    mutable const AnimatorController* syncedController = nullptr;
    mutable std::vector<Param> params;
    std::vector<Binding> bindings;
    std::vector<std::vector<int>> trackBinding;  // per state, per clip track: binding index or -1
    std::vector<Value> poseA, poseB;
    std::vector<const AnimationEventDef*> pendingEvents;
    mutable std::vector<int> warned;
    mutable Playing current, nextPlaying;
    mutable int next = -1;  // transition index being cross-faded, -1 when none
    mutable float transitionElapsed = 0.0f;
    mutable bool bound = false;
    int systemSlot = -1;
};

}  // namespace engine
