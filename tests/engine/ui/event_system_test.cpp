// Routing of pointer events to the topmost raycast target, drag thresholds, clicks, and the
// canvas group and nested canvas switches.
#include "engine/ui/selectable.h"
#include "tests/engine/ui/ui_fixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace engine {
namespace {

using testing_support::UITest;

// Records every event it gets, by name.
struct Recorder : Component, IPointerDownHandler, IPointerUpHandler, IPointerClickHandler, IBeginDragHandler, IDragHandler,
                  IEndDragHandler {
    // Not owned, and Add uses it unchecked, so it must be set before the first event arrives.
    // Recorders in a test share one log, which makes the order of events across objects visible
    // too.
    std::vector<std::string>* log = nullptr;
    Vector2 lastDrag{0.0f};
    void Add(const char* what) { log->push_back(gameObject().name + ":" + what); }
    void OnPointerDown(PointerEventData&) override { Add("down"); }
    void OnPointerUp(PointerEventData&) override { Add("up"); }
    void OnPointerClick(PointerEventData&) override { Add("click"); }
    void OnBeginDrag(PointerEventData&) override { Add("begin"); }
    void OnDrag(PointerEventData& e) override {
        Add("drag");
        lastDrag = e.position;
    }
    void OnEndDrag(PointerEventData&) override { Add("end"); }
};

// Adds logging targets to the UI fixture. Positions given to Target are offsets from the middle of
// the 1000x500 screen, while Tap takes absolute screen pixels, so an object at {0, 0} is tapped at
// {500, 250}.
class EventRouting : public UITest {
protected:
    Recorder* Target(const char* name, Vector2 pos, Vector2 size, GameObject* parent = nullptr) {
        auto* r = Box(name, pos, size, parent)->gameObject().AddComponent<Recorder>();
        r->log = &log;
        return r;
    }
    // Press and release are queued together and both are dispatched by the one Step, in order.
    // They share a position, so no drag can start and the pair counts as a click.
    void Tap(Vector2 p) {
        Input::PointerDown(0, p);
        Input::PointerUp(0, p);
        Step();
    }
    std::vector<std::string> log;
};

TEST_F(EventRouting, TopmostTargetIsTheLastDrawn) {
    // The back box covers x 400..600 and the front one 450..650, so x = 560 lies in both and x =
    // 420 only in the first.
    Target("back", {0, 0}, {200, 200});
    Target("front", {50, 0}, {200, 200});
    Tap({500 + 60, 250});   // inside both
    EXPECT_EQ(log, (std::vector<std::string>{"front:down", "front:up", "front:click"}));
    log.clear();
    Tap({500 - 80, 250});   // only the back one
    EXPECT_EQ(log, (std::vector<std::string>{"back:down", "back:up", "back:click"}));
    log.clear();
    Tap({10, 10});          // nothing there
    EXPECT_TRUE(log.empty());
}

// The three targets are peeled off from the top: the overlay wins through its sorting order, then
// the nested page gets the touch, and with both canvases disabled nothing is left to hit.
TEST_F(EventRouting, HigherSortingOrderCanvasWinsAndDisabledNestedCanvasIsSkipped) {
    auto* overlayObject = GameObject::Create("Overlay");
    auto* overlay = overlayObject->AddComponent<Canvas>();
    overlay->sortingOrder = 5;
    Target("top", {0, 0}, {100, 100}, overlayObject);
    auto* pageObject = Box("page", {0, 0}, {400, 400}, nullptr, false);
    auto* page = pageObject->gameObject().AddComponent<Canvas>();
    Target("pageButton", {0, 0}, {100, 100}, &pageObject->gameObject());

    Tap({500, 250});
    EXPECT_EQ(log.front(), "top:down");
    overlay->SetEnabled(false);
    log.clear();
    Tap({500, 250});
    EXPECT_EQ(log.front(), "pageButton:down");
    page->SetEnabled(false);   // a hidden page takes no touches
    log.clear();
    Tap({500, 250});
    EXPECT_TRUE(log.empty());
}

TEST_F(EventRouting, CanvasGroupThatDoesNotBlockRaycastsLetsTouchesThrough) {
    Target("below", {0, 0}, {200, 200});
    auto* panel = Box("panel", {0, 0}, {300, 300});
    auto* group = panel->gameObject().AddComponent<CanvasGroup>();
    Target("inPanel", {0, 0}, {100, 100}, &panel->gameObject());

    Tap({500, 250});
    EXPECT_EQ(log.front(), "inPanel:down");
    // The group's switch covers its children as well, so inPanel lets the touch through along with
    // the panel itself.
    group->blocksRaycasts = false;
    log.clear();
    Tap({500, 250});
    EXPECT_EQ(log.front(), "below:down");

    // A nested group cannot turn raycasts back on unless it ignores its parents.
    auto* inner = Target("inner", {0, 0}, {50, 50}, &panel->gameObject())->gameObject().AddComponent<CanvasGroup>();
    log.clear();
    Tap({500, 250});
    EXPECT_EQ(log.front(), "below:down");
    // The inner group's own blocksRaycasts was never changed; what kept it out was the parent's
    // setting, and this cuts that link.
    inner->ignoreParentGroups = true;
    log.clear();
    Tap({500, 250});
    EXPECT_EQ(log.front(), "inner:down");
}

TEST_F(EventRouting, NonInteractableGroupStopsButtonsButStillBlocks) {
    Target("below", {0, 0}, {200, 200});
    auto* rt = Box("button", {0, 0}, {100, 100});
    auto* button = rt->gameObject().AddComponent<Button>();
    int clicks = 0;
    button->onClick += [&] { ++clicks; };
    auto* group = rt->gameObject().AddComponent<CanvasGroup>();

    Tap({500, 250});
    EXPECT_EQ(clicks, 1);
    // The group now refuses clicks but still stops the ray, so the tap is swallowed rather than
    // passed to the recorder below.
    group->interactable = false;
    Tap({500, 250});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(log.empty()) << "the button's group still blocks the raycast";
    EXPECT_FALSE(button->IsInteractable());

    group->interactable = true;
    // The group is interactable again, so from here the button's own flag alone has to hold back
    // the click.
    button->SetInteractable(false);
    Tap({500, 250});
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventRouting, DragBeginsPastTheThresholdAndEndsOnRelease) {
    auto* r = Target("stick", {0, 0}, {400, 400});
    events->pixelDragThreshold = 10;
    Input::PointerDown(0, {500, 250});
    Input::PointerMove(0, {505, 250});   // below the threshold
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"stick:down"}));
    // This move passes the threshold and yields both begin and the first drag. The next move is
    // delivered as a drag of its own, so queued moves are not merged.
    Input::PointerMove(0, {520, 250});
    Input::PointerMove(0, {900, 250});   // outside the target: the drag goes on
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"stick:down", "stick:begin", "stick:drag", "stick:drag"}));
    EXPECT_EQ(r->lastDrag, Vector2(900, 250));
    log.clear();
    Input::PointerUp(0, {900, 250});
    Step();
    // Released away from the pressed object: no click.
    EXPECT_EQ(log, (std::vector<std::string>{"stick:up", "stick:end"}));
}

// The button handles the press but not drags, so the drag goes to the list above it in the
// hierarchy. The pointer returns to the press point before release, which would be a click if the
// drag hadn't cancelled the press. The list sees no down or up, because it was never the pressed
// object.
TEST_F(EventRouting, PressIsCancelledWhenADifferentObjectTakesTheDrag) {
    auto* list = Box("list", {0, 0}, {400, 400}, nullptr, false);
    auto* dragger = list->gameObject().AddComponent<Recorder>();
    dragger->log = &log;
    auto* button = Box("item", {0, 0}, {100, 100}, &list->gameObject())->gameObject().AddComponent<Button>();
    int clicks = 0;
    button->onClick += [&] { ++clicks; };
    Input::PointerDown(0, {500, 250});
    Input::PointerMove(0, {500, 300});
    Input::PointerMove(0, {500, 250});
    Input::PointerUp(0, {500, 250});
    Step();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(log, (std::vector<std::string>{"list:begin", "list:drag", "list:drag", "list:end"}));
}

TEST_F(EventRouting, TwoFingersAreTrackedApart) {
    Target("left", {-300, 0}, {100, 100});
    Target("right", {300, 0}, {100, 100});
    Input::PointerDown(0, {200, 250});
    Input::PointerDown(1, {800, 250});
    Input::PointerUp(1, {800, 250});
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"left:down", "right:down", "right:up", "right:click"}));
    // Finger 1 has gone, but finger 0 still rests on its target, and lifting one must not clear
    // the other's state.
    EXPECT_TRUE(events->IsPointerOverGameObject(0));
    log.clear();
    Input::ReleaseAll();   // focus lost: a cancel releases without a click
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"left:up"}));
}

TEST_F(EventRouting, SliderFollowsThePointerWhenInteractable) {
    auto* bar = Box("bar", {0, 0}, {200, 20});
    auto* fill = Box("fill", {0, 0}, {0, 0}, &bar->gameObject());
    auto* slider = bar->gameObject().AddComponent<Slider>();
    slider->fillRect = fill;
    slider->maxValue = 10;
    slider->wholeNumbers = true;
    float reported = -1;
    slider->onValueChanged += [&](float v) { reported = v; };
    // The bar spans x 400..600.
    Input::PointerDown(0, {430, 250});
    Step();
    // The pointer is 30 pixels into a 200 pixel bar, which is 0.15 of the range 0..10.
    EXPECT_EQ(slider->value(), 2.0f);   // 1.5 rounds to a whole 2
    EXPECT_EQ(reported, 2.0f);
    Input::PointerMove(0, {900, 250});   // dragged past the end: clamped
    Step();
    EXPECT_EQ(slider->value(), 10.0f);
    // The fill shows the value through its right anchor, as a fraction of the range, so a full
    // slider puts it at 1.
    EXPECT_NEAR(fill->anchorMax().x, 1.0f, 1e-6f);
    Input::PointerUp(0, {900, 250});
    Step();
    slider->SetInteractable(false);
    // Near the left end, where an active slider would drop to almost nothing; staying at 10 proves
    // the press was ignored.
    Tap({410, 250});
    EXPECT_EQ(slider->value(), 10.0f);
    // SetInteractable stops the pointer, not code: SetValue still takes effect on the disabled
    // slider.
    slider->SetValue(std::nanf(""));   // bad values fall back to the minimum
    EXPECT_EQ(slider->value(), 0.0f);
}

TEST_F(EventRouting, HandlerThatDestroysItsObjectEndsTheDispatchSafely) {
    struct SelfDestruct : Component, IPointerDownHandler {
        // The object is gone before its own handler returns. The move and the release queued
        // behind it in the same Step then concern a pressed object that no longer exists, so the
        // event system has to notice that instead of using a stale pointer.
        void OnPointerDown(PointerEventData&) override { DestroyImmediate(&gameObject()); }
    };
    Box("bomb", {0, 0}, {100, 100})->gameObject().AddComponent<SelfDestruct>();
    Input::PointerDown(0, {500, 250});
    Input::PointerMove(0, {600, 250});
    Input::PointerUp(0, {600, 250});
    Step();
    EXPECT_EQ(world->Find("bomb"), nullptr);
}

}  // namespace
}  // namespace engine
