/*
 * Builds and runs one pier: its car, ship, crew, walkway, gangway and purchase zones. SetUpgrades
 * resolves and subscribes to the upgrades, then Init reads the level stage and starts the pier
 * open, closed or in a tutorial state; Open later raises a closed one. The ship is spawned before
 * the walkway and the crew are placed, because its size sets the number of walkway parts. An
 * upgrade first moves the camera, and the camera's callback then swaps the car or ship. The object
 * is reused between levels, so Clear and the start methods reset what the last level left behind.
 */
#include "game/pier/pier_behavior.h"

#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "framework/save/string_hash.h"
#include "framework/tween/tween.h"
#include "framework/tween/tween_extensions.h"
#include "game/cargo/resource_extractor_behavior.h"
#include "game/economy/money_stack_behaviour.h"
#include "game/economy/upgrade_purchase_zone_behavior.h"
#include "game/pier/bridge_behavior.h"
#include "game/pier/car_behavior.h"
#include "game/pier/dock_part_behavior.h"
#include "game/pier/pier_services.h"
#include "game/pier/ship_behavior.h"
#include "game/upgrades/upgrades_controller.h"

#include <algorithm>

namespace Orvanta::Portivo {

void PierBehavior::Reflect(engine::TypeBuilder<PierBehavior>& t) {
    t.Field("carUpgradePoint", &PierBehavior::carUpgradePoint)
        .Field("shipUpgradePoint", &PierBehavior::shipUpgradePoint)
        .Field("workersUpgradePoint", &PierBehavior::workersUpgradePoint)
        .Field("pierTransform", &PierBehavior::pierTransform)
        .Field("closedSign", &PierBehavior::closedSign)
        .Field("navigationColliders", &PierBehavior::navigationColliders)
        .Field("purchasePoint", &PierBehavior::purchasePoint)
        .Field("shipSpawnPosition", &PierBehavior::shipSpawnPosition)
        .Field("shipDockPositon", &PierBehavior::shipDockPositon)
        .Field("carSpawnPosition", &PierBehavior::carSpawnPosition)
        .Field("carParkPositon", &PierBehavior::carParkPositon)
        .Field("moneyStack", &PierBehavior::moneyStack)
        .Field("carExtractorBehavior", &PierBehavior::carExtractorBehavior)
        .Field("workerManager", &PierBehavior::workerManager)
        .Field("bridges", &PierBehavior::bridges)
        .Field("dockParts", &PierBehavior::dockParts)
        .Field("coffeePointBehavior", &PierBehavior::coffeePointBehavior)
        .Field("workersUpgradeType", &PierBehavior::workersUpgradeType)
        .Field("carUpgradeType", &PierBehavior::carUpgradeType)
        .Field("shipUpgradeType", &PierBehavior::shipUpgradeType);
}

namespace {
// A marker that was not set reads as the world origin, so the getters below return a position in
// either case.
engine::Vector3 PositionOf(const engine::Transform* t) { return t ? t->position() : engine::Vector3(0.0f); }
}  // namespace

engine::Vector3 PierBehavior::PurchaseZonePosition() const { return PositionOf(purchasePoint); }
engine::Vector3 PierBehavior::ShipSpawnPosition() const { return PositionOf(shipSpawnPosition); }
engine::Vector3 PierBehavior::ShipDockPosition() const { return PositionOf(shipDockPositon); }
engine::Vector3 PierBehavior::CarSpawnPosition() const { return PositionOf(carSpawnPosition); }
engine::Vector3 PierBehavior::CarPartPosition() const { return PositionOf(carParkPositon); }

// Looked up through the interface on each call. The result is null without a manager object or
// without a component that implements it, so callers have to test it.
IPierWorkersManager* PierBehavior::WorkersManager() const {
    return workerManager ? FindInterface<IPierWorkersManager>(workerManager->gameObject()) : nullptr;
}

IPierCoffeePoint* PierBehavior::CoffeePoint() const {
    return coffeePointBehavior ? FindInterface<IPierCoffeePoint>(*coffeePointBehavior) : nullptr;
}

int PierBehavior::WorkersAmount() const {
    IPierWorkersManager* m = WorkersManager();
    return m ? m->GetWorkersAmount() : 0;
}

bool PierBehavior::IsCoffeEffectActive() const {
    IPierCoffeePoint* c = CoffeePoint();
    return c && c->IsEffectActive();
}

// ---- life cycle ----

void PierBehavior::Awake() {
    // The point must start inactive: InitCoffePoint takes an active object as already set up and
    // returns at once.
    if (coffeePointBehavior) coffeePointBehavior->SetActive(false);
}

// On a pier's first use the money stack is bound here. The flag then tells Init that this has
// happened, so for a reused pier Init does the binding itself.
void PierBehavior::Start() {
    started = true;
    BindMoneyStack();
}

// The upgrades and the sign's tween hold callbacks into this object, so they have to be detached
// before it goes.
void PierBehavior::OnDestroy() {
    UnsubscribeUpgrades();
    structureCase.Kill();
    signCase.Kill();
    workersCase.Kill();
}

// The stack finds its saved money by the hash of this text, so a different text means a different
// save entry.
void PierBehavior::BindMoneyStack() {
    if (moneyStack) moneyStack->Init(StringHash(MoneyStackKeyText()));
}

// ---- set-up by the seaport ----

void PierBehavior::SetUpgrades(UpgradeType workers, UpgradeType carType, UpgradeType shipType) {
    // The types are kept beside the upgrade pointers because Init hands them to the purchase
    // zones, while the pointers serve the stage look-ups and events. An upgrade that is not found
    // stays null, and the spawn methods then log an error and create nothing.
    UnsubscribeUpgrades();
    workersUpgradeType = workers;
    carUpgradeType = carType;
    shipUpgradeType = shipType;
    workersUpgrade = UpgradesController::GetUpgrade<PierWorkersUpdate>(workers);
    carUpgrade = UpgradesController::GetUpgrade<Portivo::CarUpgrade>(carType);
    shipUpgrade = UpgradesController::GetUpgrade<Portivo::ShipUpgrade>(shipType);
    if (IPierWorkersManager* m = WorkersManager()) m->SetUpgrade(workers);
    SubscribeUpgrades();
}

// Remembers which upgrade holds each handler, so that UnsubscribeUpgrades removes it from that one
// even after carUpgrade or shipUpgrade points elsewhere. The workers' upgrade has no handler here;
// the crew's manager is given its type instead.
void PierBehavior::SubscribeUpgrades() {
    if (carUpgrade) {
        carUpgrade->OnUpgraded += engine::Bind(this, &PierBehavior::OnCarUpgraded);
        subscribedCar = carUpgrade;
    }
    if (shipUpgrade) {
        shipUpgrade->OnUpgraded += engine::Bind(this, &PierBehavior::OnShipUpgraded);
        subscribedShip = shipUpgrade;
    }
}

// A pooled pier is given other upgrades on the next level; the old ones must not reach it.
void PierBehavior::UnsubscribeUpgrades() {
    if (subscribedCar) subscribedCar->OnUpgraded -= engine::Bind(this, &PierBehavior::OnCarUpgraded);
    if (subscribedShip) subscribedShip->OnUpgraded -= engine::Bind(this, &PierBehavior::OnShipUpgraded);
    subscribedCar = nullptr;
    subscribedShip = nullptr;
}

void PierBehavior::SetMoneyData(MoneyStackData* data) {
    if (moneyStack) moneyStack->Init(data);
}

// Prices and cargo kinds are filled in before any start method runs, because the car and the ship
// are created with the resources list. Without a stage both stay empty, and GetResourceCost
// answers -1 for each kind.
void PierBehavior::Init(const LevelProgressStage* stage, bool isAvailable, bool isTutorial) {
    progressStage = stage;
    costs.clear();
    resources.clear();
    if (stage) {
        for (const LevelResourceData& entry : stage->pierResources) {
            // The first entry wins: a kind listed at 3 and again at 5 keeps the price 3 and
            // appears once in resources.
            if (costs.count(entry.Type())) {
                engine::Log::ErrorF("{}: cargo kind {} is listed twice for this pier; the second entry is ignored.",
                                    gameObject().name, ToString(entry.Type()));
                continue;
            }
            costs[entry.Type()] = entry.Cost();
            resources.push_back(entry.Type());
        }
    }
    // A pier reused from the pool has woken before: its stack was just given a fresh layout
    // and must show its saved money again.
    if (started) BindMoneyStack();

    if (workersUpgradePoint) workersUpgradePoint->Init(workersUpgradeType);
    if (carUpgradePoint) carUpgradePoint->Init(carUpgradeType);
    if (shipUpgradePoint) {
        shipUpgradePoint->Init(shipUpgradeType);
        // The pier brings this zone back itself, once the camera is free again (see
        // ShowShipZoneAfterCamera).
        shipUpgradePoint->SetAutoRespawnOn(false);
    }

    // Without tutorial data a tutorial start falls back to the simple one, and isAvailable then
    // decides between open and closed.
    if (isTutorial && tutorialData)
        TutorialStart(*tutorialData);
    else
        SimpleStart(isAvailable);
}

void PierBehavior::SimpleStart(bool isAvailable) {
    if (!isAvailable) {
        CloseState(false);
        return;
    }
    isActive = true;
    // A pooled pier may have been closed on the last level.
    if (moneyStack) moneyStack->gameObject().SetActive(true);
    if (workerManager) workerManager->gameObject().SetActive(true);
    if (carExtractorBehavior) carExtractorBehavior->gameObject().SetActive(true);
    SetZonesShown(true, true);
    SpawnCar();
    // Has to come before InitPier and SpawnWorkers: both ask the current ship for its number of
    // walkway parts and would use the default without one.
    SpawnShip(false);
    InitPier();
    SpawnWorkers();
    SetStructureHeight(0.0f);
    if (closedSign) closedSign->gameObject().SetActive(false);
    InitCoffePoint();
}

// With keepNavigation the colliders are left as they are, which is how a tutorial pier that is not
// spawned yet closes. Otherwise they go off until InitPier enables them again.
void PierBehavior::CloseState(bool keepNavigation) {
    isActive = false;
    if (moneyStack) moneyStack->gameObject().SetActive(false);
    if (workerManager) workerManager->gameObject().SetActive(false);
    SetZonesShown(false, true);
    if (!keepNavigation) SetNavigationColliders(false);
    if (carExtractorBehavior) carExtractorBehavior->gameObject().SetActive(false);
    // A pooled pier may bring its coffee point from the last level; a closed pier has none.
    if (coffeePointBehavior) coffeePointBehavior->SetActive(false);
    SetStructureHeight(CLOSED_HEIGHT);
    if (closedSign) {
        // A shrink still running from Open would go on scaling the sign and hide it when done. The
        // scale is set back to 1 because Open takes it down to 0.
        signCase.Kill();
        closedSign->gameObject().SetActive(true);
        closedSign->SetLocalScale(1.0f);
    }
}

void PierBehavior::TutorialStart(const PierTutorialData& data) {
    if (!data.shouldSpawnOnen) {
        CloseState(true);
        return;
    }
    // A pooled pier keeps the zones' state of the last level (a crew bought out there left its
    // zone hidden): each is set either way.
    for (auto [zone, shown] : {std::pair{workersUpgradePoint, data.spawnWorkers}, std::pair{carUpgradePoint, data.spawnCarUpgradePoint},
                               std::pair{shipUpgradePoint, data.spawnShipUpgradePoint}}) {
        if (!zone) continue;
        // A zone with nothing left to sell is not shown, even when the tutorial data asks for it.
        if (shown && !zone->IsFinished()) zone->Show(true);
        else if (!shown) zone->Hide(true);
    }
    if (!data.spawnWorkers) {
        if (workersUpgradePoint) workersUpgradePoint->Hide(true);
        if (workerManager) workerManager->gameObject().SetActive(false);
    }
    if (data.spawnCar) SpawnCar();
    if (data.spawnShip) SpawnShip(false);
    // If the data asked for no ship, the walkway gets the default number of parts here.
    InitPier();
    if (data.spawnWorkers) SpawnWorkers();
    SetStructureHeight(0.0f);
    if (closedSign) closedSign->gameObject().SetActive(false);
    // The pier stands raised but does not count as active yet; Open sets the flag.
    isActive = false;
    if (!data.spawnExtractor && carExtractorBehavior) carExtractorBehavior->gameObject().SetActive(false);
}

void PierBehavior::Open(bool isTutor) {
    // Ship first, then the walkway sized for it. A tutorial opening stops after these two, the
    // money stack and the raising; car, crew, zones and coffee point are left out of it.
    SpawnShip(false);
    InitPier();
    if (!isTutor) {
        if (workerManager) workerManager->gameObject().SetActive(true);
        if (carExtractorBehavior) carExtractorBehavior->gameObject().SetActive(true);
        SpawnCar();
        SpawnWorkers();
        // Arrive takes the car's current position as its goal, so it has to follow SpawnCar, where
        // Initialize puts the car on its parking place.
        if (CarBehavior* c = car.Get()) c->Arrive();
        SetZonesShown(true, false);
        InitCoffePoint();
    }
    isActive = true;
    if (moneyStack) moneyStack->gameObject().SetActive(true);
    if (pierTransform) {
        structureCase.Kill();
        // Starts from the present local position and changes y alone, so the structure rises
        // straight up and keeps its x and z.
        engine::Vector3 p = pierTransform->localPosition();
        p.y = 0.0f;
        structureCase = DOLocalMove(*pierTransform, p, OPEN_DURATION).SetEasing(Ease::Type::SineOut);
        // Without a tween the end state is applied at once; the sign below is treated the same
        // way.
        if (!structureCase) SetStructureHeight(0.0f);
    }
    if (closedSign) {
        signCase.Kill();
        signCase = DOScale(*closedSign, 0.0f, OPEN_DURATION)
                       .SetEasing(Ease::Type::SineIn)
                       .OnComplete(engine::Bind(this, &PierBehavior::OnClosedSignHidden));
        if (!signCase) OnClosedSignHidden();
    }
}

void PierBehavior::OnClosedSignHidden() {
    if (closedSign) closedSign->gameObject().SetActive(false);
}

// Stops a running rise first, as it would otherwise overwrite the height set here.
void PierBehavior::SetStructureHeight(float y) {
    if (!pierTransform) return;
    structureCase.Kill();
    engine::Vector3 p = pierTransform->localPosition();
    p.y = y;
    pierTransform->SetLocalPosition(p);
}

void PierBehavior::SetNavigationColliders(bool enabled) {
    for (engine::Collider* c : navigationColliders)
        if (c) c->SetEnabled(enabled);
}

// Hiding reaches each zone that is set, but showing skips the finished ones, so an upgrade bought
// out to its last stage gets no zone.
void PierBehavior::SetZonesShown(bool shown, bool instantly) {
    for (UpgradePurchaseZoneBehavior* zone : {workersUpgradePoint, carUpgradePoint, shipUpgradePoint}) {
        if (!zone) continue;
        if (!shown)
            zone->Hide(instantly);
        else if (!zone->IsFinished())
            zone->Show(instantly);
    }
}

// Takes the pier back to a state without car, ship or crew, ready for another Init. The references
// are emptied as well, so that later code finds no car or ship here instead of the old ones.
void PierBehavior::Clear() {
    if (IPierWorkersManager* m = WorkersManager()) m->Clear();
    CarBehavior* c = car.Get();
    ShipBehavior* s = ship.Get();
    if (c) c->Clear();
    if (s) s->Clear();
    if (c) engine::Destroy(&c->gameObject());
    if (s) engine::Destroy(&s->gameObject());
    car = nullptr;
    ship = nullptr;
    // No ship, no gangway: the next level's ship sails in to a closed pier edge.
    HideBridge(true);
    // A waiting routine or a running scale would otherwise carry on into the pier's next use,
    // showing the ship zone or resizing the crew there.
    StopRoutine(shipZoneRoutine);
    workersCase.Kill();
}

// ---- prices ----

int PierBehavior::GetResourceCost(ResourceType type) const {
    // The value -1 tells a kind this pier does not handle apart from a real price.
    auto it = costs.find(type);
    return it == costs.end() ? -1 : it->second;
}

int PierBehavior::GetTheMostExpenciveUpgradePrice() const {
    // Price of the stage after the current one; a missing upgrade or one at its last stage gives
    // 0.
    auto next = [](const BaseUpgrade* u) {
        if (!u) return 0;
        const BaseUpgradeStage* s = u->StageAt(u->UpgradeLevel() + 1);
        return s ? s->Price() : 0;
    };
    const int w = next(workersUpgrade), c = next(carUpgrade), s = next(shipUpgrade);
    // With workers at 100, car at 300 and ship at 200 the first test fails and the second returns
    // 300. A tie for the top, such as workers and ship both at 200 over a car at 100, falls
    // through to the ship's equal price. If all three are 0 the answer is 10000, not 0.
    if (w > c && w > s) return w;
    if (c > s) return c;
    return s < 1 ? 10000 : s;
}

// ---- ship, car, workers ----

void PierBehavior::SpawnCar() {
    const CarStage* stage = carUpgrade ? carUpgrade->GetCurrentStage() : nullptr;
    if (!stage || !stage->carTemplate) {
        engine::Log::ErrorF("{}: no car template for upgrade {}; the pier has no car.", gameObject().name, UpgradeTypeName(carUpgradeType));
        return;
    }
    engine::GameObject* object = engine::Instantiate(stage->carTemplate, &transform());
    CarBehavior* created = object ? object->GetComponent<CarBehavior>() : nullptr;
    if (!created) {
        engine::Log::ErrorF("{}: the car template {} has no CarBehavior.", gameObject().name, stage->carTemplate->path);
        if (object) engine::Destroy(object);
        return;
    }
    // Assigned once the component is known to exist. After a failure above, the reference still
    // names the earlier car, which CarUpgrade checks for.
    car = created;
    // Must precede Initialize, which subscribes the car to the zone it holds at that time. The
    // false passed there leaves the bed empty, so the kinds serve just to pick the badge's icon.
    created->SetExtractor(carExtractorBehavior);
    created->Initialize(*this, &resources, false);
    created->SetMoneyStack(moneyStack);
    OnCarChanged.Invoke(created);
}

// A first ship goes through Initialize and a replacement through SpawnUpgrade. When no ship can be
// created the method returns early, ship keeps its old value and OnShipChanged is not raised.
void PierBehavior::SpawnShip(bool upgrade) {
    const ShipStage* stage = shipUpgrade ? shipUpgrade->GetCurrentStage() : nullptr;
    if (!stage || !stage->shipTemplate) {
        engine::Log::ErrorF("{}: no ship template for upgrade {}; the pier has no ship.", gameObject().name,
                            UpgradeTypeName(shipUpgradeType));
        return;
    }
    engine::GameObject* object = engine::Instantiate(stage->shipTemplate, &transform());
    ShipBehavior* created = object ? object->GetComponent<ShipBehavior>() : nullptr;
    if (!created) {
        engine::Log::ErrorF("{}: the ship template {} has no ShipBehavior.", gameObject().name, stage->shipTemplate->path);
        if (object) engine::Destroy(object);
        return;
    }
    ship = created;
    const TreasureSettings settings = progressStage ? progressStage->treasureSettings : TreasureSettings{};
    if (upgrade)
        created->SpawnUpgrade(*this, resources, settings);
    else
        created->Initialize(*this, resources, settings);
    OnShipChanged.Invoke(created);
}

int PierBehavior::CurrentDockParts() const {
    const ShipBehavior* s = ship.Get();
    return s ? s->DockPartAmount() : DEFAULT_DOCK_PARTS;
}

void PierBehavior::InitPier() {
    SetNavigationColliders(true);
    const int n = CurrentDockParts();
    // Parts are shown from index 0 up: with a ship that needs 3 and 5 parts in the list, 0 to 2
    // are active and 3 and 4 are not. A need beyond the list's size shows them all.
    for (size_t i = 0; i < dockParts.size(); ++i)
        if (dockParts[i]) dockParts[i]->gameObject().SetActive(static_cast<int>(i) < n);
}

// Puts the crew half a part short of the end of the given number of parts: for 3 parts that is 3 -
// 0.5 = 2.5 part lengths to the left, in the parent's space.
void PierBehavior::SetWorkersPlace(int dockPartCount) {
    if (workerManager)
        workerManager->SetLocalPosition(engine::math::Left * (static_cast<float>(dockPartCount) * DOCK_PART_LENGTH - DOCK_PART_LENGTH / 2.0f));
}

void PierBehavior::RecalculateWorkersPos() { SetWorkersPlace(CurrentDockParts()); }

void PierBehavior::SpawnWorkers() {
    RecalculateWorkersPos();
    if (IPierWorkersManager* m = WorkersManager()) m->Init(*this);
}

// Brings in the crew that TutorialStart left out: it undoes the hiding of both the manager object
// and the workers' zone, and grows the crew from nothing.
void PierBehavior::TutorSpawnWorkers() {
    SpawnWorkers();
    if (workerManager) {
        workerManager->gameObject().SetActive(true);
        workersCase.Kill();
        workerManager->SetLocalScale(0.0f);
        workersCase = DOScale(*workerManager, 1.0f, OPEN_DURATION).SetEasing(Ease::Type::SineOut);
    }
    if (workersUpgradePoint) workersUpgradePoint->Show(false);
}

void PierBehavior::InitCoffePoint() {
    // An active object means the point is already set up, so repeated calls change nothing.
    // CloseState and Awake switch it off, which allows a new set-up.
    if (!coffeePointBehavior || coffeePointBehavior->activeSelf()) return;
    IPierCoffeePoint* point = CoffeePoint();
    if (!point) {
        // The placeholder point only shows where the coffee point will stand.
        coffeePointBehavior->SetActive(true);
        return;
    }
    point->Init(*this);
    // Once each, also when a pooled pier sets its point up again.
    point->EffectStarted() -= engine::Bind(this, &PierBehavior::StartCoffeeEffect);
    point->EffectCompleted() -= engine::Bind(this, &PierBehavior::CompleteCoffeeEffect);
    point->EffectStarted() += engine::Bind(this, &PierBehavior::StartCoffeeEffect);
    point->EffectCompleted() += engine::Bind(this, &PierBehavior::CompleteCoffeeEffect);
}

void PierBehavior::StartCoffeeEffect() {
    if (IPierWorkersManager* m = WorkersManager()) m->StartCoffeeEffect();
}

void PierBehavior::CompleteCoffeeEffect() {
    if (IPierWorkersManager* m = WorkersManager()) m->CompleteCoffeeEffect();
}

void PierBehavior::ShowBridge(bool immediately) {
    if (bridges.empty()) return;
    const int level = shipUpgrade ? shipUpgrade->UpgradeLevel() : 0;
    // Clamped to the list, so levels beyond the last gangway keep using it: with 3 gangways, level
    // 5 gives index 2. The choice is stored in bridge, so HideBridge later closes the one that was
    // opened, even if the level has risen since.
    const int index = std::clamp(level, 0, static_cast<int>(bridges.size()) - 1);
    bridge = bridges[static_cast<size_t>(index)];
    if (BridgeBehavior* b = bridge.Get()) b->Show(immediately);
}

void PierBehavior::HideBridge(bool immediately) {
    if (BridgeBehavior* b = bridge.Get()) b->Hide(immediately);
}

// ---- upgrades ----

void PierBehavior::OnCarUpgraded() {
    // The camera runs these callbacks later, when the pier may be gone; the reference then reads
    // null and they do nothing.
    engine::Ref<PierBehavior> self(this);
    const engine::Vector3 carPosition = car ? car->transform().position() : CarPartPosition();
    auto upgradeCar = [self] {
        if (PierBehavior* p = self.Get()) p->CarUpgrade();
    };
    if (isTutorCarUpgrade) {
        // Cleared before the camera starts, so the next car upgrade takes the ordinary path with a
        // single stop.
        isTutorCarUpgrade = false;
        auto reportTutor = [self] {
            if (PierBehavior* p = self.Get()) p->OnTutorCarUpgraded.Invoke();
        };
        PierCamera::ShowTwoPositions(carPosition, SHOW_STOP, PierLevel::PurchaseZonePosition(), SHOW_STOP, upgradeCar,
                                     reportTutor, {});
        return;
    }
    PierCamera::ShowPosition(carPosition, SHOW_STOP, upgradeCar, {});
}

void PierBehavior::CarUpgrade() {
    CarBehavior* old = car.Get();
    // Disabled before the new car subscribes to the same loading zone; with both listening, each
    // item would be paid for twice.
    if (old) old->Disable();
    SpawnCar();
    if (old) engine::Destroy(&old->gameObject());
    CarBehavior* created = car.Get();
    // If no new car could be made, the reference does not name a different one and the effect is
    // skipped.
    if (created && created != old) created->Spawn();
}

void PierBehavior::OnShipUpgraded() {
    // The upgrade level has already risen, but bridge still names the old ship's gangway, so the
    // right one slides back.
    HideBridge(false);
    const int level = shipUpgrade ? shipUpgrade->UpgradeLevel() : 0;
    // The view moves further off for bigger ships: level 2 adds (-4, 4, -4) to the dock position,
    // level 0 adds nothing.
    const engine::Vector3 p = ShipDockPosition() + static_cast<float>(level) * engine::Vector3(-2.0f, 2.0f, -2.0f);
    // The ship that sails now; the camera may replace it before we get to stop it.
    engine::Ref<ShipBehavior> current = ship;
    engine::Ref<PierBehavior> self(this);
    auto upgradeShip = [self] {
        if (PierBehavior* pier = self.Get()) pier->ShipUpgrade();
    };
    if (isTutorShipUpgrade) {
        isTutorShipUpgrade = false;
        RecalculateWorkersPos();
        const engine::Vector3 zone = carUpgradePoint ? carUpgradePoint->transform().position() : CarPartPosition();
        auto showCarZone = [self] {
            PierBehavior* pier = self.Get();
            if (!pier) return;
            if (pier->carUpgradePoint) pier->carUpgradePoint->Show(false);
            pier->OnTutorShipUpgraded.Invoke();
        };
        PierCamera::ShowTwoPositions(p, SHOW_STOP, zone, SHOW_STOP, upgradeShip, showCarZone, {});
    } else {
        PierCamera::ShowPosition(p, SHOW_STOP, upgradeShip, {});
    }
    if (ShipBehavior* s = current.Get()) s->Stop();
    ShowShipZoneAfterCamera();
}

// Stops an earlier wait first, so two upgrades in a row leave one routine that shows the zone.
void PierBehavior::ShowShipZoneAfterCamera() {
    StopRoutine(shipZoneRoutine);
    shipZoneRoutine = StartRoutine(WaitForCameraThenShowShipZone());
}

engine::Routine PierBehavior::WaitForCameraThenShowShipZone() {
    // At least one frame: the zone that sold the stage hides itself after this handler returns.
    do {
        co_await engine::NextFrame();
    } while (!PierCamera::IsAvailable());
    // After the last stage the zone is finished and stays hidden.
    if (shipUpgradePoint && !shipUpgradePoint->IsFinished()) shipUpgradePoint->Show(false);
}

// Runs from the camera's callback. The old ship is stopped and disabled before its successor is
// created, and destroyed only when a different ship has taken its place.
void PierBehavior::ShipUpgrade() {
    ShipBehavior* old = ship.Get();
    if (old) {
        old->Stop();
        old->Disable();
    }
    // The level is already the new one, so this picks the gangway that belongs to the arriving
    // ship.
    ShowBridge(true);
    SpawnShip(true);
    auto rebuild = [] { PierLevel::UpdateNavmesh({}); };
    if (!Tween::DelayedCall(ShipBehavior::REBUILD_DELAY, rebuild)) {
        // Without a tween system the delayed call would never run, so the navigation rebuild is
        // done at once.
        if (!Tween::Instance()) rebuild();
    }
    if (old && old != ship.Get()) engine::Destroy(&old->gameObject());
    for (DockPartBehavior* part : dockParts)
        if (part && !part->gameObject().activeSelf()) part->Spawn();
    // The crew shrinks at its old place, is moved by OnWorkersShrunk while its scale is 0, and
    // grows again at the new one, so the jump is not seen. SpawnShip has to come earlier, because
    // the new place depends on the new ship's walkway parts.
    if (workerManager) {
        workersCase.Kill();
        workersCase = DOScale(*workerManager, 0.0f, 0.3f)
                          .SetEasing(Ease::Type::SineIn)
                          .OnComplete(engine::Bind(this, &PierBehavior::OnWorkersShrunk));
        if (!workersCase) OnWorkersShrunk();
    }
}

void PierBehavior::OnWorkersShrunk() {
    if (!workerManager) return;
    RecalculateWorkersPos();
    workersCase = DOScale(*workerManager, 1.0f, 0.3f).SetEasing(Ease::Type::SineOut);
}

}  // namespace Orvanta::Portivo
