// Layout of rectangles under a scaled screen canvas, the scaler's rule, layout groups and
// the screen / canvas / world conversions.
#include "engine/render/batch2d.h"
#include "engine/render/camera.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform_utility.h"
#include "engine/ui/ui_draw.h"
#include "tests/engine/ui/ui_fixture.h"

#include <gmock/gmock.h>

namespace engine {
namespace {

using testing_support::UITest;

constexpr float EPS = 1e-3f;

// The width and height ratios are averaged as logarithms, weighted by match. For 2160x1920 against
// 1080x1920 the ratios are 2 and 1; halfway between them in log space is sqrt(2), about 1.414,
// where a plain average would give 1.5. Doubling one side and halving the other thus cancel out.
TEST(CanvasScalerRule, MatchWidthOrHeightBlendsInLogSpace) {
    CanvasScaler s;
    s.uiScaleMode = ScaleMode::ScaleWithScreenSize;
    s.referenceResolution = {1080, 1920};
    struct Case {
        int w, h;
        float match, expected;
    } cases[] = {
        {1080, 1920, 0, 1.0f},  {2160, 3840, 1, 2.0f},   {540, 1920, 0, 0.5f},     // width rules at 0
        {540, 1920, 1, 1.0f},                                                      // height rules at 1
        {2160, 1920, 0.5f, std::sqrt(2.0f)},                                       // geometric mean
        {1536, 2048, 1, 2048.0f / 1920.0f},                                        // a tablet scaling by height
    };
    for (const Case& c : cases) {
        s.matchWidthOrHeight = c.match;
        EXPECT_NEAR(s.ComputeScaleFactor(c.w, c.h), c.expected, 1e-4f) << c.w << "x" << c.h << " match " << c.match;
    }
    s.referenceResolution = {0, 0};   // broken data: no scaling rather than a division by zero
    EXPECT_EQ(s.ComputeScaleFactor(100, 100), 1.0f);
}

TEST(CanvasScalerRule, FollowingTheOrientationScalesAnUprightScreenByItsShorterSide) {
    CanvasScaler s;
    s.uiScaleMode = ScaleMode::ScaleWithScreenSize;
    s.referenceResolution = {1920, 1080};
    s.followOrientation = true;
    struct Case {
        int w, h;
        float match, expected;
    } cases[] = {
        {1280, 720, 0, 1280.0f / 1920.0f},    // the reference's own orientation: as without
        {2560, 1080, 0, 2560.0f / 1920.0f},   // wider still: unchanged
        {720, 1560, 0, 720.0f / 1080.0f},     // upright phone: width against the turned 1080
        {1080, 1920, 0, 1.0f},                // exactly the turned reference
        {1080, 2400, 1, 2400.0f / 1920.0f},   // upright, by height: against the turned 1920
        {1536, 2048, 0, 1536.0f / 1440.0f},   // 3:4 is half way (in log) to 9:16: half turned
        {1000, 1000, 0, 1000.0f / 1920.0f},   // square: not turned at all
    };
    for (const Case& c : cases) {
        s.matchWidthOrHeight = c.match;
        EXPECT_NEAR(s.ComputeScaleFactor(c.w, c.h), c.expected, 1e-4f) << c.w << "x" << c.h << " match " << c.match;
    }
    // Dragging a window from square to upright changes the scale step by step, never by a jump.
    s.matchWidthOrHeight = 0;
    float last = s.ComputeScaleFactor(1000, 1000);
    for (int h = 1010; h <= 2000; h += 10) {
        const float now = s.ComputeScaleFactor(1000, h);
        EXPECT_LT(std::fabs(now - last), 0.02f) << "1000x" << h;
        last = now;
    }
    // Off, an upright screen keeps matching its width against the landscape reference.
    s.followOrientation = false;
    EXPECT_NEAR(s.ComputeScaleFactor(720, 1560), 720.0f / 1920.0f, 1e-4f);
}

TEST(CanvasScalerRule, ThePlayersUIScaleMultipliesBothModes) {
    CanvasScaler byScreen;
    byScreen.uiScaleMode = ScaleMode::ScaleWithScreenSize;
    // 1280x720 has the same shape as the reference, so both ratios are 2/3 and the result doesn't
    // depend on the match setting.
    byScreen.referenceResolution = {1920, 1080};
    CanvasScaler constant;
    constant.scaleFactor = 1.5f;
    // These are static and shared with the other tests, so they are put back at the end.
    const float savedUser = Screen::userUIScale, savedUi = Screen::uiScale;
    for (float user : {1.0f, 2.0f, 0.5f}) {
        Screen::userUIScale = user;
        Screen::uiScale = user;   // no HiDPI here: the pixel ratio is 1
        EXPECT_NEAR(byScreen.ComputeScaleFactor(1280, 720), 1280.0f / 1920.0f * user, 1e-4f) << user;
        EXPECT_NEAR(constant.ComputeScaleFactor(1280, 720), 1.5f * user, 1e-4f) << user;
    }
    Screen::userUIScale = savedUser;
    Screen::uiScale = savedUi;
}

// A screen-wide fade that cannot be seen costs nothing: on a software rasteriser one
// full-screen blended quad costs more than the rest of the interface.
TEST_F(UITest, AnInvisibleFadeIssuesNoQuads) {
    const struct {
        const char* name;
        float imageAlpha, groupAlpha;
        bool enabled, active;
        int quads;
    } cases[] = {
        {"shown half faded", 0.5f, 1, true, true, 1},   {"faded out", 0, 1, true, true, 0},
        {"its group faded out", 1, 0, true, true, 0},   {"both nearly out", 0.5f, 0.5f, true, true, 1},
        {"its image switched off", 1, 1, false, true, 0}, {"its object inactive", 1, 1, true, false, 0},
    };
    RectTransform* panel = Box("Panel", {0, 0}, {1000, 500}, nullptr, false);
    auto* group = panel->gameObject().AddComponent<CanvasGroup>();
    RectTransform* fade = Box("Fade", {0, 0}, {1000, 500}, &panel->gameObject());
    auto* image = fade->gameObject().GetComponent<Image>();
    for (const auto& c : cases) {
        image->color = Color(0, 0, 0, c.imageAlpha);
        group->alpha = c.groupAlpha;
        image->SetEnabled(c.enabled);
        fade->gameObject().SetActive(c.active);
        Batch2D batch;
        DrawCanvases(batch, Screen::width, Screen::height);
        EXPECT_EQ(batch.quadCount(), c.quads) << c.name;
    }
}

// The screen is 1000x500 pixels, twice the reference on both axes. Anchored positions and size
// deltas are in canvas units and double on their way to pixels. In the first case the anchor lies
// at (500, 250) and 50x20 units become 100x40 pixels, so the box spans 450..550 by 230..270.
TEST_F(UITest, AnchorsAndPivotPlaceRectanglesInScreenPixels) {
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {500, 250};   // scale factor 2
    canvas->UpdateLayout();
    ASSERT_NEAR(canvas->scaleFactor(), 2.0f, EPS);
    EXPECT_NEAR(canvas->rectTransform()->size().x, 500.0f, EPS);

    // With stretched anchors the size delta is added to the anchored span: 500 - 20 = 480 units,
    // or 960 pixels, which gives 20..980 across.
    struct Case {
        Vector2 anchorMin, anchorMax, pivot, pos, size;
        Vector2 bottomLeft, topRight;   // screen pixels
    } cases[] = {
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 20}, {450, 230}, {550, 270}},
        {{0, 0}, {0, 0}, {0, 0}, {10, 5}, {50, 20}, {20, 10}, {120, 50}},
        {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 20}, {880, 440}, {980, 480}},
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {20, 20}, {980, 480}},   // stretched with margins
        {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 30}, {0, 440}, {1000, 500}},       // top bar
    };
    for (const Case& c : cases) {
        auto* rt = Box("b", {0, 0}, {0, 0});
        rt->SetAnchors(c.anchorMin, c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetSizeDelta(c.size);
        rt->SetAnchoredPosition(c.pos);
        // Corners run from the bottom left through the top left and top right to the bottom right,
        // so 0 and 2 are opposite ends. No UpdateLayout comes between the setters and this read:
        // the rectangle has to follow its setters at once.
        Vector3 corners[4];
        rt->GetWorldCorners(corners);
        EXPECT_NEAR(corners[0].x, c.bottomLeft.x, EPS);
        EXPECT_NEAR(corners[0].y, c.bottomLeft.y, EPS);
        EXPECT_NEAR(corners[2].x, c.topRight.x, EPS);
        EXPECT_NEAR(corners[2].y, c.topRight.y, EPS);
    }
}

// The icon hangs on the right edge of a bar that hangs on the top edge, so a resize has to pass
// through two levels. At 800x600 the bar covers y 560..600, and its middle, 580, is where the icon
// ends up.
TEST_F(UITest, ScreenResizeRelaysStretchedChildren) {
    auto* bar = Box("bar", {0, 0}, {0, 40});
    bar->SetAnchors({0, 1}, {1, 1});
    bar->SetPivot({0.5f, 1});
    auto* icon = Box("icon", {0, 0}, {10, 10}, &bar->gameObject());
    icon->SetAnchors({1, 0.5f}, {1, 0.5f});
    Screen::width = 800;
    Screen::height = 600;
    Step();   // the event system lays the canvases out in the input phase
    Vector3 c[4];
    bar->GetWorldCorners(c);
    EXPECT_NEAR(c[2].x, 800.0f, EPS);
    EXPECT_NEAR(c[2].y, 600.0f, EPS);
    EXPECT_NEAR(icon->transform().position().x, 800.0f, EPS);
    EXPECT_NEAR(icon->transform().position().y, 580.0f, EPS);
}

TEST_F(UITest, ScreenPointToLocalPointUndoesCanvasScaleAndChildScale) {
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->scaleFactor = 2.0f;   // constant pixel size × 2
    canvas->UpdateLayout();
    // The box centre is 50 units right of the middle, times 2 for the canvas, so (600, 250) in
    // pixels. Its 100 units shrink to 100 * 2 * 0.5 = 100 pixels, so it spans 550..650 by
    // 200..300: (640, 290) is inside and (660, 250) is not.
    auto* rt = Box("b", {50, 0}, {100, 100});
    rt->transform().SetLocalScale(0.5f);
    Vector2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, {600 + 10, 250 + 20}, nullptr, local));
    EXPECT_NEAR(local.x, 10.0f, EPS);   // 2 (canvas) × 0.5 (child) = 1 pixel per unit
    EXPECT_NEAR(local.y, 20.0f, EPS);
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(*rt, {640, 290}, nullptr));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*rt, {660, 250}, nullptr));
    // Without a camera, world and screen coordinates are the same and z is dropped.
    EXPECT_EQ(RectTransformUtility::WorldToScreenPoint(nullptr, {3, 4, 5}), Vector2(3, 4));

    // A zero scale can't be inverted, so the hit test has to answer false instead of dividing by
    // it.
    rt->transform().SetLocalScale(0.0f);   // a widget popped out to scale 0 holds no point
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*rt, {600, 250}, nullptr));
}

TEST_F(UITest, WorldSpaceCanvasIsHitThroughItsCamera) {
    auto* camObject = GameObject::Create("Main Camera");
    camObject->tag = "MainCamera";
    auto* cam = camObject->AddComponent<Camera>();
    camObject->transform().SetPosition({0, 0, -10});

    auto* worldCanvasObject = GameObject::Create("World Canvas");
    auto* wc = worldCanvasObject->AddComponent<Canvas>();
    wc->renderMode = RenderMode::WorldSpace;
    // It was laid out as a screen canvas when it was enabled: put it back in the scene.
    worldCanvasObject->transform().SetPosition({0, 0, 0});
    wc->rectTransform()->SetSizeDelta({2, 2});
    worldCanvasObject->AddComponent<Image>();
    wc->UpdateLayout();
    // The canvas was given no camera, so it has to find the main one by itself.
    EXPECT_EQ(wc->eventCamera(), cam);

    // The origin lies straight ahead of the camera, so it lands in the middle of the 1000x500
    // screen. The ray through (5, 5) passes well outside the 2x2 canvas.
    Vector3 centre = cam->WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(centre.x, 500.0f, 0.5f);
    EXPECT_NEAR(centre.y, 250.0f, 0.5f);
    RaycastResult hit = events->Raycast({centre.x, centre.y});
    EXPECT_EQ(hit.gameObject.Get(), worldCanvasObject);
    EXPECT_EQ(hit.camera, cam);
    EXPECT_FALSE(events->Raycast({5, 5}).isValid());

    // The line through the middle of the screen still crosses the canvas, but behind the camera,
    // so a test of the plane alone would wrongly report a hit.
    camObject->transform().SetPosition({0, 0, 10});   // now it faces away from the canvas
    EXPECT_FALSE(events->Raycast({500, 250}).isValid());
}

TEST_F(UITest, HorizontalLayoutPlacesChildrenLeftToRightWithSpacing) {
    auto* row = Box("row", {0, 0}, {300, 40}, nullptr, false);
    auto* group = row->gameObject().AddComponent<HorizontalLayoutGroup>();
    group->spacing = 10;
    group->padding.left = 5;
    group->childAlignment = TextAnchor::MiddleLeft;
    auto* a = Box("a", {0, 0}, {50, 20}, &row->gameObject());
    auto* b = Box("b", {0, 0}, {30, 40}, &row->gameObject());
    // Wider than the whole row, so counting it by mistake would visibly shift c and the preferred
    // width.
    auto* hidden = Box("hidden", {0, 0}, {500, 20}, &row->gameObject());
    hidden->gameObject().SetActive(false);
    auto* c = Box("c", {0, 0}, {20, 20}, &row->gameObject());
    canvas->UpdateLayout();
    // Row spans x 350..650, y 230..270.
    auto left = [](RectTransform* r) { Vector3 k[4]; r->GetWorldCorners(k); return Vector2(k[0].x, k[0].y); };
    // The left padding puts a at 350 + 5 = 355. Then b follows at 355 + 50 + 10 = 415 and c at 415
    // + 30 + 10 = 455.
    EXPECT_NEAR(left(a).x, 355.0f, EPS);
    EXPECT_NEAR(left(b).x, 415.0f, EPS);
    EXPECT_NEAR(left(c).x, 455.0f, EPS);   // the inactive child takes no room
    EXPECT_NEAR(left(a).y, 240.0f, EPS);   // centred vertically
    EXPECT_NEAR(left(b).y, 230.0f, EPS);
    EXPECT_NEAR(group->PreferredWidth(), 5 + 50 + 10 + 30 + 10 + 20, EPS);

    group->childAlignment = TextAnchor::MiddleRight;
    canvas->UpdateLayout();
    // Aligned right with no right padding, the last child ends at the row's edge: 650 - 20 = 630.
    EXPECT_NEAR(left(c).x, 630.0f, EPS);
}

TEST_F(UITest, VerticalLayoutHonoursLayoutElements) {
    auto* column = Box("panels", {0, 0}, {200, 400}, nullptr, false);
    auto* group = column->gameObject().AddComponent<VerticalLayoutGroup>();
    group->spacing = 5;
    // With both sides controlled, the group overrides the children's own 10x10: heights come from
    // the layout elements and widths fill the 200 of the column.
    group->childControlHeight = true;
    group->childControlWidth = true;
    auto* money = Box("money", {0, 0}, {10, 10}, &column->gameObject());
    auto* e = money->gameObject().AddComponent<LayoutElement>();
    e->preferredHeight = 115;
    auto* skip = Box("floating", {0, 0}, {10, 10}, &column->gameObject());
    skip->gameObject().AddComponent<LayoutElement>()->ignoreLayout = true;
    auto* gems = Box("gems", {0, 0}, {10, 10}, &column->gameObject());
    gems->gameObject().AddComponent<LayoutElement>()->preferredHeight = 50;
    canvas->UpdateLayout();
    // Column spans y 50..450, x 400..600.
    Vector3 m[4], g[4];
    money->GetWorldCorners(m);
    gems->GetWorldCorners(g);
    // Stacking starts at the top: money covers 450 down to 335, and after a gap of 5 gems begins
    // at 330.
    EXPECT_NEAR(m[1].y, 450.0f, EPS);
    EXPECT_NEAR(m[0].y, 335.0f, EPS);
    EXPECT_NEAR(g[1].y, 330.0f, EPS);   // the ignored child takes no room
    EXPECT_NEAR(g[2].x - g[1].x, 200.0f, EPS);
    EXPECT_NEAR(group->PreferredHeight(), 115 + 5 + 50, EPS);
    EXPECT_EQ(skip->size(), Vector2(10, 10));

    // A child of height zero still counts as a child and keeps its spacing, so gems stops at 450 -
    // 5 = 445 and not at 450.
    e->preferredHeight = 0;   // a panel shrinking away
    canvas->UpdateLayout();
    gems->GetWorldCorners(g);
    EXPECT_NEAR(g[1].y, 445.0f, EPS);
}

TEST_F(UITest, GridLayoutWrapsCellsIntoRows) {
    auto* grid = Box("grid", {0, 0}, {250, 400}, nullptr, false);
    auto* g = grid->gameObject().AddComponent<GridLayoutGroup>();
    g->cellSize = {100, 50};
    g->spacing = {10, 5};
    std::vector<RectTransform*> cells;
    // The cells start at 1x1 so that the size check below proves the grid resized them.
    for (int i = 0; i < 5; ++i) cells.push_back(Box("cell", {0, 0}, {1, 1}, &grid->gameObject()));
    canvas->UpdateLayout();
    // The last column needs no gap after it, so the count is (250 + 10) / (100 + 10) = 2.36,
    // rounded down to 2. Cell 3 then sits one step of 110 to the right and one step of 55 down.
    EXPECT_EQ(g->ColumnCount(5), 2);   // 100 + 10 + 100 fits 250, a third does not
    Vector3 k[4];
    cells[3]->GetWorldCorners(k);
    // Grid spans x 375..625, top at 450: cell 3 is row 1, column 1.
    EXPECT_NEAR(k[1].x, 375.0f + 110.0f, EPS);
    EXPECT_NEAR(k[1].y, 450.0f - 55.0f, EPS);
    EXPECT_NEAR(cells[3]->size().x, 100.0f, EPS);

    // A fixed count holds even when the cells don't fit: three columns need 3 * 100 + 2 * 10 = 320
    // of the 250 available. Cell 3 now opens row 1 instead of being its second cell.
    g->constraint = GridConstraint::FixedColumnCount;
    g->constraintCount = 3;
    canvas->UpdateLayout();
    cells[3]->GetWorldCorners(k);
    EXPECT_NEAR(k[1].x, 375.0f, EPS);   // first cell of the second row
}

}  // namespace
}  // namespace engine
