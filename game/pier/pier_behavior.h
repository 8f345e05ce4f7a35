#pragma once
// One lane of the seaport's cargo cycle: a ship docks at the pier's far end, a truck parks at
// its land end, a money stack beside the truck collects the truck's payments, and three zones
// sell more workers, a better truck and a bigger ship. The pier owns its ship and truck, makes
// them from the current stages of its upgrades and replaces them when an upgrade is bought.
//
// Called by the seaport when a level is built, in this order: SetUpgrades, SetMoneyData (or the
// stack's own Init(data)), Init. Later: Open, InitCoffePoint, Clear.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "framework/core/simple_callback.h"
#include "framework/save/resource_type.h"
#include "framework/tween/tween_case.h"
#include "game/upgrades/upgrades.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Collider;
}

namespace Orvanta::Portivo {

class ShipBehavior;
class CarBehavior;
class BridgeBehavior;
class DockPartBehavior;
class MoneyStackBehaviour;
class MoneyStackData;
class ResourceExtractorBehavior;
class UpgradePurchaseZoneBehavior;
class IPierWorkersManager;
class IPierCoffeePoint;

using ShipDelegate = engine::Event<ShipBehavior*>;
using CarCallback = engine::Event<CarBehavior*>;

// What a tutorial wants of a pier it starts (all false: nothing).
struct PierTutorialData {
    bool shouldSpawnOnen = false;  // the pier is shown open
    bool spawnCar = false;
    bool spawnShip = false;
    bool spawnWorkers = false;
    bool spawnCarUpgradePoint = false;
    bool spawnShipUpgradePoint = false;
    bool spawnExtractor = false;
};

class PierBehavior : public engine::Component {
public:
    static constexpr float CLOSED_HEIGHT = -8.0f;      // y of the structure while closed
    static constexpr float OPEN_DURATION = 0.5f;       // seconds
    static constexpr float DOCK_PART_LENGTH = 18.0f;   // units along the pier
    static constexpr int DEFAULT_DOCK_PARTS = 3;       // without a ship
    static constexpr float SHOW_STOP = 1.0f;           // seconds the camera rests on a change
    static constexpr const char* MONEY_STACK_KEY = ":moneyStack";

    // Authored.
    UpgradePurchaseZoneBehavior* carUpgradePoint = nullptr;
    UpgradePurchaseZoneBehavior* shipUpgradePoint = nullptr;
    UpgradePurchaseZoneBehavior* workersUpgradePoint = nullptr;
    engine::Transform* pierTransform = nullptr;
    engine::Transform* closedSign = nullptr;
    std::vector<engine::Collider*> navigationColliders;
    engine::Transform* purchasePoint = nullptr;
    engine::Transform* shipSpawnPosition = nullptr;
    engine::Transform* shipDockPositon = nullptr;
    engine::Transform* carSpawnPosition = nullptr;
    engine::Transform* carParkPositon = nullptr;
    MoneyStackBehaviour* moneyStack = nullptr;
    ResourceExtractorBehavior* carExtractorBehavior = nullptr;
    engine::Transform* workerManager = nullptr;       // carries the IPierWorkersManager, if any
    std::vector<BridgeBehavior*> bridges;             // one per ship level
    std::vector<DockPartBehavior*> dockParts;
    engine::GameObject* coffeePointBehavior = nullptr;  // carries the IPierCoffeePoint, if any

    // Set by the seaport.
    UpgradeType workersUpgradeType = UpgradeType::GameProgress;
    UpgradeType carUpgradeType = UpgradeType::GameProgress;
    UpgradeType shipUpgradeType = UpgradeType::GameProgress;
    std::map<ResourceType, int> costs;
    std::vector<ResourceType> resources;
    const LevelProgressStage* progressStage = nullptr;
    PierWorkersUpdate* workersUpgrade = nullptr;
    Portivo::CarUpgrade* carUpgrade = nullptr;
    Portivo::ShipUpgrade* shipUpgrade = nullptr;

    engine::Ref<BridgeBehavior> bridge;
    engine::Ref<ShipBehavior> ship;
    engine::Ref<CarBehavior> car;

    ShipDelegate OnShipChanged;
    CarCallback OnCarChanged;
    SimpleCallback OnTutorShipUpgraded;
    SimpleCallback OnTutorCarUpgraded;

    bool isTutorShipUpgrade = false;
    bool isTutorCarUpgrade = false;
    std::optional<PierTutorialData> tutorialData;

    // Properties.
    UpgradePurchaseZoneBehavior* CarUpgradePoint() const { return carUpgradePoint; }
    UpgradePurchaseZoneBehavior* ShipUpgradePoint() const { return shipUpgradePoint; }
    UpgradePurchaseZoneBehavior* WorkersupgradePoint() const { return workersUpgradePoint; }
    engine::Transform* ClosedSign() const { return closedSign; }
    engine::Vector3 PurchaseZonePosition() const;
    engine::Vector3 ShipSpawnPosition() const;
    engine::Vector3 ShipDockPosition() const;
    engine::Vector3 CarSpawnPosition() const;
    engine::Vector3 CarPartPosition() const;
    MoneyStackBehaviour* MoneyPile() const { return moneyStack; }
    ResourceExtractorBehavior* CarExtractor() const { return carExtractorBehavior; }
    const LevelProgressStage* Data() const { return progressStage; }
    ShipBehavior* Ship() const { return ship.Get(); }
    CarBehavior* Car() const { return car.Get(); }
    bool IsActive() const { return isActive; }
    void SetIsActive(bool value) { isActive = value; }
    int WorkersAmount() const;
    bool IsCoffeEffectActive() const;
    IPierWorkersManager* WorkersManager() const;
    IPierCoffeePoint* CoffeePoint() const;

    // Seaport.
    void SetUpgrades(UpgradeType workers, UpgradeType carType, UpgradeType shipType);
    void SetMoneyData(MoneyStackData* data);
    void Init(const LevelProgressStage* stage, bool isAvailable, bool isTutorial);
    void Open(bool isTutor);
    void Clear();
    // costs[type], or -1 when the pier does not handle the kind.
    int GetResourceCost(ResourceType type) const;
    int GetTheMostExpenciveUpgradePrice() const;

    void SpawnCar();
    void SpawnShip(bool upgrade);
    void SpawnWorkers();
    void TutorSpawnWorkers();
    void RecalculateWorkersPos();
    void InitPier();
    void InitCoffePoint();
    void ShowBridge(bool immediately);
    void HideBridge(bool immediately);
    void StartCoffeeEffect();
    void CompleteCoffeeEffect();

    // Tutorials.
    void SetTutorialData(const PierTutorialData& data) { tutorialData = data; }
    void SetTutorShipUpgrade() { isTutorShipUpgrade = true; }
    void SetTutorCarUpgrade() { isTutorCarUpgrade = true; }

    // Upgrade steps, run where the camera rests on the change.
    void CarUpgrade();
    void ShipUpgrade();

    // The money stack's record key text: pier object name + ":moneyStack".
    std::string MoneyStackKeyText() const { return gameObject().name + MONEY_STACK_KEY; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<PierBehavior>& t);

private:
    void OnCarUpgraded();
    void OnShipUpgraded();
    void SimpleStart(bool isAvailable);
    void TutorialStart(const PierTutorialData& data);
    void CloseState(bool keepNavigation);
    void SetNavigationColliders(bool enabled);
    void SetZonesShown(bool shown, bool instantly);
    void SetWorkersPlace(int dockPartCount);
    int CurrentDockParts() const;
    void SubscribeUpgrades();
    void UnsubscribeUpgrades();
    void BindMoneyStack();
    void SetStructureHeight(float y);
    void OnClosedSignHidden();
    void OnWorkersShrunk();
    void ShowShipZoneAfterCamera();
    engine::Routine WaitForCameraThenShowShipZone();

    bool isActive = false;
    bool started = false;
    engine::RoutineHandle shipZoneRoutine;
    TweenHandle structureCase, signCase, workersCase;
    Portivo::CarUpgrade* subscribedCar = nullptr;
    Portivo::ShipUpgrade* subscribedShip = nullptr;
};

}  // namespace Orvanta::Portivo
