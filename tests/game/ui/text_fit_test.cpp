// Every text a player sees fits its rectangle, in every language, on a wide window and on a
// phone held upright: the real game scene headless, each page and panel opened, every shown
// Text measured with the UI's own layout.

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/batch_step.h"
#include "app/registration.h"
#include "engine/assets/assets.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/application.h"
#include "engine/platform/window.h"
#include "engine/render/font.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/ads/ads_manager.h"
#include "framework/init/initialiser.h"
#include "framework/localization/localization.h"
#include "framework/save/save_controller.h"
#include "framework/save/save_records.h"
#include "framework/ui/ui_controller.h"
#include "game/bonus/treasure_seams.h"
#include "game/flow/game_controller.h"
#include "game/ui/ui_complete.h"
#include "game/ui/ui_game.h"
#include "game/ui/ui_game_over.h"
#include "game/ui/ui_main_menu.h"
#include "game/ui/ui_store.h"
#include "tests/support/world_fixture.h"
#include "tests/support/harbour_boot.h"

namespace {

using namespace Orvanta;
using namespace Orvanta::Portivo;

// Boots the real scene from boot.json against an empty temporary save folder, then steps frames
// until the game page and the main menu both exist. The language, screen size, input and
// initialiser are global state, so SetUp puts them in a known condition and TearDown resets them
// for the tests that follow in the same process.
class TextFitTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The process id keeps test processes running side by side out of each other's saves. The
        // folder is deleted before it is created because an earlier process with the same id may
        // have left files there.
        dir = std::filesystem::temp_directory_path() / ("portivo-textfit-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::Application::SetPersistentDataPathOverride(dir.string());
        engine::Application::isHeadless = true;
        portivo::RegisterAllTypes();
        testing_support::SaveFirstTutorialFinished();
        Initialiser::ResetForTests();
        engine::Input::Reset();
        GameController::SetCleanStartOverride(false);
        Localization::SetCommandLineLanguage("en");
        ASSERT_TRUE(engine::SceneLoader::Load("scenes/boot.json"));
        // Ends as soon as both pages exist, and after 300 frames (five seconds at 60 per second)
        // at the latest, so a boot that never finishes fails at the assertion below rather than
        // hanging.
        for (int i = 0; i < 300 && !(UIGame::Instance() && UIController::GetPage<UIMainMenu>()); ++i) StepFrame();
        ASSERT_TRUE(UIGame::Instance());
        Seconds(1.0f);
    }
    void TearDown() override {
        // The scene's objects go first, while the static state reset further down is still in
        // place for any code that runs on their destruction.
        world->Clear();
        WorldTest::TearDown();
        Initialiser::ResetForTests();
        engine::Input::Reset();
        AdsManager::ResetForTests();
        Localization::SetCommandLineLanguage("");
        engine::Screen::width = 1280;
        engine::Screen::height = 720;
        std::filesystem::remove_all(dir);
    }
    // The wait object must see the world before every frame, so tests step through this helper and
    // not through the world directly.
    void StepFrame() {
        navigationWait.BeforeFrame(*world);
        world->StepFrames(1, 1.0f / 60.0f);
    }
    // Adding 0.5 before the cast rounds to the nearest frame: 1.5 s gives 90.5, cut to 90. Without
    // it a product that lands just under a whole number would lose a frame.
    void Seconds(float s) {
        for (int i = 0; i < static_cast<int>(s * 60.0f + 0.5f); ++i) StepFrame();
    }

    // Walks up the parents and puts each name in front, giving a path such as Canvas/Panel/Label
    // that finds the object in the scene.
    static std::string PathOf(const engine::GameObject& g) {
        std::string p = g.name;
        for (engine::Transform* t = g.transform().parent(); t; t = t->parent()) p = t->gameObject().name + "/" + p;
        return p;
    }

    // Every shown Text of every enabled canvas: its ink inside its rectangle, no word broken.
    void CheckShownTexts(const std::string& where, std::vector<std::string>& faults, int& measured) {
        for (engine::Text* t : world->FindObjectsOfType<engine::Text>()) {
            if (!t->isActiveAndEnabled()) continue;
            const engine::Canvas* canvas = t->canvas();
            // A page can be hidden by disabling its canvas while its texts stay active, so the
            // canvas is checked as well as the text.
            if (!canvas || !canvas->isActiveAndEnabled() || t->text().empty()) continue;
            engine::RectTransform* rt = t->rectTransform();
            if (!rt) continue;
            const engine::UIRect r = rt->rect();
            const engine::UIRect ink = t->glyphBounds();
            if (ink.width <= 0) continue;
            ++measured;
            // Grows with the font: at size 40 it is 2 + 2.4 = 4.4 units, so in a box from 0 to 200
            // the ink may reach from -4.4 to 204.4.
            const float slack = 2.0f + 0.06f * float(t->fontSize);  // side bearings past the advance
            std::ostringstream why;
            if (ink.x < r.x - slack || ink.x + ink.width > r.x + r.width + slack)
                why << "ink " << ink.width << " wide in " << r.width << " (ink from " << ink.x << ", box from " << r.x
                    << ")";
            else if (ink.y < r.y - slack || ink.y + ink.height > r.y + r.height + slack)
                why << "ink " << ink.height << " high in " << r.height;
            // Wrapping breaks inside a word only when the word alone is wider than the box.
            if (t->horizontalOverflow == engine::HorizontalWrapMode::Wrap) {
                // Any style other than Normal is measured with the bold font. If the font does not
                // load, face is null and the loop below ends before its first word.
                auto face = engine::Font::Load(t->fontStyle == engine::FontStyle::Normal ? t->font : t->boldFont);
                std::istringstream words(t->text());
                // A word broken across lines keeps its ink inside the box, so the bounds check
                // above cannot notice it. Words are split at white space only, and punctuation
                // counts towards their width.
                for (std::string w; face && words >> w;)
                    if (face->MeasureLine(w, float(t->fontSize)) > r.width + slack)
                        why << " the word \"" << w << "\" is cut";
            }
            if (!why.str().empty())
                faults.push_back(where + " " + PathOf(t->gameObject()) + " \"" + t->text() + "\": " + why.str());
        }
    }

    std::filesystem::path dir;
    portivo::NavigationBuildWait navigationWait;
};

// Opens each page or panel once, then measures it for every pairing of screen shape and language.
// Misfits are collected rather than asserted one by one, so a single run lists them all.
TEST_F(TextFitTest, EveryShownTextFitsItsRectangleInEveryLanguageAndScreenShape) {
    UIGame* game = UIGame::Instance();
    TreasureSkin skin;
    skin.id = 1;
    skin.description = "";
    struct Show {
        const char* name;
        std::function<void()> open, close;
    };
    // Each entry must close what it opens, or its texts would be measured again under the next
    // entry's name. The money reward is opened on top of the chest panel, and closing that panel
    // ends both.
    const std::vector<Show> shows = {
        {"hud", [] {}, [] {}},
        {"seagull", [game] { game->OpenSeagullPanel(1250); }, [game] { game->CloseSeagullPanel(); }},
        {"chest offer", [game] { game->ShowTreasurePanel(); }, [game] { game->CloseTreasurePanel(); }},
        {"chest money",
         [game] {
             game->ShowTreasurePanel();
             game->OpenTreasureMoneyRewardPanel(2150);
         },
         [game] { game->CloseTreasurePanel(); }},
        {"menu", [] { UIController::ShowPage<UIMainMenu>(false); }, [] { UIController::HidePage<UIMainMenu>(false); }},
        {"complete", [] { UIController::ShowPage<UIComplete>(false); }, [] { UIController::HidePage<UIComplete>(false); }},
        {"game over", [] { UIController::ShowPage<UIGameOver>(false); }, [] { UIController::HidePage<UIGameOver>(false); }},
        {"store", [] { UIController::ShowPage<UIStore>(false); }, [] { UIController::HidePage<UIStore>(false); }},
    };
    const std::pair<int, int> screens[] = {{1280, 720}, {720, 1560}};
    std::vector<std::string> faults;
    int measured = 0;
    for (const Show& show : shows) {
        show.open();
        // Gives the opening animation 90 frames to finish before anything is measured.
        Seconds(1.5f);
        for (const auto& [w, h] : screens) {
            engine::Screen::width = w;
            engine::Screen::height = h;
            for (const auto& lang : Localization::Languages()) {
                ASSERT_TRUE(Localization::SetLanguage(lang.code));
                // No frame is stepped between the change of size or language and the measuring, so
                // the layout has to be rebuilt here, or the previous combination's rectangles
                // would be compared.
                engine::Canvas::ForceUpdateCanvases();
                CheckShownTexts(std::string(show.name) + " " + lang.code + " " + std::to_string(w) + "x" + std::to_string(h),
                                faults, measured);
            }
        }
        // The next entry opens in English, but the screen keeps the last size of the list, so
        // every entry after the first opens upright and is then measured in both shapes.
        ASSERT_TRUE(Localization::SetLanguage("en"));
        show.close();
        Seconds(1.0f);
    }
    // With nothing on screen there would be no misfits and the test would pass. A text counts once
    // per screen and language: ten texts in three languages on two screens make 60.
    EXPECT_GT(measured, 300) << "the pages were not shown";
    std::string all;
    for (const auto& f : faults) all += f + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " texts do not fit:\n" << all;
}

}  // namespace
