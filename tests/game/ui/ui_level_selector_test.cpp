// The level selector's cells: their number, lock and marker, and what a tap on one hides.
#include "game/ui/ui_level_selector.h"

#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "framework/ui/ui_controller.h"
#include "game/ui/register.h"
#include "game/ui/ui_game.h"
#include "game/ui/ui_main_menu.h"
#include "tests/framework/ui/ui_fixture.h"

namespace {

using namespace Orvanta;
using namespace Orvanta::Portivo;
using engine::GameObject;

// Sets up a canvas with the game page, the level selector and a single cell wired to its number,
// lock, marker and button. The canvas stays inactive until every field is filled in and the
// controller has its list of pages, so start-up code sees the finished arrangement.
class LevelSelectorTest : public testing_support::PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        RegisterHudTypes();
        GameObject* canvas = MainCanvas();
        canvas->SetActive(false);
        auto* gameRect = Rect("Game Page", canvas);
        gameRect->gameObject().AddComponent<engine::Canvas>();
        game = gameRect->gameObject().AddComponent<UIGame>();
        game->coinsLabel.rect = Rect("Coins", canvas);
        auto* selectorRect = Rect("Levels", canvas);
        selectorRect->gameObject().AddComponent<engine::Canvas>();
        selector = selectorRect->gameObject().AddComponent<UILevelSelector>();
        auto* controller = canvas->AddComponent<UIController>();
        // Both pages must be listed before activation: the tests show the selector through the
        // controller and expect the game page to be on display already.
        controller->pages = {game, selector};
        auto* cellRect = Rect("Cell", &selectorRect->gameObject());
        number = Rect("Number", &cellRect->gameObject())->gameObject().AddComponent<engine::Text>();
        lock = Rect("Lock", &cellRect->gameObject())->gameObject().AddComponent<engine::Image>();
        marker = Rect("Marker", &cellRect->gameObject())->gameObject().AddComponent<engine::Image>();
        button = cellRect->gameObject().AddComponent<engine::Button>();
        cell = cellRect->gameObject().AddComponent<LevelCellBehavior>();
        cell->levelNumber = number;
        cell->lockImage = lock;
        cell->currentLevelIndicator = marker;
        cell->button = button;
        canvas->SetActive(true);
        // Two frames for start-up, after which the game page counts as displayed.
        Step(2);
    }
    void Seconds(float s) { Step(static_cast<int>(s * 60.0f + 0.5f)); }

    UIGame* game = nullptr;
    UILevelSelector* selector = nullptr;
    LevelCellBehavior* cell = nullptr;
    engine::Text* number = nullptr;
    engine::Image *lock = nullptr, *marker = nullptr;
    engine::Button* button = nullptr;
};

// A cell stores its level counted from zero and prints it plus one, so 4 reads as "5". While
// closed, the lock takes the number's place and the button is disabled; opening reverses all
// three.
TEST_F(LevelSelectorTest, ACellShowsItsLevelFromOneAndLocksWhileClosed) {
    EXPECT_EQ(cell->GetRectTransform(), cell->gameObject().GetComponent<engine::RectTransform>());
    cell->SetLevelNumber(4);
    EXPECT_EQ(cell->LevelNumber(), 4);
    EXPECT_EQ(number->text(), "5");
    cell->SetIsOpened(false);
    EXPECT_TRUE(lock->enabled());
    EXPECT_FALSE(number->enabled());
    EXPECT_FALSE(button->enabled());
    cell->SetIsOpened(true);
    EXPECT_FALSE(lock->enabled());
    EXPECT_TRUE(number->enabled());
    EXPECT_TRUE(button->enabled());
    // The marker follows the selection alone and is switched separately from the lock.
    cell->SetIsSelected(true);
    EXPECT_TRUE(marker->enabled());
    cell->SetIsSelected(false);
    EXPECT_FALSE(marker->enabled());
}

// The tap hides the selector within the call, before any frame, while the game page follows later:
// untouched at 0.3 s, on its way out at 0.45 s and gone at 1.45 s.
TEST_F(LevelSelectorTest, TheSelectorShowsAtOnceAndATapOnACellHidesItThenTheOverlay) {
    ASSERT_TRUE(game->IsPageDisplayed());
    UIController::ShowPage<UILevelSelector>(false);
    EXPECT_TRUE(selector->IsPageDisplayed());
    EXPECT_TRUE(selector->canvas()->enabled());
    cell->OnClick();
    EXPECT_FALSE(selector->IsPageDisplayed());
    EXPECT_FALSE(selector->canvas()->enabled());
    Seconds(0.3f);
    EXPECT_TRUE(game->IsPageDisplayed());
    Seconds(0.15f);
    // The page still counts as displayed while its counter pops out, so the delay, set when Hide
    // runs, is what shows that hiding has begun.
    EXPECT_GT(game->HiddenPageDelay, 0.0f) << "the overlay's hide has begun";
    Seconds(1.0f);
    EXPECT_FALSE(game->IsPageDisplayed());
    // Hiding a hidden selector still switches its canvas off.
    selector->canvas()->SetEnabled(true);
    selector->Hide();
    EXPECT_FALSE(selector->canvas()->enabled());
}

}  // namespace
