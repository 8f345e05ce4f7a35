// SDL events to Input: window points and touch fractions become drawable pixels with the
// origin at the bottom-left; touch-made mouse events are dropped; finger ids become small ones.
#include "engine/input/input.h"
#include "engine/input/sdl_input.h"
#include "tests/support/world_fixture.h"

#include <SDL.h>

namespace engine {
namespace {

// Builds SDL events by hand, passes them to FeedSdlEvent with one fixed pair of window sizes and
// reads the outcome back from Input, as queued pointer samples or as key state. Mouse and Finger
// only feed, while Take drains the queue, so a test can send several events and then check the
// samples in order. Input and the finger slots outlive a single test, so the fixture clears them
// around each one. The keyboard cases reuse the same fixture, with one run per layout row.
class SdlInput : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Input::Reset();
    }
    void TearDown() override {
        // The event goes in before Input::Reset, so anything it queues is wiped as well.
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;   // frees the finger slots for the next test
        FeedSdlEvent(e, sizes);
        Input::Reset();
        WorldTest::TearDown();
    }
    // The position is in window points from the top-left corner, as SDL reports it. Pass
    // SDL_TOUCH_MOUSEID as which to pose as a mouse event that SDL made from a touch.
    void Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = which;
        e.button.x = x;
        e.button.y = y;
        FeedSdlEvent(e, sizes);
    }
    // x and y are fractions of the window from its top-left corner, so 1.0 is the right or bottom
    // edge.
    void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        FeedSdlEvent(e, sizes);
    }
    std::vector<PointerSample> Take() {
        std::vector<PointerSample> out;
        Input::TakePointerEvents(out);
        return out;
    }
    SdlInputSizes sizes{640, 360, 1280, 720};   // a HiDPI window: 2 pixels per point
};

TEST_F(SdlInput, MouseBecomesBottomLeftPixels) {
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 60);
    auto s = Take();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].pointerId, Input::MOUSE_POINTER_ID);
    // Two pixels per point turn (100, 60) into (200, 120) from the top, which is 600 up from the
    // bottom.
    EXPECT_EQ(s[0].position, Vector2(200, 720 - 120));
    Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_TOUCH_MOUSEID);   // the touch already came as a finger
    // The first press was already taken, so an empty queue here speaks for the touch-made press
    // alone.
    EXPECT_TRUE(Take().empty());
    Mouse(SDL_MOUSEBUTTONUP, 100, 60);
    ASSERT_EQ(Take().size(), 1u);
}

TEST_F(SdlInput, FingersGetSmallStableIdsAndKeysMap) {
    Finger(SDL_FINGERDOWN, 987654321, 0.25f, 0.25f);
    Finger(SDL_FINGERDOWN, 42, 0.5f, 1.0f);
    Finger(SDL_FINGERMOTION, 987654321, 0.5f, 0.5f);
    Finger(SDL_FINGERUP, 987654321, 0.5f, 0.5f);
    Finger(SDL_FINGERDOWN, 7, 0.0f, 0.0f);   // reuses the freed slot
    auto s = Take();
    // Five events give five samples, so the motion is kept as a sample of its own.
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[0].pointerId, 0);
    // 0.25 * 1280 = 320 across, and 0.25 * 720 = 180 down from the top, which is 540 up.
    EXPECT_EQ(s[0].position, Vector2(320, 540));
    EXPECT_EQ(s[1].pointerId, 1);
    EXPECT_EQ(s[1].position, Vector2(640, 0));
    EXPECT_EQ(s[3].phase, PointerPhase::Up);
    // Finger 42 still holds id 1, so the newcomer gets the 0 that the lifted finger gave back.
    EXPECT_EQ(s[4].pointerId, 0);

    // The scancode stays zero, so the arrow has to be found by its keycode alone.
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_LEFT;
    FeedSdlEvent(k, sizes);
    EXPECT_TRUE(Input::GetKey(KeyCode::LeftArrow));
    EXPECT_EQ(Input::MovementAxis(), Vector2(-1, 0));
    k.type = SDL_KEYUP;
    FeedSdlEvent(k, sizes);
    EXPECT_FALSE(Input::GetKey(KeyCode::LeftArrow));
}

// What a key event says on a few layouts: its place (scancode) and its label (keycode).
struct KeyCase {
    const char* what;
    SDL_Scancode scancode;
    SDL_Keycode label;
    KeyCode expected;
};

// SdlInput is already a gtest Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class SdlKeys : public SdlInput, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SdlKeys, MovementGoesByPlaceAndLetterShortcutsByLabel) {
    const KeyCase& c = GetParam();
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.scancode = c.scancode;
    k.key.keysym.sym = c.label;
    FeedSdlEvent(k, sizes);
    // Goes through the other keys too, so a press that sets a wrong or an extra key fails.
    for (int i = 1; i < static_cast<int>(KeyCode::Count); ++i) {
        const auto key = static_cast<KeyCode>(i);
        EXPECT_EQ(Input::GetKey(key), key == c.expected) << c.what << ": key " << i;
    }
    k.type = SDL_KEYUP;
    FeedSdlEvent(k, sizes);
    EXPECT_FALSE(Input::GetKey(c.expected)) << c.what << ": the release finds the same key";
}

// The rows pair a place with a label that differs from QWERTY. The key at W's place labelled Z
// still gives W, while the one at Q's place labelled A gives None, because movement ignores
// labels.
INSTANTIATE_TEST_SUITE_P(
    Layouts, SdlKeys,
    ::testing::Values(KeyCase{"QWERTY W", SDL_SCANCODE_W, SDLK_w, KeyCode::W},
                      KeyCase{"AZERTY Z walks forward", SDL_SCANCODE_W, SDLK_z, KeyCode::W},
                      KeyCase{"AZERTY Q walks left", SDL_SCANCODE_A, SDLK_q, KeyCode::A},
                      KeyCase{"AZERTY A (QWERTY's Q place) is no move", SDL_SCANCODE_Q, SDLK_a, KeyCode::None},
                      KeyCase{"Dvorak comma walks forward", SDL_SCANCODE_W, SDLK_COMMA, KeyCode::W},
                      KeyCase{"Dvorak O walks back", SDL_SCANCODE_S, SDLK_o, KeyCode::S},
                      KeyCase{"AZERTY 1 needs no shift", SDL_SCANCODE_1, SDLK_AMPERSAND, KeyCode::Alpha1},
                      KeyCase{"the store's F by label on Dvorak", SDL_SCANCODE_Y, SDLK_f, KeyCode::F},
                      KeyCase{"QWERTY F place on Dvorak is U", SDL_SCANCODE_F, SDLK_u, KeyCode::None},
                      KeyCase{"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KeyCode::Escape}));

}  // namespace
}  // namespace engine
