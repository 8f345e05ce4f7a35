// Keys and pads on the interface: the geometric neighbour in each direction, the open panel
// taking the arrows from the character, Confirm and Back, the highlight giving way to the
// mouse, stacked panels, sliders, held keys, and the gamepad's A on an offered button.
#include "engine/ui/focus_navigation.h"
#include "engine/ui/selectable.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/support/virtual_gamepad.h"

namespace engine {
namespace {

using FD = FocusDirection;

// FindNeighbour returns an index into the candidate list, or -1 when nothing lies that way. The
// expected numbers are positions in each case's own list, so reordering candidates changes them.
// The lists with a nearer or better aligned winner put the loser first, so an implementation that
// simply takes index 0 fails.
TEST(FocusNeighbour, PicksTheNearestThatWayWeighingMissesAcross) {
    // Rectangles as x, y, width, height (y up).
    const UIRect left{0, 0, 100, 50}, mid{150, 0, 100, 50}, right{300, 0, 100, 50};
    // The wide one spans x 0 to 400 and so overlaps the column of right (300 to 400), though their
    // centres are 150 apart (200 against 350).
    const UIRect below{0, -100, 100, 50}, belowRight{300, -100, 100, 50}, wide{0, -200, 400, 50};
    // Shares no column with the buttons it is tried from: 130 to the side and 150 up from mid, 280
    // to the side from left. It must still be found, so a sideways miss lowers a candidate's rank
    // but does not rule it out.
    const UIRect cross{380, 200, 40, 40};       // a close button up in the corner
    // Only 10 above left (y 60 against a top edge of 50) but 160 to its side (x 260 against a
    // right edge of 100). The aligned one 250 above must still win, so a sideways gap has to cost
    // more than the same distance ahead.
    const UIRect nearOff{260, 60, 100, 50};     // a little up and well to the side
    const UIRect farAbove{0, 300, 100, 50};     // straight up, further
    struct Case {
        const char* layout;
        UIRect from;
        FD direction;
        std::vector<UIRect> candidates;
        int expected;
    } cases[] = {
        {"row: the next one, not the last", left, FD::Right, {right, mid}, 1},
        {"row: back the other way", right, FD::Left, {left, mid}, 1},
        {"row: nothing further", right, FD::Right, {left, mid}, -1},
        {"grid: straight down beats the diagonal", left, FD::Down, {belowRight, below}, 1},
        {"grid: level ones are not up", left, FD::Up, {mid, right}, -1},
        {"a wide button below is straight below", right, FD::Down, {wide}, 0},
        {"a corner cross near above", mid, FD::Up, {cross}, 0},
        {"a corner cross far off to the side, when nothing else is up", left, FD::Up, {cross}, 0},
        {"aligned and further beats near but off to the side", left, FD::Up, {nearOff, farAbove}, 1},
        {"off to the side only when nothing is aligned", left, FD::Up, {nearOff, cross}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        EXPECT_EQ(FocusNavigator::FindNeighbour(c.from, c.direction, c.candidates), c.expected);
    }
    // The last argument is the index of a candidate to leave out. A caller can pass the full list
    // with the start rectangle in it, here at 0, and still get an index that fits that list.
    EXPECT_EQ(FocusNavigator::FindNeighbour(left, FD::Right, {left, mid}, 0), 1) << "the skipped one is itself";
}

// Fixture for tests that drive the navigator with real input and frames. Clicks are recorded as
// ids in the order they happen: 0 to 2 for the row, 3 for the cross, other numbers for buttons a
// test adds itself. The navigator is used through static calls, so it is reset on both sides of
// every test.
class FocusPanel : public testing_support::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        FocusNavigator::Reset();
        // A key player: panels open with their highlight shown.
        Input::KeyDown(KeyCode::Tab);
        // The key goes down and up before the single Step, so no key is held when the test body
        // starts, yet the navigator has a frame in which to notice that keys are in use.
        Input::KeyUp(KeyCode::Tab);
        Step();
    }
    void TearDown() override {
        FocusNavigator::Reset();
        UITest::TearDown();
    }
    // A panel with a row of three buttons and a close cross in its top-right corner.
    FocusScope* Panel(const char* name, bool withBack = true) {
        // Coordinates are relative to the panel's centre. The row's buttons cover x -260 to -140,
        // -60 to 60 and 140 to 260; the cross covers 200 to 320. Only row[2] overlaps the cross's
        // column, which is why Up and Down travel between those two in the tests.
        auto* panel = Box(name, {0, 0}, {600, 300});
        for (int i = 0; i < 3; ++i) row[i] = MakeButton(&panel->gameObject(), {-200.0f + 200.0f * i, -50}, i);
        cross = MakeButton(&panel->gameObject(), {260, 110}, 3);
        auto* scope = panel->gameObject().AddComponent<FocusScope>();
        // The middle button is the default, not the first one, so a test can tell the panel's own
        // choice from a fallback to the first button.
        scope->firstSelected = row[1];
        // Without back buttons the panel has nothing for Esc to press. Each call of Panel also
        // overwrites row and cross, so a test with two panels must save the first one's pointers.
        if (withBack) scope->backButtons = {cross};
        return scope;
    }
    Button* MakeButton(GameObject* parent, Vector2 pos, int id) {
        auto* b = Box("button", pos, {120, 60}, parent)->gameObject().AddComponent<Button>();
        // This handler is added before any a test adds, and it captures the fixture because the
        // ids go into its list.
        b->onClick += [this, id] { pressed.push_back(id); };
        return b;
    }
    // Holds the key for exactly one frame. The release follows at once, so a second call with the
    // same key counts as a new press and not as a held one.
    void Key(KeyCode k) {
        Input::KeyDown(k);
        Step();
        Input::KeyUp(k);
    }
    Button* row[3] = {};
    Button* cross = nullptr;
    std::vector<int> pressed;
};

TEST_F(FocusPanel, ArrowsMoveTheHighlightAndConfirmPressesIt) {
    Panel("panel");
    Step();
    EXPECT_TRUE(Input::UINavigation()) << "the arrows belong to the panel now";
    EXPECT_EQ(FocusNavigator::Focused(), row[1]);
    EXPECT_TRUE(FocusNavigator::HighlightVisible());
    // Focus starts on row[1]. The second Up and the third Left find no neighbour, and neither does
    // Down from row[0]: the focus must stay put, without wrapping round or getting lost.
    struct Step_ {
        KeyCode key;
        Selectable* focus;
    } steps[] = {
        {KeyCode::RightArrow, row[2]}, {KeyCode::UpArrow, cross},     {KeyCode::UpArrow, cross},
        {KeyCode::DownArrow, row[2]},  {KeyCode::LeftArrow, row[1]},  {KeyCode::LeftArrow, row[0]},
        {KeyCode::LeftArrow, row[0]},  {KeyCode::DownArrow, row[0]},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(int(&s - steps));
        Key(s.key);
        EXPECT_EQ(FocusNavigator::Focused(), s.focus);
    }
    EXPECT_EQ(Input::MovementAxis(), Vector2(0.0f));
    // Focus ended on row[0], and both keys act as Confirm, so id 0 is recorded twice.
    Key(KeyCode::Return);
    Key(KeyCode::Space);
    EXPECT_EQ(pressed, (std::vector<int>{0, 0}));
}

TEST_F(FocusPanel, TheDefaultIsFollowedWhileAPanelSlidesInUntilThePlayerMoves) {
    Panel("panel");
    auto* middle = row[1]->gameObject().GetComponent<RectTransform>();
    // The canvas is 1000 wide, so x 5000 is far outside it. A default that is off the screen can't
    // hold the focus, and row[0] stands in for it.
    middle->SetAnchoredPosition({5000, -50});   // still off the screen
    Step();
    EXPECT_EQ(FocusNavigator::Focused(), row[0]);
    middle->SetAnchoredPosition({0, -50});
    Step();
    EXPECT_EQ(FocusNavigator::Focused(), row[1]) << "the panel's own default, once it is there";
    Key(KeyCode::LeftArrow);
    // One more frame gives the navigator the chance to return to row[1], which is on the screen
    // again. After a move by the player it must not.
    Step();
    EXPECT_EQ(FocusNavigator::Focused(), row[0]) << "chosen by the player: kept";
}

TEST_F(FocusPanel, BackPressesTheCloseButtonAndTakesEscFromThePause) {
    FocusScope* scope = Panel("panel");
    int backs = 0;
    scope->onBack += [&] { ++backs; };
    // The panel closes inside the click that Esc causes. The pause check below therefore also
    // covers the frame in which the panel has already gone.
    cross->onClick += [&] { scope->gameObject().SetActive(false); };
    Step();
    Input::KeyDown(KeyCode::Escape);
    Step();
    EXPECT_EQ(pressed, (std::vector<int>{3}));
    EXPECT_EQ(backs, 1);
    // Asked while Esc is still down and before another frame, when the action would otherwise
    // report the press.
    EXPECT_FALSE(Input::GetActionDown(InputAction::Pause)) << "the same Esc must not pause too";
    Input::KeyUp(KeyCode::Escape);
    Step();
    EXPECT_FALSE(Input::UINavigation()) << "closed: the arrows walk again";
    // No Step is needed: the axis follows the key state directly once no panel claims the arrows.
    Input::KeyDown(KeyCode::LeftArrow);
    EXPECT_EQ(Input::MovementAxis(), Vector2(-1, 0));
}

// The scope is made with no back buttons, so Esc is not consumed: the pause action sees it and no
// button is clicked.
TEST_F(FocusPanel, APanelThatCannotCloseLeavesEscToThePause) {
    Panel("result page", false);
    Step();
    Input::KeyDown(KeyCode::Escape);
    Step();
    EXPECT_TRUE(Input::GetActionDown(InputAction::Pause));
    EXPECT_TRUE(pressed.empty());
}

TEST_F(FocusPanel, ATouchPlayerSeesNoHighlightAndEnterPressesThePanelsDefault) {
    // Forgets the Tab press from SetUp, so the panel opens as it would for someone who has not
    // touched a key.
    Input::Reset();
    Panel("panel");
    Step();
    EXPECT_FALSE(FocusNavigator::HighlightVisible());
    Key(KeyCode::RightArrow);   // shows where the focus is, moves nothing
    Key(KeyCode::RightArrow);
    EXPECT_EQ(FocusNavigator::Focused(), row[2]);
    // The panel covers x 200 to 800 and y 100 to 400 on the 1000 by 500 screen, so a click at (5,
    // 5) hides the highlight without pressing a button.
    Input::PointerDown(Input::MOUSE_POINTER_ID, {5, 5});
    Input::PointerUp(Input::MOUSE_POINTER_ID, {5, 5});
    Step();
    // Focus was left on row[2], but with the highlight hidden Confirm goes to firstSelected, id 1,
    // and shows the highlight again.
    Key(KeyCode::Return);   // the hidden focus is not where the player thinks: the default
    EXPECT_EQ(pressed, (std::vector<int>{1}));
    EXPECT_TRUE(FocusNavigator::HighlightVisible());
}

TEST_F(FocusPanel, TheMouseHidesTheHighlightAndTheNextMoveOnlyShowsIt) {
    Panel("panel");
    Step();
    Input::PointerDown(Input::MOUSE_POINTER_ID, {5, 5});
    Input::PointerUp(Input::MOUSE_POINTER_ID, {5, 5});
    Step();
    EXPECT_FALSE(FocusNavigator::HighlightVisible());
    Key(KeyCode::RightArrow);
    EXPECT_TRUE(FocusNavigator::HighlightVisible());
    EXPECT_EQ(FocusNavigator::Focused(), row[1]) << "the first press shows where the focus is";
    Key(KeyCode::RightArrow);
    EXPECT_EQ(FocusNavigator::Focused(), row[2]);
}

TEST_F(FocusPanel, TheLastShownPanelHasTheFocusAndHiddenOnesDoNot) {
    FocusScope* under = Panel("pause");
    // Saved because the second Panel call points row at the new buttons.
    Button* underMiddle = row[1];
    Step();
    auto* overCanvasObject = GameObject::Create("settings", &canvasObject->transform());
    overCanvasObject->AddComponent<RectTransform>();
    Canvas* overCanvas = overCanvasObject->AddComponent<Canvas>();
    FocusScope* over = Panel("settings panel");
    // Panel builds under the fixture's canvas. The move puts this one under the nested canvas, so
    // that disabling that canvas hides it alone.
    over->transform().SetParent(&overCanvasObject->transform(), false);
    Step();
    EXPECT_EQ(FocusNavigator::ActiveScope(), over);
    EXPECT_EQ(FocusNavigator::Focused(), row[1]);
    // The scope's own object stays active here, so the navigator has to take the canvas into
    // account as well. Focus then returns to the panel underneath.
    overCanvas->SetEnabled(false);   // a page hides by its canvas
    Step();
    EXPECT_EQ(FocusNavigator::ActiveScope(), under);
    EXPECT_EQ(FocusNavigator::Focused(), underMiddle);
    under->gameObject().SetActive(false);
    Step();
    EXPECT_EQ(FocusNavigator::ActiveScope(), nullptr);
    EXPECT_FALSE(Input::UINavigation());
}

TEST_F(FocusPanel, UnpressableButtonsAreSkippedAndSlidersStepSideways) {
    Panel("panel");
    row[0]->SetInteractable(false);
    // Placed in the panel above the row, covering x -150 to 150 and y 65 to 95. It lies straight
    // above row[1], and the cross is to its right at an overlapping height, so Right would have
    // somewhere to go if the slider did not take the key.
    auto* bar = Box("volume", {0, 80}, {300, 30}, &row[0]->transform().parent()->gameObject());
    auto* slider = bar->gameObject().AddComponent<Slider>();
    slider->SetValue(0.5f);
    Step();
    Key(KeyCode::LeftArrow);
    EXPECT_EQ(FocusNavigator::Focused(), row[1]) << "the disabled one is not a stop";
    Key(KeyCode::UpArrow);
    ASSERT_EQ(FocusNavigator::Focused(), slider);
    Key(KeyCode::RightArrow);
    Key(KeyCode::RightArrow);
    // Each sideways press changes the value by 0.1: 0.5, 0.6, 0.7, then back to 0.6. The focus
    // stays on the slider throughout.
    EXPECT_NEAR(slider->value(), 0.7f, 1e-5f);
    Key(KeyCode::LeftArrow);
    EXPECT_NEAR(slider->value(), 0.6f, 1e-5f);
    EXPECT_EQ(FocusNavigator::Focused(), slider);
}

TEST_F(FocusPanel, AHeldDirectionRepeatsAfterAPause) {
    auto* panel = Box("list", {0, 0}, {900, 100});
    std::vector<Button*> items;
    // Eight buttons 120 wide and 120 apart, from x -480 to 480, so all of them fit on the screen
    // and can take the focus.
    for (int i = 0; i < 8; ++i) items.push_back(MakeButton(&panel->gameObject(), {-420.0f + 120.0f * i, 0}, i));
    panel->gameObject().AddComponent<FocusScope>();
    Step();
    // This scope names no firstSelected, so the first button gets the focus.
    ASSERT_EQ(FocusNavigator::Focused(), items[0]);
    Input::KeyDown(KeyCode::RightArrow);
    Step(20);   // a third of a second: only the press itself
    EXPECT_EQ(FocusNavigator::Focused(), items[1]);
    Step(30);   // then one move every period
    // 50 frames after the press: one move from the press itself and three repeats, from 1 to 4.
    // There are buttons left beyond that, so the row's end is not what stops it.
    EXPECT_EQ(FocusNavigator::Focused(), items[4]);
    Input::KeyUp(KeyCode::RightArrow);
    Step(60);
    EXPECT_EQ(FocusNavigator::Focused(), items[4]);
}

TEST_F(FocusPanel, TheGamepadsAPressesTheOfferedButtonInPlayAndTheFocusedOneInAPanel) {
    testing_support::VirtualGamepad pad;
    // Without a virtual controller there is nothing to press, so the test is skipped rather than
    // failed.
    if (!pad.Attach()) GTEST_SKIP() << "this SDL has no virtual controllers";
    Button* coffee = MakeButton(canvasObject, {-400, 0}, 10);
    coffee->gameObject().AddComponent<OfferedButton>();
    Button* seagull = MakeButton(canvasObject, {400, 200}, 11);
    seagull->gameObject().AddComponent<OfferedButton>();
    // Hidden at first, so coffee is the only button on offer for the first press.
    seagull->gameObject().SetActive(false);
    Button* store = MakeButton(canvasObject, {400, -200}, 12);   // the HUD's own: not offered
    (void)store;
    Step();
    EXPECT_FALSE(Input::UINavigation()) << "the HUD's buttons are no panel";
    // Press and release each get their own frame, so the next call is seen as a fresh press.
    auto pressA = [&] {
        pad.Button(SDL_CONTROLLER_BUTTON_A, true);
        Step();
        pad.Button(SDL_CONTROLLER_BUTTON_A, false);
        Step();
    };
    pressA();
    // Coffee is still active and offered. The second A must go to the button that appeared last,
    // giving 10 and then 11.
    seagull->gameObject().SetActive(true);   // the seagull flies in later
    Step();
    pressA();
    EXPECT_EQ(pressed, (std::vector<int>{10, 11}));

    Panel("seagull panel");
    Step();
    pressA();
    EXPECT_EQ(pressed, (std::vector<int>{10, 11, 1})) << "a panel's focus wins over the offers";
    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    Step();
    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    EXPECT_EQ(FocusNavigator::Focused(), row[2]);
    pad.Button(SDL_CONTROLLER_BUTTON_B, true);
    Step();
    EXPECT_EQ(pressed.back(), 3) << "B presses the close button";
}

}  // namespace
}  // namespace engine
