/*
 * Floats a money label up from its home position while it pops in, fades out and faces the camera.
 * Show starts or restarts the run, Update advances the clock, and Place turns progress into a
 * pose. Awake must come first, because it records the home position and alpha that Place works
 * from.
 */
#include "game/economy/floating_money_text_behavior.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/text_mesh.h"
#include "framework/currency/currencies_helper.h"
#include "framework/tween/ease.h"

#include <algorithm>

namespace Orvanta::Portivo {

void FloatingMoneyTextBehavior::Reflect(engine::TypeBuilder<FloatingMoneyTextBehavior>& t) {
    t.Field("label", &FloatingMoneyTextBehavior::label)
        .Field("riseHeight", &FloatingMoneyTextBehavior::riseHeight)
        .Field("duration", &FloatingMoneyTextBehavior::duration)
        .Field("fadeFrom", &FloatingMoneyTextBehavior::fadeFrom)
        .Field("popTime", &FloatingMoneyTextBehavior::popTime);
}

std::string FloatingMoneyTextBehavior::Caption(int amount) { return "+" + CurrenciesHelper::Format(amount); }

void FloatingMoneyTextBehavior::Awake() {
    home = transform().localPosition();
    if (label) baseAlpha = label->color.a;
    // Nothing floats until money is collected.
    if (label) label->gameObject().SetActive(false);
}

void FloatingMoneyTextBehavior::Show(int amount) {
    if (!label || amount <= 0) return;
    // Money collected while the label is up is added on: 5 and then 10 shows +15, with the clock
    // restarted.
    shownAmount = showing ? shownAmount + amount : amount;
    showing = true;
    time = 0.0f;
    label->SetText(Caption(shownAmount));
    label->gameObject().SetActive(true);
    // Posed at once, so the label does not appear where the last run left it.
    Place(0.0f);
}

void FloatingMoneyTextBehavior::Update() {
    if (!showing) return;
    time += engine::Time::deltaTime;
    // A duration of zero or less also ends here, which keeps the division below valid.
    if (time >= duration || duration <= 0.0f) {
        showing = false;
        shownAmount = 0;
        if (label) label->gameObject().SetActive(false);
        return;
    }
    Place(time / duration);
}

void FloatingMoneyTextBehavior::Place(float progress) {
    transform().SetLocalPosition(home + engine::Vector3(0.0f, riseHeight * Ease::CubicOut(progress), 0.0f));
    const float grow = popTime > 0.0f ? std::min(time / popTime, 1.0f) : 1.0f;
    // Grows from 0.6 to full size, slightly past it on the way because of BackOut.
    transform().SetLocalScale(0.6f + 0.4f * Ease::BackOut(grow));
    if (label) {
        // With fadeFrom 0.6, progress 0.8 gives 1 - 0.2 / 0.4, half the base alpha.
        const float fade = progress <= fadeFrom ? 1.0f : 1.0f - (progress - fadeFrom) / std::max(1.0f - fadeFrom, 1e-4f);
        label->color.a = baseAlpha * std::clamp(fade, 0.0f, 1.0f);
    }
    // Turned as the camera is, the label faces it squarely from every framing.
    if (engine::Camera* camera = engine::Camera::main()) transform().SetRotation(camera->transform().rotation());
}

// Drops the running sum, so the next Show starts from its own amount.
void FloatingMoneyTextBehavior::OnDisable() {
    showing = false;
    shownAmount = 0;
}

}  // namespace Orvanta::Portivo
