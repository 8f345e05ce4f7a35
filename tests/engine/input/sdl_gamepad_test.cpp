// A real GameController (SDL's virtual joystick) through SDL's event queue to Input: buttons
// become actions, the stick reaches Input past its rest threshold, unplugging mid-press leaves
// nothing held, and haptic pulses rumble it unless vibration is off.
#include "engine/input/haptics.h"
#include "engine/input/input.h"
#include "tests/support/virtual_gamepad.h"
#include "tests/support/world_fixture.h"

namespace engine {
namespace {

class SdlGamepad : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Input::Reset();
        Haptics::Reset();
        if (!pad.Attach()) GTEST_SKIP() << "this SDL has no virtual controllers";
    }
    void TearDown() override {
        pad.Detach();
        Input::Reset();
        Haptics::Reset();
        WorldTest::TearDown();
    }
    testing_support::VirtualGamepad pad;
};

TEST_F(SdlGamepad, ButtonsBecomeActionsAndTheDpadWalksInPlay) {
    EXPECT_EQ(Input::gamepadCount(), 1);
    struct Case {
        SDL_GameControllerButton button;
        InputAction action;   // Count: none
        Vector2 movement;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_A, InputAction::Confirm, {0, 0}},
        {SDL_CONTROLLER_BUTTON_B, InputAction::Back, {0, 0}},
        {SDL_CONTROLLER_BUTTON_BACK, InputAction::Back, {0, 0}},
        {SDL_CONTROLLER_BUTTON_START, InputAction::Pause, {0, 0}},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, InputAction::Count, {-1, 0}},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, InputAction::Count, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.button));
        pad.Button(c.button, true);
        Step();
        if (c.action != InputAction::Count) {
            EXPECT_TRUE(Input::GetActionDown(c.action));
        }
        EXPECT_EQ(Input::GamepadMovement(), c.movement);
        pad.Button(c.button, false);
        Step();
        if (c.action != InputAction::Count) {
            EXPECT_FALSE(Input::GetAction(c.action));
        }
        EXPECT_EQ(Input::GamepadMovement(), Vector2(0.0f));
    }
}

TEST_F(SdlGamepad, TheStickIsReadWithYUpAndRestsUnderItsThreshold) {
    struct Case {
        Vector2 stick;
        Vector2 read;
    } cases[] = {
        {{0.5f, 0.0f}, {0.5f, 0.0f}},
        {{0.0f, 0.75f}, {0.0f, 0.75f}},   // up on the stick is up, not SDL's down
        {{-0.6f, -0.6f}, {-0.6f, -0.6f}},
        {{0.05f, -0.05f}, {0.0f, 0.0f}},  // a stick at rest never reads quite zero
        {{0.0f, 0.0f}, {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        pad.Stick(c.stick.x, c.stick.y);
        Vector2 v = Input::GamepadMovement();
        EXPECT_NEAR(v.x, c.read.x, 1e-3f);
        EXPECT_NEAR(v.y, c.read.y, 1e-3f);
    }
}

TEST_F(SdlGamepad, UnpluggingMidPressLeavesNothingStuckAndPluggingBackWorks) {
    pad.Stick(0.9f, 0.0f);
    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    pad.Button(SDL_CONTROLLER_BUTTON_START, true);
    EXPECT_NE(Input::GamepadMovement(), Vector2(0.0f));
    pad.Detach();
    EXPECT_EQ(Input::gamepadCount(), 0);
    EXPECT_EQ(Input::GamepadMovement(), Vector2(0.0f));
    EXPECT_FALSE(Input::GetAction(InputAction::Pause));
    Haptics::Play(Haptics::PURCHASE);   // no pad: nothing to rumble, nothing breaks
    Step();

    ASSERT_TRUE(pad.Attach());
    EXPECT_EQ(Input::gamepadCount(), 1);
    pad.Stick(0.0f, -0.8f);
    EXPECT_NEAR(Input::GamepadMovement().y, -0.8f, 1e-3f);
}

TEST_F(SdlGamepad, PulsesRumbleThePadUnlessVibrationIsOff) {
    Haptics::Play(Haptics::CHEST);
    EXPECT_EQ(pad.rumbles, 1);
    EXPECT_GT(pad.lastRumble, 40000);   // a chest is a strong pulse
    Haptics::SetEnabled(false);
    Haptics::Play(Haptics::PURCHASE);
    EXPECT_EQ(pad.rumbles, 1);
    EXPECT_EQ(Haptics::playedCount(), 1);
}

}  // namespace
}  // namespace engine
