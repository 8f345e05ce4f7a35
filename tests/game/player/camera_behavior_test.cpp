// The camera following the character with its turned offset and focus pull, and its shows:
// timings at 20 units per second, callback order, the hidden joystick and IsAvailable.
#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/render/light.h"
#include "game/player/camera_behavior.h"
#include "tests/game/player/player_fixture.h"

#include <string>
#include <vector>

namespace player_testing {
namespace {

using Orvanta::Portivo::CameraBehavior;

// Drives a real camera component over a walkable deck in simulated time and checks where it ends
// up. Each fixture test starts with a character, a joystick and a camera pitched 50 degrees with
// no heading, so the unturned offset from the character is (0, 25, -20). Tests change public
// fields or call the static show functions, step the world, then read transforms. Show callbacks
// land in a shared event list stamped against a start time, which has to be set before the show
// for the times to mean anything.
class CameraTest : public PlayerWorld {
protected:
    void SetUp() override {
        PlayerWorld::SetUp();
        Deck(-60, 60, -60, 60);
        BuildNav();
        MakePlayer();
        cameraObject->transform().SetRotation(engine::math::Euler(50, 0, 0));
        cam = cameraObject->AddComponent<CameraBehavior>();
        Step();
    }
    // Notes what happened when, in game seconds from the start of the show.
    CameraBehavior::Callback Note(const char* what) {
        // The callback keeps the fixture pointer and the text pointer, so it may run only while
        // the fixture lives and the text should be a literal. The start time is read when the
        // callback fires, not when it is made.
        return [this, what] { events.push_back({what, engine::Time::time - showStart}); };
    }
    void StartClock() {
        showStart = engine::Time::time;
        events.clear();
    }
    Vector3 CameraPos() const { return cameraObject->transform().position(); }

    struct Noted {
        std::string what;
        float at;
    };
    CameraBehavior* cam = nullptr;
    std::vector<Noted> events;
    float showStart = 0.0f;
};

// Worked through for the character at (3, 0, 4): a heading of 90 turns (0, 25, -20) into (-20, 25,
// 0), giving (-17, 25, 4). Half a pull averages (3, 25, -16) with (100, 50, 100), giving (51.5,
// 37.5, 42).
TEST_F(CameraTest, HoldsTheTurnedOffsetFromTheCharacterAndThePullTowardTheFocus) {
    struct Case {
        float yaw, multiplier;
        Vector3 expected;   // for the character at (3, 0, 4), focus (100, 50, 100)
        const char* what;
    } cases[] = {
        {0, 0, {3, 25, -16}, "default offset"},
        {90, 0, {-17, 25, 4}, "offset turned with the camera's heading"},
        {0, 1, {100, 50, 100}, "a full pull sits at the focus"},
        {0, 0.5f, {51.5f, 37.5f, 42}, "half way"},
    };
    player->transform().SetPosition({3, 0, 4});
    Step();
    // The standing height is read after a step, added to the focus and taken off the result, so
    // the expected values hold for whatever height the character stands at.
    const float y = PlayerPos().y;
    for (const Case& c : cases) {
        cameraObject->transform().SetRotation(engine::math::Euler(50, c.yaw, 0));
        cam->focusCameraPosition = {100, 50 + y, 100};
        cam->focusMultiplier = c.multiplier;
        Step();
        const Vector3 p = CameraPos() - Vector3(0, y, 0);
        EXPECT_NEAR(glm::length(p - c.expected), 0.0f, 1e-3f) << c.what;
        // The rotation is the camera's own.
        EXPECT_NEAR(cameraObject->transform().eulerAngles().y, c.yaw, 1e-3f) << c.what;
    }
    // The last case leaves a half pull behind; it must be cleared before the plain offset can be
    // checked on the move.
    cam->focusMultiplier = 0;
    cameraObject->transform().SetRotation(engine::math::Euler(50, 0, 0));
    Step();
    // Following the character as it walks, with no lag.
    Hold({RIM, 0});
    Step(30);
    EXPECT_NEAR(glm::length(CameraPos() - (PlayerPos() + Vector3(0, 25, -20))), 0.0f, 1e-3f);
    CameraBehavior::SetIsFollowing(false);
    EXPECT_FALSE(CameraBehavior::IsFollowing());
    const Vector3 parked = CameraPos();
    Step(30);
    EXPECT_EQ(CameraPos(), parked);
    // Proves the character really walked on, otherwise an unmoved camera would show nothing.
    EXPECT_GT(glm::length(PlayerPos() + Vector3(0, 25, -20) - parked), 1.0f);
}

// The trip is 40 units, so 2 s out, 1 s of waiting and 2 s back: the middle callback is due at 2 s
// and the end at 5 s.
TEST_F(CameraTest, AShowFliesOutAtTwentyUnitsASecondWaitsAndFliesBackToTheCharacter) {
    EXPECT_FALSE(CameraBehavior::IsAvailable());   // until the first show ends
    EXPECT_EQ(CameraBehavior::Target(), &playerObject->transform());
    const Vector3 home = PlayerPos();
    const Vector3 point = home + Vector3(0, 0, 40);
    StartClock();
    CameraBehavior::ShowPosition(point, 1.0f, Note("middle"), Note("end"));
    EXPECT_FALSE(CameraBehavior::IsAvailable());
    // No step has run since the call, so the joystick is hidden and the target switched within the
    // call itself.
    EXPECT_FALSE(stick->gameObject().activeSelf());
    EXPECT_EQ(CameraBehavior::Target(), CameraBehavior::TemporaryTarget());

    Seconds(1.0f);   // half way out (QuadOutIn is symmetric)
    EXPECT_NEAR(CameraBehavior::TemporaryTarget()->position().z, home.z + 20.0f, 0.5f);
    Seconds(1.5f);   // at the point, waiting
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].what, "middle");
    EXPECT_NEAR(events[0].at, 2.0f, 2.5f / 60.0f);
    EXPECT_NEAR(glm::length(CameraPos() - (point + Vector3(0, 25, -20))), 0.0f, 1e-3f);
    EXPECT_FALSE(CameraBehavior::IsAvailable());
    // This brings the total to 5.2 s, just past the end at 5 s.
    Seconds(2.7f);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].what, "end");
    EXPECT_NEAR(events[1].at, 5.0f, 3.5f / 60.0f);
    EXPECT_TRUE(CameraBehavior::IsAvailable());
    EXPECT_TRUE(stick->gameObject().activeSelf());
    EXPECT_EQ(CameraBehavior::Target(), &playerObject->transform());
    EXPECT_NEAR(glm::length(CameraPos() - (PlayerPos() + Vector3(0, 25, -20))), 0.0f, 1e-3f);
}

// The second stop is reached at 1 + 0.5 + 1.5 = 3 s, and the end comes at 3 + 0.5 + 1.5 = 5 s. The
// way home is about 36 units, which at 20 a second would take 1.8 s, so the expected end depends
// on reusing the second trip's 1.5 s.
TEST_F(CameraTest, TwoPositionsAreShownInTurnWithTheirOwnTripTimes) {
    const Vector3 home = PlayerPos();
    const Vector3 first = home + Vector3(0, 0, 20);    // 1 s away
    const Vector3 second = first + Vector3(30, 0, 0);  // 1.5 s on
    StartClock();
    CameraBehavior::ShowTwoPositions(first, 0.5f, second, 0.5f, Note("first"), Note("second"), Note("end"));
    bool sawAvailable = false;
    for (int i = 0; i < 60 * 6; ++i) {
        Step();
        // Sampled after each step until the end callback has been noted, so a brief gap between
        // the two stops would be caught.
        if (events.size() < 3) sawAvailable |= CameraBehavior::IsAvailable();
    }
    EXPECT_FALSE(sawAvailable);
    ASSERT_EQ(events.size(), 3u);
    const char* order[] = {"first", "second", "end"};
    const float at[] = {1.0f, 3.0f, 5.0f};   // back over the second trip's duration
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(events[i].what, order[i]);
        EXPECT_NEAR(events[i].at, at[i], 4.5f / 60.0f) << order[i];
    }
    EXPECT_TRUE(CameraBehavior::IsAvailable());
}

// Distance and wait are both zero, so nothing takes time, yet both callbacks must still arrive
// within a few steps.
TEST_F(CameraTest, AShowOfWhereTheCameraLooksStillRunsItsCallbacksInOrder) {
    StartClock();
    CameraBehavior::ShowPosition(PlayerPos(), 0.0f, Note("middle"), Note("end"));
    Step(5);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].what, "middle");
    EXPECT_EQ(events[1].what, "end");
    EXPECT_TRUE(CameraBehavior::IsAvailable());
    // Empty callbacks are fine too.
    CameraBehavior::ShowPosition(PlayerPos() + Vector3(2, 0, 0), 0.1f);
    // Out, wait and back take 0.1 s each, so 0.5 s is ample.
    Seconds(0.5f);
    EXPECT_TRUE(CameraBehavior::IsAvailable());
}

TEST_F(CameraTest, TheCharacterStandsStillWhileTheJoystickIsHiddenForAShow) {
    Hold({RIM, 0});
    Step(10);
    ASSERT_TRUE(player->IsRunning());
    CameraBehavior::ShowPosition(PlayerPos() + Vector3(0, 0, 20), 0.5f, {}, Note("end"));
    // One step lets the hidden joystick take effect before the resting position is recorded.
    Step();
    const Vector3 held = PlayerPos();
    Seconds(1.0f);
    EXPECT_FALSE(player->IsRunning());
    EXPECT_NEAR(glm::length(PlayerPos() - held), 0.0f, 1e-4f);
    // The show lasts 1 + 0.5 + 1 = 2.5 s, so the stick is let go while still hidden, and the later
    // hold is a fresh press.
    Release();
    Seconds(2.0f);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(stick->gameObject().activeSelf());
    Hold({RIM, 0});
    Step(10);
    EXPECT_TRUE(player->IsRunning());
}

// Starting from preset 0, the index goes 1, 2, wraps to 0, then 1 again. It changes at once, while
// the turn itself needs time to finish.
TEST_F(CameraTest, NextPresetTurnsTheCameraToEachPresetInTurn) {
    cam->cameraPresets = {{50, 0, 0}, {60, 45, 0}, {40, -30, 0}};
    for (int expected : {1, 2, 0, 1}) {
        CameraBehavior::NextPreset();
        EXPECT_EQ(cam->PresetId(), expected);
        Seconds(1.1f);
        const auto want = engine::math::Euler(cam->cameraPresets[static_cast<size_t>(expected)]);
        // A quaternion and its negative are the same rotation, so the absolute dot product is
        // compared with 1.
        EXPECT_NEAR(std::fabs(glm::dot(cameraObject->transform().rotation(), want)), 1.0f, 1e-4f) << expected;
    }
}

TEST_F(CameraTest, ANarrowScreenSeesTheSameWidthFromFartherBackWithFogAndShadowsReachingAsFar) {
    auto* light = GameObject::Create("Sun")->AddComponent<engine::Light>();
    light->shadowDistance = 70.0f;
    auto* camera = cameraObject->GetComponent<engine::Camera>();
    camera->fogStart = 60.0f;
    camera->fogEnd = 220.0f;
    cam->visibleWidth = 40.0f;
    // The screen size is global and is put back by hand at the end. The checks in between are
    // EXPECTs, which do not return early; a failing ASSERT would skip the restore.
    const int savedW = engine::Screen::width, savedH = engine::Screen::height;
    struct Case {
        int width, height;
        // The first size comes round again at the end, so a stretch that piled up instead of
        // starting from the base values would show.
        bool stretched;
    } cases[] = {{1280, 720, false}, {720, 1560, true}, {2560, 1080, false}, {1280, 720, false}};
    for (const Case& c : cases) {
        engine::Screen::width = c.width;
        engine::Screen::height = c.height;
        Step();
        const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
        const float k = cam->FitScale();
        EXPECT_EQ(k > 1.001f, c.stretched) << what;
        // Along the same line of sight, farther back.
        EXPECT_NEAR(glm::length(CameraPos() - (PlayerPos() + Vector3(0, 25, -20) * k)), 0.0f, 1e-3f) << what;
        // Fog and shadows begin as far past the character as before: they moved back with the camera.
        const float back = (k - 1.0f) * glm::dot(Vector3(0, 25, -20), -cameraObject->transform().forward());
        // The extra distance is measured along the view direction. At a pitch of 50 degrees the
        // offset projects to about 32 units, so a scale of 2 would push fog and shadows out by
        // about 32.
        EXPECT_NEAR(camera->fogStart, 60.0f + back, 1e-3f) << what;
        EXPECT_NEAR(camera->fogEnd, 220.0f + back, 1e-3f) << what;
        EXPECT_NEAR(light->shadowDistance, 70.0f + back, 1e-3f) << what;
        if (c.stretched) {
            // The screen's edges cut the ground at the character's depth 20 m either side.
            EXPECT_NEAR(camera->WorldToViewportPoint(PlayerPos() + Vector3(-20, 0, 0)).x, 0.0f, 0.01f) << what;
            EXPECT_NEAR(camera->WorldToViewportPoint(PlayerPos() + Vector3(20, 0, 0)).x, 1.0f, 0.01f) << what;
        }
    }
    // Fog the game sets meanwhile is its new base, stretched on the narrow screen.
    engine::Screen::width = 720;
    engine::Screen::height = 1560;
    Step();
    // Written while the stretch is already applied, so 30 has to be taken as an unstretched base,
    // not as a value that already includes the extra distance.
    camera->fogStart = 30.0f;
    Step();
    EXPECT_NEAR(camera->fogStart, 30.0f + (cam->FitScale() - 1.0f) * glm::dot(Vector3(0, 25, -20), -cameraObject->transform().forward()), 1e-3f);
    engine::Screen::width = 1280;
    engine::Screen::height = 720;
    Step();
    // Back on the wide screen the fog returns to the new 30, not the 60 it began with.
    EXPECT_NEAR(camera->fogStart, 30.0f, 1e-3f);
    EXPECT_NEAR(light->shadowDistance, 70.0f, 1e-3f);
    engine::Screen::width = savedW;
    engine::Screen::height = savedH;
}

// Width shrinks in proportion to the aspect ratio: 4:3 gives 40 * 0.75 = 30 m. For 720x1560 that
// would be about 10 m, below the floor of 0.6 * 40 = 24 m, so 12 m must be visible on either side.
TEST_F(CameraTest, ANarrowerScreenSeesANarrowerHarbourDownToItsShare) {
    auto* camera = cameraObject->GetComponent<engine::Camera>();
    cam->visibleWidth = 40.0f;
    cam->narrowWidthShare = 0.6f;
    const int savedW = engine::Screen::width, savedH = engine::Screen::height;
    struct Case {
        int width, height;
        // Zero means the edges are not checked for that size.
        float halfWidth;   // metres seen either side of the character
        bool stretched;
    } cases[] = {
        {2560, 1080, 0.0f, false},   // wider than 16:9: the offset as authored
        {1280, 720, 0.0f, false},
        {1024, 768, 0.0f, false},    // 4:3 sees 30 m: the offset already shows that
        {720, 1560, 12.0f, true},    // upright: 60 % of 40 m, from farther back
        {1080, 2400, 12.0f, true},
    };
    for (const Case& c : cases) {
        engine::Screen::width = c.width;
        engine::Screen::height = c.height;
        Step();
        const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_EQ(cam->FitScale() > 1.001f, c.stretched) << what << ": " << cam->FitScale();
        if (c.halfWidth > 0.0f) {
            EXPECT_NEAR(camera->WorldToViewportPoint(PlayerPos() + Vector3(-c.halfWidth, 0, 0)).x, 0.0f, 0.01f) << what;
            EXPECT_NEAR(camera->WorldToViewportPoint(PlayerPos() + Vector3(c.halfWidth, 0, 0)).x, 1.0f, 0.01f) << what;
        }
    }
    engine::Screen::width = savedW;
    engine::Screen::height = savedH;
}

// Uses no fixture, so there is no camera to fly. The callbacks must all have run, in order, by the
// time the call returns, with one warning logged.
TEST(CameraWithoutInstance, AShowRunsItsStepsAtOnce) {
    engine::LogCapture capture;
    std::vector<std::string> seen;
    CameraBehavior::ShowTwoPositions({0, 0, 0}, 1, {1, 0, 0}, 1, [&] { seen.push_back("a"); },
                                     [&] { seen.push_back("b"); }, [&] { seen.push_back("end"); });
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "end"}));
    EXPECT_EQ(capture.CountLevel(engine::LogLevel::Warning), 1);
}

}  // namespace
}  // namespace player_testing
