#pragma once
// The first level, guided: pick up the starting money and buy a practice zone (the first pier
// opens), carry a load from the ship to the truck and collect the payment, hire two workers, buy
// a ship and a truck upgrade, and buy the second pier. A floating arrow points at each target and
// the camera flies there. Each step waits for the one event that ends it, saves the next step's
// number and reports it; a restart resumes at the saved step with the first pier built to match.

#include "engine/assets/reflection.h"
#include "engine/core/object.h"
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
    // How high and how far around what the arrow points at reaches, so its tip clears it.
    static constexpr float CARGO_TOP = 1.4f, CARGO_RADIUS = 0.8f;
    static constexpr float MONEY_TOP = 0.6f, MONEY_RADIUS = 0.6f;
    static constexpr float ZONE_RADIUS = 1.2f;
    static constexpr int FINISHED_STEP = 7;

    // The hint under the HUD while the arrow points at a zone the player cannot pay for yet.
    static constexpr const char* HINT_CARRY_TEXT_KEY = "tutorial.carry_more";
    static constexpr const char* HINT_PICK_UP_TEXT_KEY = "tutorial.pick_up";
    static constexpr const char* HINT_NEED_TEXT_KEY = "tutorial.need";  // {0}: the money missing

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
    // The zone the arrow points at, or null.
    PurchaseZoneBehavior* PointedZone() const { return pointedZone.Get(); }
    // The hint shown now ("" for none).
    const std::string& Hint() const { return hint; }

    void StartTutorial() override;
    void Abort() override {}

    void Update() override;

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
    // targetTop, targetRadius: how high and how far around what stands at target reaches.
    void PointArrow(const engine::Vector3& target, float height, float targetTop, float targetRadius,
                    Ease::Type ease = Ease::Type::SineOut);
    void PointArrowAtZone(PurchaseZoneBehavior* zone, Ease::Type ease = Ease::Type::SineOut);
    void UpdateHint();
    void HideArrow(SimpleHandler onHidden = {});
    void After(float seconds, void (FirstLevelTutorial::*step)());
    void Show(const engine::Vector3& position, float stop, void (FirstLevelTutorial::*onArrival)());
    void SubscribeStack(bool filled, bool subscribe);
    UpgradePurchaseZoneBehavior* PierZone() const;

    engine::Ref<PurchaseZoneBehavior> pointedZone;
    std::string hint;
    TweenHandle arrowCase;
    TweenHandle delayCase;
    bool levelEndedSubscribed = false;
};

}  // namespace Orvanta::Portivo
