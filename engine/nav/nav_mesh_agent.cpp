/*
 * Ties a component's Transform to an agent in a surface's crowd. Enabling only registers with the
 * NavWorld; the crowd entry exists from Bind to Unbind, and outside that span the component itself
 * holds the destination and the stopped flag. BeforeCrowdStep sends changed parameters and outside
 * Transform moves to the crowd, and AfterCrowdStep brings position and heading back. The position
 * and version noted at the last write tell the agent's own changes from those of other code.
 */
#include "engine/nav/nav_mesh_agent.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/nav/nav_world.h"

namespace engine {

NavMeshAgent::~NavMeshAgent() {
    // Swapping in null makes the unregistering happen once, also when OnDisable ran before.
    if (nav::NavWorld* w = std::exchange(registeredIn, nullptr)) w->RemoveAgent(this);
}

void NavMeshAgent::OnEnable() {
    registeredIn = &nav::NavWorld::Get(world());
    registeredIn->AddAgent(this);
}

void NavMeshAgent::OnDisable() {
    if (nav::NavWorld* w = std::exchange(registeredIn, nullptr)) w->RemoveAgent(this);
    // A disabled agent forgets where it was going.
    wantDestination = false;
}

nav::NavAgentParams NavMeshAgent::Params() const {
    nav::NavAgentParams p;
    p.radius = radius;
    p.height = height;
    p.speed = speed;
    p.acceleration = acceleration;
    p.stoppingDistance = stoppingDistance;
    p.autoBraking = autoBraking;
    p.areaMask = areaMask;
    p.avoidanceQuality = obstacleAvoidanceType;
    return p;
}

Vector3 NavMeshAgent::FeetPosition() const { return transform().position() - Vector3(0.0f, baseOffset, 0.0f); }

void NavMeshAgent::Bind(NavMeshSurface* s) {
    surface = s;
    pushed = Params();
    id = s->crowd.AddAgent(FeetPosition(), pushed);
    // Requests made while off every surface are replayed on the new crowd entry. From then on the
    // crowd holds the destination, so the wanted copy is cleared.
    if (wantStopped) s->crowd.SetStopped(id, true);
    if (wantDestination) s->crowd.SetDestination(id, wantedDestination);
    wantDestination = false;
    if (updatePosition && s->crowd.IsOnNavMesh(id)) WriteTransform();
    // Noted even if nothing was written, or the next step would take the Transform's present place
    // for an outside move.
    written = transform().position();
    writtenVersion = transform().version();
}

void NavMeshAgent::Unbind() {
    if (!surface) return;
    nav::NavCrowd& c = surface->crowd;
    wantStopped = c.IsStopped(id);
    // Kept for the next surface, should another one take this agent over.
    wantDestination = c.HasPath(id) || c.PathPending(id) || (c.RemainingDistance(id) > 0.0f);
    if (wantDestination) wantedDestination = c.Destination(id);
    // The state above has to be read first, since the id names no agent after this.
    c.RemoveAgent(id);
    surface = nullptr;
    id = {};
}

void NavMeshAgent::BeforeCrowdStep() {
    nav::NavCrowd& c = surface->crowd;
    const nav::NavAgentParams p = Params();
    if (!(p == pushed)) {
        pushed = p;
        c.SetParams(id, p);
    }
    // A new version may come from a rotation alone, so the position is compared as well. The crowd
    // works at the feet: a Transform at height 5 with a baseOffset of 1 is sent as 4.
    if (updatePosition && transform().version() != writtenVersion) {
        const Vector3 now = transform().position();
        if (now != written) c.Move(id, now - Vector3(0.0f, baseOffset, 0.0f));
    }
}

void NavMeshAgent::AfterCrowdStep(float dt) {
    if (!surface->crowd.IsOnNavMesh(id)) return;
    if (updatePosition) WriteTransform();
    if (updateRotation && angularSpeed > 0.0f) {
        Vector3 v = surface->crowd.Velocity(id);
        v.y = 0.0f;
        // Below 0.1 units per second (0.01 squared) the heading is kept, so a zero vector never
        // reaches normalize.
        if (glm::dot(v, v) > 0.01f) {
            const Quaternion target = math::LookRotation(glm::normalize(v));
            transform().SetRotation(math::RotateTowards(transform().rotation(), target, angularSpeed * dt));
            writtenVersion = transform().version();
        }
    }
}

void NavMeshAgent::WriteTransform() {
    const Vector3 p = surface->crowd.Position(id) + Vector3(0.0f, baseOffset, 0.0f);
    if (p != transform().position()) transform().SetPosition(p);
    // Read back rather than copied from P, so that BeforeCrowdStep compares with exactly what the
    // Transform reports.
    written = transform().position();
    writtenVersion = transform().version();
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
    // An unregistered agent drops the target; a registered one without a surface keeps it for
    // Bind.
    if (!registeredIn) return false;
    if (!surface) {
        wantDestination = true;
        wantedDestination = target;
        return false;
    }
    return surface->crowd.SetDestination(id, target);
}

Vector3 NavMeshAgent::destination() const {
    if (surface) return surface->crowd.Destination(id);
    return wantDestination ? wantedDestination : transform().position();
}

void NavMeshAgent::ResetPath() {
    wantDestination = false;
    if (surface) surface->crowd.ResetPath(id);
}

bool NavMeshAgent::isStopped() const { return surface ? surface->crowd.IsStopped(id) : wantStopped; }

void NavMeshAgent::SetIsStopped(bool stopped) {
    wantStopped = stopped;
    if (surface) surface->crowd.SetStopped(id, stopped);
}

float NavMeshAgent::remainingDistance() const { return surface ? surface->crowd.RemainingDistance(id) : 0.0f; }
Vector3 NavMeshAgent::velocity() const { return surface ? surface->crowd.Velocity(id) : Vector3(0.0f); }
Vector3 NavMeshAgent::desiredVelocity() const { return surface ? surface->crowd.DesiredVelocity(id) : Vector3(0.0f); }
bool NavMeshAgent::hasPath() const { return surface && surface->crowd.HasPath(id); }
bool NavMeshAgent::pathPending() const { return surface && surface->crowd.PathPending(id); }
bool NavMeshAgent::isOnNavMesh() const { return surface && surface->crowd.IsOnNavMesh(id); }

bool NavMeshAgent::Warp(const Vector3& position) {
    if (!surface) return false;
    wantDestination = false;
    const bool ok = surface->crowd.Warp(id, position - Vector3(0.0f, baseOffset, 0.0f));
    if (ok && updatePosition) WriteTransform();
    return ok;
}

void NavMeshAgent::Move(const Vector3& offset) {
    if (!surface || !surface->crowd.IsOnNavMesh(id)) return;
    // The crowd's position is already at the feet, so baseOffset plays no part here.
    surface->crowd.Move(id, surface->crowd.Position(id) + offset);
    if (updatePosition) WriteTransform();
}

}  // namespace engine
