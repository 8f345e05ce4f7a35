/*
 * Gives each economy test a world of its own with real currencies, saves and triggers, and clears
 * the static state those systems keep. SetUp points assets and saves at their folders, registers
 * the component types, starts an empty save and then the currencies, in that order, because each
 * step uses the ones before it. A TestPlayer made by MakePlayer becomes the live player on Awake
 * and passes buying point calls and its frame update to PlayerBuying. Tests advance time with
 * Frames or Seconds, and SaveAndRestart checks what survives on disk.
 */
#pragma once
// A headless world with the tween runner, a fresh save, the shipped currency database and
// a stand-in for the player character (the real one joins later).

#include "engine/anim/register.h"
#include "engine/assets/assets.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/register.h"
#include "engine/platform/application.h"
#include "engine/render/scene_renderer.h"
#include "framework/currency/currencies_controller.h"
#include "framework/currency/register.h"
#include "framework/save/save_controller.h"
#include "framework/tween/tween.h"
#include "game/economy/economy_player.h"
#include "game/economy/player_buying.h"
#include "game/economy/register.h"
#include "tests/support/world_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <string>

namespace economy_test {

using namespace Orvanta;
using namespace Orvanta::Portivo;

// Stands in for the player character: registers as the live one and runs the buying update.
struct TestPlayer : engine::Component, IEconomyPlayer {
    // A test sets this by hand; it is both what IsRunning reports and what the buying update is
    // given each frame.
    bool running = false;
    int paymentSteps = 0;
    PlayerBuying buying;
    // Kept as a member so that Update hands over the same delegate each frame instead of building
    // a new one, which could allocate.
    engine::Delegate<BuyingPoint&> onStep = [this](BuyingPoint&) { ++paymentSteps; };

    void Awake() override { SetLive(this); }
    void Update() override { buying.Update(running, onStep); }
    bool IsRunning() const override { return running; }
    void EnterBuyingPoint(BuyingPoint& p) override { buying.EnterBuyingPoint(p); }
    void ExitBuyingPoint(BuyingPoint& p) override { buying.ExitBuyingPoint(p); }
};

class EconomyTest : public testing_support::WorldTest {
protected:
    // One fixed step (one trigger pass) per frame.
    static constexpr float DT = 0.02f;

    void SetUp() override {
        WorldTest::SetUp();
        // The process id and the test name together keep test processes running side by side from
        // sharing a save folder.
        dir = std::filesystem::temp_directory_path() /
              ("portivo-economy-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        engine::Application::SetAssetsPathOverride(PORTIVO_ASSETS_DIR);
        // The save folder must be set before SaveController starts below, or the test would work
        // on the save in the default location.
        engine::Application::SetPersistentDataPathOverride(dir.string());
        engine::Assets::Unload();
        engine::Layers::Reset();
        engine::RegisterPhysicsTypes();
        engine::RegisterAnimTypes();
        engine::RegisterRenderComponents();
        RegisterCurrencyTypes();
        RegisterEconomyTypes();
        SaveController::Reset();
        SaveController::Initialise(true);
        // The event is static, so handlers left by an earlier test would still be called, with
        // references to locals that no longer exist.
        CurrenciesController::OnCurrencyAmountChanged.Clear();
        engine::GameObject::Create("Tween")->AddComponent<Tween>();
        StartCurrencies();
    }
    void TearDown() override {
        // Cleared before the world goes down: test handlers capture locals of a test body that has
        // already returned, so a late currency change must not reach them.
        CurrenciesController::OnCurrencyAmountChanged.Clear();
        // The live player is a static pointer to a component that the next call destroys.
        IEconomyPlayer::SetLive(nullptr);
        WorldTest::TearDown();
        // The save system is reset only after the world is gone, so components can still reach
        // their records while they are being destroyed.
        SaveController::Reset();
        engine::Assets::Unload();
        engine::Application::SetPersistentDataPathOverride("");
        std::filesystem::remove_all(dir);
    }
    // Used at set-up and again after a restart. Each call makes a new controller, and currencies
    // points to the newest. Initialise gets null because most tests have no money panel.
    void StartCurrencies() {
        currencies = engine::GameObject::Create("Currencies")->AddComponent<CurrenciesController>();
        currencies->currenciesDatabase = engine::Assets::Load<CurrenciesDatabase>("data/economy/currencies_database.json");
        currencies->Initialise(nullptr);
    }
    // Writes the save and starts the save system and currencies again from the file.
    void SaveAndRestart() {
        // ForceSave has to come before Reset, which drops the records in memory. Initialise(false)
        // then reads the file instead of starting empty. Record pointers fetched earlier should be
        // fetched again afterwards.
        SaveController::ForceSave();
        SaveController::Reset();
        SaveController::Initialise(false);
        StartCurrencies();
    }
    static int Money() { return CurrenciesController::Get(Currency::Type::Money); }
    static void SetMoney(int v) { CurrenciesController::Set(Currency::Type::Money, v, true); }

    void Frames(int n = 1) { Step(n, DT); }
    // Rounds to whole steps of 0.02 s, so 0.3 s is 15 frames.
    void Seconds(float s) { Frames(static_cast<int>(s / DT + 0.5f)); }

    // The Player layer and the capsule are what triggers react to. With withPlayer false the body
    // is still made but has no TestPlayer, and the result is null.
    TestPlayer* MakePlayer(engine::Vector3 at, bool withPlayer = true) {
        engine::GameObject* g = engine::GameObject::Create("Player");
        g->layer = engine::Layers::NameToLayer("Player");
        g->transform().SetPosition(at);
        auto* c = g->AddComponent<engine::CapsuleCollider>();
        c->SetRadius(0.4f);
        c->SetHeight(1.8f);
        return withPlayer ? g->AddComponent<TestPlayer>() : nullptr;
    }
    static void Move(engine::Component* c, engine::Vector3 to) { c->transform().SetPosition(to); }

    std::filesystem::path dir;
    CurrenciesController* currencies = nullptr;
};

}  // namespace economy_test
