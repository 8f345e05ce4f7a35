// Running, leaving step marks, paying a zone and being followed by the camera happen every
// frame; once pools and tweens have warmed up none of it may allocate.
#include "engine/anim/register.h"
#include "engine/assets/assets.h"
#include "engine/nav/nav_registration.h"
#include "engine/particles/register.h"
#include "engine/physics/register.h"
#include "engine/render/scene_renderer.h"
#include "framework/pool/pool_manager.h"
#include "framework/pool/register.h"
#include "game/player/camera_behavior.h"
#include "game/player/register.h"
#include "tests/game/player/player_fixture.h"
#include "tests/support/alloc_counter.h"


namespace player_testing {
namespace {

class PlayerFrameAllocationTest : public PlayerWorld {};

TEST_F(PlayerFrameAllocationTest, RunningPayingAndFollowingAllocateNothing) {
    engine::RegisterPhysicsTypes();
    engine::RegisterAnimTypes();
    engine::RegisterRenderComponents();
    engine::RegisterNavigationComponents();
    engine::RegisterParticleTypes();
    Orvanta::RegisterPoolTypes();
    Orvanta::Portivo::RegisterPlayerCharacterTypes();
    Deck(-200, 200, -10, 10);
    BuildNav();
    GameObject::Create("Pool Manager")->AddComponent<Orvanta::PoolManager>();
    Orvanta::PoolManager::AddPool(
        Orvanta::PoolSettings("Step", engine::Assets::LoadTemplate("templates/player/step.json"), 4, true));
    playerObject = engine::Instantiate(engine::Assets::LoadTemplate("templates/player/player.json"), Vector3(-150, 0, 0),
                                       engine::math::Identity());
    player = playerObject->GetComponent<PlayerBehavior>();
    ASSERT_TRUE(player);
    player->Initialise();
    cameraObject->AddComponent<Orvanta::Portivo::CameraBehavior>();
    UseMoney(1000000);
    FakeZone* zone = Zone(200000);   // 1,000 a frame
    player->EnterBuyingPoint(*zone);
    zone->payments.reserve(1000);

    Step();   // standing still activates the zone
    Hold({RIM, 0});
    Seconds(2.0f);   // pools of step marks and tweens warm up (a zone fills in 200 frames)
    ASSERT_TRUE(player->IsRunning());
    const size_t paidBefore = zone->payments.size();

    const long before = testing_support::AllocationCount();
    Seconds(1.0f);
    const long during = testing_support::AllocationCount() - before;

    EXPECT_EQ(during, 0);
    EXPECT_EQ(zone->payments.size(), paidBefore + 60);   // paid every frame while walking
    EXPECT_TRUE(player->IsRunning());
}

}  // namespace
}  // namespace player_testing
