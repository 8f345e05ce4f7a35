/*
 * Binds type names to the C++ types, so that each can be created from data by name: components in
 * one registry, data assets in the other. No guard stops a second call, so repeating it relies on
 * Register accepting a name it already holds.
 */
#include "game/cargo/register.h"

#include "engine/assets/assets.h"
#include "game/cargo/player_storage_behavior.h"
#include "game/cargo/resource_behavior.h"
#include "game/cargo/resource_database.h"
#include "game/cargo/resource_extractor_behavior.h"
#include "game/cargo/resource_manager.h"
#include "game/cargo/resource_pile_behavior.h"
#include "game/cargo/resource_pile_chaotic_behavior.h"
#include "game/cargo/resource_pile_data.h"
#include "game/cargo/resource_pile_flight_behavior.h"
#include "game/cargo/resource_pile_scale_behavior.h"

namespace Orvanta::Portivo {

void RegisterCargoTypes() {
    using engine::AssetRegistry;
    using engine::ComponentRegistry;
    ComponentRegistry::Register<ResourceBehavior>("ResourceBehavior");
    ComponentRegistry::Register<ResourceManager>("ResourceManager");
    ComponentRegistry::Register<PlayerStorageBehavior>("PlayerStorageBehavior");
    ComponentRegistry::Register<ResourcePileBehavior>("ResourcePileBehavior");
    ComponentRegistry::Register<ResourcePileChaoticBehavior>("ResourcePileChaoticBehavior");
    ComponentRegistry::Register<ResourcePileFlightBehavior>("ResourcePileFlightBehavior");
    ComponentRegistry::Register<ResourcePileScaleBehavior>("ResourcePileScaleBehavior");
    // Only the two concrete loading zones are listed; their base ResourceExtractorBehavior has
    // pure virtual methods and cannot be instantiated.
    ComponentRegistry::Register<PlayerStorageExtractorBehavior>("PlayerStorageExtractorBehavior");
    ComponentRegistry::Register<ResourcePileExtractorBehavior>("ResourcePileExtractorBehavior");
    // Data that components refer to, such as the database of ResourceManager, goes into the asset
    // registry.
    AssetRegistry::Register<ResourceDatabase>("ResourceDatabase");
    AssetRegistry::Register<ResourcePileData>("ResourcePileData");
    AssetRegistry::Register<ChaoticPilePositionsData>("ChaoticPilePositionsData");
}

}  // namespace Orvanta::Portivo
