/*
 * Carries a chest from lying on a ship to paying out its reward. Init leaves it shining but with
 * its collider off, Activate turns the collider on, and the trigger then opens the treasure panel
 * and remembers this chest as the active one. The game page drives the rest through the
 * ITreasureRewards adapter: OnChestOpened has to come first, since it draws the reward into static
 * fields, and ApplyMoneyReward or ApplySkinReward then pays from them. Those two never touch the
 * chest itself, so a drawn reward can still be paid once the chest has gone.
 */
#include "game/bonus/treasure_chest_behaviour.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/input/haptics.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "framework/currency/currencies_controller.h"
#include "framework/currency/money_ledger.h"
#include "framework/ui/ui_controller.h"
#include "game/bonus/treasure_callbacks.h"
#include "game/bonus/treasure_store_hats.h"
#include "game/flow/level_controller.h"
#include "game/player/floating_joystick.h"
#include "game/player/player_behavior.h"
#include "game/ui/ui_game.h"

#include <cmath>

namespace Orvanta::Portivo {

namespace {

engine::Ref<TreasureChestBehaviour> active;

// The chest's reward steps as the game page calls them.
class ChestRewards : public ITreasureRewards {
public:
    void OnChestOpened() override { TreasureChestBehaviour::OnChestOpened(); }
    void ApplyMoneyReward() override { TreasureChestBehaviour::ApplyMoneyReward(); }
    void ApplySkinReward() override { TreasureChestBehaviour::ApplySkinReward(); }
};
ChestRewards rewards;
int openedCount = 0;
float firstOpenedTime = -1.0f;
TreasureStoreHats storeHats;

}  // namespace

int32_t TreasureChestBehaviour::currentMoneyReward = 0;
TreasureSkin TreasureChestBehaviour::currentSkinReward;

void RegisterTreasureChestTypes() {
    engine::ComponentRegistry::Register<TreasureChestBehaviour>("TreasureChestBehaviour");
    // Both objects have static storage, so the pointers handed over stay valid until the program
    // shuts down.
    ITreasureRewards::SetLive(&rewards);
    ITreasureStore::SetLive(&storeHats);
}

void TreasureChestBehaviour::Reflect(engine::TypeBuilder<TreasureChestBehaviour>& t) {
    t.Field("moneyRewardChance", &TreasureChestBehaviour::moneyRewardChance)
        .Field("moneyRewardMultiplier", &TreasureChestBehaviour::moneyRewardMultiplier)
        .Field("colliderRef", &TreasureChestBehaviour::colliderRef)
        .Field("animatorRef", &TreasureChestBehaviour::animatorRef)
        .Field("particleRing", &TreasureChestBehaviour::particleRing)
        .Field("shineParticle", &TreasureChestBehaviour::shineParticle);
}

TreasureChestBehaviour::TreasureChestBehaviour()
    : OPEN_HASH(engine::Animator::StringToHash(OPEN_TRIGGER)),
      ACTIVATE_HASH(engine::Animator::StringToHash(ACTIVATE_TRIGGER)) {}

TreasureChestBehaviour* TreasureChestBehaviour::activeChest() { return active.Get(); }

void TreasureChestBehaviour::Start() { gameUI = dynamic_cast<UIGame*>(UIController::GamePage()); }

void TreasureChestBehaviour::OnDestroy() {
    // Another chest may be the active one, and destroying this chest must not drop it.
    if (active.Get() == this) active.Reset();
}

// Also readies a chest for reuse: OnChestOpened switches the shine off, so it has to be switched
// on again here.
void TreasureChestBehaviour::Init() {
    Deactivate();
    if (shineParticle) shineParticle->SetActive(true);
}

void TreasureChestBehaviour::Deactivate() {
    if (colliderRef) colliderRef->SetEnabled(false);
    if (particleRing) particleRing->SetActive(false);
}

void TreasureChestBehaviour::Activate() {
    if (colliderRef) colliderRef->SetEnabled(true);
    if (animatorRef) animatorRef->SetTrigger(ACTIVATE_HASH);
    if (particleRing) particleRing->SetActive(true);
}

void TreasureChestBehaviour::Disable() {
    if (!gameObject().activeSelf()) return;
    // Detached first, so the chest no longer moves with its former parent or depends on that
    // parent being active.
    transform().SetParent(nullptr);
    gameObject().SetActive(false);
}

// The collider's enabled flag doubles as the reachable state: Activate sets it, Deactivate clears
// it.
bool TreasureChestBehaviour::IsReachable() const {
    return gameObject().activeInHierarchy() && colliderRef && colliderRef->enabled();
}

void TreasureChestBehaviour::KillHideAnimation() {
    if (canvasHideDelayTween.isActive()) canvasHideDelayTween.Kill();
    if (canvasHideTween.isActive()) canvasHideTween.Kill();
}

void TreasureChestBehaviour::OnTriggerEnter(engine::Collider&) {
    // Start leaves this null when the game page was not there yet or was not a UIGame, so the
    // lookup is repeated on contact.
    if (!gameUI) gameUI = UIGame::Instance();
    if (!gameUI) {
        engine::Log::Error("[Treasure Chest]: There is no game page to open the chest on!");
        return;
    }
    // With a panel already open the active chest must stay as it is, or the reward would be drawn
    // from a different chest than the one on offer.
    if (gameUI->IsTreasurePanelOpened()) return;
    gameUI->ShowTreasurePanel();
    active = this;
    if (FloatingJoystick* stick = PlayerBehavior::Joystick()) stick->HideAndResetInput();
}

int TreasureChestBehaviour::CalculateMoneyReward(float multiplier, int mostExpensivePrice) {
    // Counts in steps of 50: multiplier 2 and price 130 give 5.2, so 5 steps and 250. On a half,
    // multiplier 1 and price 125 give 2.5, which goes to 2 and pays 100, while price 175 gives
    // 3.5, goes to 4 and pays 200. A product below 25 pays 0.
    const float x = multiplier * static_cast<float>(mostExpensivePrice) / 50.0f;
    return static_cast<int>(std::nearbyint(x)) * 50;  // the default rounding: halves to even
}

int TreasureChestBehaviour::CalculateMoneyReward() const {
    return CalculateMoneyReward(moneyRewardMultiplier, LevelController::GetTheMostExpensiveUpgradePrice());
}

void TreasureChestBehaviour::OnChestOpened() {
    TreasureChestBehaviour* chest = active.Get();
    if (!chest) {
        // The chest went back to its pool while the video ran (its ship sailed):
        // nothing to open.
        engine::Log::Warning(
            "[Treasure Chest]: The chest is gone; the panel "
            "closes without a reward.");
        if (UIGame* page = UIGame::Instance()) page->CloseTreasurePanel();
        return;
    }
    UIGame* page = chest->gameUI ? chest->gameUI : UIGame::Instance();
    engine::Audio::Play("chest");
    engine::Haptics::Play(engine::Haptics::CHEST);
    if (chest->animatorRef) chest->animatorRef->SetTrigger(chest->OPEN_HASH);
    if (openedCount++ == 0) firstOpenedTime = engine::Time::time;
    const float r = engine::Random::value();
    ITreasureStore* store = ITreasureStore::Live();
    // With a chance of 0.7, a draw of 0.65 pays money and 0.85 tries for a hat. Having no store,
    // no locked hat or an invalid pick falls through to the money reward below, so an opened chest
    // still draws something.
    if (r > chest->moneyRewardChance && store) {
        const int locked = store->GetAmountOfLockedHats();
        if (locked > 0) {
            engine::Log::InfoF("Not unlocked skins left: {}", locked);
            currentSkinReward = store->GetRandomLockedHat();
            if (currentSkinReward.IsValid()) {
                if (page) page->OpenTreasureSkinRewardPanel(currentSkinReward);
                if (chest->shineParticle) chest->shineParticle->SetActive(false);
                chest->Deactivate();
                return;
            }
        }
    }
    // Clears a hat left from an earlier chest, which makes ApplySkinReward do nothing after a
    // money draw.
    currentSkinReward = TreasureSkin{};
    currentMoneyReward = chest->CalculateMoneyReward();
    if (page) page->OpenTreasureMoneyRewardPanel(currentMoneyReward);
    if (chest->shineParticle) chest->shineParticle->SetActive(false);
    chest->Deactivate();
}

int TreasureChestBehaviour::OpenedCount() { return openedCount; }
float TreasureChestBehaviour::FirstOpenedTime() { return firstOpenedTime; }

void TreasureChestBehaviour::ApplyMoneyReward() {
    // The amount stays set after the payout, so a second call would pay and record it again; call
    // this once per opened chest.
    CurrenciesController::Add(Currency::Type::Money, currentMoneyReward, true);
    MoneyLedger::Earn(MoneyLedger::Source::Bonus, currentMoneyReward);
}

void TreasureChestBehaviour::ApplySkinReward() {
    if (!currentSkinReward.IsValid()) return;
    if (ITreasureStore* store = ITreasureStore::Live()) store->UnlockHat(currentSkinReward.id);
}

}  // namespace Orvanta::Portivo
