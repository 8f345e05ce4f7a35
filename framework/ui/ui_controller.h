#pragma once
// The page registry on the main canvas: registers the pages set in the scene by their class,
// shows and hides them, hands them out, decides once whether the device is a tablet (and scales
// the canvas by height if so, by width otherwise), and places UI elements over world objects.
//
// The framework does not know the game's page classes: the game binds them once at start
// (BindPageClasses<UIGame, UIMainMenu, UIComplete, UIGameOver>()), which gives the default page,
// the page HidePage leaves as current, and the debug entry points.
//
// Asking for a page class that is not registered logs an error and does nothing (null).

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "framework/ui/ui_page.h"

#include <string_view>
#include <utility>
#include <vector>

namespace engine {
class Camera;
class Canvas;
class CanvasScaler;
}  // namespace engine

namespace Orvanta {

class UIController : public engine::Component {
public:
    // A device is a tablet when its long / short side ratio is below this and its diagonal
    // is above TABLET_MIN_DIAGONAL inches (both strict).
    static constexpr float TABLET_MAX_RATIO = 1.7f;
    static constexpr float TABLET_MIN_DIAGONAL = 6.5f;

    UIController();

    // The page shown when the scene starts: the bound game page.
    PageType defaultPage;
    // Every page of the scene, set in the scene.
    std::vector<UIPage*> pages;

    template <typename TGame, typename TMainMenu, typename TComplete, typename TGameOver>
    static void BindPageClasses() {
        BindPageClasses(PageType::Of<TGame>(), PageType::Of<TMainMenu>(), PageType::Of<TComplete>(), PageType::Of<TGameOver>());
    }
    static void BindPageClasses(PageType game, PageType mainMenu, PageType complete, PageType gameOver);

    static void ShowPage(PageType pageType, bool immediately);
    static void HidePage(PageType pageType, bool immediately);
    template <typename T>
    static void ShowPage(bool immediately) {
        ShowPage(PageType::Of<T>(), immediately);
    }
    template <typename T>
    static void HidePage(bool immediately) {
        HidePage(PageType::Of<T>(), immediately);
    }
    template <typename T>
    static T* GetPage() {
        return static_cast<T*>(FindPage(PageType::Of<T>(), true));
    }
    // The registered page of the bound game class (cast with GetPage<UIGame>() in game code).
    static UIPage* GamePage();
    // The first displayed page that is neither the bound game page nor EXCEPT; null when none.
    // Modal keys (Esc) use it to leave a page that is open to itself.
    static UIPage* DisplayedPageOtherThan(PageType except);

    // Screen point (pixels, z = 0) over TARGET displaced by OFFSET in world space; a point
    // behind the camera is first moved onto the plane one unit in front of it. Allocates nothing.
    static engine::Vector3 FixUIElementToWorld(const engine::Transform& target, const engine::Vector3& offset);

    static bool GetTabletStage();
    static float GetDeviceDiagonalSizeInInches();

    static bool IsTablet() { return isTablet; }
    static engine::Canvas* MainCanvas();
    static engine::CanvasScaler* CanvasScaler();
    static void SetCanvasScaler(engine::CanvasScaler* scaler);
    static PageType CurrentPage() { return currentPage; }
    // The bound main-menu class (empty when none is bound): pages that return to the menu show it.
    static PageType MainMenuPageClass() { return mainMenuPageClass; }

    static engine::Event<UIPage*, PageType> OnPageOpenedEvent;
    static engine::Event<UIPage*, PageType> OnPageClosedEvent;

    // Debug entry points: show (animated) the game, complete, game-over and main-menu pages.
    // Ctrl+F9 to Ctrl+F12 press them (plain F11 and F12 belong to the window).
    void Test1();
    void Test2();
    void Test3();
    void Test4();
    // A debug entry (1 to 4, as Test1 to Test4) pressed right after the default page is shown;
    // 0 for none. Set before the scene starts (the command line's --show-page).
    static void SetStartDebugPage(int testNumber);
    // "game", "complete", "gameover", "menu" -> 1 to 4, "store" 5, "settings" 6, "pause" 7; 0 for
    // anything else.
    static int DebugPageNumber(std::string_view name);
    // The store page, for the debug entry "store" (5); none by default.
    static void BindStorePageClass(PageType store) { storePageClass = store; }
    // The settings panel, for the debug entry "settings" (6); none by default.
    static void BindSettingsPageClass(PageType settings) { settingsPageClass = settings; }
    // The pause page, for the debug entry "pause" (7), which opens it START_PAUSE_DELAY real
    // seconds into the run; none by default.
    static constexpr float START_PAUSE_DELAY = 4.0f;
    static void BindPausePageClass(PageType pause) { pausePageClass = pause; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<UIController>& t);

private:
    static UIPage* FindPage(PageType type, bool logMissing);
    void RunTest(int testNumber);

    static PageType currentPage;
    static std::vector<std::pair<PageType, engine::Ref<UIPage>>> pagesLink;
    static bool isTablet;
    static engine::Ref<engine::Canvas> mainCanvas;
    static engine::Ref<engine::CanvasScaler> canvasScaler;
    static engine::Ref<engine::Camera> mainCamera;
    static PageType gamePageClass, mainMenuPageClass, completePageClass, gameOverPageClass;
    static inline PageType storePageClass;
    static inline PageType settingsPageClass;
    static inline PageType pausePageClass;
    static int startDebugPage;
};

}  // namespace Orvanta
