#include "tests/game/flow/flow_fixture.h"



namespace flow_test {
namespace {


// ---- start-up ----

TEST_F(FlowTest, StartUpBringsServicesUpInOrderAndBuildsTheSavedLevel) {
    struct Case {
        bool cleanStart;
        int expectedPiers;   // level 1 has five, level 2 one
        int expectedLevel;
    };
    // The save says level index 1; a clean start ignores it.
    for (const Case& c : {Case{true, 5, 1}, Case{false, 1, 2}}) {
        SCOPED_TRACE(c.cleanStart ? "clean start" : "saved start");
        TearDown();
        SetUp();
        WriteSavedLevels({{UpgradeType::GameProgress, 1}});
        BuildScene(c.cleanStart);
        EXPECT_EQ(journal, (std::vector<std::string>{"save ready", "currencies ready", "upgrades ready", "store", "player"}));
        ASSERT_NE(game->GameProgressUpgrade(), nullptr);
        EXPECT_EQ(game->GameProgressUpgrade()->UpgradeLevel(), c.cleanStart ? 0 : 1);
        EXPECT_EQ(seaport->PiersCount(), 0);  // the level is built on the first frame
        Frames();
        EXPECT_EQ(seaport->PiersCount(), c.expectedPiers);
        EXPECT_EQ(seaport->LevelNumber(), c.expectedLevel);
        EXPECT_TRUE(WaitForAgent());
    }
}

TEST_F(FlowTest, FirstLevelIsLaidOutAlongTheQuay) {
    BuildScene();
    Frames();
    ASSERT_EQ(seaport->PiersCount(), 5);
    const UpgradeType workers[] = {UpgradeType::PierWorkers1_1, UpgradeType::PierWorkers1_2, UpgradeType::PierWorkers1_3,
                                   UpgradeType::PierWorkers1_4, UpgradeType::PierWorkers1_5};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        TestPier* p = Pier(i);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(Near(p->transform().position(), {0.0f, 0.0f, 50.0f * static_cast<float>(i)}));
        EXPECT_EQ(p->available, i == 0);
        EXPECT_FALSE(p->tutorial);
        EXPECT_EQ(p->inits, 1);
        EXPECT_EQ(p->workers, workers[i]);
        EXPECT_EQ(static_cast<int>(p->car), 111 + i);
        EXPECT_EQ(static_cast<int>(p->ship), 121 + i);
        EXPECT_EQ(p->moneyData, moneyData[static_cast<size_t>(i)]);
        EXPECT_EQ(p->stage, &UpgradesController::GetUpgrade<LevelProgressUpgrade>(UpgradeType::SeaportProgress1)->upgrades[static_cast<size_t>(i)]);
    }
    EXPECT_TRUE(Near(pierZone->transform().position(), Pier(1)->PurchaseZonePosition()));
    EXPECT_EQ(pierZone->Cost(), 100);
    EXPECT_TRUE(Near(seaport->PlayerSpawnPosition(), {5.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(Near(player->transform().position(), {5.0f, 0.0f, 0.0f}));
    // The agent is off while the surface is rebuilt, and back on once it is.
    EXPECT_EQ(player->disables, 1);
    EXPECT_TRUE(WaitForAgent());
    EXPECT_EQ(player->enables, 1);
    EXPECT_FALSE(nextZone->IsShown());
}

TEST_F(FlowTest, TheRealPlayerIsPlacedAndItsAgentComesBack) {
    WriteSavedLevels({{UpgradeType::SeaportProgress1, 1}});
    BuildScene(false, true, /*realPlayer=*/true);
    Frames();
    EXPECT_TRUE(Near(realPlayerBehavior->transform().position(), {5.0f, 0.0f, 50.0f}));
    // (Whether it is still off now depends on how fast the worker thread built the empty mesh;
    // the switch-off itself is checked with the recording player above.)
    for (int i = 0; i < 2000 && !playerAgent->enabled(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Frames();
    }
    EXPECT_TRUE(playerAgent->enabled());
}

TEST_F(FlowTest, PlayerSpawnsBesideTheLastOpenedPier) {
    WriteSavedLevels({{UpgradeType::SeaportProgress1, 2}});
    BuildScene(false);
    Frames();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Pier(i)->available, i <= 2) << i;
    EXPECT_TRUE(Near(player->transform().position(), {5.0f, 0.0f, 100.0f}));
    EXPECT_TRUE(Near(pierZone->transform().position(), Pier(3)->PurchaseZonePosition()));
}

TEST_F(FlowTest, AMissingLevelLogsAndBuildsNothing) {
    WriteSavedLevels({{UpgradeType::GameProgress, 2}});
    BuildScene(false);
    Frames(3);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "There is no such Upgrade as 'SeaportProgress3'"));
    EXPECT_EQ(seaport->PiersCount(), 0);
    for (const auto& copy : pierPool->PooledObjects()) EXPECT_FALSE(copy->activeSelf());  // none taken
    EXPECT_EQ(player->disables, 0);                  // the agent was never switched off
    EXPECT_TRUE(player->agentEnabled);
}

// ---- the seaport in play ----

TEST_F(FlowTest, BuyingAPierOpensItMovesTheZoneAndRebuildsNavigationLater) {
    BuildScene();
    Frames();
    ASSERT_TRUE(WaitForAgent());
    const int rebuilds = LevelController::NavmeshUpdatesStarted();

    PayInFull(pierZone);
    EXPECT_EQ(ProgressLevel(UpgradeType::SeaportProgress1), 1);
    EXPECT_TRUE(Pier(1)->opened);
    EXPECT_FALSE(Pier(2)->opened);
    EXPECT_EQ(Pier(0)->coffeePoints, 1);
    // The zone came back in front of the next pier with the next price.
    EXPECT_TRUE(pierZone->gameObject().activeSelf());
    EXPECT_TRUE(Near(pierZone->transform().position(), Pier(2)->PurchaseZonePosition()));
    EXPECT_EQ(pierZone->Cost(), 200);
    EXPECT_EQ(pierZone->AmountSpent(), 0);

    Seconds(0.45f);
    EXPECT_EQ(LevelController::NavmeshUpdatesStarted(), rebuilds);
    Seconds(0.1f);
    EXPECT_EQ(LevelController::NavmeshUpdatesStarted(), rebuilds + 1);

    // Later purchases do not start the coffee point again.
    PayInFull(pierZone);
    EXPECT_TRUE(Pier(2)->opened);
    EXPECT_EQ(Pier(0)->coffeePoints, 1);
}

TEST_F(FlowTest, TheLastPierOffersTheNextLevelOnlyWhenOneExists) {
    BuildScene();
    Frames();
    for (int bought = 1; bought <= 4; ++bought) {
        EXPECT_FALSE(nextZone->IsShown()) << bought;
        PayInFull(pierZone);
    }
    EXPECT_TRUE(Pier(4)->opened);
    EXPECT_FALSE(pierZone->gameObject().activeSelf());  // nothing left to sell there
    EXPECT_TRUE(nextZone->IsShown());
    EXPECT_EQ(nextZonePurchase->Cost(), 1000);

    // Level 2 has a single pier, open from the start, and no level 3 follows it.
    PayInFull(nextZonePurchase);
    Seconds(1.6f);
    ASSERT_EQ(seaport->LevelNumber(), 2);
    ASSERT_EQ(seaport->PiersCount(), 1);
    EXPECT_FALSE(seaport->NextLevelExists());
    EXPECT_FALSE(nextZone->IsShown());
    Frames(30);
    EXPECT_FALSE(nextZone->IsShown());
}

TEST_F(FlowTest, AFinishedLevelOffersTheNextOneAtStart) {
    WriteSavedLevels({{UpgradeType::SeaportProgress1, 4}});
    BuildScene(false);
    Frames();
    EXPECT_TRUE(nextZone->IsShown());
    EXPECT_FALSE(pierZone->gameObject().activeSelf());
}

TEST_F(FlowTest, ANextLevelPurchaseLeftBoughtIsForSaleAgain) {
    // Closed between the purchase and the end of the zone's hide: the record still says bought.
    SaveController::InitClear();
    SaveController::GetSaveObject<UpgradeSavableObject>(UpgradesController::SaveKey(UpgradeType::SeaportProgress1))->upgradeLevel = 4;
    auto* record = SaveController::GetSaveObject<BuyingPointSave>(UpgradePurchaseZoneBehavior::SaveKey(UpgradeType::GameProgress));
    record->isBought = true;
    record->value = 1000;
    SaveController::ForceSave();
    SaveController::Reset();

    BuildScene(false);
    Frames();
    ASSERT_TRUE(nextZone->IsShown());
    EXPECT_FALSE(nextZonePurchase->IsBought());
    EXPECT_EQ(nextZonePurchase->AmountLeft(), 1000);
    PayInFull(nextZonePurchase);
    EXPECT_EQ(ProgressLevel(UpgradeType::GameProgress), 1);
}

TEST_F(FlowTest, CargoIsPaidAtTheFirstHandlingPiersPrice) {
    BuildScene();
    Frames();
    struct Case {
        ResourceType type;
        int price;
    } cases[] = {
        {ResourceType::Box, 3},      // pier 0 before pier 1's 8
        {ResourceType::Fish, 5},     // pier 1 before pier 3's 9, though both are closed
        {ResourceType::Orvanta, 1},  // no pier takes it
    };
    for (const Case& c : cases) EXPECT_EQ(seaport->GetResourceCost(c.type), c.price) << static_cast<int>(c.type);
}

TEST_F(FlowTest, TheDearestUpgradeCountsOnlyOpenedPiers) {
    BuildScene();
    Frames();
    Pier(0)->mostExpensive = 300;
    Pier(1)->mostExpensive = 900;  // closed: ignored
    EXPECT_EQ(LevelController::GetTheMostExpensiveUpgradePrice(), 300);
    PayInFull(pierZone);
    EXPECT_EQ(LevelController::GetTheMostExpensiveUpgradePrice(), 900);
}

TEST_F(FlowTest, ClearThenInitReusesPooledPiers) {
    BuildScene();
    Frames();
    std::vector<engine::GameObject*> first;
    for (int i = 0; i < 5; ++i) first.push_back(&Pier(i)->gameObject());
    const size_t made = pierPool->PooledObjects().size();

    seaport->Clear();
    EXPECT_EQ(seaport->PiersCount(), 0);
    for (engine::GameObject* g : first) {
        EXPECT_FALSE(g->activeSelf());
        EXPECT_EQ(g->GetComponent<TestPier>()->clears, 1);
    }

    seaport->Init(1, UpgradeType::SeaportProgress1);
    seaport->SpawnPiers(false);
    ASSERT_EQ(seaport->PiersCount(), 5);
    EXPECT_EQ(pierPool->PooledObjects().size(), made);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NE(std::find(first.begin(), first.end(), &Pier(i)->gameObject()), first.end()) << i;
        EXPECT_EQ(Pier(i)->inits, 2);
    }
}

// The names are part of the piers' save keys: they follow the place in the seaport, whatever the
// pools made before, which copy is free and whether the pool had to grow.
TEST_F(FlowTest, PiersAreNamedByTheirPlaceWhateverThePoolMadeBefore) {
    PoolManager::spawnedObjectAmount = 2366;  // a process that has pooled much already
    BuildScene();
    Frames();
    const std::vector<std::string> expected = {"Pier 1", "Pier 2", "Pier 3", "Pier 4", "Pier 5"};
    auto names = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < seaport->PiersCount(); ++i) out.push_back(Pier(i)->gameObject().name);
        return out;
    };
    EXPECT_EQ(names(), expected);

    seaport->Clear();
    pierPool->PooledObjects()[0]->SetActive(true);  // the first copy is busy: the pool grows
    seaport->Init(1, UpgradeType::SeaportProgress1);
    seaport->SpawnPiers(false);
    EXPECT_EQ(pierPool->PooledObjects().size(), 6u);
    EXPECT_EQ(names(), expected);
}

// ---- level change ----

TEST_F(FlowTest, BuyingTheNextLevelRebuildsTheSeaportInPlace) {
    WriteSavedLevels({{UpgradeType::SeaportProgress1, 4}});
    BuildScene(false);
    Frames();
    ASSERT_TRUE(WaitForAgent());
    std::vector<TestPier*> oldPiers;
    for (int i = 0; i < 5; ++i) oldPiers.push_back(Pier(i));
    ASSERT_TRUE(nextZone->IsShown());

    PayInFull(nextZonePurchase);
    EXPECT_EQ(ProgressLevel(UpgradeType::GameProgress), 1);
    Seconds(1.4f);
    EXPECT_EQ(hud->calls, 0);
    EXPECT_EQ(seaport->LevelNumber(), 1);
    Seconds(0.15f);
    EXPECT_EQ(hud->calls, 1);
    EXPECT_EQ(hud->piersWhenCovered, 5);  // cleared only once the screen is covered
    for (TestPier* p : oldPiers) EXPECT_EQ(p->clears, 1);
    EXPECT_EQ(seaport->LevelNumber(), 2);
    ASSERT_EQ(seaport->PiersCount(), 1);
    EXPECT_TRUE(Pier(0)->available);
    EXPECT_EQ(seaport->GetResourceCost(ResourceType::Box), 4);
    EXPECT_EQ(pierZone->gameObject().activeSelf(), false);  // a one-pier level sells no pier
    EXPECT_TRUE(WaitForAgent());
    EXPECT_EQ(player->disables, 2);
}

TEST_F(FlowTest, LevelChangeWithoutAHudGoesOnAtOnce) {
    WriteSavedLevels({{UpgradeType::SeaportProgress1, 4}});
    BuildScene(false, /*withHud=*/false);
    Frames();
    PayInFull(nextZonePurchase);
    Seconds(1.55f);
    EXPECT_EQ(seaport->LevelNumber(), 2);
}

// ---- analytics ----

TEST_F(FlowTest, AnalyticsWaitForTheSdkAndKeepTheirOrder) {
    PublisherSdk::ResetForTests(false);
    GameController::SetBrellanTutorial(1);
    GameController::SetBrellanTutorialCompleted();
    GameController::SetBrellanTutorial(2);
    BuildScene();
    EXPECT_TRUE(PublisherSdk::Events().empty());
    EXPECT_EQ(GameController::PendingAnalyticsEvents(), 3);

    PublisherSdk::CompleteInitialization();
    GameController::SetBrellanTutorial(3);
    EXPECT_EQ(PublisherSdk::Events(),
              (std::vector<std::string>{"gameplay started", "tutorial step started 1", "tutorial step completed 1",
                                        "tutorial step started 2", "tutorial step started 3"}));
    EXPECT_EQ(GameController::PendingAnalyticsEvents(), 0);
}

TEST_F(FlowTest, AnInitialisedSdkHearsGameplayStartedAtOnce) {
    BuildScene();
    EXPECT_EQ(PublisherSdk::Events(), std::vector<std::string>{"gameplay started"});
    GameController::SetBrellanTutorialCompleted();
    EXPECT_EQ(PublisherSdk::Events().back(), "tutorial step completed");
}

// ---- saving ----

TEST_F(FlowTest, FocusLossAndQuitWriteTheSave) {
    struct Case {
        const char* name;
        void (*act)(engine::World&);
        bool writes;
    } cases[] = {
        {"focus gained", [](engine::World& w) { w.BroadcastApplicationFocus(true); }, false},
        {"focus lost", [](engine::World& w) { w.BroadcastApplicationFocus(false); }, true},
        {"quit", [](engine::World& w) { w.BroadcastApplicationQuit(); }, true},
    };
    BuildScene();
    Frames();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(SaveFile());
        c.act(*world);
        SaveWriter::Instance().Drain();  // focus loss writes in the background
        EXPECT_EQ(std::filesystem::exists(SaveFile()), c.writes);
    }
    // What was bought is in the file that the quit wrote.
    PayInFull(pierZone);
    world->BroadcastApplicationQuit();
    GlobalSave written = Serializer::Deserialize<GlobalSave>(SaveController::SAVE_FILE_NAME);
    written.Init();
    EXPECT_EQ(written.GetSaveObject<UpgradeSavableObject>(UpgradesController::SaveKey(UpgradeType::SeaportProgress1))->upgradeLevel, 1);
}

}  // namespace
}  // namespace flow_test
