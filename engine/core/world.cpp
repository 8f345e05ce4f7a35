/*
 * Owns the game objects and drives them frame by frame. Objects live in one unordered table, with
 * a separate ordered list of the parentless ones; components sit in three dispatch lists, one for
 * each update callback, and are called only once they have been started. Tick advances the shared
 * Time fields, then runs the phases in a set order, and carries out queued destroys near its end.
 * Callbacks may create, disable or destroy things while they run, so the loops that call them walk
 * by index or over Ref copies, and the dispatch lists keep null slots until no dispatch is
 * running.
 */
#include "engine/core/world.h"

#include "engine/core/log.h"
#include "engine/core/time.h"

#include <algorithm>

namespace engine {
namespace {
World* currentWorld = nullptr;
uint64_t worldSerials = 0;
}  // namespace

World::World() : serialNumber(++worldSerials) {
    if (!currentWorld) currentWorld = this;
}

World::~World() {
    // Clear comes before currentWorld is let go, so OnDestroy callbacks can still reach this world
    // through Current().
    Clear();
    scheduler.Clear();
    if (currentWorld == this) currentWorld = nullptr;
}

World& World::Current() {
    if (!currentWorld) {
        // A program that forgot to make one still gets a usable world rather than a crash.
        static World fallback;
        // The constructor has already done this on the first call; the assignment matters later,
        // when the static exists but the current world has gone.
        currentWorld = &fallback;
    }
    return *currentWorld;
}

World* World::CurrentOrNull() { return currentWorld; }
void World::SetCurrent(World* world) { currentWorld = world; }

GameObject* World::CreateObject(std::string name, Transform* parent, bool stagedRoot) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject* g = owned.get();
    // worldIndex is the object's slot in objects. DestroyImmediate relies on it to free an object
    // without searching, so the two must change together.
    g->worldIndex = static_cast<int>(objects.size());
    g->staged = stagedRoot;
    objects.push_back(std::move(owned));
    // A parent that belongs to another world is ignored and the object becomes a root here.
    if (parent && &parent->gameObject().world() == this) {
        g->xform.parentT = parent;
        parent->children.push_back(&g->xform);
    } else {
        AddRoot(g);
    }
    g->RecomputeActivation();
    return g;
}

GameObject* World::CreateStaged(std::string name) { return CreateObject(std::move(name), nullptr, true); }

void World::EndStaging(GameObject* root, Transform* parent, bool worldPositionStays) {
    if (!root || !root->IsAlive()) return;
    root->xform.SetParent(parent, worldPositionStays);
    root->staged = false;
    root->RecomputeActivation();
}

void World::AddRoot(GameObject* g) { rootObjects.push_back(g); }

void World::RemoveRoot(GameObject* g) {
    auto it = std::find(rootObjects.begin(), rootObjects.end(), g);
    if (it != rootObjects.end()) rootObjects.erase(it);
}

void World::Register(Component& c) {
    for (int l = 0; l < 3; ++l) {
        // Bit l of hooks asks for list l: 0 is FixedUpdate, 1 Update, 2 LateUpdate. Hooks of 5
        // (binary 101) therefore enter lists 0 and 2. A listIndex of 0 or more means already
        // listed, so registering twice adds nothing.
        if (!(c.hooks & (1u << l)) || c.listIndex[l] >= 0) continue;
        c.listIndex[l] = static_cast<int>(lists[l].size());
        lists[l].push_back(&c);
    }
}

void World::Unregister(Component& c) {
    for (int l = 0; l < 3; ++l) {
        if (c.listIndex[l] < 0) continue;
        // The slot is emptied, not erased: erasing would shift the components behind it, making
        // their listIndex wrong and upsetting a RunList in progress.
        lists[l][static_cast<size_t>(c.listIndex[l])] = nullptr;
        c.listIndex[l] = -1;
        listsDirty = true;
    }
}

void World::CompactLists() {
    if (!listsDirty || dispatchDepth > 0) return;
    for (auto& list : lists) {
        size_t w = 0;
        // Closes the gaps in place and keeps the order: [A, null, B] becomes [A, B], and B's
        // listIndex drops from 2 to 1.
        for (size_t r = 0; r < list.size(); ++r) {
            if (!list[r]) continue;
            list[w] = list[r];
            int l = static_cast<int>(&list - lists);
            list[w]->listIndex[l] = static_cast<int>(w);
            ++w;
        }
        list.resize(w);
    }
    listsDirty = false;
}

void World::QueueStart(Component& c) {
    if (c.startQueued) return;
    c.startQueued = true;
    startQueue.emplace_back(&c);
}

void World::RunStarts() {
    // Starts may enable more components; keep going until none is pending.
    while (!startQueue.empty()) {
        std::vector<Ref<Component>> batch;
        batch.swap(startQueue);
        for (auto& r : batch) {
            Component* c = r.Get();
            if (!c) continue;
            // Cleared before the active check, so a component skipped here because it is inactive
            // can be queued again later.
            c->startQueued = false;
            if (c->wasStarted || c->isDestroying) continue;
            if (!c->isActiveAndEnabled()) continue;  // queued again when enabled
            // Set before the call, so a Start that gets its own component queued again does not
            // run twice.
            c->wasStarted = true;
            c->Start();
        }
    }
}

void World::RunList(int l) {
    ++dispatchDepth;
    // The count is fixed up front, so components added by a callback wait for the next run. The
    // list cannot shrink meanwhile, because CompactLists does nothing while dispatchDepth is above
    // zero.
    size_t count = lists[l].size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = lists[l][i];
        if (!c || !c->wasStarted) continue;
        switch (l) {
            case 0: c->FixedUpdate(); break;
            case 1: c->Update(); break;
            default: c->LateUpdate(); break;
        }
    }
    --dispatchDepth;
    CompactLists();
}

void World::RunHooks(Phase p) {
    for (size_t i = 0; i < hooks.size(); ++i) {
        if (hooks[i].phase != p) continue;
        auto fn = hooks[i].fn;  // a hook may add or remove hooks
        fn();
    }
}

int World::AddPhaseHook(Phase phase, std::function<void()> fn) {
    int id = nextHookId++;
    hooks.push_back({id, phase, std::move(fn)});
    return id;
}

void World::RemovePhaseHook(int id) {
    std::erase_if(hooks, [id](const Hook& h) { return h.id == id; });
}

float World::fixedStepFraction() const { return Time::fixedDeltaTime > 0 ? fixedAccumulator / Time::fixedDeltaTime : 0.0f; }

void World::Tick(float unscaledDelta) {
    // Remembered so that ticking one world from inside another's frame gives the outer one back at
    // the end. If none was current, this world stays current.
    World* previous = currentWorld;
    currentWorld = this;
    if (unscaledDelta < 0) unscaledDelta = 0;
    unscaledDelta = std::min(unscaledDelta, Time::maximumDeltaTime);
    Time::frameCount += 1;
    Time::unscaledDeltaTime = unscaledDelta;
    Time::unscaledTime += unscaledDelta;
    Time::realtimeSinceStartup += unscaledDelta;
    // The scale is read before any hook or callback runs, so a pause or a scale change made during
    // this frame affects scaled time from the next frame on.
    float scaled = unscaledDelta * std::max(Time::timeScale, 0.0f);

    RunHooks(Phase::Input);

    RunStarts();
    fixedAccumulator += scaled;
    int steps = 0;
    // With a step of 0.02 s, an empty accumulator and 0.05 s of scaled time, two steps run and
    // 0.01 s is left for the next frame. A step of zero or less skips the loop, which could
    // otherwise never use up the time.
    while (Time::fixedDeltaTime > 0 && fixedAccumulator >= Time::fixedDeltaTime && steps < maxFixedSteps) {
        fixedAccumulator -= Time::fixedDeltaTime;
        ++steps;
        Time::inFixedTimeStep = true;
        Time::deltaTime = Time::fixedDeltaTime;
        Time::fixedTime += Time::fixedDeltaTime;
        RunList(0);
        RunHooks(Phase::FixedStep);
        RunHooks(Phase::Physics);
        Time::inFixedTimeStep = false;
    }
    // Past the cap the backlog is dropped rather than carried into a spiral.
    if (steps == maxFixedSteps) fixedAccumulator = std::min(fixedAccumulator, Time::fixedDeltaTime);

    // The fixed steps left the fixed step length in deltaTime; Update and everything after it need
    // the frame's own.
    Time::deltaTime = scaled;
    Time::time += scaled;
    // Catches components that were created or enabled during the fixed steps, so they get their
    // Start before this frame's Update.
    RunStarts();
    RunList(1);
    RunHooks(Phase::PostUpdate);
    scheduler.Resume();
    RunHooks(Phase::Animation);
    RunList(2);
    RunHooks(Phase::PostLateUpdate);
    RunHooks(Phase::Render);
    // Queued destroys wait until here, so an object given to Destroy during Update still exists
    // for LateUpdate and Render.
    FlushDestroys();
    RunHooks(Phase::EndOfFrame);
    currentWorld = previous ? previous : this;
}

void World::StepFrames(int n, float dt) {
    for (int i = 0; i < n; ++i) Tick(dt);
}

void World::Destroy(GameObject* object) {
    if (!object || object->destroying) return;
    object->destroying = true;
    destroyQueue.emplace_back(object);
}

void World::Destroy(Component* component) {
    if (!component || component->isDestroying) return;
    // isDestroying is not set yet, because FlushDestroys still has to deactivate the component.
    // Asking twice queues it twice, and the check there drops the second entry.
    componentDestroyQueue.emplace_back(component);
}

void World::FlushDestroys() {
    // OnDisable and OnDestroy may queue further destroys, so this repeats until both queues are
    // empty.
    while (!destroyQueue.empty() || !componentDestroyQueue.empty()) {
        std::vector<Ref<Component>> comps;
        comps.swap(componentDestroyQueue);
        for (auto& r : comps) {
            Component* c = r.Get();
            if (!c || c->isDestroying) continue;
            GameObject& g = c->gameObject();
            if (c->isLive) g.DeactivateComponent(*c);
            scheduler.StopAll(c);
            c->isDestroying = true;
            if (c->wasAwoken) c->OnDestroy();
            Unregister(*c);
            auto& v = g.comps;
            // Searched only now, since OnDestroy may have changed the object's component list.
            // Erasing the entry frees the component and so has to come last.
            auto it = std::find_if(v.begin(), v.end(), [c](const auto& p) { return p.get() == c; });
            if (it != v.end()) v.erase(it);
        }
        std::vector<Ref<GameObject>> objs;
        objs.swap(destroyQueue);
        for (auto& r : objs)
            if (GameObject* g = r.Get()) DestroyImmediate(g);
    }
    CompactLists();
}

// May run twice over the same subtree, once from DestroyRoots and again from DestroyImmediate;
// isDestroying keeps OnDestroy from being called a second time. Components that were never awoken
// get no OnDestroy.
void World::TearDown(GameObject* g) {
    // Callbacks first, for the whole subtree, while every object still exists.
    for (size_t i = 0; i < g->comps.size(); ++i) {
        Component& c = *g->comps[i];
        if (c.isDestroying) continue;
        scheduler.StopAll(&c);
        c.isDestroying = true;
        if (c.wasAwoken) c.OnDestroy();
        Unregister(c);
    }
    for (size_t i = 0; i < g->xform.children.size(); ++i) TearDown(&g->xform.children[i]->gameObject());
}

void World::DestroyImmediate(GameObject* object) {
    if (!object || !object->IsAlive()) return;
    object->destroying = true;
    if (object->hierarchyActive) object->PropagateActivation(false);
    TearDown(object);
    // A callback in TearDown may have destroyed this very object, in which case nothing is left to
    // detach or free.
    if (!object->IsAlive()) return;
    // Detach, then free the subtree bottom-up.
    if (object->xform.parentT) {
        auto& sib = object->xform.parentT->children;
        sib.erase(std::remove(sib.begin(), sib.end(), &object->xform), sib.end());
        object->xform.parentT = nullptr;
    } else {
        RemoveRoot(object);
    }
    std::vector<GameObject*> doomed;
    std::vector<GameObject*> stack{object};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        doomed.push_back(g);
        for (Transform* c : g->xform.children) stack.push_back(&c->gameObject());
    }
    // doomed lists parents before their children, so walking it backwards frees children first.
    // For A with children B and C it holds A, C, B, and they are freed as B, C, A.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        GameObject* g = *it;
        // Repeated after TearDown in case a callback registered something since; a component left
        // in a list would be a dangling pointer there.
        for (auto& c : g->comps) Unregister(*c);
        int idx = g->worldIndex;
        if (idx < 0 || static_cast<size_t>(idx) >= objects.size() || objects[static_cast<size_t>(idx)].get() != g) continue;
        std::unique_ptr<GameObject> dead = std::move(objects[static_cast<size_t>(idx)]);
        // The last object fills the hole, so freeing needs no shifting: removing slot 1 of 4 moves
        // the object from slot 3 to slot 1 and sets its worldIndex to 1. The order of objects
        // therefore means nothing; rootObjects keeps creation order.
        if (static_cast<size_t>(idx) != objects.size() - 1) {
            objects[static_cast<size_t>(idx)] = std::move(objects.back());
            objects[static_cast<size_t>(idx)]->worldIndex = idx;
        }
        objects.pop_back();
        // The children were freed earlier in this loop, so their pointers are dropped before the
        // destructor runs.
        dead->xform.children.clear();
        dead.reset();
    }
    CompactLists();
}

void World::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // UnloadScene looks at the persistent mark on roots only, so a child has to become a root
    // first.
    if (object->xform.parentT) object->xform.SetParent(nullptr, true);
    object->dontDestroyOnLoad = true;
}

// Several trees at once: every one is switched off and told it is going before any is freed,
// so an OnDisable or OnDestroy may still reach objects of another tree (a pier's workers live
// under the pools' root, which may go first).
void World::DestroyRoots(const std::vector<GameObject*>& roots) {
    // The copy is needed as well as the Refs: Clear passes rootObjects itself, which shrinks as
    // the trees go, and a callback may destroy a root before its turn.
    std::vector<Ref<GameObject>> doomed(roots.rbegin(), roots.rend());   // the newest first, as before
    for (auto& r : doomed)
        if (GameObject* g = r.Get()) g->destroying = true;
    for (auto& r : doomed)
        if (GameObject* g = r.Get(); g && g->hierarchyActive) g->PropagateActivation(false);
    for (auto& r : doomed)
        if (GameObject* g = r.Get()) TearDown(g);
    for (auto& r : doomed)
        if (GameObject* g = r.Get()) DestroyImmediate(g);
}

void World::UnloadScene() {
    std::vector<GameObject*> doomed;
    for (GameObject* r : rootObjects)
        if (!r->dontDestroyOnLoad) doomed.push_back(r);
    DestroyRoots(doomed);
}

void World::Clear() {
    // Pending destroys are dropped, since every object goes below anyway.
    destroyQueue.clear();
    componentDestroyQueue.clear();
    DestroyRoots(rootObjects);
    // Whatever those callbacks created.
    while (!rootObjects.empty()) {
        GameObject* g = rootObjects.back();
        DestroyImmediate(g);
        if (!rootObjects.empty() && rootObjects.back() == g) rootObjects.pop_back();  // defensive
    }
    startQueue.clear();
    hooks.clear();
}

void World::Broadcast(const std::function<void(Component&)>& fn) {
    // Collected first: a handler may create or destroy objects.
    std::vector<Ref<Component>> targets;
    // Picks by the object's activity alone, so disabled components on an active object are told
    // too.
    for (auto& o : objects)
        if (o->hierarchyActive)
            for (auto& c : o->comps)
                if (!c->isDestroying) targets.emplace_back(c.get());
    for (auto& r : targets)
        if (Component* c = r.Get()) fn(*c);
}

void World::BroadcastApplicationFocus(bool focus) {
    Broadcast([focus](Component& c) { c.OnApplicationFocus(focus); });
}

void World::BroadcastApplicationQuit() {
    Broadcast([](Component& c) { c.OnApplicationQuit(); });
}

GameObject* World::FindRoot(std::string_view name) const {
    for (GameObject* g : rootObjects)
        if (g->name == name) return g;
    return nullptr;
}

namespace {
// Tests the object before its children, so a parent wins over a descendant of the same name.
// Inactive objects are found as well.
GameObject* FindIn(GameObject* g, std::string_view name) {
    if (g->name == name) return g;
    for (Transform* c : g->transform().Children())
        if (GameObject* f = FindIn(&c->gameObject(), name)) return f;
    return nullptr;
}
}  // namespace

GameObject* World::Find(std::string_view name) const {
    for (GameObject* g : rootObjects)
        if (GameObject* f = FindIn(g, name)) return f;
    return nullptr;
}

}  // namespace engine
