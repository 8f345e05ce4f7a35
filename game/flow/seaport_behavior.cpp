/*
 * Keeps one entry per pier taken from the pool and derives from the progress level which piers are
 * open, where the purchase zone stands and when the next level is offered. Init must come first,
 * since it looks up the progress upgrade and fills the list; SpawnPiers then initialises what is
 * in it. From there purchases drive the class: OnPierBought works with the old progress level and
 * opens the next pier, and OnPierRespawned works with the raised one and moves the zone on. Clear
 * empties the list for another level.
 */
#include "game/flow/seaport_behavior.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "framework/pool/pool_manager.h"
#include "framework/tween/tween.h"
#include "game/economy/money_stack_data.h"
#include "game/economy/upgrade_purchase_zone_behavior.h"
#include "game/flow/flow_links.h"
#include "game/flow/level_controller.h"
#include "game/flow/next_level_zone.h"
#include "game/upgrades/upgrades_controller.h"

#include <fmt/format.h>

#include <algorithm>

namespace Orvanta::Portivo {

void SeaportBehavior::Reflect(engine::TypeBuilder<SeaportBehavior>& t) {
    t.Field("purchasePoint", &SeaportBehavior::purchasePoint)
        .Field("moneyData", &SeaportBehavior::moneyData)
        .Field("nextLevelZone", &SeaportBehavior::nextLevelZone)
        .Field("quayStart", &SeaportBehavior::quayStart)
        .Field("quayEnd", &SeaportBehavior::quayEnd);
}

void SeaportBehavior::Awake() {
    pierPool = PoolManager::GetPoolByName(PIER_POOL_NAME);
    // Made before the zone subscribes its own purchase handler (at Init), so the seaport sees a
    // purchase while the progress level is still the old one.
    if (purchasePoint) {
        purchasePoint->OnBought += engine::Bind(this, &SeaportBehavior::OnPierBought);
        purchasePoint->OnRespawned += engine::Bind(this, &SeaportBehavior::OnPierRespawned);
        subscribedZone = purchasePoint;
    }
}

void SeaportBehavior::OnDestroy() {
    // Unsubscribes from the zone that Awake subscribed to, even if purchasePoint has been changed
    // since, and does nothing when that zone is already destroyed.
    if (UpgradePurchaseZoneBehavior* zone = subscribedZone.Get()) {
        zone->OnBought -= engine::Bind(this, &SeaportBehavior::OnPierBought);
        zone->OnRespawned -= engine::Bind(this, &SeaportBehavior::OnPierRespawned);
    }
    subscribedZone = nullptr;
}

void SeaportBehavior::Init(int number, UpgradeType type) {
    // A level laid out over another would leave the old piers standing.
    if (!piers.empty()) Clear();
    if (nextLevelZone) nextLevelZone->Hide(true);

    levelNumber = number;
    progressUpgradeType = type;
    progressUpgrade = UpgradesController::GetUpgrade<LevelProgressUpgrade>(type);
    // progressUpgrade stays null after this return, and SpawnPiers and the purchase handlers do
    // nothing while it is.
    if (!progressUpgrade) {
        engine::Log::ErrorF("[Seaport]: '{}' is not a level progress upgrade; the level cannot be laid out!",
                            UpgradeTypeName(type));
        return;
    }
    // Looked up again for every level: the pool belongs to the scene's pool manager.
    pierPool = PoolManager::GetPoolByName(PIER_POOL_NAME);
    if (!pierPool) {
        engine::Log::ErrorF("[Seaport]: There is no pool named '{}'!", PIER_POOL_NAME);
        return;
    }

    const int level = progressUpgrade->UpgradeLevel();
    for (int i = 0; i < progressUpgrade->UpgradesCount(); ++i) {
        // i counts from 0 but the names count from 1: level 2 with i = 0 asks for
        // "PierWorkers2_1".
        const std::string workersName = fmt::format("PierWorkers{}_{}", levelNumber, i + 1);
        const auto workers = UpgradeTypeFromName(workersName);
        const auto car = UpgradeTypeFromName(fmt::format("PierCar{}_{}", levelNumber, i + 1));
        const auto ship = UpgradeTypeFromName(fmt::format("PierBoat{}_{}", levelNumber, i + 1));
        if (!workers || !car || !ship) {
            engine::Log::Error("There is no such Upgrade '" + workersName + "'");
            return;  // the zone is not initialised either
        }

        engine::GameObject* object = pierPool->GetPooledObject(true);
        if (!object) {
            engine::Log::ErrorF("[Seaport]: The pool '{}' has no free pier for pier {}!", PIER_POOL_NAME, i + 1);
            return;
        }
        object->name = PierName(i);  // before the pier's first frame binds its money stack
        PierEntry entry;
        engine::Component* owner = nullptr;
        ISeaportPier* pier = ResolvePier(*object, owner, entry.link);
        if (!pier) {
            engine::Log::ErrorF("[Seaport]: The pooled object '{}' is not a pier!", object->name);
            // The object never entered the list, so Clear would not give it back; it is
            // deactivated here instead.
            object->SetActive(false);
            return;
        }

        // Only configures the pier. It is initialised later, in SpawnPiers, once the tutorial
        // state is known.
        pier->SetUpgrades(*workers, *car, *ship);
        MoneyStackData* data = i < static_cast<int>(moneyData.size()) ? moneyData[static_cast<size_t>(i)] : nullptr;
        if (!data) engine::Log::ErrorF("[Seaport]: There is no money stack layout for pier {}!", i + 1);
        pier->SetMoneyData(data);
        object->transform().SetPosition({0.0f, 0.0f, PIER_SPACING * static_cast<float>(i)});
        entry.owner = owner;
        entry.pier = pier;
        piers.push_back(std::move(entry));
        // Has to follow the push_back, because MoveZoneTo finds the pier through the list. At
        // level 0 the zone goes to index 1; with 4 piers and level 3, index 4 is never reached and
        // the zone is not moved.
        if (i == level + 1) MoveZoneTo(i);
    }
    PlaceQuayEnds();

    if (purchasePoint) purchasePoint->Init();
}

void SeaportBehavior::PlaceQuayEnds() {
    // Four piers put the far end at z = 150; the clamp keeps it at 0 when there are none.
    const float last = PIER_SPACING * static_cast<float>(std::max(PiersCount() - 1, 0));
    if (quayStart) {
        quayStart->SetPosition({0.0f, 0.0f, 0.0f});
        quayStart->gameObject().SetActive(PiersCount() > 0);
    }
    if (quayEnd) {
        quayEnd->SetPosition({0.0f, 0.0f, last});
        quayEnd->gameObject().SetActive(PiersCount() > 0);
    }
}

void SeaportBehavior::SpawnPiers(bool tutorialInit) {
    if (!progressUpgrade) return;
    const int level = progressUpgrade->UpgradeLevel();
    for (int i = 0; i < PiersCount(); ++i) {
        ISeaportPier* pier = piers[static_cast<size_t>(i)].Get();
        const LevelProgressStage* stage = progressUpgrade->GetStage(i);
        if (pier && stage) pier->Init(stage, i <= level, tutorialInit);
    }
    // Covers a level that is loaded with its last pier already open: the zone appears without its
    // spawn animation.
    OfferNextLevel(level, true);
}

std::string SeaportBehavior::PierName(int index) { return fmt::format("{} {}", PIER_NAME, index + 1); }

engine::Vector3 SeaportBehavior::PlayerSpawnPosition() const {
    const int level = progressUpgrade ? progressUpgrade->UpgradeLevel() : 0;
    return {PLAYER_SPAWN_X, 0.0f, PIER_SPACING * static_cast<float>(level)};
}

int SeaportBehavior::GetResourceCost(ResourceType type) const {
    for (const PierEntry& entry : piers) {
        if (ISeaportPier* pier = entry.Get()) {
            const int cost = pier->GetResourceCost(type);
            // -1 is a pier's answer for a resource it does not handle. Closed piers are asked too.
            if (cost != -1) return cost;
        }
    }
    return 1;
}

ISeaportPier* SeaportBehavior::GetPier(int id) const {
    if (id < 0 || id >= PiersCount()) return nullptr;
    return piers[static_cast<size_t>(id)].Get();
}

PierBehavior* SeaportBehavior::GetPierBehavior(int id) const {
    if (id < 0 || id >= PiersCount()) return nullptr;
    const PierEntry& entry = piers[static_cast<size_t>(id)];
    // Piers that were not wrapped in a PierBehaviorLink give null. The owner is checked as well,
    // since the link outlives a destroyed pier.
    auto* link = dynamic_cast<PierBehaviorLink*>(entry.link.get());
    return link && entry.owner ? &link->Pier() : nullptr;
}

int SeaportBehavior::GetTheMostExpenciveUpgradePrice() const {
    // Without a progress upgrade the level is -1, so the loop never runs and the result is 0.
    const int level = progressUpgrade ? progressUpgrade->UpgradeLevel() : -1;
    int result = 0;
    for (int i = 0; i < PiersCount() && i <= level; ++i) {
        if (ISeaportPier* pier = piers[static_cast<size_t>(i)].Get())
            result = std::max(result, pier->GetTheMostExpenciveUpgradePrice());
    }
    return result;
}

void SeaportBehavior::HideZonePurchasePoint() {
    if (purchasePoint) purchasePoint->Hide(true);
}

void SeaportBehavior::ShowZonePurchasePoint() {
    if (purchasePoint) purchasePoint->Show(false);
}

void SeaportBehavior::Clear() {
    for (PierEntry& entry : piers) {
        if (ISeaportPier* pier = entry.Get()) {
            pier->Clear();
            entry.owner->gameObject().SetActive(false);  // back to the pool
        }
    }
    // Also drops the links, and leaves the list empty so that the next Init does not clear again.
    piers.clear();
    if (nextLevelZone) nextLevelZone->Hide(true);
}

bool SeaportBehavior::NextLevelExists() const {
    const auto next = UpgradeTypeFromName(fmt::format("SeaportProgress{}", levelNumber + 1));
    if (!next) return false;
    // Asked without the registry's error: a level whose asset is missing does not exist either.
    for (BaseUpgrade* upgrade : UpgradesController::ActiveUpgrades()) {
        // The first upgrade of the wanted type decides; it must be a progress upgrade with at
        // least one stage.
        if (upgrade && upgrade->upgradeType == *next)
            return dynamic_cast<LevelProgressUpgrade*>(upgrade) && upgrade->UpgradesCount() > 0;
    }
    return false;
}

void SeaportBehavior::OnPierBought() {
    if (!progressUpgrade) return;
    const int level = progressUpgrade->UpgradeLevel();
    // The progress level is not raised yet: the first purchase is seen at level 0 and opens index
    // 1.
    if (ISeaportPier* next = GetPier(level + 1)) next->Open(false);
    if (level == 0)
        if (ISeaportPier* first = GetPier(0)) first->InitCoffePoint();
    // The handler is a static function, so the delayed call stays valid if this seaport is
    // destroyed meanwhile.
    Tween::DelayedCall(NAVMESH_REBUILD_DELAY, SimpleHandler(&LevelController::OnBoughtPier));
    OfferNextLevel(level + 1, false);
}

void SeaportBehavior::OnPierRespawned() {
    if (!progressUpgrade || !purchasePoint) return;
    // The level has been raised by now: at level 1 the zone moves to index 2. With 4 piers and
    // level 3, next is 4 and the zone is switched off.
    const int next = progressUpgrade->UpgradeLevel() + 1;
    if (next >= PiersCount()) purchasePoint->gameObject().SetActive(false);
    else MoveZoneTo(next);
}

void SeaportBehavior::MoveZoneTo(int pierIndex) {
    ISeaportPier* pier = GetPier(pierIndex);
    if (purchasePoint && pier) purchasePoint->transform().SetPosition(pier->PurchaseZonePosition());
}

void SeaportBehavior::OfferNextLevel(int openIndex, bool immediately) {
    // The empty case needs its own test, because PiersCount() - 1 is then -1 and an openIndex of
    // -1 would match.
    if (!nextLevelZone || openIndex != PiersCount() - 1 || PiersCount() == 0) return;
    if (!NextLevelExists()) return;  // after the last level there is nothing to sell
    // Init sets up the purchase zone that HasSomethingToSell then asks, so the order matters.
    nextLevelZone->Init();
    if (nextLevelZone->HasSomethingToSell()) nextLevelZone->Show(immediately);
}

}  // namespace Orvanta::Portivo
