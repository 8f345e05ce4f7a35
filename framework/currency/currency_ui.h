#pragma once
// One on-screen currency panel: icon and formatted amount. Its width follows the length of
// the text; it fades in and out, and shrinks its height away when hidden.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "framework/tween/tween_case.h"

#include <array>

namespace engine {
class Text;
class Image;
class CanvasGroup;
class RectTransform;
}  // namespace engine

namespace Orvanta {

class Currency;

struct UIHelper {
    static constexpr float PANEL_HEIGHT = 115.0f;
    // (width, height) for 1, 2, 3, 4, 5 and 6 or more characters: the icon, the widest text of
    // that length in the panel's bold 64-unit face ("1M", "88M", "888M", "91.1M", "-99999") and a
    // margin on the right.
    static constexpr std::array<engine::Vector2, 6> PANEL_SIZES = {engine::Vector2(200, 115), engine::Vector2(235, 115),
                                                                   engine::Vector2(280, 115), engine::Vector2(325, 115),
                                                                   engine::Vector2(350, 115), engine::Vector2(380, 115)};
    static engine::Vector2 PanelSize(size_t characters);
};

class CurrencyUI : public engine::Component {
public:
    static constexpr float FADE_DURATION = 0.3f;
    static constexpr float POP_SCALE = 1.15f;
    static constexpr float POP_UP_TIME = 0.08f, POP_DOWN_TIME = 0.17f;

    engine::Text* text = nullptr;
    engine::Image* icon = nullptr;
    engine::CanvasGroup* canvasGroup = nullptr;
    engine::RectTransform* rectTransform = nullptr;

    // Alpha 0, full height, the currency's icon, then Redraw.
    void Initialise(Currency* currency);
    // Text = the currency's formatted amount; width from the text's length.
    void Redraw();
    void SetAmount(int amount);
    // Money arrived: the text counts from what it showed before the last SetAmount up to TO
    // over DURATION seconds, and the panel pops. Ignored unless TO is the amount last set and
    // larger than the one shown before; the next SetAmount ends it at once.
    void CountUp(int to, float duration);
    // The number on screen (mid-count, a value on the way).
    int ShownAmount() const { return shownAmount; }
    // Activates and fades in.
    void Show();
    void ShowImmediately();
    // Fades out, then shrinks the height to 0, then deactivates (back to the panel pool).
    void Hide();
    // After SECONDS hides the panel, then calls onDisable.
    void DisableAfter(float seconds, engine::Delegate<> onDisable);
    void KillDisable();

    Currency* GetCurrency() const { return currency; }
    // What the panel's height is driven by (the canvas has no layout elements).
    float PreferredHeight() const { return preferredHeight; }
    bool IsHiding() const { return hiding; }

    void Awake() override;
    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<CurrencyUI>& t);

private:
    void SetText(const std::string& value);
    void ShowAmount(int amount);
    void OnCountStep(float value);
    void SetPreferredHeight(float h);
    void OnFadedOut();
    void OnShrunk();
    void OnDisableTimer();

    Currency* currency = nullptr;
    TweenHandle fadeTweenCase;
    TweenHandle disableTweenCase;
    TweenHandle countTweenCase;
    TweenHandle popTweenCase;
    int targetAmount = 0, shownAmount = 0, previousShown = 0;
    engine::Delegate<> pendingOnDisable;
    float preferredHeight = UIHelper::PANEL_HEIGHT;
    float panelWidth = 200.0f;
    bool hiding = false;
};

}  // namespace Orvanta
