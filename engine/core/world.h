#pragma once
// The world: every scene object, the per-frame dispatch lists, routines and the frame loop.
//
// One frame (Tick):
//   1 Phase::Input hooks
//   2 fixed steps (at most maxFixedSteps): FixedUpdate, Phase::FixedStep, Phase::Physics (triggers)
//   3 Update (the tween runner's Frame channel is its own Update), Phase::PostUpdate
//   4 routines resumed
//   5 Phase::Animation (animators advance and fire their events)
//   6 LateUpdate, Phase::PostLateUpdate
//   7 Phase::Render
//   8 destroys, Phase::EndOfFrame
// Pending Start calls run before the fixed steps and before Update.

#include "engine/core/game_object.h"
#include "engine/core/routine.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace engine {

enum class Phase { Input, FixedStep, Physics, PostUpdate, Animation, PostLateUpdate, Render, EndOfFrame, Count };

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world new objects go to. The first World made becomes current; a World that is
    // destroyed while current leaves none.
    static World& Current();
    static World* CurrentOrNull();
    static void SetCurrent(World* world);
    // Unique for the run; services that hook a world use it to notice a new one.
    uint64_t serial() const { return serialNumber; }

    // One frame of unscaledDelta real seconds (clamped to Time::maximumDeltaTime).
    void Tick(float unscaledDelta);
    // n frames of dt each (headless driving, tests).
    void StepFrames(int n, float dt = 1.0f / 60.0f);
    int maxFixedSteps = 8;
    // Share of a fixed step left in the accumulator, for render interpolation.
    float fixedStepFraction() const;

    int AddPhaseHook(Phase phase, std::function<void()> fn);
    void RemovePhaseHook(int id);

    void Destroy(GameObject* object);
    void Destroy(Component* component);
    void DestroyImmediate(GameObject* object);
    void FlushDestroys();

    // Scene roots in creation order (persistent ones included).
    const std::vector<GameObject*>& roots() const { return rootObjects; }
    void DontDestroyOnLoad(GameObject* object);
    // Destroys every root that is not persistent, immediately.
    void UnloadScene();
    // Destroys everything, immediately.
    void Clear();

    void BroadcastApplicationFocus(bool focus);
    void BroadcastApplicationQuit();
    RoutineScheduler& routines() { return scheduler; }

    // First root named so (active or not).
    GameObject* FindRoot(std::string_view name) const;
    // First object named so anywhere (depth first over roots).
    GameObject* Find(std::string_view name) const;
    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (GameObject* r : rootObjects)
            if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (GameObject* r : rootObjects) r->GetComponentsInChildren<T>(out, includeInactive);
        return out;
    }
    int ObjectCount() const { return static_cast<int>(objects.size()); }

    // Template building: objects created between Begin and End stay dormant; EndStaging(root)
    // wakes the root's subtree in hierarchy order if it is active.
    GameObject* CreateStaged(std::string name);
    void EndStaging(GameObject* root, Transform* parent, bool worldPositionStays = false);

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    GameObject* CreateObject(std::string name, Transform* parent, bool stagedRoot);
    void AddRoot(GameObject* g);
    void RemoveRoot(GameObject* g);
    void Register(Component& c);
    void Unregister(Component& c);
    void QueueStart(Component& c);
    void RunStarts();
    void RunList(int list);
    void CompactLists();
    void RunHooks(Phase p);
    void TearDown(GameObject* g);
    void DestroyRoots(const std::vector<GameObject*>& roots);
    void Broadcast(const std::function<void(Component&)>& fn);

    std::vector<std::unique_ptr<GameObject>> objects;
    std::vector<GameObject*> rootObjects;
    std::vector<Component*> lists[3];
    bool listsDirty = false;
    std::vector<Ref<Component>> startQueue;
    std::vector<Ref<GameObject>> destroyQueue;
    std::vector<Ref<Component>> componentDestroyQueue;
    struct Hook {
        int id;
        Phase phase;
        std::function<void()> fn;
    };
    std::vector<Hook> hooks;
    int nextHookId = 1;
    RoutineScheduler scheduler;
    float fixedAccumulator = 0.0f;
    uint64_t serialNumber;
    int dispatchDepth = 0;
};

}  // namespace engine
