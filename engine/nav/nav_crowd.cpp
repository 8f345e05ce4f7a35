/*
 * Keeps one record per agent and mirrors those that stand on the mesh into a dtCrowd, which does
 * the path finding, steering and moving. A record outlives its crowd entry: its position, velocity
 * and destination are read back before a crowd is freed, and the next crowd is filled from them.
 * Placing an agent and asking for its path are separate steps, so code that places one follows
 * with a target request if the agent still wants a path. Update sets braking caps from the
 * distances left after the previous step, advances the crowd, then copies the results back and
 * decides who has arrived.
 */
#include "engine/nav/nav_crowd.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>

namespace engine::nav {

namespace {

constexpr float ARRIVE_EPSILON = 0.05f;   // [Units: wu] closer than this to the end of a path is there
constexpr float WARP_DISTANCE = 3.0f;     // [Units: wu] an outside move longer than this is a teleport
// Corners kept of one straightened path; PathRemaining estimates whatever lies beyond them.
constexpr int MAX_STRAIGHT = 32;
constexpr float MAX_AGENT_RADIUS = 2.0f;
// Bounds the slides after one target request, so an agent whose path falls short does arrive in
// the end.
constexpr int MAX_SLIDES = 4;
constexpr float SLIDE_GAIN = 0.3f;        // [Units: wu] a slide must bring the agent at least this much nearer

// A negative speedLimit means no cap, while 0 holds the agent still. Quality 0 leaves the
// avoidance flag off; qualities 1 to 4 pick Detour's parameter sets 0 to 3, the ones Rebuild fills
// in. A radius of 0.5 looks for neighbours and walls within 6 units and shortens its path over up
// to 15.
dtCrowdAgentParams ToDetour(const NavAgentParams& p, int filter, float speedLimit) {
    dtCrowdAgentParams d{};
    d.radius = std::max(0.01f, p.radius);
    d.height = std::max(0.01f, p.height);
    d.maxAcceleration = std::max(0.0f, p.acceleration);
    d.maxSpeed = std::max(0.0f, p.speed);
    if (speedLimit >= 0.0f) d.maxSpeed = std::min(d.maxSpeed, speedLimit);
    d.collisionQueryRange = d.radius * 12.0f;
    d.pathOptimizationRange = d.radius * 30.0f;
    d.separationWeight = 0.0f;
    d.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (p.avoidanceQuality > 0) d.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    d.obstacleAvoidanceType = static_cast<unsigned char>(std::clamp(p.avoidanceQuality - 1, 0, 3));
    d.queryFilterType = static_cast<unsigned char>(filter);
    d.userData = nullptr;
    return d;
}

// Half sizes of the box searched for a polygon when placing. A radius of 0.5 gives the minimum of
// 2 units sideways, a radius of 1 gives 4.
void PlacementExtents(const NavAgentParams& p, float* ext) {
    ext[0] = std::max(2.0f, p.radius * 4.0f);
    ext[1] = std::max(2.0f, p.height);
    ext[2] = ext[0];
}

glm::vec3 V(const float* f) { return {f[0], f[1], f[2]}; }

}  // namespace

// The crowd itself is made once a mesh is set. The minimum of 4 also keeps the capacity above
// zero, since Place grows it by doubling.
NavCrowd::NavCrowd(int initialCapacity) : capacity(std::max(4, initialCapacity)) {
    straightBuffer.resize(MAX_STRAIGHT * 3);
}

// The crowd holds a plain pointer to the mesh, so it is freed here, before the navMesh member lets
// go of its share.
NavCrowd::~NavCrowd() { dtFreeCrowd(crowd); }

// Null for an empty id, a slot out of range, a removed agent, or an id whose slot has since been
// given to another agent. The pointer must not be kept across AddAgent, which may move the
// records.
NavCrowd::Record* NavCrowd::Get(NavAgentId id) {
    if (!id || id.slot >= records.size()) return nullptr;
    Record& r = records[id.slot];
    return (r.alive && r.generation == id.generation) ? &r : nullptr;
}

const NavCrowd::Record* NavCrowd::Get(NavAgentId id) const {
    return const_cast<NavCrowd*>(this)->Get(id);
}

bool NavCrowd::IsValid(NavAgentId id) const { return Get(id) != nullptr; }

// Gives each distinct mask its own Detour filter slot, shared by the agents that use it. The mask
// is cut to 16 bits first, so -1 is stored as 65535 and both spellings find the same slot.
int NavCrowd::FilterFor(int areaMask) {
    const int mask = areaMask & 0xffff;
    for (int i = 0; i < filterCount; ++i)
        if (filterMasks[i] == mask) return i;
    if (filterCount == static_cast<int>(filterMasks.size())) return 0;   // out of slots: all areas
    filterMasks[filterCount] = mask;
    // Without a crowd just the mask is noted; Rebuild fills the filters of all noted masks when it
    // makes one.
    if (crowd) NavMeshData::FillFilter(*crowd->getEditableFilter(filterCount), mask);
    return filterCount++;
}

void NavCrowd::SetMesh(std::shared_ptr<const NavMeshData> mesh) {
    // Positions and velocities are read back first; the new crowd starts from them.
    for (auto& r : records)
        if (r.alive && r.index >= 0) Unplace(r);
    // The old crowd goes before navMesh is replaced, because that assignment may destroy the mesh
    // it points to.
    dtFreeCrowd(crowd);
    crowd = nullptr;
    navMesh = std::move(mesh);
    Rebuild(capacity);
}

// Polygon references into a replaced tile stop being valid, which is how affected agents are
// found. An agent whose own polygon is gone is placed afresh; the others stay put and at most ask
// for their path again.
void NavCrowd::TilesChanged() {
    if (!crowd || !navMesh) return;
    const dtNavMesh* m = navMesh->mesh();
    for (auto& r : records) {
        if (!r.alive || r.index < 0) continue;
        const dtCrowdAgent* ag = crowd->getAgent(r.index);
        const dtPathCorridor& c = ag->corridor;
        if (ag->state == DT_CROWDAGENT_STATE_INVALID || !m->isValidPolyRef(c.getFirstPoly())) {
            Unplace(r);
            if (Place(r) && WantsPath(r)) RequestTarget(r);
            continue;
        }
        if (!WantsPath(r)) continue;
        // A path that fell short is asked for again even if its polygons are intact, since the new
        // tiles may have opened the way. One still being searched may already have gone through
        // polygons that are gone.
        bool again = ag->partial || r.partialArrival || ag->targetState != DT_CROWDAGENT_TARGET_VALID ||
                     !m->isValidPolyRef(ag->targetRef);
        for (int i = 0; !again && i < c.getPathCount(); ++i) again = !m->isValidPolyRef(c.getPath()[i]);
        if (again) RequestTarget(r);
    }
}

void NavCrowd::Rebuild(int newCapacity) {
    // Room for every living agent means that Place, called in the loop below, cannot run out and
    // call Rebuild again.
    newCapacity = std::max(newCapacity, aliveCount);
    for (auto& r : records)
        if (r.alive && r.index >= 0) Unplace(r);
    dtFreeCrowd(crowd);
    crowd = nullptr;
    capacity = newCapacity;
    placedCount = 0;
    if (!navMesh) return;

    crowd = dtAllocCrowd();
    // If this fails the agents stay off the mesh with index -1, and Place refuses them until a
    // later rebuild succeeds.
    if (!crowd || !crowd->init(capacity, MAX_AGENT_RADIUS, navMesh->mesh())) {
        dtFreeCrowd(crowd);
        crowd = nullptr;
        return;
    }
    // Cheaper sampling than Detour's defaults; quality 1 is enough for walkers on piers.
    static const unsigned char divs[4] = {5, 5, 7, 7}, rings[4] = {2, 2, 2, 3}, depth[4] = {1, 2, 3, 3};
    for (int i = 0; i < 4; ++i) {
        dtObstacleAvoidanceParams p = *crowd->getObstacleAvoidanceParams(i);
        p.velBias = 0.5f;
        p.adaptiveDivs = divs[i];
        p.adaptiveRings = rings[i];
        p.adaptiveDepth = depth[i];
        crowd->setObstacleAvoidanceParams(i, &p);
    }
    // Must come before the agents are placed: their path requests search with these filters, by
    // slot number.
    for (int i = 0; i < filterCount; ++i) NavMeshData::FillFilter(*crowd->getEditableFilter(i), filterMasks[i]);
    areaVersion = NavAreas::Version();

    // Places agents in slot order, so their Detour indices may differ from those in the old crowd.
    // Agents that find no mesh nearby keep index -1 and are tried again by Update.
    for (uint32_t s = 0; s < records.size(); ++s) {
        Record& r = records[s];
        if (!r.alive) continue;
        if (Place(r) && WantsPath(r)) RequestTarget(r);
    }
}

// Reads the motion back before removing the agent, as Detour may hand its entry to another. Code
// that wants a different position must therefore set it after this call. On a record that is
// already off the mesh it just resets the two fields below.
void NavCrowd::Unplace(Record& r) {
    if (crowd && r.index >= 0) {
        const dtCrowdAgent* ag = crowd->getAgent(r.index);
        if (ag && ag->active) {
            r.position = V(ag->npos);
            r.velocity = V(ag->vel);
        }
        crowd->removeAgent(r.index);
        --placedCount;
    }
    r.index = -1;
    r.speedLimit = -1.0f;
}

// Puts the record on the mesh point nearest its stored position, without asking for a path. On
// false the record is unchanged and still off the mesh.
bool NavCrowd::Place(Record& r) {
    if (!crowd || !navMesh) return false;
    // With a capacity of 64, the 65th agent rebuilds the crowd for 128. Rebuild covers this record
    // because it is alive and has no index yet, so the caller must have marked it alive.
    if (placedCount >= capacity) {
        Rebuild(capacity * 2);   // places this record too
        return r.index >= 0;
    }
    dtQueryFilter filter;
    NavMeshData::FillFilter(filter, r.params.areaMask);
    float ext[3];
    PlacementExtents(r.params, ext);
    const float pos[3] = {r.position.x, r.position.y, r.position.z};
    dtPolyRef ref = 0;
    float nearest[3];
    // Detour reports success with a zero reference when the box holds no matching polygon, so both
    // are checked.
    if (dtStatusFailed(navMesh->query()->findNearestPoly(pos, ext, &filter, &ref, nearest)) || !ref) return false;
    const dtCrowdAgentParams dp = ToDetour(r.params, FilterFor(r.params.areaMask), -1.0f);
    const int idx = crowd->addAgent(nearest, &dp);
    if (idx < 0) return false;
    ++placedCount;
    r.index = idx;
    r.speedLimit = -1.0f;
    r.position = V(nearest);
    dtCrowdAgent* ag = crowd->getEditableAgent(idx);
    // Carry the motion over a rebuild.
    dtVset(ag->vel, r.velocity.x, 0.0f, r.velocity.z);
    dtVcopy(ag->nvel, ag->vel);
    return true;
}

NavAgentId NavCrowd::AddAgent(const glm::vec3& position, const NavAgentParams& params) {
    uint32_t slot;
    if (!freeSlots.empty()) {
        slot = freeSlots.back();
        freeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(records.size());
        records.emplace_back();
    }
    Record& r = records[slot];
    // Generation 0 means no agent, so a counter that wraps skips it: 4294967295 is followed by 1.
    // The old value has to be read before the record is reset below.
    const uint32_t gen = r.generation + 1 == 0 ? 1 : r.generation + 1;
    r = Record{};
    r.generation = gen;
    r.alive = true;
    r.params = params;
    r.position = position;
    // Counted before placing, so that a rebuild started by Place makes room for this agent too.
    ++aliveCount;
    Place(records[slot]);
    return {slot, gen};
}

// The generation stays as it is; the cleared alive flag rejects old ids until AddAgent raises it
// on reuse. A second removal with the same id finds nothing, so a slot is not freed twice.
void NavCrowd::RemoveAgent(NavAgentId id) {
    Record* r = Get(id);
    if (!r) return;
    Unplace(*r);
    r->alive = false;
    --aliveCount;
    freeSlots.push_back(id.slot);
}

void NavCrowd::SetParams(NavAgentId id, const NavAgentParams& params) {
    Record* r = Get(id);
    if (!r) return;
    const bool maskChanged = r->params.areaMask != params.areaMask;
    r->params = params;
    if (r->index < 0) return;
    // Pushed before the new request, so that the search runs with the filter of the new mask. The
    // braking cap in force is kept.
    PushParams(*r, r->speedLimit);
    if (maskChanged && WantsPath(*r)) RequestTarget(*r);
}

// The agent must be in the crowd. Recording the cap lets Update skip the push while it stays the
// same.
void NavCrowd::PushParams(Record& r, float speedLimit) {
    r.speedLimit = speedLimit;
    const dtCrowdAgentParams dp = ToDetour(r.params, FilterFor(r.params.areaMask), speedLimit);
    crowd->updateAgentParameters(r.index, &dp);
}

// Starts from the destination as asked, not from the last point on the mesh, so a changed mesh can
// yield a nearer point. The search box reaches 4 units each way. On success the arrival flags and
// the slide count start over, and the distance is a straight line until Detour has found the path.
bool NavCrowd::RequestTarget(Record& r) {
    if (!crowd || r.index < 0) return false;
    dtQueryFilter filter;
    NavMeshData::FillFilter(filter, r.params.areaMask);
    const float ext[3] = {4.0f, 4.0f, 4.0f};
    const float pos[3] = {r.destination.x, r.destination.y, r.destination.z};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(navMesh->query()->findNearestPoly(pos, ext, &filter, &ref, nearest)) || !ref) return false;
    r.target = V(nearest);
    r.slides = 0;
    if (!crowd->requestMoveTarget(r.index, ref, nearest)) return false;
    r.arrived = false;
    r.partialArrival = false;
    r.remaining = StraightRemaining(r);
    return true;
}

bool NavCrowd::SlideOn(Record& r) {
    const dtCrowdAgent* ag = crowd->getAgent(r.index);
    const dtQueryFilter* filter = crowd->getFilter(ag->params.queryFilterType);
    const float to[3] = {r.target.x, r.target.y, r.target.z};
    constexpr int MAX_VISITED = 32;
    dtPolyRef visited[MAX_VISITED];
    int count = 0;
    float reached[3];
    // Walks from the agent's polygon straight toward the goal, stopping at walls; the last polygon
    // visited becomes the new request's.
    if (dtStatusFailed(navMesh->query()->moveAlongSurface(ag->corridor.getFirstPoly(), ag->npos, to, filter, reached, visited,
                                                          &count, MAX_VISITED)) ||
        count == 0)
        return false;
    const glm::vec2 here(ag->npos[0] - r.target.x, ag->npos[2] - r.target.z), there(reached[0] - r.target.x, reached[2] - r.target.z);
    // Compared on the ground plane. From 2.0 units away, a slide ending at 1.8 is refused (1.8 +
    // 0.3 is more than 2.0), while one ending at 1.5 is taken. Without this an agent pressed
    // against a wall would keep making tiny moves.
    if (glm::length(there) + SLIDE_GAIN > glm::length(here)) return false;
    // Detour is sent to the slide's end while the record's target stays the real goal, so a
    // further slide still aims at it.
    if (!crowd->requestMoveTarget(r.index, visited[count - 1], reached)) return false;
    ++r.slides;
    r.remaining = glm::length(V(reached) - r.position);
    return true;
}

bool NavCrowd::SetDestination(NavAgentId id, const glm::vec3& target) {
    Record* r = Get(id);
    if (!r) return false;
    r->hasDestination = true;
    r->destination = target;
    r->target = target;
    r->arrived = false;
    if (r->index < 0) return false;
    // The destination is already stored, and SetStopped asks for the path on resuming.
    if (r->stopped) return true;   // resumes when un-stopped
    // The cap was worked out from the distance left on the old path.
    if (r->speedLimit >= 0.0f) PushParams(*r, -1.0f);
    return RequestTarget(*r);
}

void NavCrowd::ResetPath(NavAgentId id) {
    Record* r = Get(id);
    if (!r) return;
    r->hasDestination = false;
    r->arrived = false;
    r->remaining = 0.0f;
    if (r->index >= 0) crowd->resetMoveTarget(r->index);
}

void NavCrowd::SetStopped(NavAgentId id, bool stopped) {
    Record* r = Get(id);
    if (!r || r->stopped == stopped) return;
    r->stopped = stopped;
    if (r->index < 0) return;
    if (stopped) {
        // Detour forgets the target here, which is why resuming has to request it again from the
        // stored destination.
        crowd->resetMoveTarget(r->index);
    } else if (WantsPath(*r)) {
        if (r->speedLimit >= 0.0f) PushParams(*r, -1.0f);
        RequestTarget(*r);
    }
}

bool NavCrowd::Warp(NavAgentId id, const glm::vec3& position) {
    Record* r = Get(id);
    if (!r) return false;
    // Taken out without reading the motion back, since position and velocity are both replaced. If
    // no mesh is near, the agent waits at the new position and Update keeps trying to place it.
    if (r->index >= 0) {
        crowd->removeAgent(r->index);
        --placedCount;
        r->index = -1;
    }
    r->position = position;
    r->velocity = glm::vec3(0.0f);
    r->hasDestination = false;
    r->arrived = false;
    r->remaining = 0.0f;
    return Place(*r);
}

void NavCrowd::Move(NavAgentId id, const glm::vec3& position) {
    Record* r = Get(id);
    if (!r) return;
    if (r->index < 0) {
        r->position = position;
        Place(*r);
        return;
    }
    dtCrowdAgent* ag = crowd->getEditableAgent(r->index);
    const glm::vec3 from = V(ag->npos);
    const glm::vec2 d(position.x - from.x, position.z - from.z);
    // Judged on the ground plane: a move of (2, 2) has squared length 8 and slides, one of (3, 1)
    // has 10 and warps.
    bool teleport = glm::dot(d, d) > WARP_DISTANCE * WARP_DISTANCE;
    if (!teleport) {
        const float p[3] = {position.x, position.y, position.z};
        if (ag->corridor.movePosition(p, navMesh->query(), crowd->getFilter(ag->params.queryFilterType))) {
            dtVcopy(ag->npos, ag->corridor.getPos());
            // The cached walls and the timer of the path optimisation belong to the old place, so
            // both start over.
            ag->boundary.reset();
            ag->topologyOptTime = 0.0f;
            r->position = V(ag->npos);
        }
        // Stopped short of a point that is itself on the mesh: it was put on another deck, not
        // walked off this one.
        const glm::vec2 left(position.x - r->position.x, position.z - r->position.z);
        if (glm::dot(left, left) > 0.3f * 0.3f) {
            dtQueryFilter filter;
            NavMeshData::FillFilter(filter, r->params.areaMask);
            // A narrow box, 0.1 to each side, so that it finds mesh at the requested point itself
            // and not merely near it. If there is none, the point lies off the mesh and the agent
            // stays where the slide ended.
            const float ext[3] = {0.1f, std::max(0.5f, r->params.height * 0.5f), 0.1f};
            dtPolyRef ref = 0;
            float nearest[3];
            teleport = dtStatusSucceed(navMesh->query()->findNearestPoly(p, ext, &filter, &ref, nearest)) && ref;
        }
    }
    if (teleport) {
        const glm::vec3 vel = V(ag->vel);
        crowd->removeAgent(r->index);
        --placedCount;
        r->index = -1;
        r->position = position;
        r->velocity = vel;
        if (Place(*r) && WantsPath(*r)) RequestTarget(*r);
    }
}

float NavCrowd::StraightRemaining(const Record& r) const {
    return glm::length(r.target - r.position);
}

// Length of the corridor once pulled straight, measured from the agent to the corridor's end,
// which for a partial path is short of the goal. With all 32 corners used, the rest counts as a
// straight line and may come out too short; if the last corner is already the end, that adds 0.
float NavCrowd::PathRemaining(const Record& r) const {
    const dtCrowdAgent* ag = crowd->getAgent(r.index);
    const dtPathCorridor& c = ag->corridor;
    int n = 0;
    navMesh->query()->findStraightPath(ag->npos, c.getTarget(), c.getPath(), c.getPathCount(), straightBuffer.data(),
                                       nullptr, nullptr, &n, MAX_STRAIGHT);
    float len = 0.0f;
    for (int i = 1; i < n; ++i) len += dtVdist(&straightBuffer[(i - 1) * 3], &straightBuffer[i * 3]);
    if (n == MAX_STRAIGHT) len += dtVdist(&straightBuffer[(n - 1) * 3], c.getTarget());
    if (n == 0) len = dtVdist(ag->npos, c.getTarget());
    return len;
}

void NavCrowd::Update(float dt) {
    // Written this way round so that a NaN is turned away along with zero and negative steps.
    if (!(dt > 0.0f)) return;
    if (crowd && areaVersion != NavAreas::Version()) {
        for (int i = 0; i < filterCount; ++i) NavMeshData::FillFilter(*crowd->getEditableFilter(i), filterMasks[i]);
        areaVersion = NavAreas::Version();
    }
    if (crowd) {
        // Agents that were off the mesh get another chance each frame.
        for (uint32_t s = 0; s < records.size(); ++s) {
            Record& r = records[s];
            if (r.alive && r.index < 0 && Place(r) && WantsPath(r)) RequestTarget(r);
        }
        // Braking: cap the speed so that the agent can stop where the path ends.
        for (auto& r : records) {
            if (!r.alive || r.index < 0) continue;
            float limit = -1.0f;
            if (r.hasDestination && !r.stopped && !r.arrived && r.params.autoBraking) {
                const float left = r.remaining - r.params.stoppingDistance;
                // The speed from which the agent can stop within the distance left, v = sqrt(2 * a
                // * d). With acceleration 8 and 0.25 units left the cap is 2; at the default speed
                // of 3.5 it starts to bite about 0.77 units before the stop.
                const float brake = std::sqrt(2.0f * std::max(0.0f, r.params.acceleration) * std::max(0.0f, left));
                if (brake < r.params.speed) limit = brake;
            }
            // Once the agent has arrived or lost its destination the limit is back at -1, so this
            // also lifts an old cap.
            if (limit != r.speedLimit) PushParams(r, limit);
        }
        crowd->update(dt, nullptr);
    }
    for (auto& r : records) {
        if (!r.alive || r.index < 0) continue;
        dtCrowdAgent* ag = crowd->getEditableAgent(r.index);
        r.position = V(ag->npos);
        r.velocity = V(ag->vel);
        if (!r.hasDestination || r.stopped || r.arrived) continue;
        if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
            r.remaining = PathRemaining(r);
            if (r.remaining <= std::max(r.params.stoppingDistance, ARRIVE_EPSILON)) {
                // After a slide Detour's partial flag describes the short path to the slide's end,
                // so the slide count is what remembers that the goal was not reached.
                if ((ag->partial || r.slides > 0) && r.slides < MAX_SLIDES && SlideOn(r)) continue;
                r.arrived = true;
                // Keeps WantsPath true, so the agent tries again when tiles change or the crowd is
                // rebuilt. A full arrival is left alone.
                r.partialArrival = ag->partial || r.slides > 0;
                crowd->resetMoveTarget(r.index);
                // Clearing the target alone would let the agent drift on with the speed it has
                // left.
                dtVset(ag->vel, 0.0f, 0.0f, 0.0f);
                dtVset(ag->nvel, 0.0f, 0.0f, 0.0f);
                r.velocity = glm::vec3(0.0f);
            }
        } else if (ag->targetState != DT_CROWDAGENT_TARGET_FAILED) {
            r.remaining = StraightRemaining(r);
        }
    }
}

glm::vec3 NavCrowd::Position(NavAgentId id) const {
    const Record* r = Get(id);
    return r ? r->position : glm::vec3(0.0f);
}

glm::vec3 NavCrowd::Velocity(NavAgentId id) const {
    const Record* r = Get(id);
    return r ? r->velocity : glm::vec3(0.0f);
}

glm::vec3 NavCrowd::DesiredVelocity(NavAgentId id) const {
    const Record* r = Get(id);
    if (!r || r->index < 0) return glm::vec3(0.0f);
    return V(crowd->getAgent(r->index)->dvel);
}

float NavCrowd::RemainingDistance(NavAgentId id) const {
    const Record* r = Get(id);
    if (!r || !r->hasDestination) return 0.0f;
    // Update no longer refreshes the stored distance in these cases, so it is measured afresh in a
    // straight line.
    if (r->arrived || r->index < 0) return StraightRemaining(*r);
    return r->remaining;
}

glm::vec3 NavCrowd::Destination(NavAgentId id) const {
    const Record* r = Get(id);
    // The point on the mesh once a request has succeeded, until then the point as asked. Without a
    // destination it is the agent's own position.
    return r && r->hasDestination ? r->target : (r ? r->position : glm::vec3(0.0f));
}

bool NavCrowd::IsOnNavMesh(NavAgentId id) const {
    const Record* r = Get(id);
    return r && r->index >= 0;
}

bool NavCrowd::HasPath(NavAgentId id) const {
    const Record* r = Get(id);
    if (!r || r->index < 0 || !r->hasDestination || r->arrived) return false;
    return crowd->getAgent(r->index)->targetState == DT_CROWDAGENT_TARGET_VALID;
}

// False for a stopped agent and also after a failed search, so it does not by itself say that a
// path was found; HasPath does.
bool NavCrowd::PathPending(NavAgentId id) const {
    const Record* r = Get(id);
    if (!r || r->index < 0 || !r->hasDestination || r->arrived || r->stopped) return false;
    const unsigned char s = crowd->getAgent(r->index)->targetState;
    return s == DT_CROWDAGENT_TARGET_REQUESTING || s == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           s == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavCrowd::IsStopped(NavAgentId id) const {
    const Record* r = Get(id);
    return r && r->stopped;
}

}  // namespace engine::nav
