/*
 * Opens and closes the pause overlay and keeps game time held for as long as it is up. A press
 * seen in Update, or a lost window focus, goes through TryPause and UIController to ShowPage,
 * which takes the Overlay hold; hiding the page gives it back. isPageDisplayed and
 * coveredBySettings are not set together, and while either is set the Overlay hold belongs to this
 * page. The Focus hold is kept apart from it and follows the window alone.
 */
#include "game/ui/ui_pause.h"

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/application.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "framework/ads/ads_manager.h"
#include "framework/tween/tween.h"
#include "framework/tween/tween_extensions.h"
#include "framework/ui/ui_controller.h"
#include "game/ui/ui_store.h"

namespace Orvanta::Portivo {

void UIPause::Reflect(engine::TypeBuilder<UIPause>& t) {
    t.Field("backgroundFade", &UIPause::backgroundFade)
        .Field("panel", &UIPause::panel)
        .Field("settingsButton", &UIPause::settingsButton)
        .Field("title", &UIPause::title)
        .Field("resumeButton", &UIPause::resumeButton)
        .Field("quitButton", &UIPause::quitButton)
        .Field("hint", &UIPause::hint)
        .Field("rowHeight", &UIPause::rowHeight);
}

// The function-local static is built on first use, so an opener can be registered before a page
// exists.
std::function<void()>& UIPause::SettingsOpener() {
    static std::function<void()> open;
    return open;
}

void UIPause::SetSettingsOpener(std::function<void()> open) {
    SettingsOpener() = std::move(open);
    if (UIPause* p = live.Get()) p->RefreshSettingsButton();
}

bool UIPause::IsPaused() { return engine::TimePause::IsHeld(engine::PauseHold::Overlay); }

void UIPause::Init() {
    UIPage::Init();
    live = this;
    // Records where each row was authored, so RefreshSettingsButton can start from that position
    // each time and repeated calls do not add up.
    auto place = [](engine::RectTransform* r) { return Placed{r, r ? r->anchoredPosition() : engine::Vector2(0.0f)}; };
    topRows[0] = place(title);
    topRows[1] = place(resumeButton);
    bottomRows[0] = place(quitButton);
    bottomRows[1] = place(hint);
    if (panel) panelSize = panel->sizeDelta();
    RefreshSettingsButton();
}

void UIPause::RefreshSettingsButton() {
    const bool hooked = static_cast<bool>(SettingsOpener());
    if (settingsButton) settingsButton->SetActive(hooked);
    // Without the settings row the rows close up around the middle and the panel shrinks.
    const float shift = hooked || !settingsButton ? 0.0f : rowHeight * 0.5f;
    // With the default rowHeight of 160 and no opener, shift is 80: the upper rows go down 80, the
    // lower ones up 80 and the panel loses 160. With an opener shift is 0, which puts the authored
    // layout back.
    for (Placed& p : topRows)
        if (p.rect) p.rect->SetAnchoredPosition(p.authored - engine::Vector2(0.0f, shift));
    for (Placed& p : bottomRows)
        if (p.rect) p.rect->SetAnchoredPosition(p.authored + engine::Vector2(0.0f, shift));
    if (panel && panelSize != engine::Vector2(0.0f)) panel->SetSizeDelta(panelSize - engine::Vector2(0.0f, 2.0f * shift));
}

void UIPause::OnDestroy() {
    panelCase.Kill();
    hideCase.Kill();
    if (isPageDisplayed || coveredBySettings) engine::TimePause::Release(engine::PauseHold::Overlay);
    engine::TimePause::Release(engine::PauseHold::Focus);
}

// ---- when it may open ----

bool UIPause::MayOpen() const {
    if (AdsManager::IsShowingRewardedVideo()) return false;
    UIPage* game = UIController::GamePage();
    if (!game || !game->IsPageDisplayed()) return false;
    return UIController::DisplayedPageOtherThan(PageType::Of<UIPause>()) == nullptr;
}

bool UIPause::TryPause() {
    UIPause* p = UIController::GetPage<UIPause>();
    if (!p) return false;
    if (p->isPageDisplayed) return true;
    if (!p->MayOpen()) return false;
    UIController::ShowPage<UIPause>(false);
    return p->isPageDisplayed;
}

void UIPause::Update() {
    if (coveredBySettings) {
        // The key belongs to the settings page while it is up; once it has gone (a frame of
        // grace for a page that opens a frame late) the overlay is back.
        if (UIController::DisplayedPageOtherThan(PageType::Of<UIPause>())) {
            settingsSeen = true;
            return;
        }
        // If no page has shown up, the first Update counts to 1 and waits; the second reaches 2
        // and restores the overlay. Once a page has been seen there is no wait.
        if (!settingsSeen && ++settingsGraceFrames < 2) return;
        // The Overlay hold was kept when the settings opened, so it is not taken again here.
        coveredBySettings = false;
        isPageDisplayed = true;
        if (engine::Canvas* c = canvas()) c->SetEnabled(true);
        backgroundFade.Show(FADE_TIME, false);
        SetPanelShown(true, false);
        // Leaves without reading the pause keys, so a press that closed the settings page does not
        // also resume play in this frame.
        return;
    }
    HandlePauseKeys();
}

void UIPause::HandlePauseKeys() {
    using engine::Input;
    using engine::InputAction;
    if (isPageDisplayed) {
        // Esc, Start or B: Esc is both pause and back, so either press resumes.
        if (Input::ConsumeAction(InputAction::Pause) || Input::ConsumeAction(InputAction::Back)) ResumeButton();
        return;
    }
    // Only looks at the press. It is consumed further down by the branch that acts on it, so a
    // press that does nothing here stays available to others.
    if (!Input::GetActionDown(InputAction::Pause)) return;
    if (AdsManager::IsShowingRewardedVideo()) return;
    if (UIPage* other = UIController::DisplayedPageOtherThan(PageType::Of<UIPause>())) {
        // The store is a place the player went to: Esc leaves it, as its close button does.
        if (auto* store = dynamic_cast<UIStore*>(other)) {
            Input::ConsumeAction(InputAction::Pause);
            store->CloseStoreButton();
        }
        return;
    }
    if (TryPause()) Input::ConsumeAction(InputAction::Pause);
}

void UIPause::OnApplicationFocus(bool focus) {
    if (!pauseOnFocusLoss) return;
    if (focus) {
        // Only the Focus hold goes. If the overlay opened while the window was away, its own hold
        // keeps time still until the player resumes.
        engine::TimePause::Release(engine::PauseHold::Focus);
        return;
    }
    // Time stops even where the overlay may not open (an advert, the store): the player was away.
    engine::TimePause::Hold(engine::PauseHold::Focus);
    TryPause();
}

// ---- page ----

void UIPause::Show() { ShowPage(false); }
void UIPause::ShowImmediately() { ShowPage(true); }

void UIPause::ShowPage(bool immediately) {
    if (isPageDisplayed) return;
    // A delayed call left from Hide would switch the canvas off under the reopened overlay.
    hideCase.Kill();
    isPageDisplayed = true;
    coveredBySettings = false;
    engine::TimePause::Hold(engine::PauseHold::Overlay);
    if (engine::Canvas* c = canvas()) c->SetEnabled(true);
    RefreshSettingsButton();
    backgroundFade.Show(FADE_TIME, immediately);
    SetPanelShown(true, immediately);
}

void UIPause::Hide() {
    if (!isPageDisplayed) return;
    isPageDisplayed = false;
    coveredBySettings = false;
    engine::TimePause::Release(engine::PauseHold::Overlay);
    backgroundFade.Hide(FADE_TIME, false);
    SetPanelShown(false, false);
    engine::Ref<UIPause> self(this);
    hideCase = Tween::DelayedCall(
        FADE_TIME,
        [self] {
            if (UIPause* p = self.Get())
                if (engine::Canvas* c = p->canvas()) c->SetEnabled(false);
        },
        true);
    // An empty handle means no delayed call will come, so the canvas goes off now.
    if (!hideCase)
        if (engine::Canvas* c = canvas()) c->SetEnabled(false);
}

void UIPause::HideImmediately() {
    hideCase.Kill();
    panelCase.Kill();
    // Done before the early return: after Hide the flags are already clear while the canvas still
    // waits for the delayed call just killed above.
    if (engine::Canvas* c = canvas()) c->SetEnabled(false);
    if (!isPageDisplayed && !coveredBySettings) return;
    isPageDisplayed = false;
    coveredBySettings = false;
    engine::TimePause::Release(engine::PauseHold::Overlay);
}

void UIPause::SetPanelShown(bool shown, bool immediately) {
    panelCase.Kill();
    if (!panel) return;
    engine::Transform& t = panel->transform();
    if (immediately) {
        t.SetLocalScale(shown ? 1.0f : 0.0f);
        return;
    }
    if (shown) {
        t.SetLocalScale(0.85f);
        // Grows from 0.85 to 1.06 in 0.12 s, then settles at 1 in 0.08 s, which together fill
        // FADE_TIME.
        panelCase = DOPushScale(t, PANEL_POP_SCALE, 1.0f, FADE_TIME * 0.6f, FADE_TIME * 0.4f, Ease::Type::CubicOut,
                                Ease::Type::CubicIn, true);
    } else {
        panelCase = DOScale(t, 0.9f, FADE_TIME, true).SetEasing(Ease::Type::CubicIn);
    }
    if (!panelCase) t.SetLocalScale(shown ? 1.0f : 0.0f);
}

// ---- buttons ----

void UIPause::ResumeButton() {
    engine::Audio::Play("button");
    if (!isPageDisplayed) return;
    UIController::HidePage<UIPause>(false);
}

void UIPause::SettingsButton() {
    engine::Audio::Play("button");
    std::function<void()>& open = SettingsOpener();
    if (!isPageDisplayed || !open) return;
    // Time stays held; the overlay steps aside for the settings page and comes back after it.
    isPageDisplayed = false;
    coveredBySettings = true;
    settingsSeen = false;
    settingsGraceFrames = 0;
    panelCase.Kill();
    hideCase.Kill();
    if (engine::Canvas* c = canvas()) c->SetEnabled(false);
    // Called last, once the flags and counters are set, because the opener may run any code,
    // including code that asks this page for its state.
    open();
}

void UIPause::QuitButton() {
    engine::Audio::Play("button");
    engine::Log::Info("[UI Pause]: Quit from the pause menu");
    engine::Application::RequestQuit();
}

}  // namespace Orvanta::Portivo
