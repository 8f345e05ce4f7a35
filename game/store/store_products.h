#pragma once
// The game's store products: hats the dock worker wears, colour skins (sold,
// worn nowhere) and the coming-soon placeholder that fills empty grid cells.
// Each is a data asset under assets/data/store/.

#include "engine/assets/assets.h"
#include "engine/core/math.h"
#include "framework/store/store_product.h"
#include "game/player/player_seams.h"

#include <string>

namespace Orvanta {
class Pool;
}

namespace Orvanta::Portivo {

class HatSkinProduct : public StoreProduct, public IHatSkinProduct {
public:
    HatSkinProduct() {
        type = StoreProductType::HatSkin;
        behaviourType = BehaviourType::Default;
    }

    std::string unlockedIcon;  // sprite path: the cell's picture once owned
    std::string lockedIcon;    // sprite path: the silhouette a locked cell shows
    const engine::Template* hatTemplate = nullptr;
    std::string description;
    std::string descriptionKey;   // its key in the string tables (empty: description as written)
    engine::Vector3 modelPosition{0.0f};  // local position on the hat holder
    bool autoCreatePool = true;
    Pool* productPool = nullptr;  // made by InitPool, named productName

    const std::string& UnlockedIcon() const { return unlockedIcon; }
    const std::string& LockedIcon() const { return lockedIcon; }
    const std::string& Description() const { return description; }
    engine::Vector3 ModelPosition() const override { return modelPosition; }
    // The pool while its scene lives (null once the scene that made it is gone).
    Pool* ProductPool() const override;

    void Init() override;
    bool IsUnlocked() const override;
    bool CanBeUnlocked() const override { return true; }
    // A pool named productName of the hat's template (1 copy, may grow); an
    // existing pool of that name is reused (a scene loaded again).
    void InitPool();

    static void Reflect(engine::TypeBuilder<HatSkinProduct>& t);
};

class ColorSkinProduct : public StoreProduct, public IStoreProduct {
public:
    ColorSkinProduct() {
        type = StoreProductType::ColorSkin;
        behaviourType = BehaviourType::Default;
    }

    engine::Color skinColor{1.0f, 1.0f, 1.0f, 1.0f};
    std::string skinMaterial;  // texture path; applied nowhere
    std::string unlockedIcon;
    std::string lockedIcon;

    engine::Color SkinColor() const { return skinColor; }
    const std::string& SkinMaterial() const { return skinMaterial; }

    bool IsUnlocked() const override;
    bool CanBeUnlocked() const override { return true; }

    static void Reflect(engine::TypeBuilder<ColorSkinProduct>& t);
};

// Announces products to come: never locked, never unlocked, never drawn.
class CommingSoonProduct : public StoreProduct, public IStoreProduct {
public:
    CommingSoonProduct() { behaviourType = BehaviourType::Dummy; }

    std::string icon;  // what the cell shows

    static void Reflect(engine::TypeBuilder<CommingSoonProduct>& t);
};

// The picture a store cell shows for PRODUCT: its icon when owned (or a
// placeholder's), its silhouette when locked; empty when the product has none.
std::string ProductIcon(const StoreProduct& product, bool unlocked);

// Hooks the store to the character: the selected hat is what the character
// wears, and every selection reaches PlayerSkinStore::OnProductSelected. Safe
// to call again.
void LinkStoreToPlayer();

void RegisterStoreProductTypes();

}  // namespace Orvanta::Portivo
