/*
 * Shows a zone's remaining price and ties the character standing in it to the payment. Entering
 * the trigger registers the zone with the player, whose payments come back through SetIsSpending
 * and the redraw of the amount. Leaving, disabling the zone or switching its trigger off all
 * deactivate it and call ExitBuyingPoint on the player.
 */
#include "game/economy/purchase_zone_behavior.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_mesh.h"
#include "framework/currency/currencies_controller.h"
#include "framework/currency/currencies_helper.h"
#include "framework/localization/localization.h"
#include "framework/tween/tween.h"
#include "game/economy/economy_player.h"

namespace Orvanta::Portivo {

void PurchaseZoneBehavior::Reflect(engine::TypeBuilder<PurchaseZoneBehavior>& t) {
    t.Inherit<BuyingPoint>()
        .Field("amountText", &PurchaseZoneBehavior::amountText)
        .Field("amountMaxWidth", &PurchaseZoneBehavior::amountMaxWidth)
        .Field("trigger", &PurchaseZoneBehavior::trigger)
        .Field("animator", &PurchaseZoneBehavior::animator)
        .Field("notEnoughText", &PurchaseZoneBehavior::notEnoughText)
        .Field("fadeImage", &PurchaseZoneBehavior::fadeImage)
        .Field("shouldDisableOnHide", &PurchaseZoneBehavior::shouldDisableOnHide);
}

// A cast of null gives null, so callers need one check for both no player and a destroyed one.
IEconomyPlayer* PurchaseZoneBehavior::Player() const { return dynamic_cast<IEconomyPlayer*>(player.Get()); }

void PurchaseZoneBehavior::RedrawAmount() {
    if (!amountText) return;
    amountText->SetText(CurrenciesHelper::Format(AmountLeft()));
    if (amountMaxWidth <= 0.0f) return;
    if (amountBaseSize < 0.0f) amountBaseSize = amountText->characterSize;
    // Back to the authored size before measuring, or each redraw would shrink the text further. At
    // size 0.6, a width of 3 against a maximum of 2 gives 0.4.
    amountText->characterSize = amountBaseSize;
    const float width = amountText->Width();
    if (width > amountMaxWidth) amountText->characterSize = amountBaseSize * amountMaxWidth / width;
}

// The price is in the language's number format.
void PurchaseZoneBehavior::Awake() { Localization::OnLanguageChanged() += engine::Bind(this, &PurchaseZoneBehavior::RedrawAmount); }
// Must name the same object and method as the binding in Awake, or the handler would outlive the
// zone.
void PurchaseZoneBehavior::OnDestroy() { Localization::OnLanguageChanged() -= engine::Bind(this, &PurchaseZoneBehavior::RedrawAmount); }

void PurchaseZoneBehavior::Init(int32_t hash) {
    BuyingPoint::Init(hash);
    RedrawAmount();
}

void PurchaseZoneBehavior::InitEmpty(int32_t hash, int newCost) {
    BuyingPoint::Init(hash);
    // Only after the base Init, which binds the record that is cleared here.
    save->SetValue(0);
    // A cost of 0 is a real value, which is why -1 stands for keeping the present one.
    if (newCost != -1) cost = newCost;
    RedrawAmount();
}

void PurchaseZoneBehavior::SetIsSpending(bool value) {
    // PlayerBuying repeats the same value every frame; without this the animation and the label
    // would restart each time.
    if (value == isSpending) return;
    isSpending = value;
    if (value) {
        if (animator) {
            // Clears a stop request still pending from earlier, so it cannot cut the new spending
            // animation short.
            animator->ResetTrigger("Stop Spend");
            animator->SetTrigger("Spend");
        }
        return;
    }
    if (animator) animator->SetTrigger("Stop Spend");
    // The label appears only when payment stops because the money ran out, not when the player
    // leaves with money or the price is paid.
    if (CurrenciesController::Instance() && CurrenciesController::Get(Currency::Type::Money) == 0 && AmountLeft() > 0)
        ShowNotEnough();
}

// ---- the not-enough label: in over 0.3 s, held 1 s, out over 0.3 s ----

float PurchaseZoneBehavior::NotEnoughAlpha() const { return notEnoughText ? notEnoughText->color.a : 0.0f; }

void PurchaseZoneBehavior::SetNotEnoughAlpha(float a) {
    if (notEnoughText) notEnoughText->color.a = a;
}

void PurchaseZoneBehavior::ShowNotEnough() {
    if (!notEnoughText) return;
    // One handle serves the fade in, the hold and the fade out in turn, so killing it stops the
    // sequence at whichever step it has reached.
    notEnoughCase.Kill();
    SetNotEnoughAlpha(0.0f);
    notEnoughCase = Tween::DoFloat(0.0f, 1.0f, NOT_ENOUGH_FADE, engine::Bind(this, &PurchaseZoneBehavior::SetNotEnoughAlpha))
                        .OnComplete(engine::Bind(this, &PurchaseZoneBehavior::OnNotEnoughShown));
}

void PurchaseZoneBehavior::OnNotEnoughShown() {
    notEnoughCase = Tween::DelayedCall(NOT_ENOUGH_HOLD, engine::Bind(this, &PurchaseZoneBehavior::OnNotEnoughHeld));
}

void PurchaseZoneBehavior::OnNotEnoughHeld() {
    notEnoughCase = Tween::DoFloat(1.0f, 0.0f, NOT_ENOUGH_FADE, engine::Bind(this, &PurchaseZoneBehavior::SetNotEnoughAlpha));
}

// ---- triggers ----

void PurchaseZoneBehavior::OnTriggerEnter(engine::Collider& other) {
    IEconomyPlayer* p = IEconomyPlayer::On(other.gameObject());
    if (!p) return;
    // A zone that is paid up does not register the player.
    if (AmountLeft() <= 0) return;
    player = IEconomyPlayer::AsComponent(p);
    // A running player passes through; the zone waits until it stops.
    if (p->IsRunning()) isBuyingPointActivated = false;
    p->EnterBuyingPoint(*this);
}

void PurchaseZoneBehavior::OnTriggerExit(engine::Collider& other) {
    IEconomyPlayer* p = IEconomyPlayer::On(other.gameObject());
    if (!p) return;
    player = IEconomyPlayer::AsComponent(p);
    if (fadeImage) fadeImage->transform().SetLocalScale(0.0f);
    p->ExitBuyingPoint(*this);
    // Cleared so that the next visit has to activate the zone again before anything is charged.
    isBuyingPointActivated = false;
}

void PurchaseZoneBehavior::ReleasePlayer() {
    isBuyingPointActivated = false;
    // The player is remembered after leaving, so this may concern a character no longer in the
    // zone; PlayerBuying copes with a point it does not list.
    if (IEconomyPlayer* p = Player()) p->ExitBuyingPoint(*this);
}

void PurchaseZoneBehavior::OnDisable() { ReleasePlayer(); }

// ---- showing and hiding ----

bool PurchaseZoneBehavior::HasHideAnimation() const { return animator && animator->controller; }

void PurchaseZoneBehavior::SetTriggerEnabled(bool value) {
    if (trigger) trigger->SetEnabled(value);
    if (!value) ReleasePlayer();
}

void PurchaseZoneBehavior::Show(bool instantly) {
    gameObject().SetActive(true);
    // Without an animation to play, the scale is set directly, so the zone is at full size at
    // once.
    if (instantly || !HasHideAnimation())
        transform().SetLocalScale(1.0f);
    else
        animator->SetTrigger("Spawn");
    if (!instantly) engine::Audio::Play("appear");
    SetTriggerEnabled(true);
    RedrawAmount();
}

void PurchaseZoneBehavior::Hide(bool instantly) {
    // An instant hide deactivates the zone whatever shouldDisableOnHide says.
    if (instantly) {
        gameObject().SetActive(false);
        SetTriggerEnabled(false);
        return;
    }
    if (HasHideAnimation()) {
        // The trigger is left as it is while the clip plays; OnHideAnimEnded switches it off.
        animator->SetTrigger("Hide");
        return;
    }
    OnHideAnimEnded();  // nothing to play: the hide ends now
}

void PurchaseZoneBehavior::OnHideAnimEnded() {
    // With the flag off, the zone stays active after its hide and its trigger is not touched.
    if (!shouldDisableOnHide) return;
    gameObject().SetActive(false);
    SetTriggerEnabled(false);
}

}  // namespace Orvanta::Portivo
