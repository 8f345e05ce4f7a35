/*
 * Keeps the published player stack in one function-local static reference, created on first use,
 * which later calls to SetStorage overwrite; null unpublishes it.
 */
#include "game/cargo/cargo_visitor.h"

#include "game/cargo/storage_behavior.h"

namespace Orvanta::Portivo {

namespace {
engine::Ref<StorageBehavior>& PlayerStorageRef() {
    static engine::Ref<StorageBehavior> storage;
    return storage;
}
}  // namespace

void PlayerCargo::SetStorage(StorageBehavior* storage) { PlayerStorageRef() = storage; }
StorageBehavior* PlayerCargo::Storage() { return PlayerStorageRef().Get(); }

}  // namespace Orvanta::Portivo
