#pragma once
// Agents moving on one navigation mesh, on DetourCrowd. Agents are named by a slot and generation
// (never by Detour's own index, which changes whenever the crowd is rebuilt); they keep their
// place, velocity and destination when the mesh is swapped for a rebuilt one, and wait off the mesh
// while there is none. Main thread only.

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/nav/nav_areas.h"
#include "engine/nav/nav_build.h"

class dtCrowd;

namespace engine::nav {

struct NavAgentParams {
    float radius = 0.5f;            // [Units: wu]
    float height = 2.0f;            // [Units: wu]
    float speed = 3.5f;             // [Units: wu/s] top speed along a path
    float acceleration = 8.0f;      // [Units: wu/s²]
    float stoppingDistance = 0.0f;  // [Units: wu] arrival counts this far from the destination
    bool autoBraking = true;        // slow down so as to stop at the stopping distance
    int areaMask = ALL_AREAS;
    int avoidanceQuality = 1;       // 0 none, 1 low .. 4 high
    bool operator==(const NavAgentParams&) const = default;
};

struct NavAgentId {
    uint32_t slot = 0;
    uint32_t generation = 0;   // 0: no agent
    explicit operator bool() const { return generation != 0; }
    bool operator==(const NavAgentId&) const = default;
};

class NavCrowd {
public:
    explicit NavCrowd(int initialCapacity = 64);
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    // Puts every agent onto MESH at its present position (null: no mesh; agents wait where they are).
    void SetMesh(std::shared_ptr<const NavMeshData> mesh);
    const NavMeshData* mesh() const { return navMesh.get(); }
    // The mesh's tiles were changed in place: agents on a changed tile are put back onto the mesh;
    // those whose path crosses one, or fell short, or is still being found, ask for it again.
    void TilesChanged();

    NavAgentId AddAgent(const glm::vec3& position, const NavAgentParams& params);
    void RemoveAgent(NavAgentId id);
    bool IsValid(NavAgentId id) const;
    int AgentCount() const { return aliveCount; }

    void SetParams(NavAgentId id, const NavAgentParams& params);
    // Heads for the point of the mesh nearest TARGET. False when the agent is off the mesh or
    // nothing walkable is near TARGET; the destination is kept and tried again after a rebuild.
    bool SetDestination(NavAgentId id, const glm::vec3& target);
    void ResetPath(NavAgentId id);
    // A stopped agent brakes and keeps its destination; un-stopping resumes it.
    void SetStopped(NavAgentId id, bool stopped);
    // Moves the agent to the mesh point nearest POSITION and forgets its destination.
    bool Warp(NavAgentId id, const glm::vec3& position);
    // Follows a move made by someone else (a transform set by game code): the agent slides along
    // the mesh toward POSITION and stays on it. A jump farther than a few units, or onto mesh that
    // the slide cannot reach, is a warp that keeps the destination.
    void Move(NavAgentId id, const glm::vec3& position);

    // Advances every agent by DT seconds. No heap allocation.
    void Update(float dt);

    glm::vec3 Position(NavAgentId id) const;
    glm::vec3 Velocity(NavAgentId id) const;
    glm::vec3 DesiredVelocity(NavAgentId id) const;
    // Distance along the path to the destination; 0 without one. While the path is being found it
    // is the straight-line distance.
    float RemainingDistance(NavAgentId id) const;
    glm::vec3 Destination(NavAgentId id) const;
    bool IsOnNavMesh(NavAgentId id) const;
    bool HasPath(NavAgentId id) const;
    bool PathPending(NavAgentId id) const;
    bool IsStopped(NavAgentId id) const;

private:
    struct Record {
        uint32_t generation = 0;
        bool alive = false;
        int index = -1;   // in the Detour crowd, -1 while off the mesh
        NavAgentParams params;
        glm::vec3 position{0.0f};
        glm::vec3 velocity{0.0f};
        bool hasDestination = false;
        glm::vec3 destination{0.0f};   // as asked
        glm::vec3 target{0.0f};        // on the mesh
        bool stopped = false;
        bool arrived = false;
        bool partialArrival = false;   // stopped at the end of a path that fell short
        float remaining = 0.0f;
        float speedLimit = -1.0f;      // braking cap last given to Detour
        int slides = 0;                // of a path that fell short, straight on toward the goal
    };

    Record* Get(NavAgentId id);
    const Record* Get(NavAgentId id) const;
    void Rebuild(int capacity);
    bool Place(Record& r);
    void Unplace(Record& r);
    bool RequestTarget(Record& r);
    // Detour ends a path that cannot reach its goal at the polygon whose entry came nearest; on a
    // tiled mesh that can be the agent's own, with the goal just across a tile border. Sliding
    // straight toward the goal along the mesh then gets nearer: true when the agent walks on.
    bool SlideOn(Record& r);
    static bool WantsPath(const Record& r) { return r.hasDestination && !r.stopped && (!r.arrived || r.partialArrival); }
    void PushParams(Record& r, float speedLimit);
    int FilterFor(int areaMask);
    float PathRemaining(const Record& r) const;
    float StraightRemaining(const Record& r) const;

    std::shared_ptr<const NavMeshData> navMesh;
    dtCrowd* crowd = nullptr;
    int capacity;
    int placedCount = 0;
    int aliveCount = 0;
    std::vector<Record> records;
    std::vector<uint32_t> freeSlots;
    std::array<int, 16> filterMasks{};
    int filterCount = 0;
    unsigned areaVersion = 0;
    mutable std::vector<float> straightBuffer;
};

}  // namespace engine::nav
