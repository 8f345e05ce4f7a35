// The treasure chest and the advert screen as a player meets them.

#include "tests/game/scenarios/treasure_fixture.h"

#include "engine/audio/audio.h"

namespace treasure_test {
namespace {

// The money reward against the level's dearest price, through the whole road:
// the dearest price on sale is set in the level's data, the chest is opened
// with real taps, and the coins pay what the reveal showed.
TEST_F(TreasureTest, TheChestPaysTwiceTheDearestPriceInFiftiesAsTheRevealShows) {
    AdsManager::SetVideoLength(0.0f);
    PierBehavior* pier = Pier();
    // Only the ship's next stage has a price worth the name: it is the dearest.
    auto nextStage = [](UpgradeType type) {
        BaseUpgrade* u = UpgradesController::GetUpgradeByType(type);
        return u ? const_cast<BaseUpgradeStage*>(u->StageAt(u->UpgradeLevel() + 1)) : nullptr;
    };
    BaseUpgradeStage* ship = nextStage(pier->shipUpgradeType);
    BaseUpgradeStage* car = nextStage(pier->carUpgradeType);
    BaseUpgradeStage* crew = nextStage(pier->workersUpgradeType);
    ASSERT_TRUE(ship && car && crew);
    car->price = 1;
    crew->price = 1;
    const struct {
        float multiplier;
        int price, reward;
        const char* shown;
    } cases[] = {{2.0f, 1030, 2050, "2.05K"}, {2.0f, 1025, 2050, "2.05K"}, {1.0f, 75, 100, "100"}};
    UnloadChestPile();
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        ship->price = c.price;
        ASSERT_EQ(LevelController::GetTheMostExpensiveUpgradePrice(), c.price);
        TreasureChestBehaviour* chest = Chest();
        chest->moneyRewardChance = 1.0f;
        chest->moneyRewardMultiplier = c.multiplier;
        if (!first) {
            // The next trip's chest, in the same place: reachable again.
            WalkOffChest();
            chest->Init();
            chest->Activate();
            Seconds(1.0f);
        }
        first = false;
        WalkIntoChest();
        const int before = Money();
        engine::AudioRecording sounds;
        WatchAndReveal();
        EXPECT_EQ(sounds.Count("chest"), 1) << "the lid opens with its sound";
        EXPECT_EQ(TreasureChestBehaviour::currentMoneyReward, c.reward);
        EXPECT_EQ(page->moneyRewardText->text(), c.shown);
        EXPECT_FALSE(chest->IsReachable()) << "an opened chest cannot be opened again";
        Tap(Panel("Frame/Reward/Collect"));
        Step(2);
        Tap(Panel("Frame/Reward/Close"));  // the other close button, while the panel
                                           // shrinks
        Seconds(0.5f);
        EXPECT_EQ(Money(), before) << "paid as the coins land";
        Seconds(1.0f);
        EXPECT_EQ(Money(), before + c.reward) << "paid once";
        Seconds(2.0f);
        EXPECT_EQ(Money(), before + c.reward);
        EXPECT_FALSE(page->IsTreasurePanelOpened());
    }
}

TEST_F(TreasureTest, AHatThePlayerLacksComesOutWhenTheDrawSaysSoAndMoneyOnceEveryHatIsOwned) {
    AdsManager::SetVideoLength(0.0f);
    FakeHats hats;
    hats.locked = {7};
    ITreasureStore::SetLive(&hats);
    UnloadChestPile();
    TreasureChestBehaviour* chest = Chest();
    chest->moneyRewardChance = 0.0f;  // the draw always asks for a hat
    WalkIntoChest();
    int before = Money();
    WatchAndReveal();
    EXPECT_TRUE(Panel("Frame/Reward/Skin Reward").activeSelf());
    EXPECT_FALSE(Panel("Frame/Reward/Money Reward").activeSelf());
    EXPECT_EQ(page->skinDescriptionText->text(), "A captain's hat");
    Tap(Panel("Frame/Reward/Collect"));
    Seconds(2.0f);
    EXPECT_EQ(hats.unlocked, std::vector<int>{7}) << "the hat is the player's";
    EXPECT_EQ(Money(), before);

    // Every hat owned: the same draw pays money.
    WalkOffChest();
    chest->Init();
    chest->Activate();
    Seconds(1.0f);
    WalkIntoChest();
    before = Money();
    WatchAndReveal();
    EXPECT_TRUE(Panel("Frame/Reward/Money Reward").activeSelf());
    EXPECT_FALSE(Panel("Frame/Reward/Skin Reward").activeSelf());
    Tap(Panel("Frame/Reward/Collect"));
    Seconds(2.0f);
    EXPECT_EQ(Money(), before + chest->CalculateMoneyReward());
    EXPECT_EQ(hats.unlocked.size(), 1u);
}

TEST_F(TreasureTest, TheStoresHatComesOutOwnedAndWorn) {
    AdsManager::SetVideoLength(0.0f);
    ASSERT_TRUE(StoreController::IsInitialized());
    const int locked = StoreController::GetAmountOfLockedProductsByType(StoreProductType::HatSkin);
    ASSERT_GT(locked, 0) << "a new game owns every hat already";
    UnloadChestPile();
    Chest()->moneyRewardChance = 0.0f;
    WalkIntoChest();
    WatchAndReveal();
    const int hat = TreasureChestBehaviour::currentSkinReward.id;
    EXPECT_FALSE(StoreController::IsProductUnlocked(hat));
    EXPECT_FALSE(page->skinDescriptionText->text().empty());
    Tap(Panel("Frame/Reward/Collect"));
    Seconds(1.0f);
    EXPECT_TRUE(StoreController::IsProductUnlocked(hat));
    EXPECT_EQ(StoreController::SelectedCharacterSkinId(), hat) << "the character wears it at once";
    EXPECT_EQ(StoreController::GetAmountOfLockedProductsByType(StoreProductType::HatSkin), locked - 1);
}

TEST_F(TreasureTest, TheAdvertTakesEveryTouchAndClosingItEarlyPaysNothing) {
    UnloadChestPile();
    TreasureChestBehaviour* chest = Chest();
    WalkIntoChest();
    const int before = Money();
    Tap(Panel("Frame/Offer/Open"));
    Step(2);
    RewardedVideoOverlay* overlay = AdsManager::LiveOverlay();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(overlay->IsPlaying()) << "the advert is on screen";
    EXPECT_EQ(overlay->Placement(), "rewarded_chest");

    // Beneath it nothing answers: the offer's button asks for no second video and
    // the stick takes no finger.
    Tap(Panel("Frame/Offer/Open"));
    Step(2);
    EXPECT_EQ(AdsManager::PendingCount(), 1);
    FloatingJoystick* stick = PlayerBehavior::Joystick();
    const engine::Vector2 centre(engine::Screen::width * 0.3f, engine::Screen::height * 0.3f);
    engine::Input::PointerDown(engine::Input::MOUSE_POINTER_ID, centre);
    Step();
    engine::Input::PointerMove(engine::Input::MOUSE_POINTER_ID, centre + engine::Vector2(0.0f, 200.0f));
    Step(3);
    EXPECT_FALSE(stick->IsJoysticActive()) << "the stick took a touch through the advert";
    engine::Input::PointerUp(engine::Input::MOUSE_POINTER_ID, centre);
    Step();

    Seconds(2.0f);
    ASSERT_TRUE(overlay->IsPlaying());
    EXPECT_EQ(Advert("Screen/Bar/Countdown").GetComponent<engine::Text>()->text(), "Reward in 3");
    Tap(Advert("Screen/Close"));
    Seconds(2.0f);
    EXPECT_FALSE(overlay->IsPlaying());
    EXPECT_FALSE(page->IsTreasurePanelOpened()) << "a skipped video closes the offer";
    EXPECT_EQ(Money(), before);
    EXPECT_TRUE(chest->IsReachable()) << "the chest waits for another go";
    EXPECT_FALSE(Panel("Frame/Reward").activeSelf()) << "no reveal without the video";

    // Walked into again, the offer comes back; watched to the end, the advert
    // opens the chest.
    WalkOffChest();
    WalkIntoChest();
    Tap(Panel("Frame/Offer/Open"));
    Seconds(4.0f);
    EXPECT_TRUE(overlay->IsPlaying());
    EXPECT_FALSE(Panel("Frame/Reward").activeSelf()) << "the reward waits for the end of the advert";
    ASSERT_TRUE(RunUntil([this] { return Panel("Frame/Reward/Collect").activeInHierarchy(); }, 6.0f));
    EXPECT_FALSE(overlay->IsPlaying());
    EXPECT_FALSE(chest->IsReachable());
}

TEST_F(TreasureTest, ClosingTheRevealBeforeTheRewardShowsPaysNothing) {
    AdsManager::SetVideoLength(0.0f);
    UnloadChestPile();
    WalkIntoChest();
    const int before = Money();
    Tap(Panel("Frame/Offer/Open"));
    ASSERT_TRUE(RunUntil([this] { return Panel("Frame/Reward").activeSelf(); }, 1.0f));
    EXPECT_FALSE(Panel("Frame/Reward/Collect").activeSelf()) << "no close button before the reward shows";
    page->ReceiveTreasureRewardButton();
    Seconds(3.0f);
    EXPECT_EQ(Money(), before);
    EXPECT_NE(TreasurePreview::Instance(), nullptr);
    EXPECT_FALSE(TreasurePreview::Instance()->previewChest->activeSelf()) << "the preview is put away";
}

// The seagull's offer pays once per watched video, however often its button is
// pressed.
TEST_F(TreasureTest, TheSeagullsWatchButtonPaysOnceHoweverOftenItIsTapped) {
    for (float length : {0.0f, 5.0f}) {
        SCOPED_TRACE(length);
        AdsManager::SetVideoLength(length);
        page->OpenSeagullPanel(900);
        Seconds(0.5f);
        engine::GameObject& watch = page->seagullPanel->transform().Find("Watch")->gameObject();
        const int before = Money();
        Tap(watch);
        Step();
        Tap(watch);  // still under the finger: the panel shrinks, or the advert
                     // covers it
        Step(3);
        Tap(watch);
        ASSERT_TRUE(RunUntil([&] { return Money() > before; }, 8.0f)) << "the watched video did not pay";
        Seconds(3.0f);
        EXPECT_EQ(Money(), before + 900);
    }
}

}  // namespace
}  // namespace treasure_test
