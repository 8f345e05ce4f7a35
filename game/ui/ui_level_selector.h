#pragma once
// A level-selection page built of level cells on a scrolling grid. Nothing in the game opens it:
// levels follow one another in the same harbour. A cell shows its level 1-based, a lock while
// closed and a marker on the current one.

#include <cstdint>

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "framework/tween/tween_case.h"
#include "framework/ui/ui_page.h"

namespace engine {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace engine

namespace Orvanta::Portivo {

class UILevelSelector : public UIPage {
public:
    // Authored: the grid's content rectangle.
    engine::RectTransform* gridScrollView = nullptr;

    // Show and ShowImmediately only switch the page on; Hide and HideImmediately switch it off.
    void Show() override { ShowImmediately(); }
    void ShowImmediately() override;
    void Hide() override { HideImmediately(); }
    void HideImmediately() override;

    void InitGrid() {}
    void CloseButton() {}

    static void Reflect(engine::TypeBuilder<UILevelSelector>& t);
};

class LevelCellBehavior : public engine::Component {
public:
    static constexpr float HIDE_GAME_DELAY = 0.4f;

    // Authored.
    engine::Text* levelNumber = nullptr;
    engine::Image* currentLevelIndicator = nullptr;
    engine::Image* lockImage = nullptr;
    engine::Button* button = nullptr;

    // 0-based inside, shown 1-based.
    int LevelNumber() const { return levelId; }
    void SetLevelNumber(int value);
    void SetIsSelected(bool value);
    void SetIsOpened(bool value);

    void InitGridItem(int) {}
    engine::RectTransform* GetRectTransform() const { return rectTransform; }

    // The cell's button: the selector goes, then the game overlay.
    void OnClick();

    void Awake() override;
    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<LevelCellBehavior>& t);

private:
    engine::RectTransform* rectTransform = nullptr;
    int32_t levelId = 0;
    TweenHandle hideGameCase;
};

}  // namespace Orvanta::Portivo
