#pragma once
// The game-over page: a title, a pulsing continue button and a no-thanks button that appears
// after a while. The game has no failure of its own; the page controller's debug entry opens it,
// and its buttons change nothing but the page.

#include "engine/assets/reflection.h"
#include "framework/tween/tween_case.h"
#include "framework/ui/ui_page.h"
#include "framework/ui/ui_widgets.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace Orvanta::Portivo {

class UIGameOver : public UIPage {
public:
    static constexpr float FADE_TIME = 0.3f;
    static constexpr float WIDGETS_DELAY = FADE_TIME * 0.8f;
    static constexpr float PULSE_SCALE = 1.05f, PULSE_HALF_PERIOD = 0.9f;

    // Authored.
    float noThanksDelay = 2.0f;  // seconds before the no-thanks button appears
    UIScalableObject levelFailed;
    UIFade backgroundFade;
    UIScalableObject continueButton;
    engine::Button* noThanksButton = nullptr;
    engine::Text* noThanksText = nullptr;

    TweenHandle continuePingPongCase;
    float HiddenPageDelay = 0.0f;

    void Show() override;
    void ShowImmediately() override;
    void Hide() override;
    void HideImmediately() override;

    void ShowNoThanksButton(float delayToShow, bool immediately);
    void HideNoThanksButton();

    // Buttons: both close the page.
    void ContinueButton();
    void NoThanksButton();

    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<UIGameOver>& t);

private:
    void StartPulse();
    void SetNoThanksActive(bool on);
    void KillTimers();

    TweenHandle widgetsCase;
    TweenHandle pulseStartCase;
    TweenHandle noThanksCase;
    TweenHandle hideCase;
};

}  // namespace Orvanta::Portivo
