/*
 * Looks up the shared container on every call, so it takes over from the fallback as soon as one
 * is set.
 */
#include "game/cargo/cargo_pool.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "framework/pool/pool_manager.h"

namespace Orvanta::Portivo {

engine::Transform* PoolObjectsContainer() {
    if (engine::Transform* shared = PoolManager::ObjectsContainerTransform()) return shared;
    static engine::Ref<engine::GameObject> fallback;
    static uint64_t worldSerial = 0;
    engine::World& world = engine::World::Current();
    // A changed serial means the cached container belongs to another world.
    if (!fallback || worldSerial != world.serial()) {
        fallback = engine::GameObject::Create(world, "Cargo Pool Container", nullptr);
        worldSerial = world.serial();
    }
    return &fallback->transform();
}

}  // namespace Orvanta::Portivo
