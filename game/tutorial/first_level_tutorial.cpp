/*
 * Leads a new player through the first level as a chain of event handlers, with the reached step
 * kept in save->progress. StartTutorial reads that step, tells the first pier what earlier steps
 * have already brought, and enters the chain at the matching point. From there a handler typically
 * takes itself off its event, stores the next step through Advance, moves the arrow or the camera,
 * and subscribes the handler that follows. Because camera moves, tweens and delays finish later,
 * their callbacks look up the tutorial, pier and zone again before using them. Update separately
 * keeps a hint text in line with the zone the arrow points at.
 */
#include "game/tutorial/first_level_tutorial.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/text.h"
#include "framework/currency/currencies_controller.h"
#include "framework/currency/currencies_helper.h"
#include "framework/localization/localization.h"
#include "framework/save/save_controller.h"
#include "framework/save/save_records.h"
#include "framework/save/string_hash.h"
#include "framework/tween/tween.h"
#include "framework/tween/tween_extensions.h"
#include "framework/ui/ui_controller.h"
#include "game/cargo/player_storage_behavior.h"
#include "game/cargo/resource_extractor_behavior.h"
#include "game/economy/money_stack_behaviour.h"
#include "game/economy/purchase_zone_behavior.h"
#include "game/economy/upgrade_purchase_zone_behavior.h"
#include "game/flow/game_controller.h"
#include "game/flow/level_controller.h"
#include "game/flow/seaport_behavior.h"
#include "game/pier/car_behavior.h"
#include "game/pier/ship_behavior.h"
#include "game/pier/ship_pile_complex.h"
#include "game/player/camera_behavior.h"
#include "game/player/player_behavior.h"
#include "game/tutorial/tutorial_arrow_behavior.h"
#include "game/upgrades/upgrades.h"
#include "game/upgrades/upgrades_controller.h"

namespace Orvanta::Portivo {

using engine::Bind;
using engine::Vector3;

void FirstLevelTutorial::Reflect(engine::TypeBuilder<FirstLevelTutorial>& t) {
    t.Inherit<LevelTutorial>()
        .Field("closeSignPosition", &FirstLevelTutorial::closeSignPosition)
        .Field("playerPostion", &FirstLevelTutorial::playerPostion)
        .Field("tutorialWalkableArea", &FirstLevelTutorial::tutorialWalkableArea)
        .Field("moneyPile", &FirstLevelTutorial::moneyPile)
        .Field("arrow", &FirstLevelTutorial::arrow)
        .Field("dummyPurchaseZone", &FirstLevelTutorial::dummyPurchaseZone);
}

// With no save record this reads as step 0, so the tutorial begins from the start.
int FirstLevelTutorial::Step() const { return save ? save->progress : 0; }

UpgradePurchaseZoneBehavior* FirstLevelTutorial::PierZone() const {
    SeaportBehavior* s = LevelController::Seaport();
    return s ? s->PurchasePoint() : nullptr;
}

// ---- helpers ----

bool FirstLevelTutorial::Finished() const { return save && save->isFinished; }

// Takes off the handlers of every step without asking which one is active, so it can end the
// tutorial at any point. A new subscription on the stack, the pier or a zone needs its counterpart
// here. The LevelEnded handler is not included: it stays until LevelEnded or OnDestroy removes it.
void FirstLevelTutorial::UnsubscribeAll() {
    if (moneyPile) moneyPile->OnMoneyPickedUp -= Bind(this, &FirstLevelTutorial::OnMoneyPickedUp);
    if (dummyPurchaseZone) dummyPurchaseZone->OnBought -= Bind(this, &FirstLevelTutorial::OnDummyZoneBought);
    SubscribeStack(true, false);
    SubscribeStack(false, false);
    if (firstPier) {
        if (ShipBehavior* ship = firstPier->Ship()) ship->OnArrived -= Bind(this, &FirstLevelTutorial::OnShipArrived);
        if (MoneyStackBehaviour* m = firstPier->MoneyPile()) m->OnMoneyPickedUp -= Bind(this, &FirstLevelTutorial::OnPaymentPickedUp);
        if (UpgradePurchaseZoneBehavior* z = firstPier->WorkersupgradePoint()) {
            z->OnBought -= Bind(this, &FirstLevelTutorial::OnFirstWorkerBought);
            z->OnBought -= Bind(this, &FirstLevelTutorial::OnSecondWorkerBought);
        }
        // OnCarUpgraded may hang on either of two events: the zone's OnBought when the ship step
        // led here in the same session, or the pier's OnTutorCarUpgraded when step 5 was resumed
        // from the save. Both are cleared.
        if (UpgradePurchaseZoneBehavior* z = firstPier->CarUpgradePoint()) z->OnBought -= Bind(this, &FirstLevelTutorial::OnCarUpgraded);
        firstPier->OnTutorShipUpgraded -= Bind(this, &FirstLevelTutorial::OnShowingCarUpgrade);
        firstPier->OnTutorCarUpgraded -= Bind(this, &FirstLevelTutorial::OnCarUpgraded);
    }
    if (UpgradePurchaseZoneBehavior* z = PierZone()) z->OnBought -= Bind(this, &FirstLevelTutorial::OnSecondPierBought);
    // A step still waiting in After would otherwise start once the tutorial is over.
    delayCase.Kill();
}

// The argument is the step to resume at, not the one just done: buying the practice zone ends step
// 0 and calls Advance(1). Whatever the player does before the next Advance is repeated after a
// restart.
void FirstLevelTutorial::Advance(int step) {
    GameController::SetBrellanTutorialCompleted();
    GameController::SetBrellanTutorial(step);
    if (save) save->progress = step;
    SaveController::MarkAsSaveIsRequired();
}

// Places the arrow height above the target and scales it to full size from whatever scale it has
// now. A caller that wants it to grow from nothing sets its scale to zero first, or calls this
// from a HideArrow callback.
void FirstLevelTutorial::PointArrow(const Vector3& target, float height, float targetTop, float targetRadius, Ease::Type ease) {
    // Forgotten on each move, so the payment hint cannot outlive the zone it was about;
    // PointArrowAtZone sets it again afterwards.
    pointedZone = nullptr;
    if (!arrow) return;
    arrow->gameObject().SetActive(true);
    arrow->SetPosition(target + Vector3(0.0f, height, 0.0f));
    if (TutorialArrowBehavior* pointer = arrow->gameObject().GetComponent<TutorialArrowBehavior>()) pointer->Point(target, targetTop, targetRadius);
    // Stops a hide or show still in progress, so two tweens do not pull the scale in different
    // directions.
    arrowCase.Kill();
    arrowCase = DOScale(*arrow, 1.0f, ARROW_TIME).SetEasing(ease);
}

void FirstLevelTutorial::PointArrowAtZone(PurchaseZoneBehavior* zone, Ease::Type ease) {
    if (!zone) return;
    PointArrow(zone->transform().position(), LOW, 0.0f, ZONE_RADIUS, ease);
    // Must follow PointArrow, which clears it.
    pointedZone = zone;
}

void FirstLevelTutorial::Update() { UpdateHint(); }

// Works out the text the hint should have this frame and touches the UI only when it differs from
// the one last set. An empty result means no hint.
void FirstLevelTutorial::UpdateHint() {
    // Only while the player steers and the arrow stands over a zone they cannot pay for yet.
    std::string wanted;
    PurchaseZoneBehavior* zone = pointedZone.Get();
    TutorialArrowBehavior* pointer = arrow ? arrow->gameObject().GetComponent<TutorialArrowBehavior>() : nullptr;
    // A page over the game (the menu, the store, settings) has the player's eye, and the menu's
    // title stands where the hint does.
    const bool steering = CameraBehavior::Target() && CameraBehavior::Target() == PlayerBehavior::PlayerTransform() &&
                          !UIController::DisplayedPageOtherThan(PageType{});
    // An arrow without a TutorialArrowBehavior counts as shown, so the hint does not depend on
    // that component.
    if (zone && zone->gameObject().activeInHierarchy() && !Finished() && steering && (!pointer || pointer->IsShown())) {
        // What the player still lacks after spending everything they hold: a zone with 50 left to
        // pay and 20 in hand gives 30. Zero or less means they can pay, and no hint is needed.
        const int missing = zone->AmountLeft() - CurrenciesController::Get(Currency::Type::Money);
        if (missing > 0) {
            MoneyStackBehaviour* payment = firstPier ? firstPier->MoneyPile() : nullptr;
            // The pick-up text appears only if the pier's pile alone covers the gap. With 30
            // missing, a pile of 30 says to collect it; a pile of 29 gives the carry text with the
            // missing amount on a second line.
            wanted = payment && payment->gameObject().activeInHierarchy() && payment->Amount() >= missing
                         ? Tr(HINT_PICK_UP_TEXT_KEY)
                         : Tr(HINT_CARRY_TEXT_KEY) + "\n" + TrFormat(HINT_NEED_TEXT_KEY, CurrenciesHelper::Format(missing));
        }
    }
    if (wanted == hint) return;
    // A text without a line break is compared whole, since find then returns npos and substr takes
    // everything.
    const auto firstLine = [](const std::string& s) { return s.substr(0, s.find('\n')); };
    if (wanted.empty())
        HideText();
    else if (!hint.empty() && firstLine(hint) == firstLine(wanted) && tutorialText && tutorialText->enabled())
        tutorialText->SetText(wanted);  // only the amount changed: no new entrance
    else
        ShowTutoriaText(wanted);
    // Remembered even when empty, so HideText runs once on the change and not every frame.
    hint = wanted;
}

// Shrinks the arrow and then runs onHidden, which is where the next target is usually set, so the
// arrow vanishes in one place before it grows in another. Without an arrow the callback runs at
// once and the chain carries on. The pointed zone is dropped immediately, so the hint goes as the
// shrinking starts.
void FirstLevelTutorial::HideArrow(SimpleHandler onHidden) {
    pointedZone = nullptr;
    if (!arrow) {
        if (onHidden) onHidden();
        return;
    }
    arrowCase.Kill();
    arrowCase = DOScale(*arrow, 0.0f, ARROW_TIME).SetEasing(Ease::Type::SineIn).OnComplete(std::move(onHidden));
}

// There is one delay slot: a new call replaces a step still waiting, so two steps cannot both be
// pending here.
void FirstLevelTutorial::After(float seconds, void (FirstLevelTutorial::*step)()) {
    delayCase.Kill();
    delayCase = Tween::DelayedCall(seconds, Bind(this, step));
}

void FirstLevelTutorial::Show(const Vector3& position, float stop, void (FirstLevelTutorial::*onArrival)()) {
    CameraBehavior::ShowPosition(position, stop, Bind(this, onArrival));
}

// filled picks the event and its matching handler together; subscribe says whether to add or
// remove it. Does nothing while the player has no storage.
void FirstLevelTutorial::SubscribeStack(bool filled, bool subscribe) {
    PlayerStorageBehavior* stack = PlayerBehavior::Storage();
    if (!stack) return;
    // A reference, so that the handler is added to the stack's own event and not to a copy.
    SimpleCallback& event = filled ? stack->OnFilled : stack->OnEmptied;
    auto handler = filled ? Bind(this, &FirstLevelTutorial::OnStackFilled) : Bind(this, &FirstLevelTutorial::OnStackEmptied);
    if (subscribe)
        event += handler;
    else
        event -= handler;
}

// ---- start ----

void FirstLevelTutorial::StartTutorial() {
    const int p = Step();
    SeaportBehavior* seaport = LevelController::Seaport();
    firstPier = seaport ? seaport->GetPierBehavior(0) : nullptr;
    // Rebuilds what the finished steps had brought to the pier. Resuming at step 3, for example,
    // asks for the ship, the car, its extractor and the workers, but for neither the ship nor the
    // car upgrade point, which belong to steps 4 and 5.
    firstData = PierTutorialData{};
    firstData.spawnShip = firstData.shouldSpawnOnen = p >= 1;
    firstData.spawnCar = firstData.spawnExtractor = p >= 2;
    firstData.spawnWorkers = p >= 3;
    firstData.spawnShipUpgradePoint = p >= 5;
    firstData.spawnCarUpgradePoint = p >= 6;
    if (firstPier) firstPier->tutorialData = firstData;
    // Stays hidden until OnCarUpgraded or ShowSecondPierUpgrade shows it.
    if (seaport) seaport->HideZonePurchasePoint();
    gameProgressUpgrade = UpgradesController::GetUpgrade<SimpleUpgrade>(UpgradeType::GameProgress);
    // The flag keeps a second start from adding LevelEnded twice.
    if (gameProgressUpgrade && !levelEndedSubscribed) {
        gameProgressUpgrade->OnUpgraded += Bind(this, &FirstLevelTutorial::LevelEnded);
        levelEndedSubscribed = true;
    }
    GameController::SetBrellanTutorial(p);
    // A step beyond 6 starts nothing. Steps 2 to 6 go through After, so UnsubscribeAll can still
    // cancel them before they begin.
    switch (p) {
        case 0: InitFirstStep(); break;
        case 1: WaitForShip(); break;
        case 2: After(0.5f, &FirstLevelTutorial::ShowWorkers); break;
        case 3: After(0.3f, &FirstLevelTutorial::WaitForSecondWorker); break;
        case 4: After(0.3f, &FirstLevelTutorial::ShowShipUpgrade); break;
        case 5: After(0.3f, &FirstLevelTutorial::ShowCarUpgrade); break;
        case 6: After(0.3f, &FirstLevelTutorial::ShowSecondPierUpgrade); break;
        default: break;
    }
}

// ---- step 0: the starting money and the practice zone ----

void FirstLevelTutorial::InitFirstStep() {
    if (playerPostion) {
        PlayerBehavior::SetPosition(playerPostion->position());
        PlayerBehavior::SetRotation(playerPostion->rotation());
    }
    if (moneyPile) {
        moneyPile->gameObject().SetActive(true);
        moneyPile->InitWithMoney(StringHash(MONEY_PILE_KEY), START_MONEY);
        // Starts from nothing, so the first arrow grows into view.
        if (arrow) arrow->SetLocalScale(0.0f);
        PointArrow(moneyPile->transform().position(), HIGH, MONEY_TOP, MONEY_RADIUS);
        moneyPile->OnMoneyPickedUp += Bind(this, &FirstLevelTutorial::OnMoneyPickedUp);
    }
    // The spot's turn too, so the sign faces the player where it stands.
    if (firstPier && firstPier->ClosedSign() && closeSignPosition)
        firstPier->ClosedSign()->SetPositionAndRotation(closeSignPosition->position(), closeSignPosition->rotation());
    if (tutorialWalkableArea) tutorialWalkableArea->SetActive(true);
}

// Removes itself first, so a later pickup from the same pile cannot set up the practice zone
// again.
void FirstLevelTutorial::OnMoneyPickedUp() {
    if (moneyPile) moneyPile->OnMoneyPickedUp -= Bind(this, &FirstLevelTutorial::OnMoneyPickedUp);
    engine::Ref<FirstLevelTutorial> self(this);
    HideArrow([self] {
        FirstLevelTutorial* t = self.Get();
        if (t && t->dummyPurchaseZone) t->PointArrowAtZone(t->dummyPurchaseZone);
    });
    engine::Ref<MoneyStackBehaviour> pile(moneyPile);
    // Kept out of delayCase on purpose of order: buying the practice zone within these 1.5 seconds
    // kills that slot, and the pile must still be switched off. The pile is checked again because
    // it may be gone by then.
    Tween::DelayedCall(1.5f, [pile] {
        if (MoneyStackBehaviour* m = pile.Get()) m->gameObject().SetActive(false);
    });
    // The zone can be paid into straight away, while the arrow is still on its way to it.
    if (dummyPurchaseZone) {
        dummyPurchaseZone->gameObject().SetActive(true);
        dummyPurchaseZone->InitEmpty(StringHash(DUMMY_ZONE_KEY), DUMMY_ZONE_COST);
        dummyPurchaseZone->Show(false);
        dummyPurchaseZone->OnBought += Bind(this, &FirstLevelTutorial::OnDummyZoneBought);
    }
}

// Ends step 0: opens the pier and stores step 1, so a restart from here goes through WaitForShip
// instead. In this session the delayed call below shows the dock and starts listening for a full
// stack itself.
void FirstLevelTutorial::OnDummyZoneBought() {
    if (dummyPurchaseZone) dummyPurchaseZone->OnBought -= Bind(this, &FirstLevelTutorial::OnDummyZoneBought);
    if (firstPier) firstPier->Open(true);
    HideArrow();
    if (dummyPurchaseZone) dummyPurchaseZone->Hide(false);
    Advance(1);
    engine::Ref<FirstLevelTutorial> self(this);
    delayCase.Kill();
    delayCase = Tween::DelayedCall(1.5f, [self] {
        FirstLevelTutorial* t = self.Get();
        if (!t || !t->firstPier) return;
        CameraBehavior::ShowPosition(t->firstPier->ShipDockPosition(), 1.5f, Bind(t, &FirstLevelTutorial::PointAtCargo));
        t->SubscribeStack(true, true);
    });
}

// Runs when the camera reaches the dock. If no pile on the ship holds cargo, the arrow is left as
// it is.
void FirstLevelTutorial::PointAtCargo() {
    ShipBehavior* ship = firstPier ? firstPier->Ship() : nullptr;
    if (ShipPileComplex* c = ship ? ship->GetNonEmptyPileComplex() : nullptr) PointArrow(c->StoragePosition(), HIGH, CARGO_TOP, CARGO_RADIUS);
}

// ---- step 1: a load to the truck and its payment ----

void FirstLevelTutorial::WaitForShip() {
    // The ship is looked up on the next frame, not now, and through a checked reference, as the
    // tutorial may be destroyed in between.
    engine::Ref<FirstLevelTutorial> self(this);
    Tween::NextFrame([self] {
        FirstLevelTutorial* t = self.Get();
        ShipBehavior* ship = t && t->firstPier ? t->firstPier->Ship() : nullptr;
        if (!ship) return;
        // A ship saved with cargo comes back docked and never reports an arrival; waiting for
        // one would leave the player with a pier that has no truck and nothing to earn.
        if (ship->IsAvailable() && !ship->IsEmpty()) {
            t->OnShipArrived();
            return;
        }
        ship->OnArrived += Bind(t, &FirstLevelTutorial::OnShipArrived);
    });
}

// Reached from the ship's event or directly from WaitForShip when the ship is already docked; in
// the direct case there is no handler to remove.
void FirstLevelTutorial::OnShipArrived() {
    ShipBehavior* ship = firstPier ? firstPier->Ship() : nullptr;
    if (ship) ship->OnArrived -= Bind(this, &FirstLevelTutorial::OnShipArrived);
    ShipPileComplex* c = ship ? ship->GetNonEmptyPileComplex() : nullptr;
    storage = c ? c->Storage() : nullptr;
    if (storage) {
        engine::Ref<FirstLevelTutorial> self(this);
        // The position is copied, so the camera callback does not depend on the storage still
        // being there.
        const Vector3 at = storage->transform().position();
        CameraBehavior::ShowPosition(at, 1.0f, [self, at] {
            FirstLevelTutorial* t = self.Get();
            if (!t || !t->arrow) return;
            t->arrow->SetLocalScale(0.0f);
            t->PointArrow(at, HIGH, CARGO_TOP, CARGO_RADIUS);
        });
    }
    // Outside the storage check, so filling the stack moves the tutorial on even when there was no
    // cargo to point at.
    SubscribeStack(true, true);
}

// Brings the truck for the first full load. It unsubscribes first, because the stack may fill
// again and must not spawn another truck. The step is not advanced here: until the payment is
// collected, a restart resumes at step 1.
void FirstLevelTutorial::OnStackFilled() {
    SubscribeStack(true, false);
    HideArrow();
    if (firstPier) {
        firstPier->SpawnCar();
        CarBehavior* car = firstPier->Car();
        // Taken before Arrive(), which moves the truck far aside while it drives in: the camera
        // goes where the truck will stand, not out to sea.
        const Vector3 parked = car ? car->transform().position() : Vector3(0.0f);
        if (car) car->Arrive();
        if (ResourceExtractorBehavior* zone = firstPier->CarExtractor()) zone->gameObject().SetActive(true);
        if (car) {
            engine::Ref<FirstLevelTutorial> self(this);
            CameraBehavior::ShowPosition(parked, 1.0f, [self] {
                FirstLevelTutorial* t = self.Get();
                if (t && t->firstPier && t->firstPier->CarExtractor())
                    t->PointArrow(t->firstPier->CarExtractor()->transform().position(), HIGH, 0.0f, ZONE_RADIUS);
            });
        }
    }
    // Listened for only from now on, so an empty stack before the first full load does not count
    // as a delivery.
    SubscribeStack(false, true);
}

void FirstLevelTutorial::OnStackEmptied() {
    SubscribeStack(false, false);
    MoneyStackBehaviour* payment = firstPier ? firstPier->MoneyPile() : nullptr;
    // Subscribed before the arrow has moved, so a quick pickup still counts.
    if (payment) payment->OnMoneyPickedUp += Bind(this, &FirstLevelTutorial::OnPaymentPickedUp);
    engine::Ref<FirstLevelTutorial> self(this);
    HideArrow([self] {
        FirstLevelTutorial* t = self.Get();
        MoneyStackBehaviour* m = t && t->firstPier ? t->firstPier->MoneyPile() : nullptr;
        if (m) t->PointArrow(m->transform().position(), HIGH, MONEY_TOP, MONEY_RADIUS);
    });
}

// Completes step 1. The arrow is not hidden here; it moves to the workers' zone when the camera of
// ShowWorkers arrives.
void FirstLevelTutorial::OnPaymentPickedUp() {
    if (MoneyStackBehaviour* payment = firstPier ? firstPier->MoneyPile() : nullptr)
        payment->OnMoneyPickedUp -= Bind(this, &FirstLevelTutorial::OnPaymentPickedUp);
    Advance(2);
    After(1.0f, &FirstLevelTutorial::ShowWorkers);
}

// ---- steps 2 and 3: two workers ----

void FirstLevelTutorial::ShowWorkers() {
    UpgradePurchaseZoneBehavior* zone = firstPier ? firstPier->WorkersupgradePoint() : nullptr;
    if (!zone) return;
    // Comes before the zone's position is read for the camera, so any change it makes to that
    // position is taken into account.
    firstPier->RecalculateWorkersPos();
    engine::Ref<FirstLevelTutorial> self(this);
    CameraBehavior::ShowPosition(zone->transform().position(), 1.0f, [self] {
        FirstLevelTutorial* t = self.Get();
        if (!t || !t->firstPier) return;
        t->firstPier->TutorSpawnWorkers();
        t->PointArrowAtZone(t->firstPier->WorkersupgradePoint());
    });
    // Does not wait for the camera, unlike the spawning of the workers and the arrow above.
    zone->OnBought += Bind(this, &FirstLevelTutorial::OnFirstWorkerBought);
}

void FirstLevelTutorial::PointAtWorkersZone() {
    UpgradePurchaseZoneBehavior* zone = firstPier ? firstPier->WorkersupgradePoint() : nullptr;
    PointArrowAtZone(zone);
}

// Both workers are bought at the same zone, so the handler for the first purchase is swapped for
// that of the second. The arrow is hidden and does not return for the second worker, except after
// a restart, when WaitForSecondWorker points it there.
void FirstLevelTutorial::OnFirstWorkerBought() {
    Advance(3);
    UpgradePurchaseZoneBehavior* zone = firstPier ? firstPier->WorkersupgradePoint() : nullptr;
    if (zone) zone->OnBought -= Bind(this, &FirstLevelTutorial::OnFirstWorkerBought);
    HideArrow();
    if (zone) zone->OnBought += Bind(this, &FirstLevelTutorial::OnSecondWorkerBought);
}

// Entry for a save at step 3: the first worker is owned, so only the handler for the second is
// attached.
void FirstLevelTutorial::WaitForSecondWorker() {
    UpgradePurchaseZoneBehavior* zone = firstPier ? firstPier->WorkersupgradePoint() : nullptr;
    if (!zone) return;
    Show(zone->transform().position(), 1.0f, &FirstLevelTutorial::PointAtWorkersZone);
    zone->OnBought += Bind(this, &FirstLevelTutorial::OnSecondWorkerBought);
}

void FirstLevelTutorial::OnSecondWorkerBought() {
    if (UpgradePurchaseZoneBehavior* zone = firstPier ? firstPier->WorkersupgradePoint() : nullptr)
        zone->OnBought -= Bind(this, &FirstLevelTutorial::OnSecondWorkerBought);
    Advance(4);
    After(1.0f, &FirstLevelTutorial::ShowShipUpgrade);
}

// ---- steps 4 and 5: a bigger ship and a bigger truck ----

void FirstLevelTutorial::ShowShipUpgrade() {
    // Reached after the second worker or from a save at step 4. The zone is shown when the camera
    // arrives, and the arrow is hidden first because it may still be standing somewhere else.
    UpgradePurchaseZoneBehavior* zone = firstPier ? firstPier->ShipUpgradePoint() : nullptr;
    if (!zone) return;
    engine::Ref<FirstLevelTutorial> self(this);
    CameraBehavior::ShowPosition(zone->transform().position(), 1.0f, [self] {
        FirstLevelTutorial* t = self.Get();
        UpgradePurchaseZoneBehavior* z = t && t->firstPier ? t->firstPier->ShipUpgradePoint() : nullptr;
        if (!z) return;
        z->Show(false);
        t->HideArrow([self] {
            // Looked up once more, since the shrinking takes time and the tutorial or the pier may
            // be gone when it ends.
            FirstLevelTutorial* tt = self.Get();
            UpgradePurchaseZoneBehavior* zz = tt && tt->firstPier ? tt->firstPier->ShipUpgradePoint() : nullptr;
            if (zz) tt->PointArrowAtZone(zz);
        });
    });
    firstPier->SetTutorShipUpgrade();
    // Waits for the pier's own event rather than the zone's OnBought, unlike the worker steps.
    firstPier->OnTutorShipUpgraded += Bind(this, &FirstLevelTutorial::OnShowingCarUpgrade);
}

// Runs once the ship is upgraded, despite its name being about the truck: it stores step 5 and
// leads to the truck's zone without a camera move.
void FirstLevelTutorial::OnShowingCarUpgrade() {
    if (firstPier) firstPier->OnTutorShipUpgraded -= Bind(this, &FirstLevelTutorial::OnShowingCarUpgrade);
    Advance(5);
    engine::Ref<FirstLevelTutorial> self(this);
    HideArrow([self] {
        FirstLevelTutorial* t = self.Get();
        UpgradePurchaseZoneBehavior* z = t && t->firstPier ? t->firstPier->CarUpgradePoint() : nullptr;
        if (z) t->PointArrowAtZone(z, Ease::Type::SineIn);
    });
    if (UpgradePurchaseZoneBehavior* zone = firstPier ? firstPier->CarUpgradePoint() : nullptr)
        zone->OnBought += Bind(this, &FirstLevelTutorial::OnCarUpgraded);
    if (firstPier) firstPier->SetTutorCarUpgrade();
}

// Entry for a save at step 5 only; in a running session OnShowingCarUpgrade does this work. Here
// completion comes through OnTutorCarUpgraded, there through the zone's OnBought.
void FirstLevelTutorial::ShowCarUpgrade() {
    UpgradePurchaseZoneBehavior* zone = firstPier ? firstPier->CarUpgradePoint() : nullptr;
    if (!zone) return;
    engine::Ref<FirstLevelTutorial> self(this);
    CameraBehavior::ShowPosition(zone->transform().position(), 1.0f, [self] {
        FirstLevelTutorial* t = self.Get();
        UpgradePurchaseZoneBehavior* z = t && t->firstPier ? t->firstPier->CarUpgradePoint() : nullptr;
        if (!z) return;
        if (t->arrow) t->arrow->SetLocalScale(0.0f);
        t->PointArrowAtZone(z, Ease::Type::SineIn);
        z->Show(false);
    });
    firstPier->SetTutorCarUpgrade();
    firstPier->OnTutorCarUpgraded += Bind(this, &FirstLevelTutorial::OnCarUpgraded);
}

// Removes itself from both events it may have been attached to, whichever way step 5 was entered,
// then opens the sale of the second pier.
void FirstLevelTutorial::OnCarUpgraded() {
    if (UpgradePurchaseZoneBehavior* zone = firstPier ? firstPier->CarUpgradePoint() : nullptr)
        zone->OnBought -= Bind(this, &FirstLevelTutorial::OnCarUpgraded);
    if (firstPier) firstPier->OnTutorCarUpgraded -= Bind(this, &FirstLevelTutorial::OnCarUpgraded);
    if (UpgradePurchaseZoneBehavior* pierZone = PierZone()) {
        pierZone->OnBought += Bind(this, &FirstLevelTutorial::OnSecondPierBought);
        pierZone->Show(false);
    }
    engine::Ref<FirstLevelTutorial> self(this);
    HideArrow([self] {
        FirstLevelTutorial* t = self.Get();
        UpgradePurchaseZoneBehavior* z = t ? t->PierZone() : nullptr;
        if (z) t->PointArrowAtZone(z);
    });
    Advance(6);
}

// ---- step 6: the second pier ----

void FirstLevelTutorial::ShowSecondPierUpgrade() {
    // Entry for a save at step 6. The purchase handler is attached when the camera arrives,
    // together with the zone and the arrow; in a running session OnCarUpgraded has already done
    // this.
    UpgradePurchaseZoneBehavior* zone = PierZone();
    if (!zone) return;
    engine::Ref<FirstLevelTutorial> self(this);
    CameraBehavior::ShowPosition(zone->transform().position(), 1.0f, [self] {
        FirstLevelTutorial* t = self.Get();
        UpgradePurchaseZoneBehavior* z = t ? t->PierZone() : nullptr;
        if (!z) return;
        z->Show(false);
        if (t->arrow) t->arrow->SetLocalScale(0.0f);
        t->PointArrowAtZone(z);
        z->OnBought += Bind(t, &FirstLevelTutorial::OnSecondPierBought);
    });
}

void FirstLevelTutorial::OnSecondPierBought() {
    UnsubscribeAll();
    // The callback needs only the arrow's object, so it holds that and not the tutorial, and
    // checks it before switching it off.
    engine::Ref<engine::GameObject> arrowObject(arrow ? &arrow->gameObject() : nullptr);
    HideArrow([arrowObject] {
        if (engine::GameObject* a = arrowObject.Get()) a->SetActive(false);
    });
    GameController::SetBrellanTutorialCompleted();
    // Written directly and not through Advance, so the game controller is told of the completion
    // but given no new step number. isFinished also silences the payment hint.
    if (save) {
        save->progress = FINISHED_STEP;
        save->isFinished = true;
    }
    SaveController::MarkAsSaveIsRequired();
}

// Ends the tutorial from whatever step it is at when the game progress upgrade is bought. The
// arrow goes at once without a tween, and save->progress keeps its number; isFinished alone marks
// the end.
void FirstLevelTutorial::LevelEnded() {
    if (gameProgressUpgrade && levelEndedSubscribed) gameProgressUpgrade->OnUpgraded -= Bind(this, &FirstLevelTutorial::LevelEnded);
    levelEndedSubscribed = false;
    UnsubscribeAll();
    if (arrow) arrow->gameObject().SetActive(false);
    if (save) save->isFinished = true;
    SaveController::MarkAsSaveIsRequired();
}

void FirstLevelTutorial::OnDestroy() {
    // Handlers bound to a destroyed tutorial are skipped by the events themselves.
    LevelTutorial::OnDestroy();
    // Both tweens would otherwise go on working for a tutorial that no longer exists.
    arrowCase.Kill();
    delayCase.Kill();
    if (gameProgressUpgrade && levelEndedSubscribed) gameProgressUpgrade->OnUpgraded -= Bind(this, &FirstLevelTutorial::LevelEnded);
}

}  // namespace Orvanta::Portivo
