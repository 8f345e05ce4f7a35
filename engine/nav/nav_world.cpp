/*
 * Keeps one NavWorld per World in a process-wide table and drives that world's navigation each
 * frame. Surfaces, sources and obstacles enter through Get, which creates the entry and its phase
 * hooks on first use; removals drop the entry once all four lists are empty. Step polls finished
 * builds before it moves the crowds, so agents walk on a mesh in the frame it is swapped in.
 */
#include "engine/nav/nav_world.h"

#include <memory>
#include <utility>

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/nav/nav_build_worker.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_surface.h"

namespace engine::nav {

namespace {

// Never destroyed: a World that outlives main (a static one) still unregisters its components here.
std::vector<std::pair<const World*, std::unique_ptr<NavWorld>>>& Worlds() {
    static auto* worlds = new std::vector<std::pair<const World*, std::unique_ptr<NavWorld>>>();
    return *worlds;
}

}  // namespace

NavWorld* NavWorld::Find(const World* w) {
    if (!w) return nullptr;
    for (auto& [key, nw] : Worlds())
        if (key == w) return nw.get();
    return nullptr;
}

NavWorld& NavWorld::Get(World& w) {
    if (NavWorld* nw = Find(&w)) return *nw;
    // Held by pointer so the address survives growth of the table: the hooks capture it and
    // surfaces keep it in registeredIn.
    Worlds().emplace_back(&w, std::make_unique<NavWorld>(w));
    return *Worlds().back().second;
}

NavWorld::NavWorld(World& w) : world(&w) {
    // After Update, so that what game code asked for this frame moves now, and before the
    // routines and LateUpdate, which then see the new positions.
    hookId = w.AddPhaseHook(Phase::PostUpdate, [this] { Step(); });
    // A low-priority build worker keeps out of the main thread's frames.
    frameStartHook = w.AddPhaseHook(Phase::Input, [this] {
        NavBuildWorker::SetMainThreadBusy(true);
        // If lastTicket is 4 here and an UpdateNavMesh during Update makes ticket 5, this frame's
        // PollBuild takes tickets up to 4 and 5 waits.
        for (NavMeshSurface* s : surfaces) s->ticketAtFrameStart = s->lastTicket;
    });
    frameEndHook = w.AddPhaseHook(Phase::EndOfFrame, [] { NavBuildWorker::SetMainThreadBusy(false); });
}

NavWorld::~NavWorld() {
    world->RemovePhaseHook(hookId);
    world->RemovePhaseHook(frameStartHook);
    world->RemovePhaseHook(frameEndHook);
    // A release in mid-frame removes the hook that would clear the flag at EndOfFrame.
    NavBuildWorker::SetMainThreadBusy(false);
}

void NavWorld::ReleaseIfEmpty() {
    // A completion handler may remove the last component while Step still uses this object; Step
    // calls again at its end.
    if (stepping || !surfaces.empty() || !sources.empty() || !obstacles.empty() || !agents.empty()) return;
    auto& all = Worlds();
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].second.get() == this) {
            // Moved out before the erase, so the destructor runs on return; callers must not touch
            // members afterwards.
            std::unique_ptr<NavWorld> self = std::move(all[i].second);
            all.erase(all.begin() + static_cast<std::ptrdiff_t>(i));
            return;   // self goes last
        }
    }
}

NavMeshSurface* NavWorld::SurfaceFor(NavMeshAgent& agent) const {
    if (surfaces.empty()) return nullptr;
    if (surfaces.size() == 1) return surfaces.front();
    NavMeshSurface* best = surfaces.front();
    float bestDistance = 1e30f;
    for (NavMeshSurface* s : surfaces) {
        if (!s->navMeshData()) continue;
        NavSampleHit hit;
        // With hits at 1.5 and 0.4 the second wins; equal distances keep the earlier surface.
        if (s->navMeshData()->SamplePosition(agent.FeetPosition(), 2.0f, agent.areaMask, hit) && hit.distance < bestDistance) {
            best = s;
            bestDistance = hit.distance;
        }
    }
    return best;
}

void NavWorld::AddSurface(NavMeshSurface* s) {
    surfaces.push_back(s);
    for (NavMeshAgent* a : agents)
        if (!a->surface) a->Bind(s);
}

void NavWorld::RemoveSurface(NavMeshSurface* s) {
    // Erased first, so SurfaceFor cannot hand agents back to the surface that is leaving.
    std::erase(surfaces, s);
    for (NavMeshAgent* a : agents) {
        if (a->surface != s) continue;
        a->Unbind();
        if (NavMeshSurface* other = SurfaceFor(*a)) a->Bind(other);
    }
    ReleaseIfEmpty();
}

void NavWorld::AddAgent(NavMeshAgent* a) {
    agents.push_back(a);
    if (NavMeshSurface* s = SurfaceFor(*a)) a->Bind(s);
}

void NavWorld::RemoveAgent(NavMeshAgent* a) {
    a->Unbind();
    std::erase(agents, a);
    ReleaseIfEmpty();
}

void NavWorld::Step() {
    ++stepping;
    // Finished builds first; their completion handlers may change anything, so surfaces are held
    // by safe reference while they run.
    surfaceScratch.clear();
    for (NavMeshSurface* s : surfaces) surfaceScratch.emplace_back(s);
    // A handler run for an earlier surface may have disabled this one, which clears registeredIn.
    for (const Ref<NavMeshSurface>& ref : surfaceScratch)
        if (NavMeshSurface* s = ref.Get(); s && s->registeredIn == this) s->PollBuild();

    const float dt = Time::deltaTime;
    for (size_t i = 0; i < surfaces.size(); ++i) {
        NavMeshSurface* s = surfaces[i];
        for (NavMeshAgent* a : agents)
            if (a->surface == s) a->BeforeCrowdStep();
        s->crowd.Update(dt);
        for (NavMeshAgent* a : agents)
            if (a->surface == s) a->AfterCrowdStep(dt);
    }
    --stepping;
    ReleaseIfEmpty();
}

}  // namespace engine::nav
