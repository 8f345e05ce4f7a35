#pragma once
// A ship: the source of a pier's cargo. It sails from the pier's spawn point to its dock point
// with full piles, waits while it is unloaded, sails out once it is empty and nobody is on
// board, is loaded again at sea and comes back. Sails are position tweens at 20 units a second.
//
// Its piles keep their content in save records keyed by the pier object's name and the pile's
// index, so a ship restored with cargo starts docked.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "framework/core/simple_callback.h"
#include "framework/save/resource_type.h"
#include "framework/tween/tween_case.h"
#include "game/upgrades/upgrades.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Animator;
class BoxCollider;
class Collider;
class ParticleSystem;
}  // namespace engine

namespace Orvanta {
class Pool;
}

namespace Orvanta::Portivo {

class PierBehavior;
class ShipPileComplex;
class ITreasureChest;

class ShipBehavior : public engine::Component {
public:
    static constexpr float SAIL_SPEED = 20.0f;          // units per second
    static constexpr float REBUILD_DELAY = 0.5f;         // seconds after docking
    static constexpr const char* PILE_KEY = ":ship:pile ";
    static constexpr const char* TREASURE_POOL = "Treasure Chest";

    // Authored.
    int dockPartAmount = 3;
    std::vector<engine::Collider*> navMeshColliders;
    engine::BoxCollider* waitingZone = nullptr;
    std::vector<ShipPileComplex*> pileComplexes;
    engine::ParticleSystem* spawnParticle = nullptr;
    engine::Animator* shipAnimator = nullptr;
    std::vector<engine::Transform*> treasureSpawns;  // mount i sits on complex i

    // Set by the pier.
    engine::Ref<PierBehavior> pier;
    std::vector<ResourceType> resources;
    TreasureSettings treasureSettings;

    Pool* treasureChestPool = nullptr;
    engine::Ref<engine::Component> treasureRef;  // the chest on board (implements ITreasureChest)
    int treasurePileIndex = -1;

    SimpleCallback OnDeparted;
    SimpleCallback OnArrived;
    SimpleCallback OnEmptied;

    TweenHandle movementCase;
    bool shouldReturn = true;
    std::vector<engine::Ref<engine::GameObject>> insideList;

    int DockPartAmount() const { return dockPartAmount; }
    bool IsAvailable() const { return isAvailable; }
    void SetIsAvailable(bool value) { isAvailable = value; }
    bool IsEmpty() const;
    const std::vector<ShipPileComplex*>& PileComplexes() const { return pileComplexes; }

    // Called by the pier.
    void Initialize(PierBehavior& owner, const std::vector<ResourceType>& kinds, const TreasureSettings& settings);
    void SpawnUpgrade(PierBehavior& owner, const std::vector<ResourceType>& kinds, const TreasureSettings& settings);
    void Disable();
    void Clear();
    void Stop();
    void SetShouldReturn(bool value) { shouldReturn = value; }

    // Queried by workers and tutorials.
    ShipPileComplex* GetNonEmptyPileComplex() const;  // null when every pile is empty
    ShipPileComplex* GetRandomPileComplex() const;    // null without piles
    engine::Vector3 GetNotEmptyExtractorPosition() const;
    engine::Vector3 GetWaitingPosition() const;
    void RemoveWorkerFromExtractors(engine::GameObject* worker);
    void RemoveWorker(engine::GameObject* worker);

    // The record key text of pile index: pier object name + ":ship:pile " + index.
    static std::string PileKeyText(const std::string& pierName, int index);

    void Awake() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<ShipBehavior>& t);

private:
    void BindPiles(PierBehavior& owner, const std::vector<ResourceType>& kinds, const TreasureSettings& settings);
    static void DropForeignCargo(int32_t key, const std::vector<ResourceType>& kinds);
    void SpawnStart();
    void DockStart();
    void DepartPier();
    void SetDeckColliders(bool enabled);
    void FillPiles();
    void SailTo(const engine::Vector3& target, Ease::Type ease, void (ShipBehavior::*onArrived)());
    void OnDocked();
    void RebuildAfterDocking();
    void OnDockRebuilt();
    void OnAtSpawnPoint();
    void OnPileEmptied();
    void TryToSpawnTreasure();
    void DropTreasure();
    ITreasureChest* Treasure() const;
    // Saves each pile's working list into its stored list, so that a ship bound to the same
    // records later (an upgrade, the next level on this pier) restores what is really there.
    void FlushPileRecords();
    void ClearPiles();
    void PruneInside();
    void DepartIfDeserted();

    bool isAvailable = false;
    bool subscribed = false;
};

}  // namespace Orvanta::Portivo
