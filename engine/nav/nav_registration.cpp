/*
 * Describes five navigation components to the reflection system and registers each under a type
 * name. The Reflect functions chain Field calls that tie a quoted name to a member, and the enum
 * traits supply the names for enum values. No value is checked or limited here, so a new field
 * needs only its line in the right chain.
 */
#include "engine/nav/nav_registration.h"

#include "engine/assets/reflection.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_modifier.h"
#include "engine/nav/nav_mesh_obstacle.h"
#include "engine/nav/nav_mesh_source.h"
#include "engine/nav/nav_mesh_surface.h"

namespace engine {

template <>
struct EnumTraits<CollectObjects> {
    // Names are paired with numbers because the numbers have a gap: "Children" is 2, and 1 has no
    // name here. A plain list of names, as in the traits below, would put "Children" at position
    // 1.
    static constexpr std::pair<std::string_view, int> values[] = {{"All", 0}, {"Children", 2}};
};
template <>
struct EnumTraits<NavMeshSource::Shape> {
    // This list carries no numbers, so position alone ties a name to its enumerator; keep it in
    // the order of the enum.
    static constexpr std::string_view names[] = {"Box", "Mesh", "Collider"};
};
template <>
struct EnumTraits<NavMeshObstacle::Shape> {
    static constexpr std::string_view names[] = {"Box", "Capsule"};
};

// Run-time state that NavWorld works with, such as crowd and registeredIn, is not listed among
// these settings.
void NavMeshSurface::Reflect(TypeBuilder<NavMeshSurface>& t) {
    t.Field("agentRadius", &NavMeshSurface::agentRadius)
        .Field("agentHeight", &NavMeshSurface::agentHeight)
        .Field("agentClimb", &NavMeshSurface::agentClimb)
        .Field("agentSlope", &NavMeshSurface::agentSlope)
        .Field("voxelSize", &NavMeshSurface::voxelSize)
        .Field("minRegionArea", &NavMeshSurface::minRegionArea)
        .Field("collectObjects", &NavMeshSurface::collectObjects)
        .Field("layerMask", &NavMeshSurface::layerMask);
}

void NavMeshSource::Reflect(TypeBuilder<NavMeshSource>& t) {
    t.Field("shape", &NavMeshSource::shape)
        .Field("center", &NavMeshSource::center)
        .Field("size", &NavMeshSource::size)
        .Field("vertices", &NavMeshSource::vertices)
        .Field("triangles", &NavMeshSource::triangles)
        .Field("area", &NavMeshSource::area);
}

void NavMeshModifier::Reflect(TypeBuilder<NavMeshModifier>& t) {
    t.Field("overrideArea", &NavMeshModifier::overrideArea)
        .Field("area", &NavMeshModifier::area)
        .Field("ignoreFromBuild", &NavMeshModifier::ignoreFromBuild);
}

void NavMeshObstacle::Reflect(TypeBuilder<NavMeshObstacle>& t) {
    t.Field("shape", &NavMeshObstacle::shape)
        .Field("center", &NavMeshObstacle::center)
        .Field("size", &NavMeshObstacle::size)
        .Field("radius", &NavMeshObstacle::radius)
        .Field("height", &NavMeshObstacle::height)
        .Field("carving", &NavMeshObstacle::carving);
}

// The agent's surface is not a field: NavWorld picks one and hands it over through Bind.
void NavMeshAgent::Reflect(TypeBuilder<NavMeshAgent>& t) {
    t.Field("speed", &NavMeshAgent::speed)
        .Field("angularSpeed", &NavMeshAgent::angularSpeed)
        .Field("acceleration", &NavMeshAgent::acceleration)
        .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .Field("autoBraking", &NavMeshAgent::autoBraking)
        .Field("radius", &NavMeshAgent::radius)
        .Field("height", &NavMeshAgent::height)
        .Field("baseOffset", &NavMeshAgent::baseOffset)
        .Field("areaMask", &NavMeshAgent::areaMask)
        .Field("obstacleAvoidanceType", &NavMeshAgent::obstacleAvoidanceType)
        .Field("updatePosition", &NavMeshAgent::updatePosition)
        .Field("updateRotation", &NavMeshAgent::updateRotation);
}

// The string given here is separate from the C++ class name, so renaming a class does not by
// itself change the registered name.
void RegisterNavigationComponents() {
    ComponentRegistry::Register<NavMeshSurface>("NavMeshSurface");
    ComponentRegistry::Register<NavMeshSource>("NavMeshSource");
    ComponentRegistry::Register<NavMeshModifier>("NavMeshModifier");
    ComponentRegistry::Register<NavMeshObstacle>("NavMeshObstacle");
    ComponentRegistry::Register<NavMeshAgent>("NavMeshAgent");
}

}  // namespace engine
