// Currency model flights: the simple stream and the curved one, following a moving target,
// stopping, and PlayAnimation with and without an animation set.
#include "framework/currency/currency_animation.h"

#include <unistd.h>

#include <filesystem>

#include "engine/assets/assets.h"
#include "engine/core/game_object.h"
#include "engine/platform/application.h"
#include "engine/render/scene_renderer.h"
#include "framework/currency/currencies_controller.h"
#include "framework/currency/register.h"
#include "framework/save/save_controller.h"
#include "tests/support/world_fixture.h"

using namespace Orvanta;
using engine::GameObject;
using engine::Vector3;

namespace {

// Builds a currency controller without any UI, a start point at the origin and a target 10 units
// along x. The simple animation is set up in code with round numbers, so the tests can work out
// where each model is at a given time.
class CurrencyAnimationTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        dir = std::filesystem::temp_directory_path() / ("portivo-currency-anim-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        engine::Application::SetAssetsPathOverride(PORTIVO_ASSETS_DIR);
        engine::Application::SetPersistentDataPathOverride(dir.string());
        engine::Assets::Unload();
        engine::RegisterRenderComponents();
        RegisterCurrencyTypes();
        SaveController::Reset();
        SaveController::Initialise(true);
        controller = GameObject::Create("Currencies")->AddComponent<CurrenciesController>();
        controller->currenciesDatabase =
            engine::Assets::Load<CurrenciesDatabase>("data/economy/currencies_database.json");
        // No UI controller is passed: flights need only the currency's model pool, not its panels.
        controller->Initialise(nullptr);
        from = GameObject::Create("From");
        to = GameObject::Create("To");
        to->transform().SetPosition({10, 0, 0});
        simple.duration = 0.5f;
        simple.delay = 0.1f;
        // With linear easing x grows evenly, so half the flight time puts a model at x = 5.
        simple.movementEasing = Ease::Type::Linear;
    }
    void TearDown() override {
        // The world goes first, while the assets and save records its components use still exist.
        WorldTest::TearDown();
        SaveController::Reset();
        engine::Assets::Unload();
        engine::Application::SetPersistentDataPathOverride("");
        std::filesystem::remove_all(dir);
    }
    void Seconds(float s) { Step(static_cast<int>(s * 60.0f + 0.5f)); }
    static int FlyingModels() {
        int n = 0;
        // A model in flight is an active object of the Money pool and a returned one is inactive,
        // so counting active objects gives the models in the air. The null check skips entries
        // whose object has been destroyed.
        for (const auto& m : CurrenciesController::GetCurrency(Currency::Type::Money)->GetPool()->PooledObjects())
            if (m.Get() && m.Get()->activeSelf()) ++n;
        return n;
    }
    struct Counts {
        int items = 0, done = 0;
    };
    // The handlers hold a reference to n, so n has to stay alive for as long as the flight can
    // raise events.
    void Count(CurrencyAnimationCase& c, Counts& n) {
        c.OnItemMovementCompleted += [&n] { ++n.items; };
        c.OnAnimationCompleted += [&n] { ++n.done; };
    }

    std::filesystem::path dir;
    CurrenciesController* controller = nullptr;
    GameObject* from = nullptr;
    GameObject* to = nullptr;
    CurrencyAnimationSimple simple;
};

TEST_F(CurrencyAnimationTest, TheSimpleStreamSendsOneModelPerDelayAlongTheEasedLineWithItsHeightCurve) {
    // Each key starts with its time and value: 0 at the start, 2 half way, 0 at the end. The
    // models should rise to 2 and come down on the target.
    simple.movementCurve.keys = {{0, 0, 0, 0}, {0.5f, 2, 0, 0}, {1, 0, 0, 0}};
    auto flight = simple.Play(from->transform(), to->transform(), Currency::Type::Money, 3, false);
    ASSERT_NE(flight, nullptr);
    Counts n;
    Count(*flight, n);
    EXPECT_EQ(FlyingModels(), 0) << "it waits its delay first";
    // Models leave about 0.1, 0.2 and 0.3 s after the start. The checks at roughly 0.12, 0.22 and
    // 0.32 s each fall just after a launch, and no 0.5 s flight has ended by the last one.
    Seconds(0.12f);
    EXPECT_EQ(FlyingModels(), 1);
    Seconds(0.1f);
    EXPECT_EQ(FlyingModels(), 2);
    Seconds(0.1f);
    EXPECT_EQ(FlyingModels(), 3);
    EXPECT_EQ(n.items, 0);

    // The first model, half way: half way along x, lifted by the curve's top.
    bool seenMid = false;
    for (const auto& m : CurrenciesController::GetCurrency(Currency::Type::Money)->GetPool()->PooledObjects()) {
        GameObject* o = m.Get();
        if (!o || !o->activeSelf()) continue;
        const Vector3 p = o->transform().position();
        // After about 0.32 s the first model has flown some 0.22 of its 0.5 s, near x = 4.3, while
        // the second is near 2.3. The window therefore picks out the first alone, and the
        // tolerance of 0.4 allows for it not being exactly at the top.
        if (p.x > 4.0f && p.x < 6.0f) {
            EXPECT_NEAR(p.y, 2.0f, 0.4f);
            seenMid = true;
        }
    }
    EXPECT_TRUE(seenMid);
    // The last model leaves near 0.3 s and lands near 0.8 s; by now about 1 s has passed.
    Seconds(0.7f);
    EXPECT_EQ(n.items, 3);
    EXPECT_EQ(n.done, 1);
    EXPECT_FALSE(flight->IsPlaying());
    EXPECT_EQ(FlyingModels(), 0) << "every model went back to the pool";
}

TEST_F(CurrencyAnimationTest, TheCurvedStreamFliesAmountModelsPerUnitAndHomesOntoAMovingTarget) {
    CurrencyAnimationBezier curved;
    curved.delay = 0.05f;
    // Two models per unit for 3 units make the 6 arrivals expected below.
    curved.amount = 2;
    curved.durationRange = {0.4f, 0.6f};
    auto flight = curved.Play(from->transform(), to->transform(), Currency::Type::Money, 3, true);
    ASSERT_NE(flight, nullptr);
    Counts n;
    Count(*flight, n);
    Seconds(0.3f);
    // The target moves while the models are in the air: even the shortest flight of 0.4 s cannot
    // have ended 0.3 s after the start. A flight aimed at the old position would miss.
    to->transform().SetPosition({0, 0, 20});
    float nearest = 1e9f;
    // At most 2 s of frames, so a flight that never completes fails the checks below and does not
    // hang the test.
    for (int f = 0; f < 120 && n.done == 0; ++f) {
        Step();
        for (const auto& m : CurrenciesController::GetCurrency(Currency::Type::Money)->GetPool()->PooledObjects())
            if (m.Get() && m.Get()->activeSelf())
                nearest = std::min(nearest, glm::length(m.Get()->transform().position() - Vector3(0, 0, 20)));
    }
    EXPECT_EQ(n.items, 6);
    EXPECT_EQ(n.done, 1);
    EXPECT_LT(nearest, 1.0f) << "the models reached the target where it went";
    EXPECT_EQ(FlyingModels(), 0);
}

TEST_F(CurrencyAnimationTest, AStoppedAnimationRaisesNothingAndGivesItsModelsBack) {
    auto flight = simple.Play(from->transform(), to->transform(), Currency::Type::Money, 5, false);
    ASSERT_NE(flight, nullptr);
    Counts n;
    Count(*flight, n);
    // Five models at 0.1 s apart: after 0.3 s some are flying and others are still to be sent, so
    // stopping has to deal with both.
    Seconds(0.3f);
    ASSERT_GT(FlyingModels(), 0);
    flight->Stop();
    EXPECT_EQ(FlyingModels(), 0);
    flight.reset();  // the running routine keeps the case alive until it has ended
    // Longer than the whole stream would take, about 5 * 0.1 + 0.5 = 1 s, so a late launch or
    // arrival would be noticed.
    Seconds(1.5f);
    EXPECT_EQ(n.items, 0);
    EXPECT_EQ(n.done, 0);
    EXPECT_EQ(FlyingModels(), 0);
}

TEST_F(CurrencyAnimationTest, PlayAnimationPlaysTheControllersAnimationAndOnlyLogsWithoutOne) {
    {
        engine::LogCapture log;
        EXPECT_EQ(
            CurrenciesController::PlayAnimation(from->transform(), to->transform(), Currency::Type::Money, 1, false),
            nullptr);
        EXPECT_TRUE(log.Contains("no currency animation"));
    }
    // Assigned after Initialise on purpose: the controller looks at the field when asked to play.
    controller->defaultAnimation = engine::Assets::Load<CurrencyAnimation>("data/economy/currency_animation.json");
    // The asset is loaded through its base type, so the cast confirms that the type named in the
    // file was the one created.
    ASSERT_NE(dynamic_cast<CurrencyAnimationBezier*>(controller->defaultAnimation), nullptr);
    auto flight =
        CurrenciesController::PlayAnimation(from->transform(), to->transform(), Currency::Type::Money, 2, false);
    ASSERT_NE(flight, nullptr);
    Counts n;
    Count(*flight, n);
    Seconds(2.0f);
    EXPECT_EQ(n.items, 4) << "two models per unit";
    EXPECT_EQ(n.done, 1);
}

}  // namespace
