#pragma once
// A character that walks on the navigation mesh. While active and enabled it is on the crowd of a
// surface: each frame, after Update, the crowd moves it and its Transform follows (so the move is
// seen by the next frame's Update). Moving the Transform from code is allowed: the agent slides
// along the mesh to the new place and stays on it (a jump of more than 3 units is a warp).
// Disabling it takes it off the mesh; enabling puts it back at its Transform's position.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/nav/nav_areas.h"
#include "engine/nav/nav_crowd.h"

namespace engine {

template <typename Owner>
class TypeBuilder;
class NavMeshSurface;

namespace nav {
class NavWorld;
}

class NavMeshAgent : public Component {
public:
    ~NavMeshAgent() override;

    float speed = 3.5f;              // [Units: wu/s]
    float angularSpeed = 120.0f;     // [Units: degrees/s] turning toward the way it walks
    float acceleration = 8.0f;       // [Units: wu/s²]
    float stoppingDistance = 0.0f;   // [Units: wu]
    bool autoBraking = true;
    float radius = 0.5f;             // [Units: wu] for avoidance between agents
    float height = 2.0f;             // [Units: wu]
    float baseOffset = 0.0f;         // [Units: wu] the Transform sits this far above the mesh
    int areaMask = nav::ALL_AREAS;   // bit n: may walk on area n
    int obstacleAvoidanceType = 1;   // 0 none, 1 low .. 4 high quality
    bool updatePosition = true;
    bool updateRotation = true;

    // Heads for the mesh point nearest TARGET. False when the agent is not on a mesh (the
    // destination is kept and followed once it is) or nothing walkable is near TARGET.
    bool SetDestination(const Vector3& target);
    Vector3 destination() const;
    void ResetPath();
    bool isStopped() const;
    void SetIsStopped(bool stopped);
    // Distance along the path; 0 without a destination.
    float remainingDistance() const;
    Vector3 velocity() const;
    Vector3 desiredVelocity() const;
    bool hasPath() const;
    bool pathPending() const;
    bool isOnNavMesh() const;
    // Puts the agent on the mesh point nearest POSITION, forgetting its path.
    bool Warp(const Vector3& position);
    // Moves by OFFSET along the mesh, at once.
    void Move(const Vector3& offset);

    static void Reflect(TypeBuilder<NavMeshAgent>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class nav::NavWorld;
    friend class NavMeshSurface;

    nav::NavAgentParams Params() const;
    void Bind(NavMeshSurface* surface);
    void Unbind();
    void BeforeCrowdStep();
    void AfterCrowdStep(float dt);
    void WriteTransform();
    Vector3 FeetPosition() const;

    NavMeshSurface* surface = nullptr;
    nav::NavAgentId id;
    nav::NavAgentParams pushed;
    Vector3 written{0.0f};
    uint64_t writtenVersion = 0;
    // Kept while off every surface.
    bool wantStopped = false;
    bool wantDestination = false;
    Vector3 wantedDestination{0.0f};
    nav::NavWorld* registeredIn = nullptr;
};

}  // namespace engine
