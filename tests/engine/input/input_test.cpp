// Keyboard edges and the WASD / arrow stick, and the pointer queue the event system reads.
#include "engine/input/input.h"
#include "tests/support/world_fixture.h"

namespace engine {
namespace {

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
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[2].phase, PointerPhase::Up);
    EXPECT_EQ(out[3].phase, PointerPhase::Down);
    EXPECT_EQ(Input::queuedPointerEventCount(), 0);
    EXPECT_TRUE(Input::IsPointerPressed(3));

    Input::KeyDown(KeyCode::D);
    Input::ReleaseAll();
    EXPECT_FALSE(Input::GetKey(KeyCode::D));
    EXPECT_EQ(Input::pressedPointerCount(), 0);
    Input::TakePointerEvents(out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].phase, PointerPhase::Cancel);

    for (int i = 0; i < Input::MAX_QUEUED_EVENTS + 50; ++i) Input::PointerMove(3, {float(i), 0});
    EXPECT_EQ(Input::queuedPointerEventCount(), 0) << "moves of a released pointer are not queued";
    Input::PointerDown(3, {0, 0});
    for (int i = 0; i < Input::MAX_QUEUED_EVENTS + 50; ++i) Input::PointerMove(3, {float(i), 0});
    EXPECT_EQ(Input::queuedPointerEventCount(), Input::MAX_QUEUED_EVENTS);
}

}  // namespace
}  // namespace engine
