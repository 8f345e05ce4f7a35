/*
 * Answers the chest's questions about hats from the store controller. Each call first checks that
 * the store is initialized and otherwise reports no hats, an invalid skin or does nothing, which
 * leaves the chest to pay money.
 */
#include "game/bonus/treasure_store_hats.h"

#include "framework/localization/localization.h"
#include "framework/store/store_controller.h"
#include "game/store/store_products.h"

namespace Orvanta::Portivo {

int TreasureStoreHats::GetAmountOfLockedHats() {
    return StoreController::IsInitialized() ? StoreController::GetAmountOfLockedProductsByType(StoreProductType::HatSkin) : 0;
}

TreasureSkin TreasureStoreHats::GetRandomLockedHat() {
    if (!StoreController::IsInitialized()) return {};
    auto* hat = dynamic_cast<HatSkinProduct*>(StoreController::GetRandomLockedProductByType(StoreProductType::HatSkin));
    // Covers both a null result and a product that isn't a hat skin.
    if (!hat) return {};
    // The product's own description is used when it has no key, and also when its key has no
    // translation.
    std::string description = hat->descriptionKey.empty()
                                  ? hat->Description()
                                  : Localization::Find(hat->descriptionKey).value_or(hat->Description());
    return {hat->ID(), std::move(description), hat->UnlockedIcon()};
}

void TreasureStoreHats::UnlockHat(int id) {
    if (StoreController::IsInitialized()) StoreController::UnlockProduct(id);
}

}  // namespace Orvanta::Portivo
