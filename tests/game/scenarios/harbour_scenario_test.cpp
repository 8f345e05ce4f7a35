// The harbour as a player meets it: the real boot and game scenes, headless, the character
// steered only through the joystick (the autoplay bot's finger), outcomes read from the scene.

#include "app/batch_step.h"
#include "app/registration.h"
#include "engine/assets/assets.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/audio/audio.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/nav/nav_mesh.h"
#include "engine/platform/application.h"
#include "framework/ads/ads_manager.h"
#include "framework/currency/currencies_controller.h"
#include "framework/init/initialiser.h"
#include "framework/pool/pool_manager.h"
#include "framework/save/save_controller.h"
#include "framework/save/save_records.h"
#include "game/autoplay/autoplay_bot.h"
#include "game/cargo/player_storage_behavior.h"
#include "game/cargo/resource_pile_behavior.h"
#include "game/economy/money_stack_behaviour.h"
#include "game/economy/upgrade_purchase_zone_behavior.h"
#include "game/flow/game_controller.h"
#include "game/flow/harbour_look.h"
#include "game/flow/harbour_notices.h"
#include "engine/particles/particle_system.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/water_surface.h"
#include "engine/ui/text.h"
#include "game/flow/level_controller.h"
#include "game/flow/publisher_sdk.h"
#include "game/coffee/coffee_point_behavior.h"
#include "game/ui/ui_game.h"
#include "game/ui/ui_main_menu.h"
#include "framework/ui/ui_controller.h"
#include "game/ui/world_follow_button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/rect_transform_utility.h"
#include "game/flow/seaport_behavior.h"
#include "game/pier/car_behavior.h"
#include "game/pier/pier_behavior.h"
#include "game/pier/ship_behavior.h"
#include "game/pier/ship_pile_complex.h"
#include "game/player/camera_behavior.h"
#include "game/player/player_behavior.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/ui/text.h"
#include "framework/currency/currencies_helper.h"
#include "game/flow/next_level_zone.h"
#include "game/tutorial/edge_pointer_behavior.h"
#include "game/tutorial/first_level_tutorial.h"
#include "game/tutorial/next_level_pointer_behavior.h"
#include "game/tutorial/tutorial_arrow_behavior.h"
#include "game/upgrades/base_upgrade.h"
#include "game/upgrades/upgrades.h"
#include "game/upgrades/upgrades_controller.h"
#include "game/workers/worker_behavior.h"
#include "game/workers/workers_manager.h"
#include "tests/support/world_fixture.h"
#include "tests/support/harbour_boot.h"

#include <unistd.h>

#include <chrono>
#include <thread>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace Orvanta;
using namespace Orvanta::Portivo;
using engine::Vector3;

constexpr int RESOURCE_KINDS = 17;

int Total(const StorageBehavior* s) {
    if (!s) return 0;
    int n = 0;
    for (int k = 0; k < RESOURCE_KINDS; ++k) n += s->Count(static_cast<ResourceType>(k));
    return n;
}

int Money() { return CurrenciesController::Get(Currency::Type::Money); }

float FlatDistance(const Vector3& a, const Vector3& b) {
    return glm::distance(engine::Vector2(a.x, a.z), engine::Vector2(b.x, b.z));
}

class HarbourTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              ("portivo-harbour-" + std::to_string(::getpid()) + "-" + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::Application::SetPersistentDataPathOverride(dir.string());
        engine::Application::isHeadless = true;
        portivo::RegisterAllTypes();
        if (!PlaysTheTutorial()) FinishFirstTutorial();
        Boot(!PlaysTheTutorial() ? false : true);
    }
    // Most scenarios start where a player who has done the first level's tutorial does.
    virtual bool PlaysTheTutorial() const { return false; }
    // A save holding only the first level's tutorial, finished.
    void FinishFirstTutorial() { testing_support::SaveFirstTutorialFinished(); }
    void TearDown() override {
        bot.Uninstall();
        world->Clear();
        WorldTest::TearDown();
        Initialiser::ResetForTests();
        engine::Input::Reset();
        AdsManager::ResetForTests();
        std::filesystem::remove_all(dir);
    }

    // The boot scene, whose initialiser loads the game scene, and the first level built.
    void Boot(bool clean) {
        Initialiser::ResetForTests();
        engine::Input::Reset();
        GameController::SetCleanStartOverride(clean);
        ASSERT_TRUE(engine::SceneLoader::Load("scenes/boot.json"));
        ASSERT_TRUE(RunUntil([this] { return Seaport() && Seaport()->PiersCount() > 0 && PlayerBehavior::Instance(); }, 5.0f));
        bot.Install(*world);
    }

    // The game quits (and saves), and is started again in a fresh world from the same folder.
    void Restart(bool clean = false) {
        bot.Uninstall();
        world->BroadcastApplicationQuit();
        world->Clear();
        engine::World::SetCurrent(nullptr);
        navigationWait = {};
        world = std::make_unique<engine::World>();
        engine::World::SetCurrent(world.get());
        engine::Time::Reset();
        Boot(clean);
    }

    bool RunUntil(const std::function<bool()>& done, float seconds) {
        const int frames = static_cast<int>(seconds * 60.0f);
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    // Every stage left of an upgrade, each paid in full at its zone as standing on it would.
    void BuyOut(BaseUpgrade& upgrade, const std::function<UpgradePurchaseZoneBehavior*()>& zoneOf) {
        for (int stage = 0; stage < 20 && !upgrade.IsFinished(); ++stage) {
            UpgradePurchaseZoneBehavior* zone = zoneOf();
            ASSERT_TRUE(zone);
            ASSERT_TRUE(RunUntil([&] { return zone->gameObject().activeInHierarchy() && zone->AmountLeft() > 0; }, 10.0f));
            zone->Spend(zone->AmountLeft());
            Step(120);
        }
        ASSERT_TRUE(upgrade.IsFinished());
    }

    // Frames as the headless game steps them: a navigation rebuild lands in the next frame.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            navigationWait.BeforeFrame(*world);
            world->StepFrames(1, 1.0f / 60.0f);
        }
    }

    SeaportBehavior* Seaport() const { return world->FindObjectOfType<SeaportBehavior>(); }
    PierBehavior* Pier(int i) const { return Seaport() ? Seaport()->GetPierBehavior(i) : nullptr; }
    static int StackCount() { return PlayerBehavior::Storage() ? PlayerBehavior::Storage()->availableSlotId : 0; }
    static int ShipCargo(PierBehavior* pier) {
        int n = 0;
        if (ShipBehavior* ship = pier ? pier->Ship() : nullptr)
            for (ShipPileComplex* c : ship->PileComplexes()) n += Total(c ? c->Storage() : nullptr);
        return n;
    }
    bool ShipDocked(int i) const {
        PierBehavior* p = Pier(i);
        return p && p->Ship() && p->Ship()->IsAvailable();
    }
    // What the items on the player's back are worth at the seaport's prices.
    int StackValue() const {
        int value = 0;
        for (int k = 0; k < RESOURCE_KINDS; ++k) {
            auto type = static_cast<ResourceType>(k);
            value += PlayerBehavior::Storage()->Count(type) * Seaport()->GetResourceCost(type);
        }
        return value;
    }
    static BaseUpgrade* UpgradeNamed(UpgradeType t) { return UpgradesController::GetUpgradeByType(t); }

    std::filesystem::path dir;
    AutoplayBot bot;
    portivo::NavigationBuildWait navigationWait;
};

TEST_F(HarbourTest, OneCargoItemTravelsFromTheShipToThePlayersMoney) {
    PierBehavior* pier = Pier(0);
    ASSERT_NE(pier, nullptr);
    ASSERT_TRUE(RunUntil([&] { return ShipDocked(0); }, 60.0f)) << "no ship docked at the first pier";
    const int onShip = ShipCargo(pier);
    ASSERT_GT(onShip, 0);
    EXPECT_EQ(Money(), 0);

    // The bot walks into a pile's loading zone: items move onto the character's back.
    ASSERT_TRUE(RunUntil([&] { return StackCount() > 0; }, 30.0f));
    EXPECT_EQ(ShipCargo(pier), onShip - StackCount());
    ASSERT_TRUE(RunUntil([&] { return PlayerBehavior::Storage()->IsFull(); }, 20.0f));
    const int carried = StackCount();
    const int worth = StackValue();
    EXPECT_GT(worth, 0);
    EXPECT_EQ(ShipCargo(pier), onShip - carried);

    // At the truck every item that lands is paid into the pier's money stack.
    MoneyStackBehaviour* stack = pier->MoneyPile();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->Amount(), 0);
    ASSERT_TRUE(RunUntil([&] { return PlayerBehavior::Storage()->IsEmpty(); }, 30.0f));
    ASSERT_TRUE(RunUntil([&] { return stack->Amount() == worth; }, 3.0f)) << stack->Amount() << " of " << worth;
    EXPECT_EQ(Money(), 0);

    // Walking over the stack credits all of it to the player.
    ASSERT_TRUE(RunUntil([&] { return stack->Amount() == 0; }, 20.0f));
    EXPECT_EQ(Money(), worth);
}

TEST_F(HarbourTest, TruckLeavesFullComesBackEmptyAndPaysEachItemAtTheSeaportsPrice) {
    PierBehavior* pier = Pier(0);
    // The truck's stages are cheap enough for the bot to buy one mid-trip, which sends another
    // truck: they are all bought first.
    BaseUpgrade* trucks = UpgradeNamed(pier->carUpgradeType);
    ASSERT_NE(trucks, nullptr);
    BuyOut(*trucks, [&] { return pier->CarUpgradePoint(); });
    ASSERT_TRUE(RunUntil([&] { return pier->Car() != nullptr && pier->Car()->IsAvailable(); }, 60.0f));
    CarBehavior* car = pier->Car();
    ResourcePileBehavior* bed = car->pile;
    ASSERT_NE(bed, nullptr);
    int capacity = 0;
    for (const auto& layer : bed->layers) capacity += layer.Capacity();
    ASSERT_GT(capacity, 0);

    // Every frame: what landed in the bed since the last frame is paid at once, kind by kind.
    std::map<ResourceType, int> lastCount;
    int lastAmount = pier->MoneyPile()->Amount();
    int paidItems = 0;
    bool departedFull = false;
    auto watch = [&] {
        int expected = 0;
        int landed = 0;
        for (int k = 0; k < RESOURCE_KINDS; ++k) {
            auto t = static_cast<ResourceType>(k);
            int now = bed->Count(t);
            if (now > lastCount[t]) {
                expected += (now - lastCount[t]) * Seaport()->GetResourceCost(t);
                landed += now - lastCount[t];
            }
            lastCount[t] = now;
        }
        const int amount = pier->MoneyPile()->Amount();
        // The bot may pick the stack up in the same frame; only count growth while it does not.
        if (amount >= lastAmount && landed > 0) {
            EXPECT_EQ(amount - lastAmount, expected);
            paidItems += landed;
        }
        lastAmount = amount;
        if (!car->IsAvailable() && !departedFull) departedFull = Total(bed) == capacity || bed->IsFull();
    };
    ASSERT_TRUE(RunUntil([&] { watch(); return !car->IsAvailable(); }, 120.0f)) << "the truck never left";
    EXPECT_TRUE(departedFull) << "the truck left with " << Total(bed) << " of " << capacity;
    EXPECT_EQ(paidItems, capacity);
    ASSERT_TRUE(RunUntil([&] { return car->IsAvailable(); }, 60.0f)) << "the truck never came back";
    EXPECT_EQ(Total(bed), 0);
    EXPECT_FALSE(bed->IsFull());
}

TEST_F(HarbourTest, BuyingTheSecondPierOpensItMovesTheZoneOnAndRebuildsNavigation) {
    SeaportBehavior* seaport = Seaport();
    ASSERT_EQ(seaport->PiersCount(), 5);
    PierBehavior* second = Pier(1);
    UpgradePurchaseZoneBehavior* zone = seaport->PurchasePoint();
    ASSERT_FALSE(second->IsActive());
    const Vector3 walkway = second->transform().position() + Vector3(-10.0f, 0.0f, 0.0f);
    EXPECT_FALSE(engine::NavMesh::SamplePosition(walkway, 1.0f, engine::NavMesh::AllAreas)) << "a closed pier is walkable";

    CurrenciesController::Set(Currency::Type::Money, zone->AmountLeft(), false);
    bot.WalkTo(zone->transform().position());
    ASSERT_TRUE(RunUntil([&] { return second->IsActive(); }, 30.0f)) << "the pier was not bought";
    EXPECT_EQ(UpgradeNamed(UpgradeType::SeaportProgress1)->UpgradeLevel(), 1);
    EXPECT_EQ(Money(), 0);

    // The zone comes back in front of the third pier with the next stage's price.
    const Vector3 third = Pier(2)->PurchaseZonePosition();
    ASSERT_TRUE(RunUntil([&] {
        return zone->gameObject().activeInHierarchy() && glm::distance(zone->transform().position(), third) < 0.01f &&
               zone->transform().localScale().x > 0.9f;
    }, 10.0f));
    EXPECT_EQ(zone->Cost(), UpgradeNamed(UpgradeType::SeaportProgress1)->GetUpgradeCost(2));
    EXPECT_FALSE(Pier(2)->IsActive());

    // The rebuilt surface reaches onto the new pier, and the character can walk out on it.
    ASSERT_TRUE(RunUntil([&] { return engine::NavMesh::SamplePosition(walkway, 1.0f, engine::NavMesh::AllAreas); }, 10.0f));
    bot.WalkTo(walkway);
    EXPECT_TRUE(RunUntil([&] { return bot.Arrived(); }, 20.0f)) << "stuck at " << PlayerBehavior::Position().x << ", "
                                                                << PlayerBehavior::Position().z;
}

TEST_F(HarbourTest, AShipUpgradeReplacesTheShipDockedAndFull) {
    PierBehavior* pier = Pier(0);
    ASSERT_TRUE(RunUntil([&] { return ShipDocked(0); }, 60.0f));
    ShipBehavior* before = pier->Ship();
    UpgradePurchaseZoneBehavior* zone = pier->ShipUpgradePoint();
    ASSERT_NE(zone, nullptr);
    ASSERT_TRUE(RunUntil([&] { return zone->gameObject().activeInHierarchy() && zone->AmountLeft() > 0; }, 5.0f));

    CurrenciesController::Set(Currency::Type::Money, zone->AmountLeft(), false);
    bot.WalkTo(zone->transform().position());
    BaseUpgrade* upgrade = UpgradeNamed(pier->shipUpgradeType);
    ASSERT_TRUE(RunUntil([&] { return upgrade->UpgradeLevel() == 1; }, 30.0f));
    ASSERT_TRUE(RunUntil([&] { return pier->Ship() && pier->Ship() != before && pier->Ship()->IsAvailable(); }, 20.0f));

    ShipBehavior* after = pier->Ship();
    EXPECT_GE(after->PileComplexes().size(), 1u);
    for (ShipPileComplex* c : after->PileComplexes()) {
        ASSERT_NE(c->Storage(), nullptr);
        EXPECT_TRUE(c->Storage()->IsFull());
    }
    EXPECT_LT(glm::distance(after->transform().position(), pier->ShipDockPosition()), 0.5f);
}

TEST_F(HarbourTest, ASaveWrittenMidLevelRestoresTheHarbourAfterARestart) {
    // Play a while: money, an upgrade or two, cargo taken off the ship, money waiting in a stack.
    ASSERT_TRUE(RunUntil([&] { return UpgradeNamed(UpgradeType::PierCar1_1)->UpgradeLevel() >= 1; }, 150.0f));
    ASSERT_TRUE(RunUntil([&] { return Pier(0)->MoneyPile()->Amount() > 0 && ShipDocked(0) && ShipCargo(Pier(0)) > 0; }, 90.0f));

    // A partial payment into the pier zone.
    UpgradePurchaseZoneBehavior* zone = Seaport()->PurchasePoint();
    const int left = zone->AmountLeft();
    CurrenciesController::Set(Currency::Type::Money, left / 2, false);
    bot.WalkTo(zone->transform().position());
    ASSERT_TRUE(RunUntil([&] { return Money() == 0; }, 30.0f));
    bot.ClearWalkTo();
    CurrenciesController::Set(Currency::Type::Money, 77, false);
    bot.Uninstall();
    Step(2);

    const int spent = zone->AmountSpent();
    EXPECT_GT(spent, 0);
    const int money = Money();
    const int moneyStack = Pier(0)->MoneyPile()->Amount();
    std::vector<int> piles;
    for (ShipPileComplex* c : Pier(0)->Ship()->PileComplexes()) piles.push_back(Total(c->Storage()));
    std::map<UpgradeType, int> levels;
    for (BaseUpgrade* u : UpgradesController::ActiveUpgrades()) levels[u->GetUpgradeType()] = u->UpgradeLevel();

    // The keys name the piers: the same names in every run, whatever the pools made before.
    auto names = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < Seaport()->PiersCount(); ++i) out.push_back(Pier(i)->gameObject().name);
        return out;
    };
    const std::vector<std::string> seaportPiers = {"Pier 1", "Pier 2", "Pier 3", "Pier 4", "Pier 5"};
    EXPECT_EQ(names(), seaportPiers);
    Restart();
    Step(10);

    EXPECT_EQ(names(), seaportPiers);
    EXPECT_EQ(Money(), money);
    for (BaseUpgrade* u : UpgradesController::ActiveUpgrades())
        EXPECT_EQ(u->UpgradeLevel(), levels[u->GetUpgradeType()]) << UpgradeTypeName(u->GetUpgradeType());
    EXPECT_EQ(Seaport()->PurchasePoint()->AmountSpent(), spent);
    EXPECT_EQ(Pier(0)->MoneyPile()->Amount(), moneyStack);
    ASSERT_TRUE(RunUntil([&] { return Pier(0)->Ship() != nullptr; }, 5.0f));
    std::vector<int> restored;
    for (ShipPileComplex* c : Pier(0)->Ship()->PileComplexes()) restored.push_back(Total(c->Storage()));
    EXPECT_EQ(restored, piles);
}

TEST_F(HarbourTest, ACleanStartIgnoresTheSaveAndAPlainStartKeepsIt) {
    CurrenciesController::Set(Currency::Type::Money, 500, false);
    UpgradeNamed(UpgradeType::PierCar1_1)->SetUpgradeLevel(1);
    Restart();
    EXPECT_EQ(Money(), 500);
    EXPECT_EQ(UpgradeNamed(UpgradeType::PierCar1_1)->UpgradeLevel(), 1);
    Restart(true);
    EXPECT_EQ(Money(), 0);
    EXPECT_EQ(UpgradeNamed(UpgradeType::PierCar1_1)->UpgradeLevel(), 0);
}

TEST_F(HarbourTest, TheLevelChangeBuildsLevelTwoInPlace) {
    auto* progress = UpgradesController::GetUpgrade<SimpleUpgrade>(UpgradeType::GameProgress);
    ASSERT_NE(progress, nullptr);
    engine::GameObject* seaportObject = &Seaport()->gameObject();
    bot.Uninstall();
    progress->UpgradeStage();
    EXPECT_EQ(progress->UpgradeLevel(), 1);

    // Level 2 opens with its short tutorial: the pier is built working.
    ASSERT_TRUE(RunUntil([&] { return Seaport()->PiersCount() == 1 && Pier(0) && Pier(0)->Ship(); }, 10.0f));
    EXPECT_EQ(&Seaport()->gameObject(), seaportObject) << "the level was not built in the same scene";
    PierBehavior* pier = Pier(0);
    EXPECT_EQ(pier->carUpgradeType, UpgradeType::PierCar2_1);
    EXPECT_EQ(pier->shipUpgradeType, UpgradeType::PierBoat2_1);
    EXPECT_LT(glm::distance(PlayerBehavior::Position(), Seaport()->PlayerSpawnPosition()), 1.0f);
    ASSERT_TRUE(RunUntil([&] { return ShipDocked(0) && pier->Car(); }, 60.0f));
    EXPECT_GT(ShipCargo(pier), 0);
    // The pier of the same place on level 1 left its cargo in the same records: none of it
    // comes along, every item on board sells at this harbour's price.
    for (ShipPileComplex* c : pier->Ship()->PileComplexes()) {
        for (int k = 0; k < RESOURCE_KINDS; ++k) {
            const auto kind = static_cast<ResourceType>(k);
            if (c && c->Storage() && c->Storage()->Count(kind) > 0) {
                EXPECT_NE(pier->GetResourceCost(kind), -1) << ToString(kind) << " from the last harbour is on board";
            }
        }
    }
    // Its tutorial points at the workers zone; the upgrades of ship and truck wait, and it never
    // counts as finished.
    EXPECT_FALSE(LevelController::IsTutorialFinished());
    EXPECT_TRUE(pier->WorkersupgradePoint()->gameObject().activeInHierarchy());
    EXPECT_FALSE(pier->ShipUpgradePoint()->gameObject().activeInHierarchy() &&
                 pier->ShipUpgradePoint()->transform().localScale().x > 0.5f);
    EXPECT_FALSE(pier->CarUpgradePoint()->gameObject().activeInHierarchy() &&
                 pier->CarUpgradePoint()->transform().localScale().x > 0.5f);
}

// Level 2 in the game that played level 1: a player who stays on the workers zone buys stage
// after stage without stepping out and in again, and the first hand hired brings the ship and
// truck zones up, each with more than one stage to sell.
TEST_F(HarbourTest, AfterTheLevelChangeThePlayerBuysCrewStageAfterStageAndTheShipAndTruckZonesComeUp) {
    UpgradesController::GetUpgrade<SimpleUpgrade>(UpgradeType::GameProgress)->UpgradeStage();
    ASSERT_TRUE(RunUntil([&] { return Seaport()->PiersCount() == 1 && Pier(0) && Pier(0)->Ship(); }, 10.0f));
    PierBehavior* pier = Pier(0);
    BaseUpgrade* crew = UpgradeNamed(UpgradeType::PierWorkers2_1);
    ASSERT_NE(crew, nullptr);
    ASSERT_GE(crew->StagesCount(), 3);
    EXPECT_EQ(crew->UpgradeLevel(), 0);
    const auto shown = [](UpgradePurchaseZoneBehavior* z) {
        return z->gameObject().activeInHierarchy() && z->transform().localScale().x > 0.5f;
    };
    Step(120);
    EXPECT_FALSE(shown(pier->CarUpgradePoint()));
    EXPECT_FALSE(shown(pier->ShipUpgradePoint()));

    CurrenciesController::Set(Currency::Type::Money, 1000000, false);
    bot.WalkTo(pier->WorkersupgradePoint()->transform().position());
    ASSERT_TRUE(RunUntil([&] { return crew->UpgradeLevel() >= 1; }, 30.0f)) << "the first hand was never hired";
    const Vector3 standing = PlayerBehavior::Position();
    ASSERT_TRUE(RunUntil([&] { return crew->UpgradeLevel() >= 3; }, 30.0f))
        << "stuck at stage " << crew->UpgradeLevel() << " with " << Money() << " money";
    EXPECT_LT(glm::distance(PlayerBehavior::Position(), standing), 1.5f) << "bought while standing on the zone";

    for (UpgradePurchaseZoneBehavior* zone : {pier->CarUpgradePoint(), pier->ShipUpgradePoint()}) {
        EXPECT_TRUE(shown(zone)) << zone->gameObject().name << " did not come up";
        ASSERT_NE(zone->Upgrade(), nullptr);
        EXPECT_GE(zone->Upgrade()->StagesCount() - 1, 2) << "fewer than two stages to buy";
    }
    // A later start of the level shows them at once.
    Restart();
    ASSERT_TRUE(RunUntil([&] { return Pier(0) && Pier(0)->Ship(); }, 10.0f));
    Step(60);
    EXPECT_TRUE(shown(Pier(0)->CarUpgradePoint()));
    EXPECT_TRUE(shown(Pier(0)->ShipUpgradePoint()));
}

// The level is cleared under a player who stands paying in the pier zone: the zone goes back
// without telling the player, and must neither take more money nor sell its stage.
TEST_F(HarbourTest, AZoneClearedWithTheLevelUnderThePlayerTakesNoMoreMoney) {
    BaseUpgrade* piers = UpgradeNamed(UpgradeType::SeaportProgress1);
    piers->SetUpgradeLevel(2);  // three piers open: the next one costs enough to take a while
    Restart();
    UpgradePurchaseZoneBehavior* zone = Seaport()->PurchasePoint();
    piers = UpgradeNamed(UpgradeType::SeaportProgress1);
    CurrenciesController::Set(Currency::Type::Money, 10 * zone->Cost(), false);
    bot.WalkTo(zone->transform().position());
    ASSERT_TRUE(RunUntil([&] { return zone->IsSpending(); }, 30.0f)) << "the player never paid into the zone";
    bot.Uninstall();

    UpgradesController::GetUpgrade<SimpleUpgrade>(UpgradeType::GameProgress)->UpgradeStage();
    ASSERT_TRUE(RunUntil([&] { return !zone->gameObject().activeInHierarchy(); }, 5.0f)) << "the level was not cleared";
    ASSERT_GT(zone->AmountLeft(), 0) << "paid up before the level ended";
    const int money = Money();
    Step(400);  // longer than the zone takes to fill
    EXPECT_EQ(Money(), money);
    EXPECT_EQ(piers->UpgradeLevel(), 2);
    EXPECT_EQ(UpgradeNamed(UpgradeType::SeaportProgress2)->UpgradeLevel(), 0);
}

// The same for a money stack: the pier goes back to the pool while the player stands in its
// stack; on the next level the reused stack must keep what its truck pays until it is walked on.
TEST_F(HarbourTest, AStackClearedWithTheLevelUnderThePlayerKeepsTheNextLevelsMoney) {
    MoneyStackBehaviour* stack = Pier(0)->MoneyPile();
    bot.WalkTo(stack->transform().position());
    ASSERT_TRUE(RunUntil([&] { return stack->isPlayerInZone; }, 30.0f)) << "the player never reached the stack";
    bot.Uninstall();

    UpgradesController::GetUpgrade<SimpleUpgrade>(UpgradeType::GameProgress)->UpgradeStage();
    ASSERT_TRUE(RunUntil([&] { return Pier(0) && Pier(0)->workersUpgradeType == UpgradeType::PierWorkers2_1; }, 5.0f))
        << "level 2 was not built";
    stack = Pier(0)->MoneyPile();
    Step(2);
    ASSERT_GT(glm::distance(PlayerBehavior::Position(), stack->transform().position()), 5.0f) << "placed on the stack";
    const int money = Money();
    const int kept = stack->Amount();
    stack->AddMoney(10);  // the truck pays for an item
    Step(5);
    EXPECT_EQ(stack->Amount(), kept + 10);
    EXPECT_EQ(Money(), money);
}

TEST_F(HarbourTest, BoughtWorkersCarryCargoFromTheShipToTheTruckWhileThePlayerStandsStill) {
    bot.Uninstall();
    PierBehavior* pier = Pier(0);
    ASSERT_TRUE(RunUntil([&] { return ShipDocked(0) && pier->Car(); }, 60.0f));
    const int onShip = ShipCargo(pier);
    ASSERT_GT(onShip, 0);
    EXPECT_EQ(pier->WorkersAmount(), 0) << "two hands wait to be hired";

    // Buying the first workers stage hires a hand; a second stage puts both to work.
    BaseUpgrade* crew = UpgradeNamed(pier->workersUpgradeType);
    ASSERT_NE(crew, nullptr);
    crew->UpgradeStage();
    EXPECT_EQ(pier->WorkersAmount(), 1);
    crew->UpgradeStage();
    EXPECT_EQ(pier->WorkersAmount(), 2);

    const Vector3 standing = PlayerBehavior::Position();
    MoneyStackBehaviour* stack = pier->MoneyPile();
    ASSERT_TRUE(RunUntil([&] { return stack->Amount() > 0; }, 90.0f)) << "no cargo reached the truck";
    EXPECT_LT(ShipCargo(pier), onShip);
    EXPECT_EQ(StackCount(), 0) << "the player carried nothing";
    EXPECT_LT(glm::distance(PlayerBehavior::Position(), standing), 0.1f);
    // The ship is unloaded for good: it sails off, comes back loaded and the crew goes on.
    ASSERT_TRUE(RunUntil([&] { return ShipCargo(pier) == 0 || !ShipDocked(0); }, 240.0f)) << ShipCargo(pier) << " left";
    const int earned = stack->Amount();
    ASSERT_TRUE(RunUntil([&] { return stack->Amount() > earned; }, 120.0f)) << "the crew stopped after the first ship";
}

// A hand carrying cargo along the quay: its stack leans with the walk, as the player's does.
TEST_F(HarbourTest, AWorkersStackSwaysWhileItCarries) {
    bot.Uninstall();
    PierBehavior* pier = Pier(0);
    UpgradeNamed(pier->workersUpgradeType)->UpgradeStage();
    auto* manager = pier->workerManager->gameObject().GetComponent<WorkersManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_FALSE(manager->workers.empty());
    auto swaying = [&] {
        for (WorkerBehavior* w : manager->workers) {
            auto* stack = dynamic_cast<PlayerStorageBehavior*>(w->Storage());
            if (!stack || stack->IsEmpty()) continue;
            for (const auto& slot : stack->slots)
                if (glm::distance(slot->adjustedLocalPos, slot->initialLocalPos) > 0.01f) return true;
        }
        return false;
    };
    EXPECT_TRUE(RunUntil(swaying, 120.0f)) << "no carried stack ever swayed";
    for (WorkerBehavior* w : manager->workers) EXPECT_EQ(w->Storage()->MovingTarget(), &w->transform());
}

TEST_F(HarbourTest, ADroneFliesCargoFromTheShipToTheTruck) {
    bot.Uninstall();
    BaseUpgrade* crew = UpgradeNamed(Pier(0)->workersUpgradeType);
    ASSERT_NE(crew, nullptr);
    crew->SetUpgradeLevel(crew->StagesCount() - 1);  // the last stage: two trolleys and a drone
    Restart();
    bot.Uninstall();
    PierBehavior* pier = Pier(0);
    ASSERT_TRUE(RunUntil([&] { return ShipDocked(0) && pier->Car(); }, 60.0f));
    auto* manager = pier->workerManager->gameObject().GetComponent<WorkersManager>();
    ASSERT_NE(manager, nullptr);
    WorkerBehavior* drone = nullptr;
    for (WorkerBehavior* w : manager->workers)
        if (w->Type() == WorkerType::Drone) drone = w;
    ASSERT_NE(drone, nullptr) << "the last stage flies a drone";
    EXPECT_EQ(drone->State(), WorkerState::Working);
    ASSERT_TRUE(RunUntil([&] { return !drone->Storage()->IsEmpty(); }, 60.0f))
        << "the drone never loaded; it is at " << drone->transform().position().x << ", " << drone->transform().position().z
        << " (" << drone->Info() << ")";
    ASSERT_TRUE(RunUntil([&] { return drone->Storage()->IsEmpty(); }, 60.0f)) << "the drone never unloaded (" << drone->Info() << ")";
}


// The pointers as the game camera shows them.
class PointersHarbourTest : public HarbourTest {
protected:
    void TearDown() override {
        engine::Screen::width = 1280;
        engine::Screen::height = 720;
        HarbourTest::TearDown();
    }
    TutorialArrowBehavior* Arrow() const {
        auto* tutorial = world->FindObjectOfType<FirstLevelTutorial>();
        return tutorial && tutorial->arrow ? tutorial->arrow->gameObject().GetComponent<TutorialArrowBehavior>() : nullptr;
    }
    static Vector3 Seen(const Vector3& world) { return CameraBehavior::MainCamera()->WorldToScreenPoint(world); }
    // The tip a few pixels straight over the target, and both on screen.
    static void ExpectArrowOverItsTarget(const TutorialArrowBehavior* arrow) {
        ASSERT_NE(arrow, nullptr);
        ASSERT_TRUE(arrow->IsShown());
        const Vector3 tip = Seen(arrow->TipPosition()), target = Seen(arrow->PointedAt());
        const float shorter = float(std::min(engine::Screen::width, engine::Screen::height));
        EXPECT_NEAR(tip.x, target.x, 3.0f);
        EXPECT_GE(tip.y - target.y, -1.0f);
        EXPECT_LE(tip.y - target.y, arrow->screenGap * shorter + arrow->Lift() * 40.0f + 3.0f);
        EXPECT_GT(target.z, 0.0f);
        EXPECT_TRUE(OnScreen(target)) << "the target at " << target.x << ", " << target.y;
    }
    static bool OnScreen(const Vector3& seen) {
        return seen.z > 0 && seen.x > 0 && seen.x < engine::Screen::width && seen.y > 0 && seen.y < engine::Screen::height;
    }
    // On screen the arrow points at the target; off it the edge pointer shows the way.
    void ExpectTargetPointedAt(const TutorialArrowBehavior* arrow) const {
        ASSERT_NE(arrow, nullptr);
        if (OnScreen(Seen(arrow->PointedAt()))) return ExpectArrowOverItsTarget(arrow);
        const EdgePointerBehavior* edge = nullptr;
        for (EdgePointerBehavior* e : world->FindObjectsOfType<EdgePointerBehavior>())
            if (e->arrow == arrow) edge = e;
        ASSERT_NE(edge, nullptr);
        EXPECT_TRUE(edge->IsPointing()) << "an off-screen target gets the edge pointer";
    }
};

class TutorialHarbourTest : public PointersHarbourTest {
protected:
    bool PlaysTheTutorial() const override { return true; }
    static TutorialLevelSave* Record() { return SaveController::GetSaveObject<TutorialLevelSave>("Tutorial:0"); }
};

// At the start the arrow stands over the starting money, in a wide window and on a phone held
// upright; when the player stands on the practice zone it points at, it rises over their head.
TEST_F(TutorialHarbourTest, TheArrowPointsAtItsTargetInBothShapesAndNeverHidesThePlayer) {
    bot.Uninstall();
    auto* tutorial = world->FindObjectOfType<FirstLevelTutorial>();
    ASSERT_TRUE(RunUntil([&] { return Arrow() && Arrow()->IsShown(); }, 5.0f));
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{720, 1560}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        engine::Screen::width = w;
        engine::Screen::height = h;
        Step(2);
        ExpectArrowOverItsTarget(Arrow());
        EXPECT_LT(FlatDistance(Arrow()->Target(), tutorial->moneyPile->transform().position()), 0.1f);
        EXPECT_FLOAT_EQ(Arrow()->Lift(), 0.0f) << "the player stands elsewhere";
    }
    engine::Screen::width = 1280;
    engine::Screen::height = 720;

    // The bot picks the money up; then, its money spent elsewhere, the player stands on the
    // practice zone the arrow now points at.
    bot.Install(*world);
    PurchaseZoneBehavior* zone = tutorial->dummyPurchaseZone;
    ASSERT_TRUE(RunUntil([&] { return tutorial->PointedZone() == zone && Arrow()->IsShown(); }, 30.0f));
    bot.Uninstall();
    CurrenciesController::Set(Currency::Type::Money, 0);
    PlayerBehavior::SetPosition(zone->transform().position());
    Step(30);
    ASSERT_FALSE(zone->IsBought());
    const Vector3 head = Seen(PlayerBehavior::Position() + Vector3(0.0f, Arrow()->playerHeight, 0.0f));
    EXPECT_GT(Seen(Arrow()->TipPosition()).y, head.y) << "the tip stays over the player's head";
    // Raised, the upright arrow leans a little with the perspective, and still reads as over it.
    EXPECT_NEAR(Seen(Arrow()->TipPosition()).x, Seen(Arrow()->PointedAt()).x, 12.0f);
}

TEST_F(TutorialHarbourTest, TheFirstLevelTutorialLeadsAPlayerFromTheStartingMoneyToTheSecondPier) {
    EXPECT_FALSE(LevelController::IsTutorialFinished());
    PierBehavior* pier = Pier(0);
    ASSERT_NE(pier, nullptr);
    EXPECT_FALSE(pier->IsActive()) << "the first pier opens with the practice zone";
    EXPECT_FALSE(Seaport()->PurchasePoint()->gameObject().activeInHierarchy() &&
                 Seaport()->PurchasePoint()->transform().localScale().x > 0.5f)
        << "the pier zone waits for the end of the tutorial";
    // The bot follows the arrow, as a player would: money, practice zone, a load, the payment,
    // two workers, the ship and the truck upgrades, the second pier.
    std::vector<int> steps;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (steps.empty() || steps.back() != Record()->progress) steps.push_back(Record()->progress);
            return Record()->isFinished;
        },
        480.0f))
        << "stuck at step " << Record()->progress;
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(LevelController::IsTutorialFinished());
    EXPECT_GE(UpgradeNamed(UpgradeType::SeaportProgress1)->UpgradeLevel(), 1);
    EXPECT_GE(UpgradeNamed(pier->workersUpgradeType)->UpgradeLevel(), 2);

    // Finished for good: the next start is normal play.
    Restart();
    EXPECT_TRUE(LevelController::IsTutorialFinished());
    EXPECT_TRUE(Pier(0)->IsActive());
}

TEST_F(TutorialHarbourTest, ARestartMidTutorialResumesAtTheSavedStepWithThePierBuiltToMatch) {
    ASSERT_TRUE(RunUntil([&] { return Record()->progress >= 2; }, 240.0f)) << "stuck at step " << Record()->progress;
    bot.Uninstall();
    Step(2);
    const int step = Record()->progress;
    Restart();
    bot.Uninstall();
    EXPECT_EQ(Record()->progress, step);
    EXPECT_FALSE(Record()->isFinished);
    PierBehavior* pier = Pier(0);
    ASSERT_TRUE(RunUntil([&] { return pier->Ship() && pier->Car(); }, 10.0f)) << "the first pier comes back open with ship and truck";
    EXPECT_TRUE(pier->CarExtractor()->gameObject().activeSelf());
}

// A player who quits at each step of the first level's tutorial in turn: every start resumes
// at the saved step, with the first pier built as that step expects, points the player at the
// step's target, reports the step, and the step can still be done.
TEST_F(TutorialHarbourTest, AQuitAtEveryStepResumesThereWithThePierBuiltToMatch) {
    struct Built {
        bool ship, truck, workersZone, shipZone, carZone;
    };
    // The first pier right after the start, by the saved step.
    const Built built[] = {
        {false, false, false, false, false},  // 0: closed, the practice zone first
        {true, false, false, false, false},   // 1: the ship only; the truck comes with the first load
        {true, true, false, false, false},    // 2: the workers appear when the camera gets there
        {true, true, true, false, false},     // 3
        {true, true, true, false, false},     // 4: the ship zone appears when the camera gets there
        {true, true, true, true, false},      // 5: the truck zone likewise
        {true, true, true, true, true},       // 6
    };
    auto shown = [](const PurchaseZoneBehavior* z) {
        return z && z->gameObject().activeInHierarchy() && z->transform().localScale().x > 0.5f;
    };
    // What the arrow points at on each step.
    auto target = [&](int step) -> std::vector<Vector3> {
        PierBehavior* pier = Pier(0);
        switch (step) {
            case 0:
                return {world->FindObjectOfType<FirstLevelTutorial>()->moneyPile->transform().position()};
            case 1: {
                std::vector<Vector3> piles;
                if (pier->Ship())
                    for (ShipPileComplex* c : pier->Ship()->PileComplexes())
                        piles.push_back(c->Storage()->transform().position());
                return piles;
            }
            case 2:
            case 3:
                return {pier->WorkersupgradePoint()->transform().position()};
            case 4:
                return {pier->ShipUpgradePoint()->transform().position()};
            case 5:
                return {pier->CarUpgradePoint()->transform().position()};
            default:
                return {Seaport()->PurchasePoint()->transform().position()};
        }
    };
    auto pointedAt = [&](int step) {
        auto* tutorial = world->FindObjectOfType<FirstLevelTutorial>();
        engine::Transform* arrow = tutorial ? tutorial->arrow : nullptr;
        if (!arrow || !arrow->gameObject().activeInHierarchy() || arrow->localScale().x < 0.9f) return false;
        for (const Vector3& at : target(step))
            if (FlatDistance(arrow->position(), at) < 0.5f) return true;
        return false;
    };
    auto tutorialEvents = [](size_t from) {
        std::vector<std::string> out;
        const auto& all = PublisherSdk::Events();
        for (size_t i = from; i < all.size(); ++i)
            if (all[i].rfind("tutorial", 0) == 0) out.push_back(all[i]);
        return out;
    };

    for (int step = 0; step < 7; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        ASSERT_TRUE(RunUntil([&] { return Record()->progress >= step; }, 240.0f)) << "stuck at step " << Record()->progress;
        ASSERT_EQ(Record()->progress, step);
        // The player stops and quits; on the step of the ship, once it lies docked with cargo.
        bot.Uninstall();
        ASSERT_TRUE(RunUntil([&] { return step != 1 || (ShipDocked(0) && ShipCargo(Pier(0)) > 0); }, 60.0f));
        Step(30);
        const size_t before = PublisherSdk::Events().size();
        Restart();
        bot.Uninstall();

        EXPECT_EQ(Record()->progress, step);
        EXPECT_FALSE(Record()->isFinished);
        PierBehavior* pier = Pier(0);
        ASSERT_NE(pier, nullptr);
        Step(2);
        EXPECT_EQ(pier->Ship() != nullptr, built[step].ship);
        EXPECT_EQ(pier->Car() != nullptr, built[step].truck);
        EXPECT_EQ(pier->CarExtractor()->gameObject().activeInHierarchy(), built[step].truck);
        EXPECT_EQ(shown(pier->WorkersupgradePoint()), built[step].workersZone);
        EXPECT_EQ(shown(pier->ShipUpgradePoint()), built[step].shipZone);
        EXPECT_EQ(shown(pier->CarUpgradePoint()), built[step].carZone);
        EXPECT_FALSE(shown(Seaport()->PurchasePoint())) << "the pier zone waits for the tutorial";
        EXPECT_EQ(tutorialEvents(before), (std::vector<std::string>{"tutorial step started " + std::to_string(step)}));

        // The resumed step points the player at its target (the ship's cargo once it is docked).
        EXPECT_TRUE(RunUntil([&] { return pointedAt(step) && (step == 0 || CameraBehavior::IsAvailable()); }, 60.0f))
            << "the arrow never pointed at the step's target";
        if (step >= 2) {
            EXPECT_TRUE(shown(step <= 3   ? pier->WorkersupgradePoint()
                              : step == 4 ? pier->ShipUpgradePoint()
                              : step == 5 ? pier->CarUpgradePoint()
                                          : Seaport()->PurchasePoint()));
        }
        // Back with the player, the arrow reads as pointing at its target from the game camera,
        // or the edge pointer shows the way to it.
        Step(20);
        ExpectTargetPointedAt(Arrow());
        // A zone the player cannot pay for yet gets a hint saying what to do and what is missing.
        auto* tutorial = world->FindObjectOfType<FirstLevelTutorial>();
        if (PurchaseZoneBehavior* zone = tutorial->PointedZone()) {
            const int missing = zone->AmountLeft() - Money();
            const bool pickUp = pier->MoneyPile() && pier->MoneyPile()->Amount() >= missing;
            const std::string wanted =
                missing <= 0 ? ""
                : pickUp     ? "Pick up your money by the truck"
                             : "Carry more cargo to the truck\nNeed " + CurrenciesHelper::Format(missing) + " more";
            EXPECT_EQ(tutorial->Hint(), wanted) << "money " << Money() << ", left to pay " << zone->AmountLeft();
            if (!wanted.empty()) {
                ASSERT_NE(tutorial->tutorialText, nullptr) << "the scene has a hint line";
                EXPECT_TRUE(tutorial->tutorialText->enabled());
                EXPECT_EQ(tutorial->tutorialText->text(), wanted);
                // A page over the game takes the hint away (the menu's title stands where it
                // does) and gives it back when it closes.
                Orvanta::UIController::ShowPage<UIMainMenu>(true);
                Step(2);
                EXPECT_EQ(tutorial->Hint(), "") << "under the menu";
                Orvanta::UIController::HidePage<UIMainMenu>(true);
                Step(2);
                EXPECT_EQ(tutorial->Hint(), wanted) << "after the menu";
            }
        } else {
            EXPECT_EQ(tutorial->Hint(), "") << "hints are for zones";
        }

        // And the step can be done: money is earned, the next step is reported.
        bot.Install(*world);
        const int next = step + 1;
        ASSERT_TRUE(RunUntil([&] { return Record()->progress >= next; }, 240.0f)) << "stuck at step " << Record()->progress;
        std::vector<std::string> reported = {"tutorial step started " + std::to_string(step),
                                             "tutorial step completed " + std::to_string(step)};
        if (next < FirstLevelTutorial::FINISHED_STEP) reported.push_back("tutorial step started " + std::to_string(next));
        EXPECT_EQ(tutorialEvents(before), reported);
    }
    EXPECT_TRUE(Record()->isFinished);
    const size_t before = PublisherSdk::Events().size();
    Restart();
    EXPECT_TRUE(LevelController::IsTutorialFinished());
    EXPECT_TRUE(Pier(0)->IsActive());
    EXPECT_TRUE(tutorialEvents(before).empty());
}

// With the first load on the player's back the truck is called in, and the camera shows it.
// The truck drives in from far aside; the show must go where it will stand.
TEST_F(TutorialHarbourTest, WithTheFirstLoadOnTheBackTheCameraShowsWhereTheTruckWillStand) {
    PierBehavior* pier = Pier(0);
    auto* tutorial = world->FindObjectOfType<FirstLevelTutorial>();
    ASSERT_NE(tutorial, nullptr);
    ASSERT_NE(tutorial->arrow, nullptr);
    ASSERT_TRUE(RunUntil([&] { return pier->Car() != nullptr; }, 120.0f)) << "stuck at step " << Record()->progress;
    EXPECT_FALSE(CameraBehavior::IsAvailable()) << "no show of the truck";
    const Vector3 parked = pier->CarPartPosition();
    const float start = FlatDistance(CameraBehavior::Target()->position(), parked);
    float farthest = start;
    const Vector3 pointer = pier->CarExtractor()->transform().position() + Vector3(0.0f, FirstLevelTutorial::HIGH, 0.0f);
    ASSERT_TRUE(RunUntil(
        [&] {
            farthest = std::max(farthest, FlatDistance(CameraBehavior::Target()->position(), parked));
            return tutorial->arrow->gameObject().activeInHierarchy() &&
                   glm::distance(tutorial->arrow->position(), pointer) < 0.1f;
        },
        10.0f))
        << "the arrow never pointed at the truck's loading zone";
    // The arrow comes when the camera arrives: the camera stands at the truck.
    EXPECT_LT(FlatDistance(CameraBehavior::Target()->position(), parked), 1.0f);
    EXPECT_LT(FlatDistance(pier->Car()->transform().position(), parked), 0.1f);
    EXPECT_LE(farthest, start + 0.5f) << "the camera flew past the truck";
}

// A tap where a player sees the element: down and up on the centre of its rectangle.
static void Tap(engine::RectTransform& rect) {
    const engine::Vector2 at = engine::RectTransformUtility::WorldToScreenPoint(nullptr, rect.transform().position());
    engine::Input::PointerDown(engine::Input::MOUSE_POINTER_ID, at);
    engine::Input::PointerUp(engine::Input::MOUSE_POINTER_ID, at);
}

TEST_F(HarbourTest, TappingTheFlyingSeagullOffersATipAndTheWatchButtonPaysIt) {
    bot.Uninstall();
    UIGame* page = UIGame::Instance();
    ASSERT_NE(page, nullptr);
    engine::RectTransform* gull = page->seagullButtonRectTrasnform;
    ASSERT_NE(gull, nullptr);
    ASSERT_TRUE(RunUntil([&] { return gull->gameObject().activeInHierarchy() && gull->anchoredPosition().x > -200.0f; }, 60.0f));
    Tap(*gull);
    Step(2);
    EXPECT_FALSE(gull->gameObject().activeInHierarchy()) << "the tap reached the seagull";
    ASSERT_TRUE(page->seagullPanel->activeInHierarchy());
    Step(40);
    auto* watch = page->seagullPanel->transform().Find("Watch");
    ASSERT_NE(watch, nullptr);
    const int before = Money();
    const int offer = page->seagullRewardAmount;
    Tap(*watch->gameObject().GetComponent<engine::RectTransform>());
    // The advert plays its five seconds; the tip lands with the coins a second after it ends.
    ASSERT_TRUE(RunUntil([&] { return Money() > before; }, 8.0f)) << "the watched video did not pay";
    EXPECT_EQ(Money(), before + offer);
}

TEST_F(HarbourTest, AtTheCoffeePointTheCupButtonGivesTheCrewABreak) {
    PierBehavior* pier = Pier(0);
    ASSERT_TRUE(RunUntil([&] { return ShipDocked(0); }, 60.0f));
    BaseUpgrade* crew = UpgradeNamed(pier->workersUpgradeType);
    crew->UpgradeStage();  // one hand hired: the pier has a working worker
    auto* point = pier->coffeePointBehavior ? pier->coffeePointBehavior->GetComponent<CoffeePointBehavior>() : nullptr;
    ASSERT_NE(point, nullptr);
    ASSERT_TRUE(RunUntil([&] { return point->IsActive(); }, 30.0f)) << "the coffee point never came up";
    bot.WalkTo(point->transform().position());
    WorldFollowButtonBehaviour* button = UIGame::Instance()->CoffeRVButton();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(RunUntil([&] { return button->IsActive(); }, 30.0f)) << "no button over the point";
    Step(40);
    Tap(*button->gameObject().GetComponent<engine::RectTransform>());
    ASSERT_TRUE(RunUntil([&] { return pier->IsCoffeEffectActive(); }, 7.0f)) << "the watched advert did not start the break";
    auto* manager = pier->workerManager->gameObject().GetComponent<WorkersManager>();
    ASSERT_NE(manager, nullptr);
    for (WorkerBehavior* w : manager->workers)
        if (w->State() == WorkerState::Working) {
            EXPECT_TRUE(w->IsCoffeeEffectActive());
        }
    ASSERT_TRUE(RunUntil([&] { return !pier->IsCoffeEffectActive(); }, 40.0f));
    for (WorkerBehavior* w : manager->workers) EXPECT_FALSE(w->IsCoffeeEffectActive());
}

// The strong bot heading for a coffee point when the level changes: the point's pier is cleared
// with the level (its flag stays up), and the bot must give up on it instead of walking against
// the new harbour's edge for good.
TEST_F(HarbourTest, TheStrongBotLeavesACoffeePointClearedWithTheLevel) {
    bot.Uninstall();
    UpgradePurchaseZoneBehavior* pierZone = Seaport()->PurchasePoint();
    ASSERT_TRUE(RunUntil([&] { return pierZone->gameObject().activeInHierarchy() && pierZone->AmountLeft() > 0; }, 10.0f));
    pierZone->Spend(pierZone->AmountLeft());
    ASSERT_TRUE(RunUntil([&] { return Pier(1)->IsActive() && ShipDocked(1); }, 60.0f));
    UpgradeNamed(Pier(1)->workersUpgradeType)->UpgradeStage();
    auto* point = Pier(1)->coffeePointBehavior ? Pier(1)->coffeePointBehavior->GetComponent<CoffeePointBehavior>() : nullptr;
    ASSERT_NE(point, nullptr);
    ASSERT_TRUE(RunUntil([&] { return point->IsActive(); }, 30.0f)) << "the coffee point never came up";
    // Nothing to buy, so the point is the bot's first errand.
    CurrenciesController::Set(Currency::Type::Money, 0, false);
    bot.SetProfile(AutoplayBot::Profile::Strong);
    bot.Install(*world);
    ASSERT_TRUE(RunUntil([&] { return bot.CurrentGoal() == AutoplayBot::Goal::Coffee; }, 5.0f));
    ASSERT_GT(bot.GoalPosition().z, 25.0f) << "the bot chose another pier's point";

    UpgradesController::GetUpgrade<SimpleUpgrade>(UpgradeType::GameProgress)->UpgradeStage();
    ASSERT_TRUE(RunUntil([&] { return Seaport()->PiersCount() == 1 && Pier(0) && Pier(0)->Ship(); }, 10.0f));
    EXPECT_TRUE(RunUntil([&] { return bot.CurrentGoal() != AutoplayBot::Goal::Coffee || bot.GoalPosition().z < 25.0f; }, 5.0f))
        << "the bot still heads for the cleared pier's point";
}

// A crew bought out on the first pier leaves that pier's crew zone hidden; the pier object,
// pooled, becomes the next level's first pier, whose crew zone must come up all the same (else
// the second harbour can never be bought).
TEST_F(HarbourTest, TheNextLevelsCrewZoneComesUpAfterTheFirstPiersCrewWasBoughtOut) {
    bot.Uninstall();
    BaseUpgrade* crew = UpgradeNamed(Pier(0)->workersUpgradeType);
    ASSERT_NE(crew, nullptr);
    BuyOut(*crew, [&] { return Pier(0)->WorkersupgradePoint(); });
    ASSERT_FALSE(Pier(0)->WorkersupgradePoint()->gameObject().activeInHierarchy() &&
                 Pier(0)->WorkersupgradePoint()->transform().localScale().x > 0.5f)
        << "a bought-out crew's zone should be gone";
    UpgradesController::GetUpgrade<SimpleUpgrade>(UpgradeType::GameProgress)->UpgradeStage();
    ASSERT_TRUE(RunUntil([&] { return Pier(0) && Pier(0)->Ship() && Pier(0)->workersUpgradeType == UpgradeType::PierWorkers2_1; }, 10.0f))
        << "level 2 was not built";
    UpgradePurchaseZoneBehavior* zone = Pier(0)->WorkersupgradePoint();
    ASSERT_NE(zone, nullptr);
    EXPECT_TRUE(RunUntil([&] { return zone->gameObject().activeInHierarchy() && zone->transform().localScale().x > 0.5f; }, 10.0f))
        << "the second harbour's crew zone never came up";
}

TEST_F(TutorialHarbourTest, EndingTheLevelMidTutorialFinishesItAndLaterPurchasesLeaveTheRecordAlone) {
    ASSERT_TRUE(RunUntil([&] { return Record()->progress >= 3; }, 300.0f)) << "stuck at step " << Record()->progress;
    bot.Uninstall();
    const int step = Record()->progress;
    UpgradesController::GetUpgrade<SimpleUpgrade>(UpgradeType::GameProgress)->UpgradeStage();
    EXPECT_TRUE(Record()->isFinished);
    ASSERT_TRUE(RunUntil([&] { return Pier(0) && Pier(0)->Ship(); }, 10.0f)) << "level 2 was not built";
    // The second level's pier may be the first level's pier object again: its zones reach no
    // tutorial handler any more.
    for (UpgradePurchaseZoneBehavior* zone : {Pier(0)->WorkersupgradePoint(), Pier(0)->CarUpgradePoint()}) {
        ASSERT_NE(zone, nullptr);
        zone->Spend(zone->AmountLeft());  // paid in full, as standing on it would
        Step(120);
    }
    EXPECT_EQ(Record()->progress, step);
    EXPECT_TRUE(Record()->isFinished);
}

// What a player hears: each step of the cargo cycle, a purchase, a button and the next harbour
// play their sounds, recorded without a device; every name played is a sound that exists.
TEST_F(HarbourTest, GameEventsPlayTheirSounds) {
    PierBehavior* pier = Pier(0);
    // A truck bought by the bot on the way would send another truck: they are bought first.
    BuyOut(*UpgradeNamed(pier->carUpgradeType), [&] { return pier->CarUpgradePoint(); });
    ASSERT_TRUE(RunUntil([&] { return pier->Car() != nullptr && pier->Car()->IsAvailable(); }, 60.0f));
    SeaportBehavior* seaport = Seaport();
    UpgradePurchaseZoneBehavior* zone = seaport->PurchasePoint();
    auto* progress = UpgradesController::GetUpgrade<SimpleUpgrade>(UpgradeType::GameProgress);
    ASSERT_TRUE(pier && zone && progress);
    struct Row {
        const char* event;
        std::function<void()> cause;  // may be empty: the bot brings it about
        std::function<bool()> happened;
        float seconds;
        std::vector<const char*> sounds;
    };
    const Row rows[] = {
        {"a ship docks", {}, [&] { return ShipDocked(0); }, 60.0f, {"horn"}},
        {"cargo lands on the character's back", {}, [&] { return StackCount() > 0; }, 30.0f, {"cargo"}},
        {"the character unloads into the truck", {}, [&] { return pier->MoneyPile()->Amount() > 0; }, 60.0f, {"drop"}},
        {"the money stack is collected", {}, [&] { return Money() > 0; }, 30.0f, {"coin"}},
        {"the full truck drives off", {}, [&] { return pier->Car() && !pier->Car()->IsAvailable(); }, 150.0f, {"truck"}},
        {"the truck is back", {}, [&] { return pier->Car() && pier->Car()->IsAvailable(); }, 60.0f, {"truck_back"}},
        {"the next pier is paid for",
         [&] {
             // Twice the price: the walk there may cross a cheaper zone that takes its share.
             CurrenciesController::Set(Currency::Type::Money, 2 * zone->AmountLeft(), false);
             bot.WalkTo(zone->transform().position());
         },
         [&] { return Pier(1)->IsActive(); }, 30.0f, {"purchase"}},
        {"its price tag comes back at the next pier", {},
         [&] {
             return zone->gameObject().activeInHierarchy() && zone->transform().localScale().x > 0.9f &&
                    glm::distance(zone->transform().position(), Pier(2)->PurchaseZonePosition()) < 0.01f;
         },
         10.0f, {"appear"}},
        {"a payment that does not finish the price",
         [&] {
             CurrenciesController::Set(Currency::Type::Money, zone->AmountLeft() / 2, false);
             bot.WalkTo(zone->transform().position());
         },
         [&] { return Money() == 0; }, 30.0f, {"tick"}},
        {"an interface button is pressed",
         [&] {
             for (engine::Button* b : world->FindObjectsOfType<engine::Button>())
                 if (b->isActiveAndEnabled() && b->IsInteractable()) {
                     b->Press();
                     break;
                 }
         },
         [] { return true; }, 0.0f, {"button"}},
        {"the next harbour is bought", [&] { bot.Uninstall(); progress->UpgradeStage(); },
         [&] { return Seaport()->PiersCount() == 1 && Pier(0) && Pier(0)->Ship(); }, 10.0f, {"level", "music_2"}},
    };
    // The rows follow one another in one harbour; a sound counts from the row before its own,
    // as the bot may bring an event about a little before the row that waits for it.
    engine::AudioRecording recording;
    size_t previousRowStart = 0, rowStart = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.event);
        previousRowStart = rowStart;
        rowStart = recording.plays.size();
        if (row.cause) row.cause();
        ASSERT_TRUE(RunUntil(row.happened, row.seconds)) << "it never happened";
        for (const char* sound : row.sounds)
            EXPECT_TRUE(std::any_of(recording.plays.begin() + static_cast<std::ptrdiff_t>(previousRowStart), recording.plays.end(),
                                    [&](const engine::PlayedSound& p) { return p.name == sound; }))
                << sound;
        for (const engine::PlayedSound& p : recording.plays)
            EXPECT_TRUE(std::filesystem::exists(std::string(PORTIVO_ASSETS_DIR) + "/sounds/" + p.name + ".wav")) << p.name;
    }
}

// Each harbour has its own sky, sun, sea, scenery and traffic: the first level's look at start,
// the second's once the level change has built it, in the running game; the first harbour's
// scenery and traffic go when the second's come.
TEST_F(HarbourTest, EachHarbourHasItsOwnSkySunAndSea) {
    auto* look = world->FindObjectOfType<HarbourLookBehavior>();
    ASSERT_NE(look, nullptr);
    ASSERT_GE(look->looks.size(), 2u);
    auto* camera = world->FindObjectOfType<engine::Camera>();
    auto* sun = world->FindObjectOfType<engine::Light>();
    auto* sea = world->FindObjectOfType<engine::WaterSurface>();
    ASSERT_TRUE(camera && sun && sea);
    const auto wears = [&](const HarbourLookSettings& l) {
        return camera->backgroundColor == l.skyColor && sun->color == l.sunColor && sea->shallowColor == l.shallowColor &&
               sea->deepColor == l.deepColor;
    };
    const auto sceneries = [&] {
        std::vector<std::string> names;
        for (engine::Transform* c : look->transform().Children()) names.push_back(c->gameObject().name);
        return names;
    };
    EXPECT_EQ(look->AppliedLevel(), 0);
    EXPECT_TRUE(wears(*look->LookOf(0)));
    EXPECT_NE(look->LookOf(0)->skyColor, look->LookOf(1)->skyColor) << "the two harbours look alike";
    ASSERT_NE(look->Scenery(), nullptr);
    EXPECT_EQ(sceneries(), (std::vector<std::string>{"Harbour 1 Scenery", "Harbour 1 Traffic"}));

    UpgradesController::GetUpgrade<SimpleUpgrade>(UpgradeType::GameProgress)->UpgradeStage();
    ASSERT_TRUE(RunUntil([&] { return Pier(0) && Pier(0)->workersUpgradeType == UpgradeType::PierWorkers2_1; }, 10.0f));
    EXPECT_EQ(look->AppliedLevel(), 1);
    EXPECT_TRUE(wears(*look->LookOf(1)));
    Step(1);
    EXPECT_EQ(sceneries(), (std::vector<std::string>{"Harbour 2 Scenery", "Harbour 2 Traffic"}));
}

// A data folder that cannot take the save: a banner says so and why for as long as it lasts;
// the next save point that reaches the disk takes it down.
TEST_F(HarbourTest, ASaveThatCannotBeWrittenShowsANoticeUntilASaveSucceeds) {
    auto* notice = world->FindObjectOfType<SaveNoticeBehavior>();
    ASSERT_NE(notice, nullptr);
    Step(2);
    EXPECT_FALSE(notice->IsShown());

    const std::filesystem::path blocked = dir / "blocked";
    { std::ofstream(blocked) << "a file where the folder should be"; }
    engine::Application::SetPersistentDataPathOverride(blocked.string());
    Restart();
    notice = world->FindObjectOfType<SaveNoticeBehavior>();
    ASSERT_NE(notice, nullptr);
    Step(2);
    ASSERT_TRUE(notice->IsShown());
    ASSERT_NE(notice->label, nullptr);
    EXPECT_NE(notice->label->text().find("not being saved: the data folder is a file"), std::string::npos)
        << notice->label->text();
    EXPECT_NE(notice->label->text().find(blocked.string()), std::string::npos) << "the folder is named";
    // On a wide and an upright screen it stands whole on the screen, clear of the HUD's corners.
    {
        const int savedW = engine::Screen::width, savedH = engine::Screen::height;
        auto box = [](const engine::Transform& t) {
            engine::Vector3 c[4];
            t.gameObject().GetComponent<engine::RectTransform>()->GetWorldCorners(c);
            return std::pair<engine::Vector3, engine::Vector3>(glm::min(c[0], c[2]), glm::max(c[0], c[2]));
        };
        for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{720, 1560}}) {
            engine::Screen::width = w;
            engine::Screen::height = h;
            Step(2);
            const auto [lo, hi] = box(notice->panel->transform());
            const std::string where = std::to_string(w) + "x" + std::to_string(h);
            EXPECT_TRUE(lo.x >= 0 && lo.y >= 0 && hi.x <= float(w) && hi.y <= float(h)) << where << ": on the screen";
            for (const char* corner : {"Store Button", "Settings Button", "Level Label"}) {
                const engine::Transform* t = UIGame::Instance()->transform().Find(corner);
                ASSERT_NE(t, nullptr) << corner;
                const auto [a, b] = box(*t);
                const bool apart = hi.x <= a.x || b.x <= lo.x || hi.y <= a.y || b.y <= lo.y;
                EXPECT_TRUE(apart) << where << ": the notice covers the " << corner;
            }
        }
        engine::Screen::width = savedW;
        engine::Screen::height = savedH;
        Step(2);
    }

    // Still failing at the next save point: the banner stays.
    GameController::Instance()->RequestSave();
    Step(2);
    SaveController::WaitForWrites();
    Step(2);
    EXPECT_TRUE(notice->IsShown());

    engine::Application::SetPersistentDataPathOverride(dir.string());
    GameController::Instance()->RequestSave();
    Step(2);
    SaveController::WaitForWrites();
    Step(2);
    EXPECT_FALSE(notice->IsShown());
    EXPECT_TRUE(std::filesystem::exists(dir / "save"));
}

// The last stage of the last harbour: confetti and a banner, which goes after a few seconds;
// the harbour then keeps working and earning as an idle game.
TEST_F(HarbourTest, TheLastPurchaseOfTheLastHarbourIsCelebratedAndTheHarbourWorksOn) {
    auto* party = world->FindObjectOfType<HarbourCompleteBehavior>();
    ASSERT_NE(party, nullptr);
    EXPECT_FALSE(HarbourCompleteBehavior::IsHarbourComplete(*Seaport()));
    // Level 2 with everything bought but the last crew stage.
    UpgradeNamed(UpgradeType::GameProgress)->SetUpgradeLevel(1);
    for (UpgradeType t : {UpgradeType::PierCar2_1, UpgradeType::PierBoat2_1, UpgradeType::PierWorkers2_1}) {
        BaseUpgrade* u = UpgradeNamed(t);
        u->SetUpgradeLevel(u->UpgradesCount() - (t == UpgradeType::PierWorkers2_1 ? 2 : 1));
    }
    Restart();
    party = world->FindObjectOfType<HarbourCompleteBehavior>();
    ASSERT_TRUE(RunUntil([&] { return Pier(0) && Pier(0)->workersUpgradeType == UpgradeType::PierWorkers2_1; }, 10.0f));
    EXPECT_FALSE(HarbourCompleteBehavior::IsHarbourComplete(*Seaport()));
    Step(120);
    EXPECT_EQ(party->Celebrations(), 0) << "a harbour that is not complete was celebrated";

    CurrenciesController::Set(Currency::Type::Money, 1000000, false);
    BaseUpgrade* crew = UpgradeNamed(UpgradeType::PierWorkers2_1);
    ASSERT_TRUE(RunUntil([&] { return crew->IsFinished(); }, 60.0f)) << "the bot never bought the last stage";
    ASSERT_TRUE(RunUntil([&] { return party->Celebrations() == 1; }, 1.0f));
    EXPECT_TRUE(HarbourCompleteBehavior::IsHarbourComplete(*Seaport()));
    EXPECT_TRUE(party->IsBannerShown());
    int flying = 0;
    for (engine::ParticleSystem* p : party->confetti) flying += p ? p->particleCount() : 0;
    EXPECT_GT(flying, 0) << "no confetti";
    ASSERT_TRUE(RunUntil([&] { return !party->IsBannerShown(); }, party->showSeconds + 2.0f)) << "the banner stays";

    // Idle game: the crew carries on and the truck keeps paying.
    MoneyStackBehaviour* stack = Pier(0)->MoneyPile();
    bot.Uninstall();
    const int before = stack->Amount();
    ASSERT_TRUE(RunUntil([&] { return stack->Amount() > before; }, 120.0f)) << "the harbour stopped earning";
    EXPECT_EQ(party->Celebrations(), 1);
}

// The next harbour's zone, once open, has its own arrow, and a pointer at the screen's edge
// when the player is away from it; buying it takes both away.
class NextHarbourTest : public PointersHarbourTest {
protected:
    void SetUp() override {
        PointersHarbourTest::SetUp();
        // Every pier of the first level open.
        SaveController::GetSaveObject<UpgradeSavableObject>(UpgradesController::SaveKey(UpgradeType::SeaportProgress1))->upgradeLevel = 4;
        SaveController::ForceSave();
        Restart();
        bot.Uninstall();
    }
};

TEST_F(NextHarbourTest, TheOpenNextHarbourIsPointedAtFromAnywhere) {
    NextLevelZone* zone = Seaport()->nextLevelZone;
    ASSERT_NE(zone, nullptr);
    ASSERT_TRUE(RunUntil([&] { return zone->IsShown(); }, 5.0f)) << "the last pier open offers the next harbour";
    auto* pointer = world->FindObjectOfType<NextLevelPointerBehavior>();
    ASSERT_NE(pointer, nullptr);
    ASSERT_TRUE(RunUntil([&] { return pointer->arrow->IsShown(); }, 2.0f));
    EXPECT_LT(FlatDistance(pointer->arrow->Target(), zone->purchasePoint->transform().position()), 0.1f);

    EdgePointerBehavior* edge = nullptr;
    for (EdgePointerBehavior* e : world->FindObjectsOfType<EdgePointerBehavior>())
        if (e->arrow == pointer->arrow) edge = e;
    ASSERT_NE(edge, nullptr) << "the next harbour's arrow has an edge pointer";

    // Beside the zone: its arrow over it, no edge pointer.
    PlayerBehavior::SetPosition(zone->purchasePoint->transform().position() + Vector3(0.0f, 0.0f, -3.0f));
    Step(3);
    EXPECT_FALSE(edge->IsPointing());
    ExpectArrowOverItsTarget(pointer->arrow);
    // At the pier farthest from it: the edge pointer shows the way, in both shapes.
    PierBehavior* farthest = Pier(0);
    for (int i = 1; i < Seaport()->PiersCount(); ++i)
        if (FlatDistance(Pier(i)->transform().position(), pointer->arrow->Target()) >
            FlatDistance(farthest->transform().position(), pointer->arrow->Target()))
            farthest = Pier(i);
    PlayerBehavior::SetPosition(farthest->transform().position() + Vector3(0.0f, 0.0f, -6.0f));
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{720, 1560}}) {
        engine::Screen::width = w;
        engine::Screen::height = h;
        Step(3);
        EXPECT_TRUE(edge->IsPointing()) << w << "x" << h << " player " << PlayerBehavior::Position().x << ", " << PlayerBehavior::Position().z
                                        << " zone " << pointer->arrow->Target().x << ", " << pointer->arrow->Target().z << " seen "
                                        << Seen(pointer->arrow->TargetTop()).x << ", " << Seen(pointer->arrow->TargetTop()).y;
        const engine::Vector4 area = edge->SafeArea(*CameraBehavior::MainCamera());
        EXPECT_GE(edge->ScreenPosition().x, area.x - 0.5f);
        EXPECT_LE(edge->ScreenPosition().x, area.x + area.z + 0.5f);
        const Vector3 seen = Seen(pointer->arrow->TargetTop());
        const engine::Vector2 toward = engine::Vector2(seen.x, seen.y) - engine::Vector2(area.x + area.z * 0.5f, area.y + area.w * 0.5f);
        EXPECT_GT(glm::dot(edge->Direction(), glm::normalize(seen.z > 0 ? toward : -toward)), 0.99f);
    }

    // Bought: the harbour changes, and the pointers go with the zone.
    zone->purchasePoint->Spend(zone->purchasePoint->AmountLeft());
    ASSERT_TRUE(RunUntil([&] { return !pointer->IsPointing() && !pointer->arrow->gameObject().activeSelf(); }, 5.0f));
    Step(2);
    EXPECT_FALSE(edge->IsPointing());
}

}  // namespace
