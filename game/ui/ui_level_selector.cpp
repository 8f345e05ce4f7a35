/*
 * Switches the level page on and off through its canvas, and draws the state of one level cell.
 * Neither page switch waits or animates. A click on a cell hides the selector and, after a delay
 * whose handle the cell owns, the game overlay.
 */
#include "game/ui/ui_level_selector.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "framework/tween/tween.h"
#include "framework/ui/ui_controller.h"
#include "game/ui/ui_game.h"

namespace Orvanta::Portivo {

void UILevelSelector::Reflect(engine::TypeBuilder<UILevelSelector>& t) {
    t.Field("gridScrollView", &UILevelSelector::gridScrollView);
}

void UILevelSelector::ShowImmediately() {
    if (isPageDisplayed) return;
    isPageDisplayed = true;
    if (engine::Canvas* c = canvas()) c->SetEnabled(true);
}

// There is no check of isPageDisplayed, so the canvas goes off even if the page was not shown
// before.
void UILevelSelector::HideImmediately() {
    if (engine::Canvas* c = canvas()) c->SetEnabled(false);
    isPageDisplayed = false;
}

void LevelCellBehavior::Reflect(engine::TypeBuilder<LevelCellBehavior>& t) {
    t.Field("levelNumber", &LevelCellBehavior::levelNumber)
        .Field("currentLevelIndicator", &LevelCellBehavior::currentLevelIndicator)
        .Field("lockImage", &LevelCellBehavior::lockImage)
        .Field("button", &LevelCellBehavior::button);
}

// GetRectTransform returns null until this has run.
void LevelCellBehavior::Awake() { rectTransform = gameObject().GetComponent<engine::RectTransform>(); }

// A cell destroyed within 0.4 s of the click takes the pending hide of the overlay with it.
void LevelCellBehavior::OnDestroy() { hideGameCase.Kill(); }

void LevelCellBehavior::SetLevelNumber(int value) {
    levelId = value;
    if (levelNumber) levelNumber->SetText(std::to_string(value + 1));
}

void LevelCellBehavior::SetIsSelected(bool value) {
    if (currentLevelIndicator) currentLevelIndicator->SetEnabled(value);
}

// The lock and the number take turns, and a closed cell's button is disabled.
void LevelCellBehavior::SetIsOpened(bool value) {
    if (lockImage) lockImage->SetEnabled(!value);
    if (levelNumber) levelNumber->SetEnabled(value);
    if (button) button->SetEnabled(value);
}

void LevelCellBehavior::OnClick() {
    UIController::HidePage<UILevelSelector>(false);
    hideGameCase = Tween::DelayedCall(HIDE_GAME_DELAY, [] { UIController::HidePage<UIGame>(false); });
}

}  // namespace Orvanta::Portivo
