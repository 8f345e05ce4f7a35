// The shipped dock worker and camera templates: they load cleanly, wire the character's parts,
// and their animations drive the carrying pose and the step markers.
#include "engine/anim/animator.h"
#include "engine/anim/register.h"
#include "engine/assets/assets.h"
#include "engine/nav/nav_registration.h"
#include "engine/particles/register.h"
#include "engine/physics/layers.h"
#include "engine/physics/register.h"
#include "engine/render/scene_renderer.h"
#include "framework/pool/pool_manager.h"
#include "framework/pool/register.h"
#include "game/cargo/resource_behavior.h"
#include "game/effects/currency_particle_system.h"
#include "game/player/camera_behavior.h"
#include "game/player/player_graphics.h"
#include "game/player/register.h"
#include "tests/game/player/player_fixture.h"

namespace player_testing {
namespace {

using Orvanta::Portivo::CameraBehavior;
using Orvanta::Portivo::PlayerGraphics;

// Puts the shipped character on a 60 by 60 m deck with a live pool of step marks. SetUp stops
// short of PlayerBehavior::Initialise, so a test can look at the template as loaded and calls
// Initialise itself when it needs a character that has been set up.
class PlayerTemplateTest : public PlayerWorld {
protected:
    void SetUp() override {
        PlayerWorld::SetUp();
        // The registrations come before the first LoadTemplate, because a template names its
        // components by type and those types have to be known by then.
        engine::RegisterPhysicsTypes();
        engine::RegisterAnimTypes();
        engine::RegisterRenderComponents();
        engine::RegisterNavigationComponents();
        engine::RegisterParticleTypes();
        Orvanta::RegisterPoolTypes();
        Orvanta::Portivo::RegisterPlayerCharacterTypes();
        Orvanta::Portivo::RegisterPlayerCharacterTypes();   // twice is harmless
        Orvanta::Portivo::RegisterEffectsTypes();
        Deck(-30, 30, -30, 30);
        BuildNav();
        GameObject* pools = GameObject::Create("Pool Manager");
        pools->AddComponent<Orvanta::PoolManager>();
        // The name has to stay "Step": ActiveSteps looks the pool up by it.
        Orvanta::PoolManager::AddPool(
            Orvanta::PoolSettings("Step", engine::Assets::LoadTemplate("templates/player/step.json"), 4, true));
        // Drops what the set-up has logged so far, so the error and warning counts in the tests
        // cover the character's template and what follows it.
        capture->Clear();
        playerObject = engine::Instantiate(engine::Assets::LoadTemplate("templates/player/player.json"));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use
        // playerObject and player without checking them.
        ASSERT_TRUE(playerObject);
        player = playerObject->GetComponent<PlayerBehavior>();
        ASSERT_TRUE(player);
    }
    // Counts the marks in use: a pooled object is active while it lies on the ground and inactive
    // while it waits. Handles whose object is gone are passed over.
    int ActiveSteps() const {
        int n = 0;
        for (const auto& s : Orvanta::PoolManager::GetPoolByName("Step")->PooledObjects())
            if (s.Get() && s.Get()->activeSelf()) ++n;
        return n;
    }
};

TEST_F(PlayerTemplateTest, LoadsWithoutErrorsAndWiresTheCharacter) {
    EXPECT_EQ(capture->CountLevel(engine::LogLevel::Error), 0);
    EXPECT_EQ(capture->CountLevel(engine::LogLevel::Warning), 0);
    EXPECT_EQ(PlayerBehavior::Instance(), player);
    EXPECT_EQ(playerObject->layer, engine::Layers::NameToLayer("Player"));
    EXPECT_GT(player->MaxSpeed(), 0.0f);
    EXPECT_GT(player->Acceleration(), 0.0f);
    ASSERT_TRUE(PlayerBehavior::Storage());
    EXPECT_GT(PlayerBehavior::Storage()->Capacity(), 0);
    ASSERT_TRUE(player->GetPlayerGraphics());
    EXPECT_EQ(player->GetPlayerGraphics()->StorageNode(), &PlayerBehavior::Storage()->transform());
    EXPECT_EQ(Orvanta::Portivo::IEconomyPlayer::Live(), player);
    // The jetpack waits folded away.
    ASSERT_TRUE(player->jetpack);
    EXPECT_FALSE(player->jetpack->activeSelf());
    // The hat it wears without a store.
    engine::Transform* hat = playerObject->transform().Find("Model/Head/Hat Holder/Hard Hat");
    ASSERT_TRUE(hat);
    // The checks above hold for the template as loaded; those below are about the state after
    // Initialise.
    player->Initialise();
    EXPECT_TRUE(hat->gameObject().activeSelf());
    EXPECT_TRUE(player->GetPlayerGraphics()->GetAnimator());
    EXPECT_EQ(capture->CountLevel(engine::LogLevel::Error), 0);
}

TEST_F(PlayerTemplateTest, RunningLeavesStepMarksThatFadeBackIntoTheirPool) {
    player->Initialise();
    Step();
    // Standing still leaves no marks, so those counted below come from the run.
    EXPECT_EQ(ActiveSteps(), 0);
    Hold({RIM, 0});
    Seconds(1.0f);
    ASSERT_TRUE(player->IsRunning());
    const int running = ActiveSteps();
    EXPECT_GE(running, 2);   // a left and a right foot at least
    // Marks lie on the ground behind the feet.
    for (const auto& s : Orvanta::PoolManager::GetPoolByName("Step")->PooledObjects())
        if (s.Get() && s.Get()->activeSelf()) {
            // The stick is held to the right and the run goes toward +x, so a mark behind the
            // character has the smaller x.
            EXPECT_LT(s.Get()->transform().position().x, PlayerPos().x);
            EXPECT_NEAR(s.Get()->transform().position().y, PlayerPos().y, 0.3f);
        }
    Release();
    // Has to last through both the slowing down and the fading of the last mark; a shorter wait
    // would still find active ones.
    Seconds(2.5f);
    EXPECT_EQ(ActiveSteps(), 0);
    EXPECT_EQ(capture->CountLevel(engine::LogLevel::Error), 0);
}

TEST_F(PlayerTemplateTest, TheFirstStoredItemSetsTheCarryingPoseLateInThatFrame) {
    player->Initialise();
    // A few frames with an empty stack show that the pose stays off without any item, not just
    // before the first update.
    Step(3);
    engine::Animator* animator = player->GetPlayerGraphics()->GetAnimator();
    ASSERT_TRUE(animator);
    EXPECT_FALSE(animator->GetBool("IsCutting"));   // an empty stack never sets it
    EXPECT_FALSE(player->IsCarrying());

    GameObject* item = GameObject::Create("Box");
    item->transform().SetPosition(PlayerPos() + Vector3(2, 0, 0));
    // The item is stored between two frames. Store itself leaves the carrying flag alone; the next
    // Step runs the late update that sets it and the animator's bool.
    ASSERT_TRUE(PlayerBehavior::Store(item->AddComponent<Orvanta::Portivo::ResourceBehavior>()));
    EXPECT_FALSE(player->IsCarrying());   // not before the late update
    Step();
    EXPECT_TRUE(player->IsCarrying());
    EXPECT_TRUE(animator->GetBool("IsCutting"));
    // Thirty frames give the animator time to finish its transition; the bool changes at once, but
    // the state name follows later.
    Seconds(0.5f);
    EXPECT_EQ(animator->GetCurrentStateName(), "Carry Idle");

    // Emptying the stack takes the same path back: the flag drops in the next frame, then the
    // state returns to "Idle".
    PlayerBehavior::Storage()->Clear();
    Step();
    EXPECT_FALSE(player->IsCarrying());
    EXPECT_FALSE(animator->GetBool("IsCutting"));
    Seconds(0.5f);
    EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
    Hold({RIM, 0});
    Seconds(0.5f);
    EXPECT_EQ(animator->GetCurrentStateName(), "Run");
    // A drag to the rim is full tilt, so after half a second the run plays at its normal rate of
    // 1.
    EXPECT_NEAR(animator->GetFloat("Movement Multiplier"), 1.0f, 1e-4f);
}

TEST_F(PlayerTemplateTest, TheCameraTemplateFollowsTheCharacter) {
    // The fixture's own camera has to be gone before the template is created, otherwise there
    // would be two candidates for the main camera.
    engine::DestroyImmediate(cameraObject);
    GameObject* camera = engine::Instantiate(engine::Assets::LoadTemplate("templates/player/camera.json"));
    ASSERT_TRUE(camera);
    EXPECT_EQ(capture->CountLevel(engine::LogLevel::Error), 0);
    ASSERT_TRUE(CameraBehavior::Instance());
    Step(2);
    EXPECT_EQ(engine::Camera::main(), camera->GetComponent<engine::Camera>());
    // Initialise is not called in this test, so the camera has to find its target from the
    // character being in the scene.
    EXPECT_EQ(CameraBehavior::Target(), &playerObject->transform());
    // The camera hangs 25 m above and 20 m behind the character, about 32 m away, and has to be
    // there after two frames without easing in.
    EXPECT_NEAR(glm::length(camera->transform().position() - (PlayerPos() + Vector3(0, 25, -20))), 0.0f, 1e-3f);
}

}  // namespace
}  // namespace player_testing
