// The shared page widgets over the real tween runner: pop in and out by scale, fade, slide,
// and the level label.
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/ui/text.h"
#include "framework/ui/ui_level_number_text.h"
#include "framework/ui/ui_narrow_placement.h"
#include "framework/ui/ui_widgets.h"
#include "tests/framework/ui/ui_fixture.h"

namespace Orvanta {
namespace {

using engine::GameObject;
using engine::LogCapture;

class WidgetTest : public testing_support::PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        canvasObject = MainCanvas();
    }
    GameObject* canvasObject = nullptr;
};

TEST_F(WidgetTest, ScalableObjectPopsInAndOutAndImmediateHideCallsBackAtOnce) {
    UIScalableObject pop;
    pop.showHideDuration = 0.5f;
    pop.rect = Rect("badge", canvasObject);
    engine::Transform& t = pop.rect->transform();

    int done = 0;
    pop.Hide(true, 1.05f, [&] { ++done; });
    EXPECT_EQ(done, 1) << "runs before returning";
    EXPECT_EQ(t.localScale().x, 0.0f);

    pop.Show(false, 1.2f);
    EXPECT_EQ(t.localScale().x, 0.0f);
    // The grow phase takes 0.64 of the duration, 0.32 s. Splitting it into 19 equal steps makes
    // the last one land on the peak of 1.2.
    Step(19, 0.5f * 0.64f / 19);   // the grow phase: peaks at the multiplier
    EXPECT_NEAR(t.localScale().x, 1.2f, 0.01f);
    // These 0.6 s cover the remaining 0.18 s, in which the scale settles back to 1.
    Step(30, 0.02f);
    EXPECT_NEAR(t.localScale().x, 1.0f, 1e-5f);

    pop.Hide(false, 1.05f, [&] { ++done; });
    Step(5, 0.02f);
    EXPECT_GT(t.localScale().x, 1.0f) << "a hide first swells a little";
    EXPECT_EQ(done, 1);
    Step(30, 0.02f);
    EXPECT_EQ(t.localScale().x, 0.0f);
    EXPECT_EQ(done, 2);

    // A show during a running hide replaces it: the widget ends shown, the hide never calls back.
    pop.Hide(false, 1.05f, [&] { ++done; });
    Step(3, 0.02f);
    pop.Show(true, 1.05f);
    // 0.8 s is longer than the whole hide, so a hide that was still running would have shrunk the
    // badge and raised done to 3.
    Step(40, 0.02f);
    EXPECT_EQ(t.localScale().x, 1.0f);
    EXPECT_EQ(done, 2);
}

TEST_F(WidgetTest, FadeRunsOnUnscaledTime) {
    UIFade fade;
    fade.fadeCanvasGroup = Rect("panel", canvasObject)->gameObject().AddComponent<engine::CanvasGroup>();
    engine::Time::timeScale = 0.0f;   // a paused game still fades its panels
    fade.Show(0.4f, false);
    EXPECT_EQ(fade.fadeCanvasGroup->alpha, 0.0f);
    // 0.2 s of a 0.4 s fade gives about half the alpha, although game time stands still.
    Step(10, 0.02f);
    EXPECT_NEAR(fade.fadeCanvasGroup->alpha, 0.5f, 0.02f);
    Step(20, 0.02f);
    EXPECT_EQ(fade.fadeCanvasGroup->alpha, 1.0f);
    fade.Hide(0.4f, true);
    EXPECT_EQ(fade.fadeCanvasGroup->alpha, 0.0f);
    // The time scale is static, so it is put back for whatever runs after this test.
    engine::Time::timeScale = 1.0f;
}

TEST_F(WidgetTest, MainMenuButtonIgnoresAShowWhileItsHideSlides) {
    UIMainMenuButton button;
    button.rect = Rect("store", canvasObject);
    button.rect->SetAnchoredPosition({120, 40});
    button.showHideDuration = 0.3f;
    // Init remembers the current x, 120, as the shown position and takes -400 as the hidden one.
    // The rect therefore has to be placed before this call.
    button.Init(-400);
    EXPECT_EQ(button.savedRectPosX, 120.0f);

    button.Hide(false);
    EXPECT_EQ(button.rect->anchoredPosition().x, 120.0f);
    Step(3, 0.02f);
    button.Show(false);    // ignored: the hide is still sliding
    button.Show(true);     // also ignored
    // 0.66 s in total is past the 0.3 s slide. Had either Show been accepted, the button would end
    // at 120. Only x moves, and y keeps its 40.
    Step(30, 0.02f);
    EXPECT_EQ(button.rect->anchoredPosition(), engine::Vector2(-400, 40)) << "ends hidden";

    // The authored curve replaces the easing: a curve that holds at 0 until the very end.
    button.showStoreAdButtonsCurve.keys = {{0, 0, 0, 0}, {0.9f, 0, 0, 0}, {1, 1, 0, 0}};
    button.Show(false);
    EXPECT_EQ(button.rect->anchoredPosition().x, -400.0f);
    // 0.2 of 0.3 s is about 0.67 of the way, before the key at 0.9, so the curve still holds the
    // button at its hidden place.
    Step(10, 0.02f);
    EXPECT_NEAR(button.rect->anchoredPosition().x, -400.0f, 0.5f);
    Step(10, 0.02f);
    EXPECT_EQ(button.rect->anchoredPosition().x, 120.0f);
}

TEST_F(WidgetTest, LevelLabelShowsOnceAndComesBackAfterAHide) {
    LogCapture log;
    // No label exists yet, so the static call has nothing to act on and logs an error.
    UILevelNumberText::Show(false);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no level label"));

    auto* r = Rect("Level", canvasObject);
    auto* text = r->gameObject().AddComponent<engine::Text>();
    // The object is inactive while the label is added and its fields are filled, so the label
    // becomes active with its rect and duration already set.
    r->gameObject().SetActive(false);
    auto* label = r->gameObject().AddComponent<UILevelNumberText>();
    label->uIScalableObject.rect = r;
    label->uIScalableObject.showHideDuration = 0.2f;
    r->gameObject().SetActive(true);
    UILevelNumberText::SetLevelNumber(3);
    Step();
    EXPECT_EQ(text->text(), "LEVEL 3");
    EXPECT_FALSE(UILevelNumberText::IsDisplayed);

    UILevelNumberText::Show(true);
    EXPECT_TRUE(UILevelNumberText::IsDisplayed);
    EXPECT_EQ(r->transform().localScale().x, 1.0f);
    UILevelNumberText::Hide(false);
    EXPECT_TRUE(UILevelNumberText::IsDisplayed) << "an animated hide clears it when done";
    // 0.4 s is past the 0.2 s hide. Only at its end are the flag cleared and the text disabled.
    Step(20, 0.02f);
    EXPECT_FALSE(UILevelNumberText::IsDisplayed);
    EXPECT_FALSE(text->enabled());
    UILevelNumberText::Hide(true);   // already hidden: nothing
    UILevelNumberText::Show(false);
    EXPECT_TRUE(text->enabled());
    Step(20, 0.02f);
    EXPECT_EQ(r->transform().localScale().x, 1.0f);
    UILevelNumberText::Hide(true);
    EXPECT_FALSE(UILevelNumberText::IsDisplayed);
    EXPECT_EQ(r->transform().localScale().x, 0.0f);
}

// Width below height selects the narrow position, and a square canvas counts as wide: 990x1000
// moves the line, 1000x1000 does not. Rows switch back and forth to show that the original
// position is remembered.
TEST_F(WidgetTest, ANarrowPlacementFollowsTheCanvasShapeBothWays) {
    engine::RectTransform* line = Rect("hint", canvasObject);
    line->SetAnchoredPosition({0, -200});
    auto* place = line->gameObject().AddComponent<UINarrowPlacement>();
    place->narrowPosition = {0, -410};
    struct Case {
        int w, h;
        float y;
    } cases[] = {{1280, 720, -200}, {720, 1560, -410}, {1000, 1000, -200}, {990, 1000, -410}, {1920, 1080, -200}};
    for (const Case& c : cases) {
        SetScreen(c.w, c.h, 400);
        // The layout is updated before the step, so the placement sees the new canvas size.
        canvasObject->GetComponent<engine::Canvas>()->UpdateLayout();
        Step();
        EXPECT_EQ(line->anchoredPosition().y, c.y) << c.w << "x" << c.h;
    }
}

}  // namespace
}  // namespace Orvanta
