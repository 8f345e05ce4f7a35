#pragma once
// The seaport: the level's row of piers, 50 units apart along +Z. The first pier is open from
// the start; the others are bought one by one at a single purchase zone that always stands at
// the next closed pier. Pier states follow the level of the seaport's progress upgrade alone:
// piers 0..L open, pier L + 1 closed with the zone in front of it, later piers closed.
//
// Once the last pier of a level is open, the next-level zone is shown (when the scene has one
// and a next level exists): it sells the game-progress upgrade that starts the level change.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "framework/save/resource_type.h"
#include "game/upgrades/upgrade_type.h"

#include <memory>
#include <string>
#include <vector>

namespace Orvanta {
class Pool;
}

namespace Orvanta::Portivo {

class ISeaportPier;
class LevelProgressUpgrade;
class PierBehavior;
class MoneyStackData;
class NextLevelZone;
class UpgradePurchaseZoneBehavior;

class SeaportBehavior : public engine::Component {
public:
    static constexpr const char* PIER_POOL_NAME = "Pier";
    static constexpr float PIER_SPACING = 50.0f;        // [Units: wu] along +Z
    static constexpr float NAVMESH_REBUILD_DELAY = 0.5f;  // [Units: s] after a pier is bought
    static constexpr float PLAYER_SPAWN_X = 5.0f;
    // Pier i (from 0) is named "Pier {i + 1}". The name is part of the pier's save keys (its money
    // stack, its ship's piles), so it follows the pier's place in the seaport, never the pool's
    // copy count, which grows with every pooled object the process has made.
    static constexpr const char* PIER_NAME = "Pier";
    static std::string PierName(int index);

    // ---- authored ----
    UpgradePurchaseZoneBehavior* purchasePoint = nullptr;  // sells the piers
    std::vector<MoneyStackData*> moneyData;                // money stack layout per pier index
    NextLevelZone* nextLevelZone = nullptr;                // may be absent
    // The quay's two ends, built around a pier's origin: set at the first and at the last pier
    // of each level. Either may be absent.
    engine::Transform* quayStart = nullptr;
    engine::Transform* quayEnd = nullptr;

    UpgradePurchaseZoneBehavior* PurchasePoint() const { return purchasePoint; }
    LevelProgressUpgrade* ProgressUpgrade() const { return progressUpgrade; }
    UpgradeType ProgressUpgradeType() const { return progressUpgradeType; }
    int LevelNumber() const { return levelNumber; }

    // Lays level levelNumber out: one pooled pier per stage of the progress upgrade, each given
    // its three upgrades and money stack layout, and the zone placed at the next pier to buy.
    void Init(int levelNumber, UpgradeType progressUpgradeType);
    // Initialises every pier: those up to the progress level open, the others closed.
    void SpawnPiers(bool tutorialInit);

    // Beside the last opened pier: (5, 0, 50 × progress level).
    engine::Vector3 PlayerSpawnPosition() const;
    // What a car pays for one item of type: the price on the first pier that handles the
    // kind, 1 when none does.
    int GetResourceCost(ResourceType type) const;
    // The pier at index id, or null.
    ISeaportPier* GetPier(int id) const;
    // The real pier at index id (what the tutorials drive), or null.
    PierBehavior* GetPierBehavior(int id) const;
    int PiersCount() const { return static_cast<int>(piers.size()); }
    // The dearest next upgrade stage among the opened piers; 0 when none counts.
    int GetTheMostExpenciveUpgradePrice() const;

    void HideZonePurchasePoint();
    void ShowZonePurchasePoint();

    // Ends the level: every pier cleared and given back to the pool.
    void Clear();

    // A level numbered levelNumber + 1 exists (its name and a registered progress upgrade).
    bool NextLevelExists() const;

    void Awake() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<SeaportBehavior>& t);

private:
    struct PierEntry {
        engine::Ref<engine::Component> owner;  // reads null once the pier is destroyed
        ISeaportPier* pier = nullptr;
        std::unique_ptr<ISeaportPier> link;  // wraps a PierBehavior
        ISeaportPier* Get() const { return owner ? pier : nullptr; }
    };

    void OnPierBought();
    void OnPierRespawned();
    // Shows the next-level zone when pier openIndex is the last one and a next level exists.
    void OfferNextLevel(int openIndex, bool immediately);
    void MoveZoneTo(int pierIndex);
    void PlaceQuayEnds();

    UpgradeType progressUpgradeType = UpgradeType::GameProgress;
    LevelProgressUpgrade* progressUpgrade = nullptr;
    int levelNumber = 0;
    std::vector<PierEntry> piers;
    Pool* pierPool = nullptr;
    engine::Ref<UpgradePurchaseZoneBehavior> subscribedZone;
};

}  // namespace Orvanta::Portivo
