// The floating joystick driven through the real event system: dead zone, clamp, handle travel,
// absolute settings, snapping, the hint, release rules and the keyboard stick.
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/window.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "framework/ui/ui_controller.h"
#include "game/player/floating_joystick.h"
#include "tests/support/world_fixture.h"

#include <cmath>

namespace Orvanta::Portivo {
namespace {

using engine::GameObject;
using engine::Input;
using engine::Vector2;
using engine::Vector3;

// Screen 2160 × 3840 on a 1080 × 1920 reference: canvas scale 2. Background radius 150 units,
// so 300 pixels of finger travel reach the rim.
class JoystickTest : public testing_support::WorldTest {
protected:
    static constexpr float RIM = 300.0f;
    const Vector2 touch{1000.0f, 800.0f};

    // The screen size is global state that other tests read, so it is saved before it is
    // overwritten and TearDown puts it back. The new size is in place before the canvas exists,
    // which lets the scaler work out its factor of 2 from 2160 / 1080 by the first step.
    void SetUp() override {
        WorldTest::SetUp();
        Input::Reset();
        savedW = engine::Screen::width;
        savedH = engine::Screen::height;
        engine::Screen::width = 2160;
        engine::Screen::height = 3840;
        engine::Screen::uiScale = 1.0f;
        GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        canvasObject = GameObject::Create("Canvas");
        canvasObject->AddComponent<engine::Canvas>();
        auto* scaler = canvasObject->AddComponent<engine::CanvasScaler>();
        scaler->uiScaleMode = engine::ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {1080, 1920};
        canvasObject->AddComponent<UIController>();
        Build();
        Step();   // start-up: pointer events of a frame are routed before its Start calls
    }
    void TearDown() override {
        WorldTest::TearDown();
        Input::Reset();
        engine::Screen::width = savedW;
        engine::Screen::height = savedH;
    }
    // Builds the object tree that the joystick needs: a full-screen area holding the stick, the
    // background as its child and the handle as the background's child. The handle's anchored
    // position is therefore measured within the background and doesn't change when the background
    // jumps to the finger.
    void Build() {
        auto* area = GameObject::Create("Joystick", &canvasObject->transform());
        auto* areaRect = area->AddComponent<engine::RectTransform>();
        // Anchors at opposite corners with a zero size delta stretch the area over the whole
        // canvas, so the touch point at (1000, 800) hits it although the background rests
        // elsewhere.
        areaRect->SetAnchors({0, 0}, {1, 1});
        areaRect->SetSizeDelta({0, 0});
        area->AddComponent<engine::Image>()->color = engine::Color(0);   // catches touches anywhere
        animator = area->AddComponent<engine::Animator>();
        stick = area->AddComponent<FloatingJoystick>();
        auto* bg = GameObject::Create("Background", &area->transform());
        // Half of 300 is the 150 unit radius that RIM and the expected handle positions are built
        // on; changing this size means changing both.
        bg->AddComponent<engine::RectTransform>()->SetSizeDelta({300, 300});
        bg->GetComponent<engine::RectTransform>()->SetAnchoredPosition({0, -600});
        stick->backgroundImage = bg->AddComponent<engine::Image>();
        auto* h = GameObject::Create("Handle", &bg->transform());
        h->AddComponent<engine::RectTransform>()->SetSizeDelta({100, 100});
        stick->handleImage = h->AddComponent<engine::Image>();
        hand = GameObject::Create("Hand", &area->transform());
        stick->handPointer = hand;
        // The active and disabled colours differ only in alpha, but all four values are distinct,
        // so a test can tell from a colour which state was applied and to which image.
        stick->backgroundActiveColor = {1, 1, 1, 1};
        stick->backgroundDisableColor = {1, 1, 1, 0.5f};
        stick->handleActiveColor = {1, 0, 0, 1};
        stick->handleDisableColor = {1, 0, 0, 0.5f};
    }
    engine::RectTransform* Background() const { return stick->backgroundImage->rectTransform(); }
    engine::RectTransform* Handle() const { return stick->handleImage->rectTransform(); }
    // Finger down at the touch point, then dragged by OFFSET pixels.
    void Drag(Vector2 offset) {
        // Press and move are both queued before the single step, so one frame handles the pair.
        // The press puts the background's centre at the touch point, which makes the offset the
        // exact distance from that centre.
        Input::PointerDown(0, touch);
        Input::PointerMove(0, touch + offset);
        Step();
    }
    void Release() {
        // The pointer id must match the one used in Drag. The finger is lifted at the original
        // touch point, not at the end of the drag, so no result may depend on where the release
        // happens.
        Input::PointerUp(0, touch);
        Step();
    }

    GameObject* canvasObject = nullptr;
    GameObject* hand = nullptr;
    engine::Animator* animator = nullptr;
    FloatingJoystick* stick = nullptr;
    int savedW = 0, savedH = 0;
};

TEST_F(JoystickTest, DeadZoneClampAndHandleTravel) {
    // Offsets are in pixels and expected inputs in fractions of the radius. For the diagonal case
    // the offset is (900, 1200), 1500 pixels long; cut to length 1 it reads (0.6, 0.8), and with a
    // handle range of 0.5 the handle stands at (45, 60) units.
    struct Case {
        float deadZone, handleRange;
        Vector2 offset;
        Vector2 input;
        const char* what;
    } cases[] = {
        {0.2f, 1.0f, {0.2f * RIM, 0}, {0, 0}, "a length equal to the dead zone is no input"},
        {0.2f, 1.0f, {0.3f * RIM, 0}, {0.3f, 0}, "past the dead zone the reading is kept as is"},
        {-0.2f, 1.0f, {0.15f * RIM, 0}, {0, 0}, "a negative dead zone acts as its absolute value"},
        {0.0f, 1.0f, {0, -0.5f * RIM}, {0, -0.5f}, "down"},
        {0.0f, 1.0f, {2 * RIM, 0}, {1, 0}, "beyond the rim: length exactly 1"},
        {0.0f, 0.5f, {3 * RIM, 4 * RIM}, {0.6f, 0.8f}, "diagonal beyond the rim, half handle range"},
        {0.0f, -0.5f, {-3 * RIM, 0}, {-1, 0}, "a negative handle range acts as its absolute value"},
    };
    for (const Case& c : cases) {
        stick->deadZone = c.deadZone;
        stick->handleRange = c.handleRange;
        stick->Start();   // the start-up takes the absolute values, as from the scene
        Drag(c.offset);
        Vector3 in = stick->Input();
        EXPECT_NEAR(in.x, c.input.x, 1e-4f) << c.what;
        EXPECT_NEAR(in.y, c.input.y, 1e-4f) << c.what;
        // Checked apart from the components, because callers may scale a speed by this length and
        // a reading above 1 would exceed the top speed.
        EXPECT_LE(glm::length(Vector2(in)), 1.0f + 1e-6f) << c.what;
        Vector2 h = Handle()->anchoredPosition();
        // The handle follows the filtered input rather than the raw finger, so in the dead zone
        // rows it must stay at the centre even though the finger has moved 45 or 60 pixels.
        EXPECT_NEAR(h.x, c.input.x * 150.0f * std::fabs(c.handleRange), 1e-2f) << c.what;
        EXPECT_NEAR(h.y, c.input.y * 150.0f * std::fabs(c.handleRange), 1e-2f) << c.what;
        Vector3 ground = stick->FormatInput();
        // The screen's vertical axis becomes the ground's z axis and y stays 0. The comparison is
        // exact since the components are only rearranged.
        EXPECT_EQ(ground, Vector3(in.x, 0, in.y));
        Release();
    }
    // Unlike the cases above, no Start follows here: the setters must take the absolute value
    // themselves.
    stick->SetDeadZone(-0.4f);
    stick->SetHandleRange(-2.0f);
    EXPECT_EQ(stick->DeadZone(), 0.4f);
    EXPECT_EQ(stick->HandleRange(), 2.0f);
}

TEST_F(JoystickTest, TouchMovesTheBackgroundTintsItAndRemovesTheHintOnce) {
    int touches = 0;
    // The event is static and outlives this test, while the handler captures a local by reference.
    // It has to be cleared before the function returns, or a touch in a later test would write to
    // a dead variable.
    FloatingJoystick::OnJoystickTouched += [&] { ++touches; };
    EXPECT_EQ(FloatingJoystick::Instance(), stick);
    Vector2 rest = Background()->anchoredPosition();
    EXPECT_EQ(stick->DefaultAnchoredPosition(), rest);
    EXPECT_EQ(stick->backgroundImage->color, stick->backgroundDisableColor);

    Input::PointerDown(0, touch);
    Step();
    EXPECT_TRUE(stick->IsJoysticActive());
    EXPECT_TRUE(stick->IsTutorialDisplayed());
    // The background sits under the finger: its centre is the touch point.
    Vector3 centre = Background()->transform().position();
    EXPECT_NEAR(centre.x, touch.x, 1e-2f);
    EXPECT_NEAR(centre.y, touch.y, 1e-2f);
    EXPECT_EQ(stick->backgroundImage->color, stick->backgroundActiveColor);
    EXPECT_EQ(stick->handleImage->color, stick->handleActiveColor);
    // Pressing without dragging gives no input, because the background has moved under the finger
    // and the distance from its centre is zero.
    EXPECT_EQ(stick->Input(), Vector3(0.0f));
    EXPECT_EQ(world->Find("Hand"), nullptr) << "the hint is gone after the first touch";
    // The animator is removed along with the hand, while the joystick on the same object stays and
    // keeps working.
    EXPECT_EQ(stick->gameObject().GetComponent<engine::Animator>(), nullptr);

    Release();
    EXPECT_EQ(Background()->anchoredPosition(), rest);
    EXPECT_EQ(stick->handleImage->color, stick->handleDisableColor);
    // Release queues the lift before it steps, so this tap goes down and up within one frame. It
    // must still count as a touch, which brings the total to 2.
    Input::PointerDown(0, touch);
    Release();
    EXPECT_EQ(touches, 2);
    FloatingJoystick::OnJoystickTouched.Clear();

    stick->MakeTransparent();
    EXPECT_EQ(stick->backgroundImage->color, engine::Color(0));
    EXPECT_EQ(stick->handleImage->color, engine::Color(0));
}

TEST_F(JoystickTest, PointerUpWhileInactiveResetsNothingAgain) {
    Drag({RIM, 0});
    // Shuts the stick while the finger is still down, as when something covers it in mid-drag.
    // Input, tint and active flag must all reset without waiting for the pointer to come up.
    stick->HideAndResetInput();
    EXPECT_FALSE(stick->IsJoysticActive());
    EXPECT_EQ(stick->Input(), Vector3(0.0f));
    EXPECT_EQ(stick->backgroundImage->color, stick->backgroundDisableColor);
    // Drags of the finger still down are ignored now.
    Input::PointerMove(0, touch + Vector2(0, RIM));
    Step();
    EXPECT_EQ(stick->Input(), Vector3(0.0f));
    // Something else moves and tints the background; the late release must not undo that.
    Background()->SetAnchoredPosition({5, 5});
    stick->backgroundImage->color = {0, 1, 0, 1};
    Release();
    EXPECT_EQ(Background()->anchoredPosition(), Vector2(5, 5));
    EXPECT_EQ(stick->backgroundImage->color, engine::Color(0, 1, 0, 1));
}

TEST_F(JoystickTest, SnappingGivesWholeAxisReadings) {
    stick->SetSnapX(true);
    stick->SetSnapY(true);
    struct Case {
        // Zero is straight up and positive angles turn to the right, hence sine for x and cosine
        // for y below. In these rows 10 and 20 degrees off vertical read as vertical only, 80 and
        // 90 as horizontal only, and 45 and 60 as both.
        float degreesFromUp;
        float horizontal, vertical;
    } cases[] = {
        {45, 1, 1}, {-45, -1, 1}, {135, 1, -1}, {10, 0, 1}, {-20, 0, 1}, {90, 1, 0}, {170, 0, -1}, {80, 1, 0}, {60, 1, 1},
    };
    for (const Case& c : cases) {
        float a = c.degreesFromUp * engine::math::Deg2Rad;
        // The drag is only 0.8 of the radius long, yet the readings must be whole: snapping looks
        // at the direction and drops the length.
        Drag(Vector2(std::sin(a), std::cos(a)) * (0.8f * RIM));
        EXPECT_EQ(stick->Horizontal(), c.horizontal) << c.degreesFromUp;
        EXPECT_EQ(stick->Vertical(), c.vertical) << c.degreesFromUp;
        EXPECT_EQ(stick->Direction(), Vector2(c.horizontal, c.vertical));
        Release();
    }
    // Zero has no sign to snap to, so it must stay zero instead of becoming 1 or -1.
    EXPECT_EQ(stick->SnapFloat(0.0f, AxisOptions::Horizontal), 0.0f);
    // The two switches are independent. With X off, the 120 pixel drag reads as the plain 0.4,
    // although Y still snaps.
    stick->SetSnapX(false);
    Drag({0.4f * RIM, 0.3f * RIM});
    EXPECT_NEAR(stick->Horizontal(), 0.4f, 1e-4f);
    EXPECT_EQ(stick->SnapFloat(0.4f, AxisOptions::Both), 0.4f);
}

TEST_F(JoystickTest, KeysSteerLikeTheStickUntilAFingerOrAPanelTakesOver) {
    Drag({0, RIM});
    // Kept as the reference for the keys: a drag straight up to the rim, so W has to give exactly
    // the same vector.
    Vector3 byFinger = stick->FormatInput();
    Release();

    Input::KeyDown(engine::KeyCode::W);
    Step();
    EXPECT_EQ(stick->FormatInput(), byFinger) << "W is a full push up";
    Input::KeyDown(engine::KeyCode::RightArrow);
    Step();
    // Two keys at once would add up to a length of about 1.41, so the sum has to be brought back
    // to 1 as a diagonal drag is.
    EXPECT_NEAR(glm::length(stick->FormatInput()), 1.0f, 1e-5f);
    EXPECT_GT(stick->FormatInput().x, 0.0f);

    // A finger wins while it is down.
    Drag({-RIM, 0});
    EXPECT_NEAR(stick->FormatInput().x, -1.0f, 1e-5f);
    Release();
    EXPECT_GT(stick->FormatInput().x, 0.0f) << "back to the keys still held";

    // A panel stops the character; held keys wait for a release.
    stick->HideAndResetInput();
    // Several frames pass with both keys still down, which shows that they stay ignored and aren't
    // merely skipped in the first frame.
    Step(3);
    EXPECT_EQ(stick->FormatInput(), Vector3(0.0f));
    Input::KeyUp(engine::KeyCode::W);
    Input::KeyUp(engine::KeyCode::RightArrow);
    // This step lets the release be seen before S goes down. S then counts as a fresh press and
    // steers again.
    Step();
    Input::KeyDown(engine::KeyCode::S);
    Step();
    EXPECT_EQ(stick->FormatInput(), Vector3(0, 0, -1));
    Input::KeyUp(engine::KeyCode::S);
    Step();
    EXPECT_EQ(stick->FormatInput(), Vector3(0.0f));
}

TEST_F(JoystickTest, BrokenSetupsAreReportedOrHarmless) {
    // A background of no size gives no direction rather than an infinite one.
    Background()->SetSizeDelta({0, 0});
    // The reading divides the drag by the background's radius, which is zero here. The result must
    // be a plain zero vector, with no infinity or NaN reaching the movement code.
    Drag({RIM, RIM});
    EXPECT_EQ(stick->Input(), Vector3(0.0f));
    Release();

    // The capture has to exist before the joystick is added, or an error logged during its
    // start-up would be missed.
    engine::LogCapture log;
    auto* loose = GameObject::Create("Loose Joystick");
    loose->AddComponent<engine::RectTransform>();
    // Takes the fixture's joystick, background and handle with it, so the helpers that go through
    // the stick pointer can't be used from here on.
    engine::DestroyImmediate(canvasObject);   // no main canvas any more
    loose->AddComponent<FloatingJoystick>();
    Step();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "The Joystick is not placed inside a canvas"));
}

}  // namespace
}  // namespace Orvanta::Portivo
