#pragma once
// The pause overlay: a dimmed harbour under a panel with resume, settings and quit. While it is
// up game time stands still (TimePause); it animates on unscaled time so it still fades and pops.
//
// The Pause action (Esc, the pad's Start) opens it over play; Pause or Back closes it again.
// Over another page (the store, the menu, an advert) Esc does not pause: the store closes,
// anything else keeps the key.
// A window that loses focus holds time still too and, where the overlay may open, shows it, so
// the player comes back to a paused game; batch runs never lose focus.
//
// Settings hides the overlay (time stays held) while the settings page is up and brings it back
// when that page has gone. Quit asks the application to quit, which saves as every quit does.

#include "engine/assets/reflection.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "framework/tween/tween_case.h"
#include "framework/ui/ui_page.h"
#include "framework/ui/ui_widgets.h"

#include <functional>

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine

namespace Orvanta::Portivo {

class UIPause : public UIPage {
public:
    static constexpr float FADE_TIME = 0.2f;  // unscaled seconds, in and out
    static constexpr float PANEL_POP_SCALE = 1.06f;

    // Authored.
    UIFade backgroundFade;
    engine::RectTransform* panel = nullptr;
    engine::GameObject* settingsButton = nullptr;  // hidden while no settings page is hooked up
    // Laid out around the rows shown: without settings the panel is one row shorter.
    engine::RectTransform* title = nullptr;
    engine::RectTransform* resumeButton = nullptr;
    engine::RectTransform* quitButton = nullptr;
    engine::RectTransform* hint = nullptr;
    float rowHeight = 160.0f;

    void Init() override;
    void Show() override;
    void ShowImmediately() override;
    void Hide() override;
    void HideImmediately() override;

    // Buttons.
    void ResumeButton();
    void SettingsButton();
    void QuitButton();

    // True while the overlay holds game time (also while the settings page covers it).
    static bool IsPaused();
    // Opens the overlay if play may be paused now: the game page is up, no other page and no
    // advert is. Returns whether it is open afterwards.
    static bool TryPause();
    // What the settings button opens; unset, the button is hidden.
    static void SetSettingsOpener(std::function<void()> open);
    // A window run pauses when it loses focus; batch runs leave this off.
    static void SetPauseOnFocusLoss(bool on) { pauseOnFocusLoss = on; }

    void Update() override;
    void OnApplicationFocus(bool focus) override;
    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<UIPause>& t);

private:
    bool MayOpen() const;
    void HandlePauseKeys();
    void ShowPage(bool immediately);
    void SetPanelShown(bool shown, bool immediately);
    void RefreshSettingsButton();

    static std::function<void()>& SettingsOpener();
    static inline bool pauseOnFocusLoss = false;
    static inline engine::Ref<UIPause> live;

    bool coveredBySettings = false;
    bool settingsSeen = false;
    int settingsGraceFrames = 0;
    struct Placed {
        engine::RectTransform* rect = nullptr;
        engine::Vector2 authored{0.0f};
    };
    Placed topRows[2], bottomRows[2];  // above and below the settings row
    engine::Vector2 panelSize{0.0f};
    TweenHandle panelCase;
    TweenHandle hideCase;
};

}  // namespace Orvanta::Portivo
