/*
 * Gives hats, colour skins and placeholders their field tables, their icon choice and their unlock
 * lookup, and links the store to the player. A hat gets its pool from Init() by product name and
 * later hands it out only while the pool manager still returns that same pool. Linking installs a
 * function that fetches the selected hat on demand and a handler that passes selections on to the
 * player's event.
 */
#include "game/store/store_products.h"

#include "engine/core/log.h"
#include "framework/pool/pool_manager.h"
#include "framework/store/store_controller.h"

namespace Orvanta::Portivo {

void HatSkinProduct::Reflect(engine::TypeBuilder<HatSkinProduct>& t) {
    t.Inherit<StoreProduct>()
        .Field("unlockedIcon", &HatSkinProduct::unlockedIcon)
        .Field("lockedIcon", &HatSkinProduct::lockedIcon)
        .Field("hatTemplate", &HatSkinProduct::hatTemplate)
        .Field("description", &HatSkinProduct::description)
        .Field("descriptionKey", &HatSkinProduct::descriptionKey)
        .Field("modelPosition", &HatSkinProduct::modelPosition)
        .Field("autoCreatePool", &HatSkinProduct::autoCreatePool);
}

void HatSkinProduct::Init() {
    if (autoCreatePool) InitPool();
}

void HatSkinProduct::InitPool() {
    if (!hatTemplate) {
        // Drops the pool of an earlier call, so ProductPool() returns null and InitSkin() leaves
        // the holder as it is.
        productPool = nullptr;
        engine::Log::ErrorF("[Store] The hat \"{}\" has no template", productName);
        return;
    }
    // The name alone identifies the pool, so productName must be unique: two hats sharing a name
    // would share the first one's pool and show its template.
    productPool = PoolManager::PoolExists(productName)
                      ? PoolManager::GetPoolByName(productName)
                      : PoolManager::AddPool(PoolSettings(productName, hatTemplate, 1, true));
}

// The stored pointer is only compared with the pool found by name, not followed. A new pool of
// that name at another address gives null until InitPool() runs again.
Pool* HatSkinProduct::ProductPool() const {
    // The catalogue outlives scenes; the pool does not.
    return productPool && PoolManager::GetPoolByName(productName) == productPool ? productPool : nullptr;
}

bool HatSkinProduct::IsUnlocked() const { return StoreController::IsProductUnlocked(id); }

void ColorSkinProduct::Reflect(engine::TypeBuilder<ColorSkinProduct>& t) {
    t.Inherit<StoreProduct>()
        .Field("skinColor", &ColorSkinProduct::skinColor)
        .Field("skinMaterial", &ColorSkinProduct::skinMaterial)
        .Field("unlockedIcon", &ColorSkinProduct::unlockedIcon)
        .Field("lockedIcon", &ColorSkinProduct::lockedIcon);
}

bool ColorSkinProduct::IsUnlocked() const { return StoreController::IsProductUnlocked(id); }

void CommingSoonProduct::Reflect(engine::TypeBuilder<CommingSoonProduct>& t) {
    t.Inherit<StoreProduct>().Field("icon", &CommingSoonProduct::icon);
}

std::string ProductIcon(const StoreProduct& product, bool unlocked) {
    // The condition groups as (unlocked or no locked icon), so a locked hat without a silhouette
    // falls back to its unlocked picture. Colour skins follow the same rule below.
    if (auto* hat = dynamic_cast<const HatSkinProduct*>(&product))
        return unlocked || hat->lockedIcon.empty() ? hat->unlockedIcon : hat->lockedIcon;
    if (auto* colour = dynamic_cast<const ColorSkinProduct*>(&product))
        return unlocked || colour->lockedIcon.empty() ? colour->unlockedIcon : colour->lockedIcon;
    if (auto* soon = dynamic_cast<const CommingSoonProduct*>(&product)) return soon->icon;
    return {};
}

namespace {

IHatSkinProduct* SelectedHat() {
    // Before the store is initialised this reports no hat, and InitSkin() returns early on null.
    if (!StoreController::IsInitialized()) return nullptr;
    return StoreController::GetSelectedProduct<HatSkinProduct>(StoreProductType::HatSkin);
}

void ForwardSelection(StoreProduct* product) {
    // The player's interface is a separate base of the product classes, so this casts sideways at
    // run time. A null product, or one without that interface, gives null and is not forwarded.
    if (auto* p = dynamic_cast<IStoreProduct*>(product)) PlayerSkinStore::OnProductSelected.Invoke(p);
}

}  // namespace

void LinkStoreToPlayer() {
    PlayerSkinStore::SetSelectedHatSource(&SelectedHat);
    // Removing before adding keeps a single subscription when linking is repeated; otherwise one
    // selection would be announced twice.
    StoreController::OnProductSelected -= &ForwardSelection;
    StoreController::OnProductSelected += &ForwardSelection;
}

void RegisterStoreProductTypes() {
    engine::AssetRegistry::Register<HatSkinProduct>("HatSkinProduct");
    engine::AssetRegistry::Register<ColorSkinProduct>("ColorSkinProduct");
    engine::AssetRegistry::Register<CommingSoonProduct>("CommingSoonProduct");
}

}  // namespace Orvanta::Portivo
