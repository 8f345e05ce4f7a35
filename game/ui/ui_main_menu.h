#pragma once
// The title page: a pulsing tap-to-play label, the coin label, a store button that slides in
// from the right edge and the shared level label. It opens over the harbour when the store
// closes (or from the page controller's debug entry); a tap anywhere on it returns to play.

#include "engine/assets/reflection.h"
#include "engine/core/event.h"
#include "framework/currency/currency_type.h"
#include "framework/tween/tween_case.h"
#include "framework/ui/ui_page.h"
#include "framework/ui/ui_widgets.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

namespace Orvanta::Portivo {

class UIMainMenu : public UIPage {
public:
    // From the start of Hide until the canvas goes off; the store button waits as long.
    static constexpr float HIDDEN_PAGE_DELAY = 0.55f;
    // Anchored x at which the side button is out of view.
    static constexpr float STORE_AD_RIGHT_OFFSET_X = 300.0f;

    static constexpr float COINS_LABEL_SCALE = 1.1f;
    static constexpr float STORE_BUTTON_HIDE_DELAY = 0.1f;
    static constexpr float PULSE_SCALE = 1.05f, PULSE_HALF_PERIOD = 0.9f;

    // Authored.
    engine::RectTransform* tapToPlayRect = nullptr;
    UIScalableObject coinsLabel;
    engine::Text* coinsAmountsText = nullptr;
    UIMainMenuButton storeButtonRect;
    // The page the store button opens once the menu has gone; none: the button only hides the menu.
    UIPage* storePage = nullptr;

    TweenHandle tapToPlayPingPong;
    TweenHandle showHideStoreAdButtonDelayTweenCase;

    void Init() override;
    void Show() override;
    void ShowImmediately() override;
    void Hide() override;
    void HideImmediately() override;

    void ShowTapToPlay(bool immediately);
    void HideTapToPlayText(bool immediately);
    // The coin label shows the money held, in the game's money format.
    void UpdateCashLabel();

    // Buttons.
    void TapToPlayButton();
    void StoreButton();
    // Opens the settings panel over the menu.
    void SettingsButton();

    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<UIMainMenu>& t);

private:
    // Show and ShowImmediately differ only in whether the pieces animate in.
    void ShowPage(bool immediately);
    void StartPulse();
    void OnCurrencyChanged(CurrencyType type, int amount, int difference);

    TweenHandle tapToPlayScaleCase;
    TweenHandle hideCanvasCase;
    TweenHandle storeOpenCase;
    bool subscribed = false;
};

}  // namespace Orvanta::Portivo
