/*
 * Boots the real game from a prepared save in a temporary folder and hands over once the first
 * pier has a docked ship. Frames are run through Step or RunUntil, which also let pending
 * navigation builds be waited for. Steer and Lift act as one finger on the joystick and share
 * fingerDown to know whether it is pressed. Derived fixtures hook in through BeforeBoot, and
 * TearDown clears the world before it resets the game's static state.
 */
#pragma once
// The harbour as a player meets it on the real game scene, headless, past the first level's
// tutorial; the character is steered through the joystick.

#include "app/batch_step.h"
#include "app/registration.h"
#include "engine/assets/assets.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/platform/application.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "framework/ads/ads_manager.h"
#include "framework/init/initialiser.h"
#include "framework/save/save_controller.h"
#include "framework/save/save_records.h"
#include "game/cargo/resource_pile_behavior.h"
#include "game/flow/game_controller.h"
#include "game/flow/seaport_behavior.h"
#include "game/pier/car_behavior.h"
#include "game/pier/pier_behavior.h"
#include "game/pier/ship_behavior.h"
#include "game/pier/ship_pile_complex.h"
#include "game/player/camera_behavior.h"
#include "game/player/player_behavior.h"
#include "tests/support/world_fixture.h"
#include "tests/support/harbour_boot.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace layout_test {

using namespace Orvanta;
using namespace Orvanta::Portivo;
using engine::Vector2;
using engine::Vector3;

class HarbourLayoutTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Saved before BeforeBoot, which may open a window of another size.
        savedWidth = engine::Screen::width;
        savedHeight = engine::Screen::height;
        BeforeBoot();
        // An ASSERT or a skip inside BeforeBoot only leaves that method, so it is checked here
        // before the costly boot.
        if (HasFatalFailure() || IsSkipped()) return;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id and test name keep runs side by side out of each other's save. A
        // parameterised test's name contains a slash, which makes a nested folder, hence
        // create_directories.
        dir = std::filesystem::temp_directory_path() / ("portivo-layout-" + std::to_string(::getpid()) + "-" + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // Has to come before the save is written and the game boots, so that both use the
        // temporary folder.
        engine::Application::SetPersistentDataPathOverride(dir.string());
        engine::Application::isHeadless = true;
        portivo::RegisterAllTypes();
        // Past the first level's tutorial: the harbour as it is played.
        testing_support::SaveFirstTutorialFinished();
        ASSERT_TRUE(testing_support::BootFromSave());
        ASSERT_TRUE(RunUntil([] { return Seaport() && Seaport()->PiersCount() > 0 && PlayerBehavior::Instance(); }, 5.0f));
        // Ships need time to sail in, hence up to 60 seconds of game time. After this the tests
        // can use Pier(0) and its ship straight away.
        ASSERT_TRUE(RunUntil([] { return Pier(0)->Ship() && Pier(0)->Ship()->IsAvailable(); }, 60.0f))
            << "the first ship never docked";
    }
    // Runs before the scenes load (a picture test opens its window here).
    virtual void BeforeBoot() {}

    void TearDown() override {
        engine::Screen::width = savedWidth;
        engine::Screen::height = savedHeight;
        engine::Input::Reset();
        // The scene's objects go while the game's static state is still there; the resets and the
        // removal of the save folder follow.
        world->Clear();
        WorldTest::TearDown();
        Initialiser::ResetForTests();
        AdsManager::ResetForTests();
        std::filesystem::remove_all(dir);
    }

    // Asks before each frame and once more after the last, so 5 seconds are at most 300 frames.
    // The condition may do work of its own, such as steering, since it runs once per frame.
    bool RunUntil(const std::function<bool()>& done, float seconds) {
        const int frames = static_cast<int>(seconds * 60.0f);
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // Called ahead of each single frame, which is why several frames are stepped one by
            // one and not in one StepFrames call.
            navigationWait.BeforeFrame(*world);
            world->StepFrames(1, 1.0f / 60.0f);
        }
    }

    // Looked up anew at each call, so no pointer outlives a scene change; null until the scene has
    // one.
    static SeaportBehavior* Seaport() { return engine::World::Current().FindObjectOfType<SeaportBehavior>(); }
    static PierBehavior* Pier(int i) { return Seaport() ? Seaport()->GetPierBehavior(i) : nullptr; }

    // A finger down low in the middle of the screen, dragged toward a world direction (the
    // camera looks along +z, so screen right is +x and screen up is +z).
    void Steer(Vector3 direction) {
        const Vector2 at(static_cast<float>(engine::Screen::width) * 0.5f,
                         static_cast<float>(engine::Screen::height) * 0.3f);
        Vector2 d(direction.x, direction.z);
        // A zero direction is left as it is, since normalising it would divide by zero; the finger
        // then rests where it went down.
        if (glm::dot(d, d) > 0.0f) d = glm::normalize(d);
        // Pressed only the first time, so Steer can be called each frame. On a 1280 by 720 screen
        // a walk toward +z presses at (640, 216) and drags to (640, 616).
        if (!fingerDown) engine::Input::PointerDown(0, at);
        fingerDown = true;
        engine::Input::PointerMove(0, at + d * 400.0f);
    }
    void Lift() {
        // Without a finger down nothing is sent, so an extra Lift does no harm.
        if (fingerDown) engine::Input::PointerUp(0, Vector2(0.0f));
        fingerDown = false;
    }

    std::filesystem::path dir;
    portivo::NavigationBuildWait navigationWait;
    int savedWidth = 0, savedHeight = 0;
    bool fingerDown = false;
};

}  // namespace layout_test
