// The UI tween kinds: start values read at creation, unclamped interpolation, the vertical
// offset curve, fades of graphics and groups, and a destroyed target killing its tween.
#include "engine/ui/graphic.h"
#include "framework/tween/ui_tweens.h"
#include "tests/framework/ui/ui_fixture.h"

namespace Orvanta {
namespace {

using engine::Vector2;

class UITweens : public testing_support::PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        // The box starts at the default size of 100 × 100, which the size tweens below count from.
        rect = Rect("box", MainCanvas());
    }
    engine::RectTransform* rect = nullptr;
};

TEST_F(UITweens, AnchoredPositionAndSizeMoveFromTheirStartValues) {
    rect->SetAnchoredPosition({10, 20});
    // Halfway from (10, 20) to (110, -80) is (60, -30), which is what 25 steps of 0.02 s in a
    // one-second linear tween should give.
    TweenHandle h = DOAnchoredPosition(*rect, {110, -80}, 1.0f);
    DOSize(*rect, {300, 50}, 1.0f).SetEasing(Ease::Type::BackOut);
    rect->SetAnchoredPosition({1000, 1000});   // start values were taken at creation
    Step(25, 0.02f);
    EXPECT_NEAR(rect->anchoredPosition().x, 60.0f, 1e-3f);
    EXPECT_NEAR(rect->anchoredPosition().y, -30.0f, 1e-3f);
    // The middle of 100 and 300 is 200; BackOut runs ahead of linear, so the width is already past
    // it.
    EXPECT_GT(rect->sizeDelta().x, 200.0f);
    Step(20, 0.02f);
    EXPECT_GT(rect->sizeDelta().x, 300.0f) << "BackOut overshoots: no clamping";
    Step(10, 0.02f);
    // After 55 steps, 1.1 s, the tween is over and the end value is compared exactly: the finish
    // writes the target itself, not a rounded interpolation.
    EXPECT_EQ(rect->anchoredPosition(), Vector2(110, -80));
    EXPECT_EQ(rect->sizeDelta(), Vector2(300, 50));
    EXPECT_TRUE(h.isCompleted());
}

TEST_F(UITweens, VerticalOffsetCurveRidesOnTopOfThePath) {
    rect->SetAnchoredPosition({0, 0});
    EaseCurve arc;
    // The keys give time and value: 0 at the start, 100 at the middle and 0 at the end, with flat
    // tangents. Ending at 0 lets the path finish exactly on its target.
    arc.keys = {{0, 0, 0, 0}, {0.5f, 100, 0, 0}, {1, 0, 0, 0}};
    DOAnchoredPositionWithVerticalOffset(*rect, {200, 0}, arc, 1.0f).SetEasing(Ease::Type::QuadIn);
    Step(25, 0.02f);
    // QuadIn at progress 0.5 gives 0.25, and 0.25 of 200 is 50.
    EXPECT_NEAR(rect->anchoredPosition().x, 50.0f, 1e-3f);     // eased
    // Had the curve been read at the eased 0.25, the height would be only 50.
    EXPECT_NEAR(rect->anchoredPosition().y, 100.0f, 1e-3f);    // the curve at the raw progress
    Step(30, 0.02f);
    EXPECT_EQ(rect->anchoredPosition(), Vector2(200, 0));
}

TEST_F(UITweens, FadesReachGraphicsAndGroupsAndDieWithTheirTarget) {
    auto* image = rect->gameObject().AddComponent<engine::Image>();
    auto* group = rect->gameObject().AddComponent<engine::CanvasGroup>();
    DOFade(*image, 0.0f, 1.0f);
    DOFade(*group, 0.25f, 1.0f, true);
    Step(25, 0.02f);
    EXPECT_NEAR(image->color.a, 0.5f, 1e-4f);
    // A quarter is the target, so halfway from 1 to 0.25 is 0.625.
    EXPECT_NEAR(group->alpha, 0.625f, 1e-4f);
    Step(30, 0.02f);
    EXPECT_EQ(image->color.a, 0.0f);
    EXPECT_EQ(group->alpha, 0.25f);

    TweenHandle h = DOFade(*image, 1.0f, 1.0f);
    // The fade has barely begun when its target goes. It must stop without writing to the dead
    // image, and the handle must report neither running nor completed.
    engine::Destroy(image);
    Step(2, 0.1f);
    EXPECT_FALSE(h.isActive());
    EXPECT_FALSE(h.isCompleted());
}

TEST(EaseCurveEvaluate, KeysAndTangents) {
    EaseCurve empty;
    // With no keys the input comes back unchanged, so an unset curve acts as a straight line.
    EXPECT_EQ(empty.Evaluate(0.3f), 0.3f);
    EaseCurve lin = EaseCurve::Linear();
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) EXPECT_NEAR(lin.Evaluate(t), t, 1e-5f);
    EaseCurve c;
    c.keys = {{0, 2, 0, 0}, {1, 4, 0, 0}};
    // Outside the key range the nearest end value holds; nothing is extrapolated.
    EXPECT_EQ(c.Evaluate(-1), 2.0f);
    EXPECT_EQ(c.Evaluate(2), 4.0f);
    // With flat tangents at both ends the middle is the plain mean of 2 and 4.
    EXPECT_NEAR(c.Evaluate(0.5f), 3.0f, 1e-5f);
}

}  // namespace
}  // namespace Orvanta
