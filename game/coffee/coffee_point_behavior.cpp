/*
 * Alternates a pier's coffee point between two routines: ControlRoutine shows and hides it,
 * EffectRoutine counts down a running break. Init binds the pier and the page's button and starts
 * the first cycle. From there control passes from the trigger to the button, on to the video, and
 * with a granted reward to StartCoffeEffect, which stops the control cycle. When the countdown
 * ends, StopTheEffect tells the listeners and starts the cycle again. Both scale animations share
 * the handle scaleCase, and their end callbacks reach the point through a Ref because it may be
 * gone by then.
 */
#include "game/coffee/coffee_point_behavior.h"

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "framework/ads/ads_manager.h"
#include "framework/localization/localization.h"
#include "framework/tween/tween.h"
#include "framework/tween/tween_extensions.h"
#include "game/ui/ui_game.h"
#include "game/pier/pier_behavior.h"

#include <fmt/format.h>

namespace Orvanta::Portivo {

namespace {
// Shared by all coffee points; Init does not reset these.
int startedCount = 0;
float firstStartedTime = -1.0f;
}  // namespace

int CoffeePointBehavior::StartedCount() { return startedCount; }
float CoffeePointBehavior::FirstStartedTime() { return firstStartedTime; }

void CoffeePointBehavior::Reflect(engine::TypeBuilder<CoffeePointBehavior>& t) {
    t.Field("settings", &CoffeePointBehavior::settings)
        .Field("colliderRef", &CoffeePointBehavior::colliderRef)
        .Field("zoneParticle", &CoffeePointBehavior::zoneParticle)
        .Field("canvasObject", &CoffeePointBehavior::canvasObject)
        .Field("fillImage", &CoffeePointBehavior::fillImage)
        .Field("timerText", &CoffeePointBehavior::timerText);
}

void CoffeePointBehavior::SetTrigger(bool enabled) {
    if (colliderRef) colliderRef->SetEnabled(enabled);
}

void CoffeePointBehavior::ShowParticle(bool shown) {
    if (zoneParticle) zoneParticle->SetActive(shown);
}

bool CoffeePointBehavior::PierHasWorkers() const {
    PierBehavior* p = pierRef.Get();
    return p && p->WorkersAmount() >= 1;
}

void CoffeePointBehavior::Init(PierBehavior& pier) {
    pierRef = &pier;
    gameObject().SetActive(true);
    if (canvasObject) {
        if (engine::Camera* cam = engine::Camera::main()) {
            // Looks along the camera's view direction, not at its position, so the panel lies
            // parallel to the screen. This is set once here, not every frame.
            engine::Transform& panel = canvasObject->transform();
            panel.LookAt(panel.position() + cam->transform().forward(), cam->transform().up());
        }
        canvasObject->SetActive(false);
    }
    UIGame* page = UIGame::Instance();
    worldButtonRef = page ? page->CoffeRVButton() : nullptr;
    SetTrigger(false);
    scaleCase.Kill();
    transform().SetLocalScale(0.0f);
    ShowParticle(false);
    isActive = false;
    isEffectActive = false;
    firstTimeAppear = true;
    // Comes last because the routine reads firstTimeAppear and the pier reference set above.
    StartIdleBehaviour();
}

void CoffeePointBehavior::StartIdleBehaviour() {
    StopRoutine(controlRoutine);
    controlRoutine = StartRoutine(ControlRoutine());
}

engine::Routine CoffeePointBehavior::ControlRoutine() {
    while (!PierLevel::IsTutorialFinished()) co_await engine::WaitForSeconds(TUTORIAL_POLL);
    if (firstTimeAppear) {
        firstTimeAppear = false;
        co_await engine::WaitForSeconds(settings.initialCoffePointSpawnDelay.RandomBetween());
    } else {
        // A delay of 0 to 0 skips the shrinking, since the point comes straight back;
        // AppearAnimation restarts it from zero scale anyway.
        if (settings.delayAfterUsage.firstValue != 0.0f || settings.delayAfterUsage.secondValue != 0.0f) HideAnimation();
        co_await engine::WaitForSeconds(settings.delayAfterUsage.RandomBetween());
    }
    if (PierHasWorkers()) AppearAnimation();
    // With a minimum of -1 the routine ends here; the next cycle then comes from StopTheEffect or
    // a new Init.
    if (settings.availableDuration.firstValue == -1.0f) co_return;
    // Both lengths are drawn once per cycle start, not per round: a hidden time drawn as 24 s
    // serves for each gap until the routine is restarted.
    const float available = settings.availableDuration.RandomBetween();
    const float hidden = settings.hiddenDuration.RandomBetween();
    for (;;) {
        co_await engine::WaitForSeconds(available);
        HideAnimation();
        co_await engine::WaitForSeconds(hidden);
        if (PierHasWorkers()) AppearAnimation();
    }
}

// Also clears away the countdown panel of an earlier break. The trigger, the particle and isActive
// are switched on together by the end callback, once the pop has finished.
void CoffeePointBehavior::AppearAnimation() {
    if (canvasObject) canvasObject->SetActive(false);
    scaleCase.Kill();
    transform().SetLocalScale(0.0f);
    engine::Audio::Play("pop");
    engine::Ref<CoffeePointBehavior> self(this);
    scaleCase = DOPushScale(transform(), 1.3f, 1.0f, 0.4f, 0.1f, Ease::Type::SineIn, Ease::Type::SineOut).OnComplete([self] {
        CoffeePointBehavior* p = self.Get();
        if (!p) return;
        p->ShowParticle(true);
        p->SetTrigger(true);
        p->isActive = true;
    });
}

// Zero scale alone does not prove that the point is down: a pop that has just begun stands at zero
// too, so a running tween is tested for as well.
void CoffeePointBehavior::HideAnimation() {
    // A pier without working workers keeps hiding a point that never came up: pushing it from
    // zero would flash it (0 -> 1.2 -> 0).
    if (!scaleCase.isActive() && transform().localScale() == engine::Vector3(0.0f)) {
        ShowParticle(false);
        SetTrigger(false);
        isActive = false;
        return;
    }
    scaleCase.Kill();
    engine::Ref<CoffeePointBehavior> self(this);
    scaleCase = DOPushScale(transform(), 1.2f, 0.0f, 0.1f, 0.3f, Ease::Type::SineIn, Ease::Type::SineOut).OnComplete([self] {
        CoffeePointBehavior* p = self.Get();
        if (!p) return;
        p->ShowParticle(false);
        p->SetTrigger(false);
        p->isActive = false;
    });
}

void CoffeePointBehavior::OnTriggerEnter(engine::Collider&) {
    if (!worldButtonRef) return;
    // Must come before the early return below, or a button that stays up would still be hidden by
    // the call OnTriggerExit scheduled.
    canvasHideDelayTween.Kill();
    // Back in before the button went away: it stays as it is, without popping in again.
    if (worldButtonRef->IsActive() && worldButtonRef->CoffePoint() == this) return;
    worldButtonRef->Init(transform(), *this);
    worldButtonRef->Show();
}

void CoffeePointBehavior::OnTriggerExit(engine::Collider&) {
    if (!worldButtonRef || !worldButtonRef->IsActive()) return;
    canvasHideDelayTween.Kill();
    // Stepping back in within the 0.5 s kills this call, so a short step outside does not make the
    // button flicker.
    engine::Ref<WorldFollowButtonBehaviour> button(worldButtonRef);
    canvasHideDelayTween = Tween::DelayedCall(BUTTON_HIDE_DELAY, [button] {
        if (WorldFollowButtonBehaviour* b = button.Get()) b->Hide();
    });
}

void CoffeePointBehavior::OnButtonClicked() {
    // The video ends some time later, when the point may already be destroyed, hence the Ref.
    engine::Ref<CoffeePointBehavior> self(this);
    AdsManager::ShowRewardBasedVideo(
        PLACEMENT,
        [self](bool hasReward) {
            if (CoffeePointBehavior* p = self.Get(); p && hasReward) p->StartCoffeEffect();
        },
        true);
}

void CoffeePointBehavior::StartCoffeEffect() {
    // A second reward during a break neither restarts the countdown nor counts as another break.
    if (isEffectActive) return;
    // Left running, the cycle could shrink the point away under its own countdown.
    StopRoutine(controlRoutine);
    // Set before OnEffectStarted is raised, so its handlers already see the effect as active.
    isEffectActive = true;
    if (startedCount++ == 0) firstStartedTime = engine::Time::time;
    engine::Audio::Play("boost");
    OnEffectStarted.Invoke();
    canvasHideDelayTween.Kill();
    if (worldButtonRef) worldButtonRef->Hide();
    SetTrigger(false);
    ShowParticle(false);
    if (canvasObject) canvasObject->SetActive(true);
    StopRoutine(effectRoutine);
    effectRoutine = StartRoutine(EffectRoutine());
}

engine::Routine CoffeePointBehavior::EffectRoutine() {
    // Real seconds, so the break keeps its length whatever the game's time scale; a paused
    // game (scale 0) holds the clock.
    double remaining = settings.effectDuration;
    // Time comes off in steps of seven frames: at 60 frames per second about 0.12 s each, so 30 s
    // takes some 257 refreshes. The last step can end slightly below zero.
    while (remaining > 0.0) {
        const float start = engine::Time::unscaledTime;
        co_await engine::NextFrame(TIMER_FRAMES);
        if (engine::Time::timeScale > 0.0f) remaining -= static_cast<double>(engine::Time::unscaledTime - start);
        // The cast drops the fraction: 29.9 shows as 29, and the last second shows as 0.
        if (timerText) timerText->SetText(Localization::Format("coffee.timer", static_cast<int>(remaining)));
        if (fillImage && settings.effectDuration > 0.0f)
            fillImage->SetFillAmount(static_cast<float>(remaining / static_cast<double>(settings.effectDuration)));
    }
    co_await engine::NextFrame();
    StopTheEffect();
}

// The restarted cycle finds firstTimeAppear already false after a normal first appearance, so it
// waits delayAfterUsage instead of the spawn delay.
void CoffeePointBehavior::StopTheEffect() {
    isEffectActive = false;
    OnEffectCompleted.Invoke();
    StartIdleBehaviour();
}

void CoffeePointBehavior::OnDisable() {
    // Routines stop with the object; an effect cut short this way still ends for the workers.
    canvasHideDelayTween.Kill();
    // Clearing the flag first keeps the completion event to one per break. Unlike StopTheEffect,
    // this starts no new idle cycle.
    if (isEffectActive) {
        isEffectActive = false;
        OnEffectCompleted.Invoke();
    }
}

}  // namespace Orvanta::Portivo
