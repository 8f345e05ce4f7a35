// A canvas tree read from scene data: every UI component and its fields load by name, and
// references between them resolve.
#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/register.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_actions.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine {
namespace {

using testing_support::UITest;

// Loads a whole tree, then reads fields back from the components and checks results derived from
// them: scale, glyph count, slider fill, inherited alpha and row spacing. A field that was parsed
// but never applied would show up in one of these.
TEST_F(UITest, CanvasTreeLoadsFromSceneData) {
    RegisterUITypes();
    RegisterUITypes();   // twice is harmless
    // Reference fields such as "Row/Buy" are paths that start below the root node, so HUD itself
    // is not part of them. The slider's 3.4 is deliberately not a whole number, to exercise
    // wholeNumbers.
    Json node = Json::parse(R"({
      "name": "HUD",
      "components": [
        {"type": "Canvas", "fields": {"renderMode": "ScreenSpaceOverlay", "sortingOrder": 2}},
        {"type": "CanvasScaler", "fields": {"uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [500, 250],
                                            "matchWidthOrHeight": 0}},
        {"type": "CanvasGroup", "fields": {"alpha": 0.5, "interactable": true, "blocksRaycasts": true}}
      ],
      "children": [
        {"name": "Row", "components": [
           {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                                "sizeDelta": [0, 40], "anchoredPosition": [0, 0]}},
           {"type": "HorizontalLayoutGroup", "fields": {"spacing": 4, "childAlignment": "MiddleCenter",
                                                        "padding": {"left": 2, "right": 2, "top": 0, "bottom": 0}}}],
         "children": [
           {"name": "Money", "components": [
              {"type": "RectTransform", "fields": {"sizeDelta": [120, 30]}},
              {"type": "Text", "fields": {"text": "<b>1.5K</b>", "fontSize": 24, "alignment": "MiddleRight",
                                          "color": "#ffd700"}}]},
           {"name": "Buy", "components": [
              {"type": "RectTransform", "fields": {"sizeDelta": [60, 30]}},
              {"type": "Image", "fields": {"type": "Filled", "fillMethod": "Radial360", "fillAmount": 0.25,
                                           "fillOrigin": 2, "color": [0, 1, 0, 1]}},
              {"type": "Button", "fields": {"targetGraphic": "Row/Buy", "interactable": true}}]},
           {"name": "Progress", "components": [
              {"type": "RectTransform", "fields": {"sizeDelta": [100, 10]}},
              {"type": "Slider", "fields": {"fillRect": "Row/Progress/Fill", "minValue": 0, "maxValue": 10,
                                            "wholeNumbers": true, "value": 3.4}}],
            "children": [{"name": "Fill", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
           {"name": "Preview", "components": [{"type": "RectTransform"}, {"type": "RawImage", "fields": {"uvRect": [0, 0, 1, 1]}}]},
           {"name": "Grid", "components": [{"type": "RectTransform"},
              {"type": "GridLayoutGroup", "fields": {"cellSize": [20, 20], "constraint": "FixedColumnCount", "constraintCount": 3}}]}
         ]}
      ]
    })");
    // Must exist before the tree is instantiated, since it is there to catch what loading logs.
    LogCapture log;
    GameObject* hud = InstantiateNode(node, nullptr, "test_hud.json");
    ASSERT_NE(hud, nullptr);
    // Each captured line becomes a failure with its own text, so a problem that is only logged,
    // and leaves the tree standing, still fails the test.
    for (const auto& l : log.Lines()) ADD_FAILURE() << l.text;

    auto* c = hud->GetComponent<Canvas>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->sortingOrder, 2);
    // No frame has run since loading, so the layout is brought up to date by hand. The screen is
    // 1000 wide and the reference 500; matching on width alone (0) gives a scale of 2.
    c->UpdateLayout();
    EXPECT_NEAR(c->scaleFactor(), 2.0f, 1e-4f);
    auto* money = world->Find("Money")->GetComponent<Text>();
    EXPECT_EQ(money->fontSize, 24);
    EXPECT_EQ(money->alignment, TextAnchor::MiddleRight);
    // The four characters of 1.5K: the bold tags are consumed and make no glyphs.
    EXPECT_EQ(money->glyphs().size(), 4u);
    auto* buy = world->Find("Buy");
    // The path names an object, while the field holds a graphic: it resolves to the Image on that
    // object.
    EXPECT_EQ(buy->GetComponent<Button>()->targetGraphic, buy->GetComponent<Image>());
    EXPECT_EQ(buy->GetComponent<Image>()->fillAmount, 0.25f);
    auto* slider = world->Find("Progress")->GetComponent<Slider>();
    EXPECT_EQ(slider->value(), 3.0f) << "whole numbers round";
    // The fill shows the rounded value as a share of the range: (3 - 0) / (10 - 0) = 0.3.
    EXPECT_NEAR(slider->fillRect->anchorMax().x, 0.3f, 1e-5f);
    // The button has no group of its own, so the 0.5 comes from the group on the root.
    EXPECT_EQ(CanvasGroup::Resolve(*buy).alpha, 0.5f);

    // The row lays its children out centred, left to right.
    Vector3 a[4], b[4];
    world->Find("Money")->GetComponent<RectTransform>()->GetWorldCorners(a);
    buy->GetComponent<RectTransform>()->GetWorldCorners(b);
    // Corner 0 is the lower left and corner 2 the upper right, so this is the gap from the right
    // edge of Money to the left edge of Buy.
    EXPECT_NEAR(b[0].x - a[2].x, 8.0f, 1e-3f);   // 4 units of spacing at scale 2
}

// A component with one method a scene can bind. The count shows whether the binding ran, and how
// often.
struct TestShop : Component {
    int bought = 0;
    void Buy() { ++bought; }
};

// Follows a click from scene data to a component's method, next to a handler added in code, and
// checks that a binding with an unknown method name does not stop the good one beside it.
TEST_F(UITest, ButtonsCallMethodsTheSceneBindsByName) {
    RegisterUITypes();
    // Both registrations must come before loading: the type so that "TestShop" can be created, the
    // action so that "Buy" can be bound. "Sell" is left unregistered on purpose.
    ComponentRegistry::Register<TestShop>("TestShop");
    UIActions::Register<TestShop>("Buy", &TestShop::Buy);
    Json node = Json::parse(R"({
      "name": "Page",
      "components": [{"type": "Canvas"}],
      "children": [
        {"name": "Shop", "components": [{"type": "TestShop"}]},
        {"name": "BuyButton", "components": [
           {"type": "RectTransform", "fields": {"sizeDelta": [100, 100]}}, {"type": "Image"},
           {"type": "Button", "fields": {"onClick": [{"target": "Shop", "method": "Buy"}, {"target": "Shop", "method": "Sell"}]}}]}
      ]
    })");
    // Started before loading, because the error for "Sell" is expected then and not at the first
    // click.
    LogCapture log;
    GameObject* page = InstantiateNode(node, nullptr, "test_page.json");
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no UI action named \"Sell\"")) << "a broken binding is reported at load";
    auto* shop = world->Find("Shop")->GetComponent<TestShop>();
    int codeClicks = 0;
    world->Find("BuyButton")->GetComponent<Button>()->onClick += [&] { ++codeClicks; };

    // A real tap: the page canvas is its own root here, centred on the screen.
    Input::PointerDown(0, {500, 250});
    // The button is 100 by 100 around the screen's centre, so it covers x 450 to 550 and y 200 to
    // 300, and the tap at (500, 250) hits it. The click is delivered during the Step that follows.
    Input::PointerUp(0, {500, 250});
    Step();
    EXPECT_EQ(shop->bought, 1);
    EXPECT_EQ(codeClicks, 1);
    shop->SetEnabled(false);   // a disabled component is not called
    // Press goes straight to the button without the pointer. The scene's binding skips the
    // disabled shop, so bought stays at 1, while the handler from code still runs and makes 2.
    world->Find("BuyButton")->GetComponent<Button>()->Press();
    EXPECT_EQ(shop->bought, 1);
    EXPECT_EQ(codeClicks, 2);
}

}  // namespace
}  // namespace engine
