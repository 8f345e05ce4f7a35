/*
 * Ties two type names to their C++ classes, the controller as a component and the catalogue as an
 * asset.
 */
#include "framework/store/register.h"

#include "engine/assets/assets.h"
#include "engine/assets/reflection.h"
#include "framework/store/store_controller.h"

namespace Orvanta {

void RegisterStoreTypes() {
    engine::ComponentRegistry::Register<StoreController>("StoreController");
    engine::AssetRegistry::Register<StoreDatabase>("StoreDatabase");
}

}  // namespace Orvanta
