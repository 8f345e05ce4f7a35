#pragma once
// What piers, ships and cars need from modules above them. Those modules implement the
// interfaces and register the live instance; until one is registered the pier runs on the
// stand-ins described at each call, so a pier works on its own (tests, tools).
//
//   IPierLevel     the level controller and its seaport: cargo prices, walkable-area rebuilds,
//                  tutorial state, the seaport's unlock zone
//   IPierCamera    the game camera's shows
//   IPierWorkersManager, IPierCoffeePoint, ITreasureChest
//                  components that sit on the pier's workers node, its coffee point and the
//                  pooled treasure chest; found there by interface

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "framework/core/simple_callback.h"
#include "framework/save/resource_type.h"
#include "game/upgrades/upgrade_type.h"

namespace Orvanta::Portivo {

class PierBehavior;

class IPierLevel {
public:
    virtual ~IPierLevel() = default;
    // The seaport's price of one item of the kind (first pier that handles it; 1 when none does).
    virtual int GetResourceCost(ResourceType type) = 0;
    // Rebuilds the walkable area; the callback (may be empty) runs once the rebuild is done.
    virtual void UpdateNavmesh(SimpleHandler callback) = 0;
    virtual bool IsTutorialFinished() = 0;
    // World position of the seaport's pier purchase zone (shown by the tutorial's car upgrade).
    virtual engine::Vector3 PurchaseZonePosition() = 0;

    static void SetLive(IPierLevel* level);
    static IPierLevel* Live();
};

// The calls piers make; each falls back to a stand-in when no level is registered.
namespace PierLevel {
// Stand-in: 1, the price of a kind no pier handles.
int GetResourceCost(ResourceType type);
// Stand-in: rebuilds every active navigation surface of the world and calls back when all are
// done (at once when there is none).
void UpdateNavmesh(SimpleHandler callback);
// Stand-in: true (no tutorial is running).
bool IsTutorialFinished();
// Stand-in: the origin.
engine::Vector3 PurchaseZonePosition();
}  // namespace PierLevel

class IPierCamera {
public:
    virtual ~IPierCamera() = default;
    virtual void ShowPosition(engine::Vector3 position, float stopDelay, SimpleHandler middleCallback,
                              SimpleHandler endCallback) = 0;
    virtual void ShowTwoPositions(engine::Vector3 position1, float stopDelay1, engine::Vector3 position2, float stopDelay2,
                                  SimpleHandler positionCallback1, SimpleHandler positionCallback2,
                                  SimpleHandler endCallback) = 0;
    // False while a show is running.
    virtual bool IsAvailable() const = 0;

    static void SetLive(IPierCamera* camera);
    static IPierCamera* Live();
};

// Without a camera the callbacks run at once, in their order, and the camera counts as free.
namespace PierCamera {
void ShowPosition(engine::Vector3 position, float stopDelay, SimpleHandler middleCallback, SimpleHandler endCallback);
void ShowTwoPositions(engine::Vector3 position1, float stopDelay1, engine::Vector3 position2, float stopDelay2,
                      SimpleHandler positionCallback1, SimpleHandler positionCallback2, SimpleHandler endCallback);
bool IsAvailable();
}  // namespace PierCamera

// The pier's workers manager (a component on the pier's workers node). A pier without one
// still runs its ship and car.
class IPierWorkersManager {
public:
    virtual ~IPierWorkersManager() = default;
    virtual void SetUpgrade(UpgradeType type) = 0;
    virtual void Init(PierBehavior& pier) = 0;
    virtual void Clear() = 0;
    virtual void StartCoffeeEffect() = 0;
    virtual void CompleteCoffeeEffect() = 0;
    // Workers in the Working state.
    virtual int GetWorkersAmount() const = 0;
};

// The pier's coffee point (a component on its coffee point object).
class IPierCoffeePoint {
public:
    virtual ~IPierCoffeePoint() = default;
    // Activates the point and starts its cycle.
    virtual void Init(PierBehavior& pier) = 0;
    virtual SimpleCallback& EffectStarted() = 0;
    virtual SimpleCallback& EffectCompleted() = 0;
    virtual bool IsEffectActive() const = 0;
};

// The chest a ship may carry (a component of the pooled "Treasure Chest" template).
class ITreasureChest {
public:
    virtual ~ITreasureChest() = default;
    // Placed on a ship: visible, not reachable.
    virtual void Init() = 0;
    // Its pile was emptied: reachable.
    virtual void Activate() = 0;
    // Discarded by the ship: detached and back to its pool.
    virtual void Disable() = 0;
};

// The first component of object implementing I, or null.
template <typename I>
I* FindInterface(const engine::GameObject& object) {
    for (const auto& c : object.components())
        if (auto* i = dynamic_cast<I*>(c.get())) return i;
    return nullptr;
}

}  // namespace Orvanta::Portivo
