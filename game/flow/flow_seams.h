#pragma once
// What the game flow asks of modules that build on it or are still being written: the pier, the
// player character, the game HUD and the store. Each is a small interface; the flow finds the
// component implementing it on the object it was given (or in the world), so levels are built —
// and tested — without the real classes.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "framework/save/resource_type.h"
#include "game/upgrades/upgrade_type.h"

#include <functional>

namespace Orvanta::Portivo {

class LevelProgressStage;
class MoneyStackData;

// One pier of the seaport's row, as the seaport and the level queries see it. Calls come in the
// order SetUpgrades, SetMoneyData, Init when a level is built; Open when the player buys the
// pier, InitCoffePoint right after the first purchase, Clear when the level ends.
class ISeaportPier {
public:
    virtual ~ISeaportPier() = default;
    virtual void SetUpgrades(UpgradeType workers, UpgradeType car, UpgradeType ship) = 0;
    virtual void SetMoneyData(MoneyStackData* data) = 0;
    // stage: this pier's stage of the level progress upgrade (never null).
    virtual void Init(const LevelProgressStage* stage, bool isAvailable, bool isTutorial) = 0;
    virtual void Open(bool isTutor) = 0;
    virtual void InitCoffePoint() = 0;
    virtual void Clear() = 0;
    // Price of one item of type on this pier, -1 when the pier does not handle it.
    virtual int GetResourceCost(ResourceType type) const = 0;
    virtual int GetTheMostExpenciveUpgradePrice() const = 0;
    // Where the seaport's unlock zone stands while this pier is the next to buy (world).
    virtual engine::Vector3 PurchaseZonePosition() const = 0;
};

// The player character, as the start-up and the level start see it.
class ILevelPlayer {
public:
    virtual ~ILevelPlayer() = default;
    virtual void Initialise() = 0;
    virtual void DisableAgent() = 0;
    virtual void EnableAgent() = 0;
    virtual void SetPosition(const engine::Vector3& position) = 0;
};

// The in-game HUD: the full-screen fade the level change hides behind. `onHidden` runs once
// while the screen is covered.
class IGameHud {
public:
    virtual ~IGameHud() = default;
    virtual void DoHidden(std::function<void()> onHidden) = 0;
};

// The store: started once by the game start-up, after the upgrades and before the player.
class IGameStore {
public:
    virtual ~IGameStore() = default;
    virtual void Init() = 0;
};

// The first component on object implementing I, or null.
template <typename I>
I* FindSeam(const engine::GameObject* object) {
    return object ? object->GetComponent<I>() : nullptr;
}

}  // namespace Orvanta::Portivo
