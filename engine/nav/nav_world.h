#pragma once
// The navigation state of one World: its enabled surfaces, sources, obstacles and agents, and the
// frame hook (after Update) that swaps finished builds in and steps the crowds. Created with the
// first navigation component of a world and dropped with the last. Internal to engine/nav.

#include <vector>

#include "engine/core/object.h"

namespace engine {
class World;
class NavMeshSurface;
class NavMeshSource;
class NavMeshObstacle;
class NavMeshAgent;
}  // namespace engine

namespace engine::nav {

class NavWorld {
public:
    static NavWorld* Find(const World* world);
    static NavWorld& Get(World& world);

    std::vector<NavMeshSurface*> surfaces;
    std::vector<NavMeshSource*> sources;
    std::vector<NavMeshObstacle*> obstacles;
    std::vector<NavMeshAgent*> agents;

    void AddSurface(NavMeshSurface* s);
    void RemoveSurface(NavMeshSurface* s);
    void AddAgent(NavMeshAgent* a);
    void RemoveAgent(NavMeshAgent* a);
    template <typename T>
    void Add(std::vector<T*>& list, T* item) {
        list.push_back(item);
    }
    template <typename T>
    void Remove(std::vector<T*>& list, T* item) {
        std::erase(list, item);
        ReleaseIfEmpty();
    }

    // Picks the surface an agent walks on: the one with mesh nearest to it, else the first.
    NavMeshSurface* SurfaceFor(NavMeshAgent& agent) const;

    explicit NavWorld(World& world);
    ~NavWorld();

private:
    void Step();
    void ReleaseIfEmpty();

    World* world;
    int hookId = 0;
    int frameStartHook = 0;
    int frameEndHook = 0;
    int stepping = 0;
    std::vector<Ref<NavMeshSurface>> surfaceScratch;
};

}  // namespace engine::nav
