/*
 * Builds a static list of page classes and page objects from the scene's pages in Awake, then
 * finds, shows and hides pages by searching it. Start prepares the pages and switches their
 * canvases off before it opens the default one. Showing and hiding are left to the page itself,
 * with an event raised once its call returns. The list, canvas and camera are static, so the Awake
 * of a later controller replaces what an earlier one stored.
 */
#include "framework/ui/ui_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/display_metrics.h"
#include "engine/input/input.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "framework/tween/tween.h"

#include <algorithm>
#include <cmath>

namespace Orvanta {

PageType UIController::currentPage;
std::vector<std::pair<PageType, engine::Ref<UIPage>>> UIController::pagesLink;
bool UIController::isTablet = false;
engine::Ref<engine::Canvas> UIController::mainCanvas;
engine::Ref<engine::CanvasScaler> UIController::canvasScaler;
engine::Ref<engine::Camera> UIController::mainCamera;
PageType UIController::gamePageClass, UIController::mainMenuPageClass, UIController::completePageClass,
    UIController::gameOverPageClass;
int UIController::startDebugPage = 0;
engine::Event<UIPage*, PageType> UIController::OnPageOpenedEvent;
engine::Event<UIPage*, PageType> UIController::OnPageClosedEvent;

void UIPage::Init() { pageCanvas = gameObject().GetComponent<engine::Canvas>(); }

// Copies the bound game class at construction, so a bind made afterwards does not change the
// default page of a controller that already exists.
UIController::UIController() : defaultPage(gamePageClass) {}

void UIController::Reflect(engine::TypeBuilder<UIController>& t) { t.Field("pages", &UIController::pages); }

void UIController::BindPageClasses(PageType game, PageType mainMenu, PageType complete, PageType gameOver) {
    gamePageClass = game;
    mainMenuPageClass = mainMenu;
    completePageClass = complete;
    gameOverPageClass = gameOver;
}

void UIController::Awake() {
    mainCanvas = gameObject().GetComponent<engine::Canvas>();
    canvasScaler = gameObject().GetComponent<engine::CanvasScaler>();
    isTablet = GetTabletStage();
    mainCamera = engine::Camera::main();
    if (engine::CanvasScaler* s = canvasScaler.Get()) s->matchWidthOrHeight = isTablet ? 1.0f : 0.0f;
    // Runs after the match value is set, so the layout is worked out with the new scaling.
    if (engine::Canvas* c = mainCanvas.Get()) c->UpdateLayout();

    // The static list outlives a controller. Entries left from an earlier one would be found first
    // and make this scene's pages look like duplicates.
    pagesLink.clear();
    for (size_t i = 0; i < pages.size(); ++i) {
        UIPage* page = pages[i];
        if (!page) {
            engine::Log::ErrorF("[UI Controller]: Page {} is not set", i);
            continue;
        }
        // typeid of the dereferenced page gives its most derived class, so a lookup by a base
        // class finds nothing.
        PageType type = PageType::Of(typeid(*page));
        if (FindPage(type, false)) {
            // Registering it twice would make lookups ambiguous; the first one wins.
            engine::Log::ErrorF("[UI Controller]: Page {} is registered twice", type.name());
            continue;
        }
        pagesLink.emplace_back(type, page);
    }
}

void UIController::Start() {
    for (size_t i = 0; i < pages.size(); ++i) {
        UIPage* page = pages[i];
        if (!page || !page->IsAlive()) continue;   // already reported at creation
        page->Init();
        // Init is what stores the canvas, so it has to come first.
        if (engine::Canvas* c = page->canvas()) c->SetEnabled(false);
    }
    // Waits for the whole loop: a page shown earlier could have its canvas switched off again by
    // its own turn.
    if (defaultPage)
        ShowPage(defaultPage, false);
    else if (!pages.empty())
        engine::Log::Warning("[UI Controller]: No page classes are bound; no page is shown");
    // ShowPage hides no other page, so the debug page opens while the default page is still shown.
    if (startDebugPage) RunTest(startDebugPage);
}

void UIController::Update() {
    static constexpr engine::KeyCode keys[] = {engine::KeyCode::F9, engine::KeyCode::F10, engine::KeyCode::F11,
                                               engine::KeyCode::F12};
    if (!engine::Input::GetKey(engine::KeyCode::LeftControl) && !engine::Input::GetKey(engine::KeyCode::RightControl))
        return;
    // The index plus one is the test number: F9 gives 1 and F12 gives 4.
    for (int i = 0; i < 4; ++i)
        if (engine::Input::GetKeyDown(keys[i])) RunTest(i + 1);
}

void UIController::OnDestroy() {
    // Clears the shared references only while they still point at this object's canvas, so a newer
    // controller keeps its own.
    if (mainCanvas.Get() == gameObject().GetComponent<engine::Canvas>()) {
        mainCanvas.Reset();
        canvasScaler.Reset();
    }
}

// The first entry of the class ends the search, even if its reference yields null; the error is
// logged only when no entry matches.
UIPage* UIController::FindPage(PageType type, bool logMissing) {
    for (auto& [t, page] : pagesLink)
        if (t == type) return page.Get();
    if (logMissing) engine::Log::ErrorF("[UI Controller]: Page {} is not registered", type.name());
    return nullptr;
}

void UIController::ShowPage(PageType pageType, bool immediately) {
    UIPage* page = FindPage(pageType, true);
    if (!page) return;
    if (engine::Canvas* c = page->canvas()) c->SetEnabled(true);
    if (immediately)
        page->ShowImmediately();
    else
        page->Show();
    // Handlers run before currentPage changes, so CurrentPage() still gives them the previous
    // class.
    if (OnPageOpenedEvent) OnPageOpenedEvent.Invoke(page, pageType);
    currentPage = pageType;
}

void UIController::HidePage(PageType pageType, bool immediately) {
    UIPage* page = FindPage(pageType, true);
    if (!page) return;
    // The page's own hide disables its canvas.
    if (immediately)
        page->HideImmediately();
    else
        page->Hide();
    // Raised as soon as the page's call returns, which for an animated hide can be before the
    // animation ends.
    if (OnPageClosedEvent) OnPageClosedEvent.Invoke(page, pageType);
    // Only records the menu class as current; the menu page itself is not shown here.
    currentPage = mainMenuPageClass;
}

UIPage* UIController::GamePage() { return FindPage(gamePageClass, true); }

// Searches in registration order, which follows the order of the scene's page list.
UIPage* UIController::DisplayedPageOtherThan(PageType except) {
    for (auto& [t, page] : pagesLink) {
        if (t == gamePageClass || t == except) continue;
        if (UIPage* p = page.Get(); p && p->IsPageDisplayed()) return p;
    }
    return nullptr;
}

engine::Canvas* UIController::MainCanvas() { return mainCanvas.Get(); }
engine::CanvasScaler* UIController::CanvasScaler() { return canvasScaler.Get(); }
void UIController::SetCanvasScaler(engine::CanvasScaler* scaler) { canvasScaler = scaler; }

float UIController::GetDeviceDiagonalSizeInInches() {
    float d = engine::DisplayMetrics::dpi;
    if (!(d > 0.0f)) return 0.0f;   // unknown density: not measurable, so not a tablet
    float w = float(engine::Screen::width) / d, h = float(engine::Screen::height) / d;
    // 2048 by 1536 pixels at 264 dpi is about 7.76 by 5.82 inches, a diagonal of about 9.7.
    return std::sqrt(w * w + h * h);
}

bool UIController::GetTabletStage() {
    float a = float(engine::Screen::width), b = float(engine::Screen::height);
    float longSide = std::max(a, b), shortSide = std::min(a, b);
    if (shortSide <= 0.0f) return false;
    // Sorting the sides makes the result independent of orientation. 2048 by 1536 has a ratio of
    // 1.33 and can pass; 1920 by 1080 has 1.78 and fails at any physical size.
    return longSide / shortSide < TABLET_MAX_RATIO && GetDeviceDiagonalSizeInInches() > TABLET_MIN_DIAGONAL;
}

engine::Vector3 UIController::FixUIElementToWorld(const engine::Transform& target, const engine::Vector3& offset) {
    engine::Camera* cam = mainCamera.Get();
    if (!cam) {
        cam = engine::Camera::main();   // the scene's camera came after the controller
        mainCamera = cam;
        if (!cam) return engine::Vector3(0.0f);
    }
    engine::Vector3 p = target.position() + offset;
    engine::Vector3 f = cam->transform().forward();
    engine::Vector3 c = cam->transform().position();
    // Signed distance from the plane one unit ahead of the camera, negative behind it. With the
    // camera at the origin facing +z, a point at z = -3 gives d = -4, and subtracting f * d moves
    // it to z = 1.
    float d = glm::dot(f, p - (c + f));
    if (d < 0.0f) p -= f * d;
    engine::Vector3 s = cam->WorldToScreenPoint(p);
    return engine::Vector3(s.x, s.y, 0.0f);
}

void UIController::SetStartDebugPage(int testNumber) { startDebugPage = testNumber; }

int UIController::DebugPageNumber(std::string_view name) {
    // The order must match the cases in RunTest, since the position plus one is the test number.
    static constexpr std::string_view names[] = {"game", "complete", "gameover", "menu", "store", "settings", "pause"};
    for (int i = 0; i < 7; ++i)
        if (name == names[i]) return i + 1;
    return 0;
}

void UIController::RunTest(int testNumber) {
    switch (testNumber) {
        case 1: Test1(); break;
        case 2: Test2(); break;
        case 3: Test3(); break;
        case 4: Test4(); break;
        // Entries 5 to 7 do nothing when their class is unbound, while 1 to 4 go through FindPage
        // and log an error.
        case 5:
            if (storePageClass) ShowPage(storePageClass, false);
            break;
        case 6:
            if (settingsPageClass) ShowPage(settingsPageClass, false);
            break;
        case 7:
            // A pause from the first frame would hold an empty harbour: the level is built and
            // the ships are in first.
            if (pausePageClass)
                Tween::DelayedCall(START_PAUSE_DELAY, [] { ShowPage(pausePageClass, false); }, true);
            break;
        default: break;
    }
}

void UIController::Test1() { ShowPage(gamePageClass, false); }
void UIController::Test2() { ShowPage(completePageClass, false); }
void UIController::Test3() { ShowPage(gameOverPageClass, false); }
void UIController::Test4() { ShowPage(mainMenuPageClass, false); }

}  // namespace Orvanta
