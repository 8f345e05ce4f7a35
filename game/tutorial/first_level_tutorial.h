#pragma once
// The first level, guided: pick up the starting money and buy a practice zone (the first pier
// opens), carry a load from the ship to the truck and collect the payment, hire two workers, buy
// a ship and a truck upgrade, and buy the second pier. A floating arrow points at each target and
// the camera flies there. Each step waits for the one event that ends it, saves the next step's
// number and reports it; a restart resumes at the saved step with the first pier built to match.

#include "engine/assets/reflection.h"
#include "framework/tween/tween_case.h"
#include "game/pier/pier_behavior.h"
#include "game/tutorial/level_tutorial.h"

namespace Orvanta::Portivo {

class MoneyStackBehaviour;
class PurchaseZoneBehavior;
class SimpleUpgrade;
class StorageBehavior;

class FirstLevelTutorial : public LevelTutorial {
public:
    static constexpr const char* MONEY_PILE_KEY = "Tutor Money Pile";
    static constexpr const char* DUMMY_ZONE_KEY = "Tutorial dummy purchase zone";
    static constexpr int START_MONEY = 100;
    static constexpr int DUMMY_ZONE_COST = 100;
    static constexpr float ARROW_TIME = 0.3f;
    static constexpr float HIGH = 10.0f, LOW = 7.0f;  // the arrow over a pile / a zone
    static constexpr int FINISHED_STEP = 7;

    // Authored.
    engine::Transform* closeSignPosition = nullptr;
    engine::Transform* playerPostion = nullptr;
    engine::GameObject* tutorialWalkableArea = nullptr;
    MoneyStackBehaviour* moneyPile = nullptr;
    engine::Transform* arrow = nullptr;
    PurchaseZoneBehavior* dummyPurchaseZone = nullptr;

    // Found at start.
    PierBehavior* firstPier = nullptr;
    PierTutorialData firstData;
    StorageBehavior* storage = nullptr;
    SimpleUpgrade* gameProgressUpgrade = nullptr;

    int Step() const;

    void StartTutorial() override;
    void Abort() override {}

    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<FirstLevelTutorial>& t);

private:
    // Step 0.
    void InitFirstStep();
    void OnMoneyPickedUp();
    void OnDummyZoneBought();
    // Step 1.
    void WaitForShip();
    void OnShipArrived();
    void PointAtCargo();
    void OnStackFilled();
    void OnStackEmptied();
    void OnPaymentPickedUp();
    // Steps 2 to 6.
    void ShowWorkers();
    void PointAtWorkersZone();
    void OnFirstWorkerBought();
    void WaitForSecondWorker();
    void OnSecondWorkerBought();
    void ShowShipUpgrade();
    void OnShowingCarUpgrade();
    void ShowCarUpgrade();
    void OnCarUpgraded();
    void ShowSecondPierUpgrade();
    void OnSecondPierBought();
    void LevelEnded();

    // Every handler off every event it may be on, so a pier or zone reused later (the next
    // level, a restarted level) never reaches a finished tutorial.
    void UnsubscribeAll();
    bool Finished() const;
    void Advance(int step);   // reports the step just done and the next one, saves its number
    void PointArrow(const engine::Vector3& target, float height, Ease::Type ease = Ease::Type::SineOut);
    void HideArrow(SimpleHandler onHidden = {});
    void After(float seconds, void (FirstLevelTutorial::*step)());
    void Show(const engine::Vector3& position, float stop, void (FirstLevelTutorial::*onArrival)());
    void SubscribeStack(bool filled, bool subscribe);
    UpgradePurchaseZoneBehavior* PierZone() const;

    TweenHandle arrowCase;
    TweenHandle delayCase;
    bool levelEndedSubscribed = false;
};

}  // namespace Orvanta::Portivo
