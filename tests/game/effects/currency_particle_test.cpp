// Money icons flying from the character into the zone it pays: the arc's length in time, homing
// onto a moving target, and the icons going back to the currency's pool.

#include "engine/assets/assets.h"
#include "engine/core/game_object.h"
#include "engine/platform/application.h"
#include "engine/render/scene_renderer.h"
#include "framework/currency/currencies_controller.h"
#include "framework/currency/register.h"
#include "framework/pool/pool_manager.h"
#include "framework/pool/register.h"
#include "framework/save/save_controller.h"
#include "framework/tween/tween.h"
#include "game/effects/currency_particle_system.h"
#include "tests/support/world_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

using namespace Orvanta;
using namespace Orvanta::Portivo;
using engine::GameObject;
using engine::Vector3;

// Builds the least a flying icon needs: save, currencies with their pools, a tween runner, and a
// plain transform as the target.
class CurrencyParticleTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The process id keeps test runs going on side by side out of each other's save folder.
        dir = std::filesystem::temp_directory_path() / ("portivo-effects-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        engine::Application::SetPersistentDataPathOverride(dir.string());
        engine::Application::SetAssetsPathOverride(PORTIVO_ASSETS_DIR);
        engine::Assets::Unload();
        engine::RegisterRenderComponents();
        RegisterPoolTypes();
        RegisterCurrencyTypes();
        SaveController::Reset();
        SaveController::Initialise(true);
        GameObject::Create("Tween")->AddComponent<Tween>();
        auto* pools = GameObject::Create("Pools");
        // Kept inactive until objectsContainer is set, so the manager does not wake without it.
        pools->SetActive(false);
        pools->AddComponent<PoolManager>()->objectsContainer = &pools->transform();
        pools->SetActive(true);
        auto* currencies = GameObject::Create("Currencies")->AddComponent<CurrenciesController>();
        currencies->currenciesDatabase = engine::Assets::Load<CurrenciesDatabase>("data/economy/currencies_database.json");
        // Comes after the pools and the save are up, as the icons are drawn from pools and the
        // amounts live in the save.
        currencies->Initialise(nullptr);
        flights = GameObject::Create("Player")->AddComponent<CurrencyParticleSystem>();
        // A flat curve holds the scale at 1 from start to end.
        flights->scaleCurve.keys = {{0.0f, 1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}};
        zone = &GameObject::Create("Zone")->transform();
    }
    // The world goes first, while the save and the assets it refers to still exist; the folder is
    // deleted last.
    void TearDown() override {
        WorldTest::TearDown();
        SaveController::Reset();
        engine::Assets::Unload();
        engine::Application::SetPersistentDataPathOverride("");
        std::filesystem::remove_all(dir);
    }

    std::filesystem::path dir;
    CurrencyParticleSystem* flights = nullptr;
    engine::Transform* zone = nullptr;
};

TEST_F(CurrencyParticleTest, AnIconArcsIntoAZoneThatMovesAndGoesBackToItsPool) {
    zone->SetPosition({10, 0, 0});
    flights->SpawnParticle(CurrencyType::Money, Vector3(0, 2, 0), *zone);
    ASSERT_EQ(flights->particles.size(), 1u);
    const CurrencyParticleCase& c = flights->particles[0];
    // Taken now, because the case is removed from the list on arrival and the reference to it must
    // not be used after that.
    GameObject* icon = c.particle.Get();
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->activeSelf());
    // From (0, 2, 0) to (10, 0, 0) the distance is the root of 100 + 4, about 10.2, which gives
    // about 5.1 s.
    EXPECT_NEAR(c.duration, 0.5f * std::sqrt(104.0f), 1e-4f) << "half a second per unit to the zone";
    // The middle point of the arc lies halfway across, 5 of the 10 units; its height may vary
    // within the range below.
    EXPECT_NEAR(glm::length(c.key1 - Vector3(0, c.key1.y, 0)), 5.0f, 1e-3f);
    EXPECT_GE(c.key1.y, 3.0f);
    EXPECT_LE(c.key1.y, 7.0f);

    const float duration = c.duration;
    // 152 steps, about half the flight.
    Step(static_cast<int>(duration * 60.0f * 0.5f));
    zone->SetPosition({20, 0, 5});  // the zone moves away mid-flight
    // 150 more make 302 of roughly 306, so the icon is still in the air but close.
    Step(static_cast<int>(duration * 60.0f * 0.5f) - 2);
    ASSERT_EQ(flights->particles.size(), 1u);
    EXPECT_LT(engine::math::Distance(icon->transform().position(), zone->position()), 1.0f) << "it homes onto the zone";
    // Reaches step 306, or 5.1 s, just past the duration of 5.099 s.
    Step(4);
    EXPECT_TRUE(flights->particles.empty());
    EXPECT_FALSE(icon->activeSelf()) << "back in the pool";
}

TEST_F(CurrencyParticleTest, AnIconSpawnedOnItsTargetIsGoneTheNextFrameAndManyFlyAtOnce) {
    zone->SetPosition({0, 2, 0});
    flights->SpawnParticle(CurrencyType::Money, Vector3(0, 2, 0), *zone);
    // No distance means no duration, so progress along the arc must not depend on dividing by it.
    EXPECT_FLOAT_EQ(flights->particles[0].duration, 0.0f);
    Step();
    EXPECT_TRUE(flights->particles.empty());

    zone->SetPosition({4, 0, 3});
    for (int i = 0; i < 30; ++i) {
        flights->SpawnParticle(CurrencyType::Money, Vector3(0, 2, 0), *zone);
        Step();
    }
    EXPECT_GT(flights->particles.size(), 1u);
    // From (0, 2, 0) to (4, 0, 3) is about 5.39 units, or 2.7 s, so three seconds are enough even
    // for the last icon.
    Step(3 * 60);
    EXPECT_TRUE(flights->particles.empty());
}

}  // namespace
