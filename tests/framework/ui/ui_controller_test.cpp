// The page controller: the tablet rule and the canvas scaling it picks, the page registry and
// the show / hide contract, and placing UI over world objects.
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "framework/ui/ui_controller.h"
#include "tests/framework/ui/ui_fixture.h"

#include <cmath>

namespace Orvanta {
namespace {

using engine::Canvas;
using engine::CanvasScaler;
using engine::GameObject;
using engine::LogCapture;
using engine::Vector3;

// A page that keeps the contract and counts what it really did.
class CountingPage : public UIPage {
public:
    // These count real state changes, not calls: a repeated show or hide leaves them as they are,
    // so a test can tell a raised event from an actual show.
    int inits = 0, shows = 0, hides = 0;
    void Init() override {
        // The base Init runs first, so the count goes up only once the page's own set-up has
        // returned.
        UIPage::Init();
        ++inits;
    }
    void Show() override { ShowImmediately(); }
    void ShowImmediately() override {
        // A repeated show stops here without touching the canvas. If something else turned the
        // canvas off meanwhile, this page will not turn it back on; the contract test relies on
        // that to see the controller do it.
        if (isPageDisplayed) return;
        isPageDisplayed = true;
        if (canvas()) canvas()->SetEnabled(true);
        ++shows;
    }
    void Hide() override {
        // Hiding a page that is not displayed changes nothing, so the canvas keeps whatever state
        // it had.
        if (!isPageDisplayed) return;
        isPageDisplayed = false;
        ++hides;
        if (canvas()) canvas()->SetEnabled(false);
    }
    void HideImmediately() override {
        // Unlike Hide, this turns the canvas off before looking at the flag, so a page that was
        // never shown still ends up invisible. The controller's first frame needs this for pages
        // whose canvas starts enabled.
        if (canvas()) canvas()->SetEnabled(false);
        // The count must be taken before the flag is cleared on the next line, or no immediate
        // hide would ever be counted.
        if (isPageDisplayed) ++hides;
        isPageDisplayed = false;
    }
};
// The controller finds pages by class, so each role needs a distinct type even though the bodies
// are empty.
class GamePage : public CountingPage {};
class MenuPage : public CountingPage {};
class CompletePage : public CountingPage {};
class GameOverPage : public CountingPage {};
// Neither bound in SetUp nor put into a controller's list, so lookups for it must fail.
class StrayPage : public CountingPage {};

class PageControllerTest : public testing_support::PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        // Binding tells the controller which concrete class plays each role. It comes before any
        // controller exists, since the first frame already needs to know which page is the game
        // page.
        UIController::BindPageClasses<GamePage, MenuPage, CompletePage, GameOverPage>();
    }
    template <typename T>
    T* Page(GameObject* canvasObject) {
        // Each page gets a child object with its own Canvas, so pages can be switched on and off
        // without affecting the main canvas or each other.
        auto* r = Rect("page", canvasObject);
        r->gameObject().AddComponent<Canvas>();
        return r->gameObject().AddComponent<T>();
    }
    // Builds the controller the way a scene does: the pages exist, then the controller wakes.
    UIController* Controller(GameObject* canvasObject, std::vector<UIPage*> pages) {
        // Adding the controller to an active object would wake it at once with an empty page list.
        // The object stays off until the list is filled, and switching it on registers the pages.
        canvasObject->SetActive(false);
        auto* c = canvasObject->AddComponent<UIController>();
        c->pages = std::move(pages);
        canvasObject->SetActive(true);
        return c;
    }
};

TEST_F(PageControllerTest, TabletRuleDecidesHowTheCanvasScales) {
    // Both conditions must hold: long side over short side below 1.7, and a large enough diagonal.
    // The rows show 9.7 inches passing and exactly 6 inches failing. The fifth row gets its 6
    // inches from a diagonal of sqrt(1600² + 1000²) = 1886.796 pixels divided by a density of a
    // sixth of that.
    struct Case {
        int w, h;
        float dpi;
        bool tablet;
        const char* what;
    } cases[] = {
        {2048, 1536, 264, true, "iPad: ratio 1.33, 9.7 inches"},
        {1536, 2048, 264, true, "the same held upright"},
        {2400, 1080, 400, false, "phone: ratio 2.22"},
        {2400, 1080, 50, false, "a long screen is no tablet however big"},
        {1600, 1000, 1886.796f / 6.0f, false, "ratio 1.6 but only 6 inches"},
        {1700, 1000, 100, false, "a ratio of exactly 1.7 is not below 1.7"},
        {1600, 1200, 0, false, "unknown density"},
    };
    for (const Case& c : cases) {
        // The screen is set before the controller is added, because the controller picks the
        // tablet flag and the scaling as it wakes.
        SetScreen(c.w, c.h, c.dpi);
        EXPECT_EQ(UIController::GetTabletStage(), c.tablet) << c.what;
        GameObject* canvasObject = MainCanvas();
        // This canvas is already active, so the controller wakes inside AddComponent and the
        // checks below need no frame step.
        canvasObject->AddComponent<UIController>();
        EXPECT_EQ(UIController::IsTablet(), c.tablet) << c.what;
        EXPECT_EQ(canvasObject->GetComponent<CanvasScaler>()->matchWidthOrHeight, c.tablet ? 1.0f : 0.0f) << c.what;
        EXPECT_EQ(UIController::MainCanvas(), canvasObject->GetComponent<Canvas>());
        // Removed at once rather than at the end of a frame, so the next row starts with no
        // earlier main canvas or controller around.
        engine::DestroyImmediate(canvasObject);
    }
    SetScreen(2048, 1536, 264);
    // sqrt(2048² + 1536²) is 2560 pixels, and 2560 / 264 is about 9.697 inches.
    EXPECT_NEAR(UIController::GetDeviceDiagonalSizeInInches(), 9.697f, 0.01f);
}

TEST_F(PageControllerTest, FirstFrameHidesEveryPageThenShowsTheGamePage) {
    GameObject* canvasObject = MainCanvas();
    auto* menu = Page<MenuPage>(canvasObject);
    auto* game = Page<GamePage>(canvasObject);
    // The menu is listed before the game page, so the game page is shown because of its bound role
    // and not because it comes first.
    Controller(canvasObject, {menu, game});
    EXPECT_EQ(game->inits, 0) << "pages are set up on the first frame, not at creation";
    Step();
    EXPECT_EQ(menu->inits, 1);
    EXPECT_EQ(game->inits, 1);
    // The canvas was enabled when created, so this proves that the first frame hid the page.
    EXPECT_FALSE(menu->canvas()->enabled());
    EXPECT_FALSE(menu->IsPageDisplayed());
    EXPECT_TRUE(game->canvas()->enabled());
    EXPECT_TRUE(game->IsPageDisplayed());
    EXPECT_EQ(UIController::CurrentPage(), PageType::Of<GamePage>());
    EXPECT_EQ(UIController::GetPage<MenuPage>(), menu);
    EXPECT_EQ(UIController::GamePage(), game);
}

TEST_F(PageControllerTest, ShowAndHideFollowThePageContract) {
    GameObject* canvasObject = MainCanvas();
    auto* menu = Page<MenuPage>(canvasObject);
    auto* game = Page<GamePage>(canvasObject);
    auto* complete = Page<CompletePage>(canvasObject);
    Controller(canvasObject, {menu, game, complete});
    Step();
    int opened = 0, closed = 0;
    UIPage* lastOpened = nullptr;
    // The events are static and these handlers capture locals by reference, so they must be
    // cleared before the test returns. They are added after the first frame, so the initial show
    // of the game page is not counted.
    UIController::OnPageOpenedEvent += [&](UIPage* p, PageType) {
        ++opened;
        lastOpened = p;
    };
    UIController::OnPageClosedEvent += [&](UIPage*, PageType) { ++closed; };

    // Showing the displayed page again: canvas on again and the event raised, but no new show.
    game->canvas()->SetEnabled(false);
    UIController::ShowPage<GamePage>(false);
    EXPECT_TRUE(game->canvas()->enabled());
    // The single show is the one from the first frame; the repeated call did not add to it.
    EXPECT_EQ(game->shows, 1);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(lastOpened, game);

    // Every hide leaves the main menu as the current page, whatever was hidden.
    UIController::ShowPage<CompletePage>(true);
    EXPECT_EQ(UIController::CurrentPage(), PageType::Of<CompletePage>());
    UIController::HidePage<CompletePage>(false);
    EXPECT_EQ(UIController::CurrentPage(), PageType::Of<MenuPage>());
    EXPECT_FALSE(complete->canvas()->enabled()) << "the page's own hide disables its canvas";
    UIController::HidePage<GamePage>(true);
    EXPECT_EQ(UIController::CurrentPage(), PageType::Of<MenuPage>());
    EXPECT_FALSE(game->IsPageDisplayed());
    EXPECT_EQ(closed, 2);

    // A class that is not registered: logged, nothing changes.
    LogCapture log;
    UIController::ShowPage<StrayPage>(false);
    UIController::HidePage<StrayPage>(true);
    EXPECT_EQ(UIController::GetPage<StrayPage>(), nullptr);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 3);
    EXPECT_EQ(UIController::CurrentPage(), PageType::Of<MenuPage>());
    // Still the game page and the completion page; the failed show raised no event.
    EXPECT_EQ(opened, 2);
    UIController::OnPageOpenedEvent.Clear();
    UIController::OnPageClosedEvent.Clear();

    // The debug entry points show the bound classes.
    auto* c = canvasObject->GetComponent<UIController>();
    // The completion page was hidden above, so being displayed now can only come from this call.
    c->Test2();
    EXPECT_TRUE(complete->IsPageDisplayed());
    // The menu has not been displayed at any point before this.
    c->Test4();
    EXPECT_TRUE(menu->IsPageDisplayed());
}

TEST_F(PageControllerTest, BrokenPageListsAreReportedAndTheRestStillWorks) {
    GameObject* canvasObject = MainCanvas();
    auto* game = Page<GamePage>(canvasObject);
    auto* twin = Page<GamePage>(canvasObject);
    auto* menu = Page<MenuPage>(canvasObject);
    LogCapture log;
    // One list holds a null entry and a second page of an already listed class, both placed before
    // the menu, so stopping at either would lose the menu.
    Controller(canvasObject, {game, nullptr, twin, menu});
    // Both messages are there before any frame has run: registration happens when the controller
    // wakes, while Init waits for the first frame.
    EXPECT_TRUE(log.Contains("registered twice"));
    EXPECT_TRUE(log.Contains("is not set"));
    Step();
    EXPECT_EQ(UIController::GetPage<GamePage>(), game) << "the first of two pages of one class wins";
    EXPECT_EQ(UIController::GetPage<MenuPage>(), menu) << "pages after a broken entry still register";
    EXPECT_EQ(menu->inits, 1);
    EXPECT_TRUE(game->IsPageDisplayed());
}

TEST_F(PageControllerTest, ASceneReloadRegistersItsOwnPages) {
    GameObject* first = MainCanvas();
    Controller(first, {Page<GamePage>(first)});
    Step();
    // The page registry is static and outlives the scene object. If it kept the old entry, the new
    // game page would be refused as a duplicate and lookups would return a destroyed page.
    engine::DestroyImmediate(first);
    EXPECT_EQ(UIController::MainCanvas(), nullptr);
    GameObject* second = MainCanvas();
    auto* menu = Page<MenuPage>(second);
    auto* game = Page<GamePage>(second);
    // The second list has a different order and one more page, so a leftover from the first scene
    // would show.
    Controller(second, {menu, game});
    Step();
    EXPECT_EQ(UIController::GamePage(), game);
}

TEST_F(PageControllerTest, FixUIElementToWorldFollowsTargetsAndStaysFiniteBehindTheCamera) {
    // A width of 1000 puts the middle of the screen at x = 500, which the last check compares
    // against.
    SetScreen(1000, 500, 100);
    auto* camObject = GameObject::Create("Main Camera");
    // FixUIElementToWorld takes no camera argument, so this one is marked as the main camera by
    // its tag.
    camObject->tag = "MainCamera";
    auto* cam = camObject->AddComponent<engine::Camera>();
    camObject->transform().SetPosition({0, 10, -10});
    camObject->transform().SetEulerAngles({45, 0, 0});
    GameObject* canvasObject = MainCanvas();
    Controller(canvasObject, {});
    auto* target = GameObject::Create("Coffee Point");

    target->transform().SetPosition({2, 0, 3});
    Vector3 p = UIController::FixUIElementToWorld(target->transform(), {0, 1, 0});
    // The expected point is the target (2, 0, 3) plus the offset (0, 1, 0), projected directly by
    // the camera.
    Vector3 expected = cam->WorldToScreenPoint({2, 1, 3});
    EXPECT_NEAR(p.x, expected.x, 1e-3f);
    EXPECT_NEAR(p.y, expected.y, 1e-3f);
    // The projected depth is dropped, leaving a flat position for the UI element.
    EXPECT_EQ(p.z, 0.0f);

    // Behind the camera, and exactly at it: finite points, on the target's side of the screen.
    struct Case {
        Vector3 position;
    } behind[] = {{{3, 10, -12}}, {{0, 10, -10}}, {{-5, 30, -60}}, {{0, 10 - 0.70710677f, -10 + 0.70710677f}}};
    // The first point is (3, 0, -2) from the camera. Along the view direction (0, -0.707, 0.707)
    // that is a depth of about -1.41, so it lies behind. The second point has depth zero, where a
    // plain perspective divide would give infinity or NaN.
    for (const Case& c : behind) {
        target->transform().SetPosition(c.position);
        Vector3 q = UIController::FixUIElementToWorld(target->transform(), {0, 0, 0});
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y)) << c.position.x << "," << c.position.y << "," << c.position.z;
        EXPECT_EQ(q.z, 0.0f);
    }
    target->transform().SetPosition({3, 10, -12});
    // The target is 3 units to the right but behind the camera. Dividing by its negative depth
    // would mirror it to the left half, so x above 500 shows that the side is kept.
    EXPECT_GT(UIController::FixUIElementToWorld(target->transform(), {0, 0, 0}).x, 500.0f) << "to the right stays right";
}

}  // namespace
}  // namespace Orvanta
