/*
 * Enters three collider types into the component registry under their string names and installs a
 * lambda that answers layer-name lookups through Layers::NameToLayer.
 */
#include "engine/physics/register.h"

#include "engine/assets/assets.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"

namespace engine {

void RegisterPhysicsTypes() {
    ComponentRegistry::Register<BoxCollider>("BoxCollider");
    ComponentRegistry::Register<SphereCollider>("SphereCollider");
    ComponentRegistry::Register<CapsuleCollider>("CapsuleCollider");
    SetLayerNameResolver([](std::string_view name) { return Layers::NameToLayer(name); });
}

}  // namespace engine
