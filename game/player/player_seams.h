#pragma once
// What the character needs from modules that build on it or are still being written: the
// flying money icons, the store's hat skins and the shader globals.
// Each is a small interface the owning module implements (or a static slot it fills), so the
// player works — and is tested — without them.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "framework/currency/currency_type.h"

#include <functional>

namespace Orvanta {
class Pool;
}

namespace Orvanta::Portivo {

// The money icons that fly from the character into a zone it pays. A component on the character
// (or below it) implementing this is picked up when the character is created.
class ICurrencyParticleSpawner {
public:
    virtual ~ICurrencyParticleSpawner() = default;
    virtual void SpawnParticle(CurrencyType type, engine::Vector3 spawnPoint, engine::Transform& target) = 0;
};

// A store product as the character sees it: only hat skins are worn.
class IHatSkinProduct;
class IStoreProduct {
public:
    virtual ~IStoreProduct() = default;
    virtual IHatSkinProduct* AsHatSkin() { return nullptr; }
};

class IHatSkinProduct : public IStoreProduct {
public:
    IHatSkinProduct* AsHatSkin() override { return this; }
    // The pool the hat copies come from; null when the product has none.
    virtual Orvanta::Pool* ProductPool() const = 0;
    virtual engine::Vector3 ModelPosition() const = 0;
};

// The store's side of the skins: the selected hat and the selection event. The store fills the
// source and raises the event; without a store the character keeps the hat of its template.
class PlayerSkinStore {
public:
    static void SetSelectedHatSource(std::function<IHatSkinProduct*()> source);
    // The selected hat skin, or null.
    static IHatSkinProduct* GetSelectedHat();
    // Raised with every newly selected product (hats and other kinds alike).
    static engine::Event<IStoreProduct*> OnProductSelected;
};

// Global values the shaders may read. The renderer has no global uniforms yet, so the values
// wait here for it.
class ShaderGlobals {
public:
    static void SetPlayerPosition(const engine::Vector4& value) { playerPosition = value; }
    // "_Player_Position": the character's position (x, y, z, 0).
    static engine::Vector4 PlayerPosition() { return playerPosition; }

private:
    static inline engine::Vector4 playerPosition{0.0f};
};

}  // namespace Orvanta::Portivo
