// Keyboard edges and the WASD / arrow stick, and the pointer queue the event system reads.
#include "engine/input/input.h"
#include "tests/support/world_fixture.h"

#include <algorithm>

namespace engine {
namespace {

// Input is fed and read through static calls, so its state is shared by the whole test program.
// The fixture clears it on both sides of a test, and the tests feed presses by hand, then run
// Step() where they need a frame's edges. Held state is read without a Step where the edge does
// not matter.
class InputState : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Input::Reset();
    }
    void TearDown() override {
        Input::Reset();
        WorldTest::TearDown();
    }
};

TEST_F(InputState, KeyDownAndUpLastOneFrame) {
    Input::KeyDown(KeyCode::W);
    // Edges are read after a Step: the press fed before it shows as down in the frame that Step
    // runs, and the next Step clears the edge while the held state stays.
    Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::W));
    EXPECT_TRUE(Input::GetKey(KeyCode::W));
    Input::KeyDown(KeyCode::W);   // key repeat is not a new press
    Step();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::W));
    EXPECT_TRUE(Input::GetKey(KeyCode::W));
    Input::KeyUp(KeyCode::W);
    Step();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
    EXPECT_FALSE(Input::GetKey(KeyCode::W));
    Step();
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::W));
    EXPECT_FALSE(Input::GetKey(KeyCode::None));
}

// Each direction counts once however many of its keys are down, opposite directions cancel, and a
// diagonal is scaled to length one: S with Left gives (-1, -1), of length 1.414, so each part
// becomes -0.7071.
TEST_F(InputState, WasdAndArrowsMakeOneStickOfLengthAtMostOne) {
    struct Case {
        std::vector<KeyCode> keys;
        Vector2 expected;
    } cases[] = {
        {{}, {0, 0}},
        {{KeyCode::W}, {0, 1}},
        {{KeyCode::UpArrow}, {0, 1}},
        {{KeyCode::W, KeyCode::UpArrow}, {0, 1}},   // both mean the same, not twice as far
        {{KeyCode::S, KeyCode::LeftArrow}, {-0.70710677f, -0.70710677f}},
        {{KeyCode::A, KeyCode::D}, {0, 0}},
        {{KeyCode::D, KeyCode::W, KeyCode::S}, {1, 0}},
    };
    for (const Case& c : cases) {
        Input::Reset();
        for (KeyCode k : c.keys) Input::KeyDown(k);
        Vector2 v = Input::MovementAxis();
        EXPECT_NEAR(v.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(v.y, c.expected.y, 1e-5f);
    }
}

TEST_F(InputState, PointerSamplesQueueInOrderAndFocusLossCancelsPresses) {
    Input::PointerMove(Input::MOUSE_POINTER_ID, {5, 5});   // hover: not queued
    EXPECT_EQ(Input::queuedPointerEventCount(), 0);
    EXPECT_EQ(Input::mousePosition(), Vector2(5, 5));
    Input::PointerDown(3, {10, 10});
    Input::PointerMove(3, {12, 10});
    Input::PointerDown(3, {40, 40});   // a down without its up closes the old press first
    Input::PointerUp(7, {1, 1});       // never pressed: ignored
    std::vector<PointerSample> out;
    Input::TakePointerEvents(out);
    // Down, Move, then the Up that the second Down forces, then that Down itself. The size is
    // asserted because the indexing after it would otherwise run past the end.
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[2].phase, PointerPhase::Up);
    EXPECT_EQ(out[3].phase, PointerPhase::Down);
    EXPECT_EQ(Input::queuedPointerEventCount(), 0);
    EXPECT_TRUE(Input::IsPointerPressed(3));

    Input::KeyDown(KeyCode::D);
    // ReleaseAll drops the keys at once, and the press still open on pointer 3 goes into the queue
    // as a Cancel, so a reader of the queue can tell it from a normal Up.
    Input::ReleaseAll();
    EXPECT_FALSE(Input::GetKey(KeyCode::D));
    EXPECT_EQ(Input::pressedPointerCount(), 0);
    // The same vector is passed again and ends with one entry, so a take replaces what the vector
    // held instead of adding to it.
    Input::TakePointerEvents(out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].phase, PointerPhase::Cancel);

    for (int i = 0; i < Input::MAX_QUEUED_EVENTS + 50; ++i) Input::PointerMove(3, {float(i), 0});
    EXPECT_EQ(Input::queuedPointerEventCount(), 0) << "moves of a released pointer are not queued";
    Input::PointerDown(3, {0, 0});
    // With the Down this feeds MAX_QUEUED_EVENTS + 51 samples, and the count must stop at the
    // limit. Which samples give way is not checked here.
    for (int i = 0; i < Input::MAX_QUEUED_EVENTS + 50; ++i) Input::PointerMove(3, {float(i), 0});
    EXPECT_EQ(Input::queuedPointerEventCount(), Input::MAX_QUEUED_EVENTS);
}


// Which actions one press raises, from the keyboard and from the gamepad, with UI navigation
// off (play) and on (a panel is open).
TEST_F(InputState, PressesRaiseTheirActions) {
    using IA = InputAction;
    using GB = GamepadButton;
    // Exactly one of key and button is set in a row. The raised list is the full set, so an empty
    // list says that the press raises no action at all.
    struct Case {
        const char* name;
        bool navigation;
        KeyCode key;        // None: the button is pressed instead
        GamepadButton button;
        std::vector<IA> raised;
    } cases[] = {
        {"Esc", false, KeyCode::Escape, GB::Count, {IA::Pause, IA::Back}},
        {"Enter", false, KeyCode::Return, GB::Count, {IA::Confirm}},
        {"Space", false, KeyCode::Space, GB::Count, {IA::Confirm}},
        {"arrow in play walks", false, KeyCode::UpArrow, GB::Count, {}},
        {"arrow in a panel", true, KeyCode::LeftArrow, GB::Count, {IA::Left}},
        {"W in a panel", true, KeyCode::W, GB::Count, {}},
        {"A", false, KeyCode::None, GB::A, {IA::Confirm}},
        {"B", true, KeyCode::None, GB::B, {IA::Back}},
        {"Back", false, KeyCode::None, GB::Back, {IA::Back}},
        {"Start", false, KeyCode::None, GB::Start, {IA::Pause}},
        {"d-pad in play walks", false, KeyCode::None, GB::DPadDown, {}},
        {"d-pad in a panel", true, KeyCode::None, GB::DPadRight, {IA::Right}},
        {"X", true, KeyCode::None, GB::X, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Input::Reset();
        // The mode is set before the press because it decides what the press means: the left arrow
        // raises Left in a panel, while the up arrow raises nothing in play.
        Input::SetUINavigation(c.navigation);
        if (c.key != KeyCode::None) Input::KeyDown(c.key);
        else Input::GamepadButtonDown(c.button);
        Step();
        for (int a = 0; a < int(IA::Count); ++a) {
            bool want = std::find(c.raised.begin(), c.raised.end(), IA(a)) != c.raised.end();
            EXPECT_EQ(Input::GetActionDown(IA(a)), want) << "action " << a;
            EXPECT_EQ(Input::GetAction(IA(a)), want) << "action " << a;
        }
        Step();
        for (int a = 0; a < int(IA::Count); ++a) EXPECT_FALSE(Input::GetActionDown(IA(a))) << "one frame only";
        if (c.key != KeyCode::None) Input::KeyUp(c.key);
        else Input::GamepadButtonUp(c.button);
        Step();
        for (int a = 0; a < int(IA::Count); ++a) EXPECT_FALSE(Input::GetAction(IA(a))) << "released";
    }
}

TEST_F(InputState, ConsumingAnActionTakesTheRestOfItsPressButNotOtherPresses) {
    Input::KeyDown(KeyCode::Escape);
    Input::GamepadButtonDown(GamepadButton::A);
    // Two presses land in one frame: Escape raises Back and Pause together, the pad's A raises
    // Confirm. Consuming Back therefore uses up Pause too, while Confirm can still be consumed
    // once.
    Step();
    EXPECT_TRUE(Input::ConsumeAction(InputAction::Back));      // a panel closed on Esc
    EXPECT_FALSE(Input::GetActionDown(InputAction::Pause));    // so no pause overlay behind it
    EXPECT_FALSE(Input::ConsumeAction(InputAction::Pause));
    EXPECT_TRUE(Input::GetAction(InputAction::Pause));         // still held, only the press is used
    EXPECT_TRUE(Input::ConsumeAction(InputAction::Confirm));   // another press stays whole
    EXPECT_FALSE(Input::ConsumeAction(InputAction::Confirm));
}

// Confirm has three sources down at once. Letting go of two must not end it, so releases are
// weighed against the sources still held rather than clearing the action.
TEST_F(InputState, TwoSourcesKeepAnActionHeldUntilTheLastLetsGo) {
    Input::KeyDown(KeyCode::Return);
    Input::KeyDown(KeyCode::Space);
    Input::GamepadButtonDown(GamepadButton::A);
    Input::KeyUp(KeyCode::Return);
    Input::GamepadButtonUp(GamepadButton::A);
    EXPECT_TRUE(Input::GetAction(InputAction::Confirm));
    Input::KeyUp(KeyCode::Space);
    EXPECT_FALSE(Input::GetAction(InputAction::Confirm));
}

TEST_F(InputState, ArrowsLeaveTheCharacterWhileTheInterfaceNavigates) {
    Input::KeyDown(KeyCode::RightArrow);
    EXPECT_EQ(Input::MovementAxis(), Vector2(1, 0));
    Input::SetUINavigation(true);
    EXPECT_EQ(Input::MovementAxis(), Vector2(0, 0));
    Input::KeyDown(KeyCode::W);   // WASD is not a focus key
    EXPECT_EQ(Input::MovementAxis(), Vector2(0, 1));
}

TEST_F(InputState, GamepadMovementIsTheDpadElseTheStick) {
    struct Case {
        std::vector<GamepadButton> pad;
        Vector2 stick;
        bool navigation;
        Vector2 expected;
    } cases[] = {
        {{}, {0.3f, -0.2f}, false, {0.3f, -0.2f}},   // not dead-zoned here: the joystick does it
        {{}, {2.0f, 0.0f}, false, {1.0f, 0.0f}},     // clamped to the axis range
        {{GamepadButton::DPadUp}, {0.9f, 0}, false, {0, 1}},
        {{GamepadButton::DPadUp, GamepadButton::DPadLeft}, {}, false, {-0.70710677f, 0.70710677f}},
        {{GamepadButton::DPadUp}, {0.9f, 0}, true, {0, 0}},   // a panel has the focus
    };
    for (const Case& c : cases) {
        Input::Reset();
        Input::SetUINavigation(c.navigation);
        for (GamepadButton b : c.pad) Input::GamepadButtonDown(b);
        Input::SetGamepadStick(c.stick);
        // The d-pad replaces the stick instead of adding to it: up with a stick at 0.9 gives (0,
        // 1). With navigation on, the d-pad row gives zero and the stick does not step in.
        Vector2 v = Input::GamepadMovement();
        EXPECT_NEAR(v.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(v.y, c.expected.y, 1e-5f);
    }
}

TEST_F(InputState, TheStickMovesTheFocusOncePerPushAndLosingThePadLeavesNothingHeld) {
    Input::SetUINavigation(true);
    Input::SetGamepadStick({0.0f, 0.8f});
    Step();
    EXPECT_TRUE(Input::GetActionDown(InputAction::Up));
    Input::SetGamepadStick({0.0f, 0.45f});   // wobbling near the threshold is still the same push
    Input::SetGamepadStick({0.0f, 0.9f});
    Step();
    EXPECT_FALSE(Input::GetActionDown(InputAction::Up));
    // Falling to 0.1 ends the push, so the next 0.9 counts as a new one. No frame runs between the
    // two calls, so pushes are tracked per call and not per Step.
    Input::SetGamepadStick({0.0f, 0.1f});
    Input::SetGamepadStick({0.0f, 0.9f});
    Step();
    EXPECT_TRUE(Input::GetActionDown(InputAction::Up));

    Input::GamepadButtonDown(GamepadButton::Start);
    Input::GamepadButtonDown(GamepadButton::DPadLeft);
    Input::ReleaseGamepad();   // unplugged mid-press
    for (int a = 0; a < int(InputAction::Count); ++a) EXPECT_FALSE(Input::GetAction(InputAction(a)));
    EXPECT_EQ(Input::GamepadStick(), Vector2(0.0f));
    // Navigation takes the d-pad away from movement, so it is switched off first. Otherwise a zero
    // here would not show that the pad was released.
    Input::SetUINavigation(false);
    EXPECT_EQ(Input::GamepadMovement(), Vector2(0.0f));
}

// A recording sees each feeding call once, and feeding what it saw into a fresh Input gives
// the same state: keys, actions, the pointer queue and the pad.
TEST_F(InputState, TheObserverSeesEachCallOnceAndFeedingItBackRebuildsTheState) {
    std::vector<InputEvent> seen;
    // The observer writes to seen by reference, so it is taken off again before the replay and
    // before seen goes out of scope.
    Input::SetObserver([&](const InputEvent& e) { seen.push_back(e); });
    auto play = [] {
        Input::KeyDown(KeyCode::W);
        Input::KeyDown(KeyCode::Escape);
        Input::PointerDown(3, Vector2(10.0f, 20.0f));
        Input::PointerMove(3, Vector2(15.0f, 25.0f));
        Input::GamepadButtonDown(GamepadButton::A);
        Input::SetGamepadStick(Vector2(0.8f, 0.0f));
        Input::SetGamepadCount(1);
        Input::ReleaseAll();   // its own key releases are not seen on their own
        Input::KeyDown(KeyCode::D);
        Input::PointerDown(Input::MOUSE_POINTER_ID, Vector2(1.0f, 2.0f));
    };
    play();
    Input::SetObserver({});
    // Ten calls are made in play, and ReleaseAll counts as one even though W and Escape were down.
    // It is the eighth, hence index 7.
    ASSERT_EQ(seen.size(), 10u);
    EXPECT_EQ(seen[7].type, InputEventType::ReleaseAll);
    EXPECT_EQ(seen[3], (InputEvent{InputEventType::PointerMove, 3, Vector2(15.0f, 25.0f)}));

    // Flattens the state into floats so that one comparison covers it. Taking the queue empties
    // it, so a snapshot changes the state it reads and can be taken just once per run.
    auto snapshot = [] {
        std::vector<PointerSample> queue;
        Input::TakePointerEvents(queue);
        std::vector<float> s;
        for (const auto& p : queue) s.insert(s.end(), {float(p.phase), float(p.pointerId), p.position.x, p.position.y});
        for (KeyCode k : {KeyCode::W, KeyCode::D, KeyCode::Escape}) s.push_back(Input::GetKey(k));
        s.push_back(Input::GetAction(InputAction::Pause));
        s.push_back(float(Input::gamepadCount()));
        s.push_back(Input::GamepadStick().x);
        s.push_back(Input::mousePosition().y);
        return s;
    };
    const auto live = snapshot();
    Input::Reset();
    for (const InputEvent& e : seen) Input::Feed(e);
    EXPECT_EQ(snapshot(), live);
}

}  // namespace
}  // namespace engine
