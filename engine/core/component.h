#pragma once
// Base of every component. Lifecycle, in the frame order of the world:
//   Awake       once, when the object is first active in the hierarchy (at once if created active)
//   OnEnable    each time the component becomes active and enabled
//   Start       once, before its first Update
//   FixedUpdate / Update / LateUpdate   every frame while active and enabled
//   OnDisable   when it stops being active and enabled
//   OnDestroy   when destroyed (only if it was awoken)
// Only the per-frame hooks a class overrides are dispatched (see HookMaskOf).

#include "engine/core/object.h"
#include "engine/core/routine.h"

#include <cstdint>
#include <type_traits>

namespace engine {

class GameObject;
class Transform;
class Collider;
class World;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *owner; }
    Transform& transform() const;
    World& world() const;

    bool enabled() const { return isEnabled; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;
    bool awoken() const { return wasAwoken; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnApplicationFocus(bool) {}
    // Once, when the program is about to quit (window closed, quit request, SIGINT/SIGTERM).
    virtual void OnApplicationQuit() {}

    // Starts a routine hosted by this component. Fails (logged, empty handle) when the object
    // is inactive. It is stopped when the object is deactivated or destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();
    bool IsRoutineRunning(RoutineHandle handle) const;

    enum Hook : uint32_t { HookFixedUpdate = 1, HookUpdate = 2, HookLateUpdate = 4 };

private:
    friend class GameObject;
    friend class World;
    GameObject* owner = nullptr;
    uint32_t hooks = 0;
    bool isEnabled = true;
    bool wasAwoken = false;
    bool wasStarted = false;
    bool startQueued = false;
    bool isLive = false;  // OnEnable ran, OnDisable not yet
    bool isDestroying = false;
    int listIndex[3] = {-1, -1, -1};
};

// Which per-frame hooks T overrides (an inherited base implementation counts as overridden).
template <typename T>
constexpr uint32_t HookMaskOf() {
    uint32_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= Component::HookFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= Component::HookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= Component::HookLateUpdate;
    return m;
}

}  // namespace engine
