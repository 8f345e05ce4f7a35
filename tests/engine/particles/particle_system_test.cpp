/*
 * Tests the particle system's emission, bursts, lifetimes, curves, spaces and memory use by
 * counting and inspecting live particles after a known number of frames. Tests start from settings
 * that emit nothing and barely age, then switch on just what they examine. The helper clears what
 * the component emitted on creation, applies the settings and starts playing. From there the world
 * is stepped in frames of 1/64 s, or the system is simulated directly. The list of live systems is
 * static, so it is also checked when systems are disabled or their world is destroyed.
 */
#include "tests/support/alloc_counter.h"
#include "engine/particles/particle_system.h"

#include "engine/core/transform.h"
#include "tests/support/world_fixture.h"

#include <gtest/gtest.h>

#include <ostream>

#include <atomic>
#include <cstdlib>
#include <new>


namespace {

using engine::GameObject;
using engine::ParticleSettings;
using engine::ParticleSpace;
using engine::ParticleSystem;
using engine::Vector3;

// Frames of 1/64 s keep the arithmetic exact.
constexpr float DT = 1.0f / 64.0f;

// Long-lived, motionless particles unless a test says otherwise.
ParticleSettings Still() {
    ParticleSettings s;
    s.rateOverTime = 0;
    // A life of 100 s outlasts these tests, so counts reflect births alone. The cap of 1000 is
    // likewise high enough to stay out of the way.
    s.startLifetime = 100.0f;
    s.startSpeed = 0.0f;
    s.shape = engine::ParticleShape::Point;
    s.maxParticles = 1000;
    return s;
}

class ParticleSystemTest : public testing_support::WorldTest {
protected:
    ParticleSystem* Make(const ParticleSettings& s, bool play = true) {
        GameObject* g = GameObject::Create("Effect");
        auto* ps = g->AddComponent<ParticleSystem>();
        ps->Stop();  // playOnAwake ran with the defaults
        // Stopping leaves live particles in place, so they have to be removed separately or they
        // would be added to every count.
        ps->Clear();
        ps->SetSettings(s);
        if (play) ps->Play();
        return ps;
    }
};

TEST_F(ParticleSystemTest, EmitsAtTheConfiguredRate) {
    ParticleSettings s = Still();
    s.rateOverTime = 16;
    ParticleSystem* ps = Make(s);
    // At 16 per second one particle is born every 4 frames: 64 frames give 16, and the 32 after
    // them give 8 more, 24 in all.
    Step(64, DT);
    EXPECT_EQ(ps->particleCount(), 16);
    Step(32, DT);
    EXPECT_EQ(ps->particleCount(), 24);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(static_cast<int>(ps->particles().size()), 24);
}

TEST_F(ParticleSystemTest, ParticlesDieAtTheirLifetimeAndAOneShotSystemThenStops) {
    ParticleSettings s = Still();
    s.looping = false;
    s.duration = 0.25f;
    s.startLifetime = 0.5f;
    s.bursts = {{0.0f, 5}};
    ParticleSystem* ps = Make(s);
    Step(1, DT);  // born at age 0
    EXPECT_EQ(ps->particleCount(), 5);
    Step(31, DT);  // age 31/64 < 0.5
    EXPECT_EQ(ps->particleCount(), 5);
    // The cycle of 0.25 s ended after 16 frames, so emission is over. The system still counts as
    // playing until its last particle has died.
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());
    Step(1, DT);  // age 0.5
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleSystemTest, StopLetsLiveParticlesFinish) {
    ParticleSettings s = Still();
    s.rateOverTime = 16;
    s.startLifetime = 1.0f;
    ParticleSystem* ps = Make(s);
    Step(64, DT);
    const int live = ps->particleCount();
    ASSERT_GT(live, 10);
    ps->Stop();
    // An explicit stop ends playing at once, even with particles alive. Only IsAlive tells that
    // something is still visible, in contrast to a one-shot that runs out by itself.
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->IsAlive());
    int previous = live;
    // 64 frames last exactly one lifetime, so even a particle born just before the stop is gone at
    // the end.
    for (int i = 0; i < 64; ++i) {
        Step(1, DT);
        EXPECT_LE(ps->particleCount(), previous) << "emitted after Stop, frame " << i;
        previous = ps->particleCount();
    }
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleSystemTest, ClearEmptiesButKeepsEmitting) {
    ParticleSettings s = Still();
    s.rateOverTime = 16;
    ParticleSystem* ps = Make(s);
    Step(64, DT);
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->particles().empty());
    EXPECT_TRUE(ps->isPlaying());
    Step(16, DT);
    // 16 frames at 16 per second bring 4 new particles, so clearing did not interrupt emission.
    EXPECT_EQ(ps->particleCount(), 4);
}

struct BurstCase {
    const char* what;
    int frames;
    float dt;
    int expected;
    friend void PrintTo(const BurstCase& c, std::ostream* os) { *os << c.what; }
};

class ParticleBursts : public ParticleSystemTest, public ::testing::WithParamInterface<BurstCase> {};

// Bursts at 0 (3) and 0.25 (2) in a 0.5 s loop fire once per cycle however time is cut.
TEST_P(ParticleBursts, FireOncePerCycle) {
    const BurstCase& c = GetParam();
    ParticleSettings s = Still();
    s.duration = 0.5f;
    s.bursts = {{0.25f, 2}, {0.0f, 3}};  // out of order on purpose
    ParticleSystem* ps = Make(s);
    // Simulate is called directly so that zero-length and very long frames reach the system
    // exactly as given.
    for (int i = 0; i < c.frames; ++i) ps->Simulate(c.dt);
    EXPECT_EQ(ps->particleCount(), c.expected) << c.what;
}

// A burst fires when its time lies in a frame's span, start included and end excluded. A
// zero-length frame therefore fires nothing, and 64 small frames stop just short of the burst at
// 1.0. A frame of 0.99 s covers 0, 0.25, 0.5 and 0.75, so 3 + 2 + 3 + 2 = 10. Three frames of
// 0.375 s reach 1.125 and add the burst at 1.0, which makes 13.
INSTANTIATE_TEST_SUITE_P(Cases, ParticleBursts,
                         ::testing::Values(BurstCase{"first frame", 1, DT, 3}, BurstCase{"zero-length first frame", 1, 0.0f, 0},
                                           BurstCase{"half a cycle", 32, DT, 5}, BurstCase{"two cycles in small frames", 64, DT, 10},
                                           BurstCase{"two cycles in one long frame", 1, 0.99f, 10},
                                           BurstCase{"three quarter frames", 3, 0.375f, 13}));

TEST_F(ParticleSystemTest, MaxParticlesCapsEmission) {
    ParticleSettings s = Still();
    s.maxParticles = 7;
    s.bursts = {{0.0f, 20}};
    ParticleSystem* ps = Make(s);
    Step(1, DT);
    EXPECT_EQ(ps->particleCount(), 7);
    // The cap holds for manual emission as well as for bursts: with 7 alive there is no room for
    // any of these 3.
    ps->Emit(3);
    EXPECT_EQ(ps->particleCount(), 7);
}

TEST_F(ParticleSystemTest, PlayWhilePlayingDoesNotRestartTheCycle) {
    ParticleSettings s = Still();
    s.duration = 1.0f;
    s.bursts = {{0.0f, 4}};
    ParticleSystem* ps = Make(s);
    Step(8, DT);
    // A restart here would fire the burst at time 0 again and leave 8 particles instead of 4.
    ps->Play();
    Step(8, DT);
    EXPECT_EQ(ps->particleCount(), 4);
    ps->Stop();
    ps->Play();  // a stopped system restarts its cycle; live particles stay
    Step(1, DT);
    EXPECT_EQ(ps->particleCount(), 8);
}

TEST_F(ParticleSystemTest, DeactivationStopsAndClearsAndActivationPlaysOnAwake) {
    ParticleSettings s = Still();
    s.rateOverTime = 16;
    ParticleSystem* ps = Make(s);
    Step(16, DT);
    ASSERT_GT(ps->particleCount(), 0);
    ps->gameObject().SetActive(false);
    // Deactivation is harsher than Stop: the live particles vanish at once and the system leaves
    // the live list.
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ParticleSystem::LiveSystems().empty());
    ps->gameObject().SetActive(true);
    EXPECT_TRUE(ps->isPlaying());
    ps->playOnAwake = false;
    ps->gameObject().SetActive(false);
    ps->gameObject().SetActive(true);
    EXPECT_FALSE(ps->isPlaying());
    Step(16, DT);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleSystemTest, LiveListFollowsActivationAndDestruction) {
    ParticleSystem* a = Make(Still());
    ParticleSystem* b = Make(Still());
    EXPECT_EQ(ParticleSystem::LiveSystems().size(), 2u);
    // Disabling the component alone is enough to take it off the list; its object stays active.
    b->SetEnabled(false);
    ASSERT_EQ(ParticleSystem::LiveSystems().size(), 1u);
    EXPECT_EQ(ParticleSystem::LiveSystems()[0], a);
    engine::World::Current().Destroy(&a->gameObject());
    Step(1, DT);
    EXPECT_TRUE(ParticleSystem::LiveSystems().empty());
}

TEST_F(ParticleSystemTest, SystemsOfADestroyedWorldLeaveTheLiveList) {
    {
        engine::World other;
        engine::World::SetCurrent(&other);
        Make(Still());
        EXPECT_EQ(ParticleSystem::LiveSystems().size(), 1u);
        // The fixture's world becomes current again before the inner one is destroyed at the end
        // of this scope, so the current world never refers to a dead object.
        engine::World::SetCurrent(world.get());
    }
    EXPECT_TRUE(ParticleSystem::LiveSystems().empty());
    ParticleSettings s = Still();
    s.rateOverTime = 64;
    ParticleSystem* ps = Make(s);  // this world's hook still runs
    Step(4, DT);
    // At 64 per second one particle is born per frame. The count of 4 shows that destroying the
    // other world did not stop updates in this one.
    EXPECT_EQ(ps->particleCount(), 4);
}

TEST_F(ParticleSystemTest, LocalParticlesMoveWithTheTransformAndWorldOnesStay) {
    for (ParticleSpace space : {ParticleSpace::Local, ParticleSpace::World}) {
        ParticleSettings s = Still();
        s.simulationSpace = space;
        s.bursts = {{0.0f, 1}};
        ParticleSystem* ps = Make(s);
        ps->transform().SetPosition({1, 2, 3});
        Step(1, DT);
        ASSERT_EQ(ps->particleCount(), 1);
        EXPECT_NEAR(glm::distance(ps->particles()[0].position, Vector3(1, 2, 3)), 0.0f, 1e-5f);
        ps->transform().SetPosition({5, 2, 3});
        Step(1, DT);
        // Positions are reported in world coordinates for both spaces. The local particle follows
        // the object from x = 1 to 5, and the world one stays where it was born.
        Vector3 expected = space == ParticleSpace::Local ? Vector3(5, 2, 3) : Vector3(1, 2, 3);
        EXPECT_NEAR(glm::distance(ps->particles()[0].position, expected), 0.0f, 1e-5f) << static_cast<int>(space);
    }
}

TEST_F(ParticleSystemTest, GravityAndOverLifetimeCurvesShapeTheOutput) {
    ParticleSettings s = Still();
    s.simulationSpace = ParticleSpace::World;
    s.gravity = {0, -10, 0};
    s.looping = false;
    s.startLifetime = 2.0f;
    s.startSize = 0.4f;
    s.startColor = engine::Color(1, 0.5f, 0.25f, 1);
    s.sizeOverLifetime = {{0.0f, 1.0f}, {1.0f, 0.0f}};
    s.colorOverLifetime = {{0.0f, engine::Color(1)}, {1.0f, engine::Color(1, 1, 1, 0)}};
    s.bursts = {{0.0f, 1}};
    ParticleSystem* ps = Make(s);
    Step(1, DT);  // born
    Step(64, DT);  // one second old: half its life
    ASSERT_EQ(ps->particleCount(), 1);
    const auto& p = ps->particles()[0];
    // After one second the exact fall is 10 / 2 = 5 units. Stepping by 1/64 s shifts that by about
    // 0.08, well within the tolerance.
    EXPECT_NEAR(p.position.y, -5.0f, 0.2f);  // y = -g t^2 / 2, stepped
    EXPECT_NEAR(p.position.x, 0.0f, 1e-5f);
    // Halfway through its life the size curve stands at 0.5, so 0.4 becomes 0.2. The colour curve
    // multiplies the start colour in the same way: red and green keep their values and alpha drops
    // to 0.5.
    EXPECT_NEAR(p.size, 0.2f, 1e-4f);
    EXPECT_NEAR(p.color.r, 1.0f, 1e-5f);
    EXPECT_NEAR(p.color.g, 0.5f, 1e-5f);
    EXPECT_NEAR(p.color.a, 0.5f, 1e-4f);
}

TEST_F(ParticleSystemTest, EmissionFollowsTheConeOfTheSystem) {
    ParticleSettings s = Still();
    s.shape = engine::ParticleShape::Cone;
    s.angle = 20.0f;
    // With no radius the particles are born at a single point, the origin here, so a particle's
    // position also gives its direction of flight.
    s.radius = 0.0f;
    s.startSpeed = 1.0f;
    s.simulationSpace = ParticleSpace::World;
    s.bursts = {{0.0f, 200}};
    ParticleSystem* ps = Make(s);
    ps->transform().SetRotation(engine::math::Euler({90, 0, 0}));  // local +Y now points along +Z
    Step(1, DT);
    // After the first step the particles have age 0 and have not left the origin, where they have
    // no direction to normalize. The second step moves them.
    Step(1, DT);
    ASSERT_EQ(ps->particleCount(), 200);
    const Vector3 axis = ps->transform().up();
    for (const auto& p : ps->particles()) {
        Vector3 d = glm::normalize(p.position);
        EXPECT_GE(glm::dot(d, axis), std::cos(glm::radians(20.0f)) - 1e-4f);
    }
}

TEST_F(ParticleSystemTest, SimulatedFramesDoNotAllocate) {
    ParticleSettings s = Still();
    s.rateOverTime = 200;
    s.startLifetime = 0.5f;
    s.bursts = {{0.0f, 30}};
    s.sizeOverLifetime = {{0.0f, 1.0f}, {1.0f, 0.0f}};
    ParticleSystem* ps = Make(s);
    // A second system in world space makes the count cover both simulation spaces.
    Make(s)->settings.simulationSpace = ParticleSpace::World;
    // These frames come before the baseline, so allocations made while starting up are left out.
    // Stop, Play, Emit and Clear fall inside the measured stretch and must not allocate either.
    Step(10, DT);
    long before = testing_support::AllocationCount();
    Step(120, DT);
    ps->Stop();
    ps->Play();
    ps->Emit(5);
    ps->Clear();
    Step(10, DT);
    EXPECT_EQ(testing_support::AllocationCount(), before);
}

TEST_F(ParticleSystemTest, RaisingMaxParticlesAtRunTimeResizesOnce) {
    ParticleSettings s = Still();
    s.maxParticles = 2;
    s.rateOverTime = 64;
    ParticleSystem* ps = Make(s);
    Step(4, DT);
    EXPECT_EQ(ps->particleCount(), 2);
    ps->settings.maxParticles = 50;
    Step(4, DT);
    // One particle is born per frame, so 4 frames add 4 to the 2 already there. Births lost to the
    // old cap are not made up later.
    EXPECT_EQ(ps->particleCount(), 6);
}

TEST_F(ParticleSystemTest, ZeroDurationSetAtRunTimeDoesNotHang) {
    ParticleSettings s = Still();
    s.bursts = {{0.0f, 1}};
    ParticleSystem* ps = Make(s);
    // The fields are written directly, after playing has begun, so the system itself has to cope
    // with a cycle of no length. The burst of one then repeats so often that only the cap of 10
    // limits the count.
    ps->settings.duration = 0.0f;
    ps->settings.maxParticles = 10;
    Step(2, DT);
    EXPECT_EQ(ps->particleCount(), 10);
}

}  // namespace
