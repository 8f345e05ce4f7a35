// The rewarded video: one answer per request, the reward only for a video watched to the end,
// one video at a time; and the fit of a panel to its screen.

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "framework/ads/ads_manager.h"
#include "framework/ads/rewarded_video_overlay.h"
#include "framework/ui/ui_fit_inside.h"
#include "tests/support/world_fixture.h"

#include <vector>

namespace {

using namespace Orvanta;

// The manager's state is static, so the fixture resets it before and after each test; otherwise a
// granted flag or video length set by one test would reach the next.
class AdsTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        AdsManager::ResetForTests();
    }
    void TearDown() override {
        // The order matters: a screen destroyed while playing answers its request, so the world is
        // cleared while the manager's state and the answers vector are still there to receive it.
        world->Clear();
        AdsManager::ResetForTests();
        WorldTest::TearDown();
    }
    // An advert screen of LENGTH seconds.
    RewardedVideoOverlay* Screen(float length) {
        engine::GameObject* root = engine::GameObject::Create("Advert");
        // The root stays inactive until duration and screen are set, so the overlay first wakes
        // with both fields filled.
        root->SetActive(false);
        auto* overlay = root->AddComponent<RewardedVideoOverlay>();
        overlay->duration = length;
        overlay->screen = engine::GameObject::Create("Screen", &root->transform());
        root->SetActive(true);
        return overlay;
    }
    // Appending instead of overwriting lets a test check the number and order of answers as well
    // as their values, so an answer given twice shows up.
    AdsManager::RewardCallback Record() {
        return [this](bool reward) { answers.push_back(reward); };
    }
    std::vector<bool> answers;
};

TEST_F(AdsTest, WithoutAScreenTheAnswerComesAtTheEndOfTheFrameWithTheGrantedFlag) {
    AdsManager::ShowRewardBasedVideo("rewarded_coffee", Record());
    // The request is already marked as showing, but the callback must not run inside the call
    // itself; it comes with the next step.
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(AdsManager::IsShowingRewardedVideo());
    Step();
    EXPECT_EQ(answers, std::vector<bool>{true});
    AdsManager::SetRewardGranted(false);
    AdsManager::ShowRewardBasedVideo("rewarded_coffee", Record());
    // Three frames are run for one request, so a repeated answer would show as a third entry.
    Step(3);
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
    EXPECT_FALSE(AdsManager::IsShowingRewardedVideo());
}

TEST_F(AdsTest, TheScreenPaysOnlyAVideoWatchedToTheEnd) {
    RewardedVideoOverlay* screen = Screen(3.0f);
    AdsManager::ShowRewardBasedVideo("rewarded_chest", Record());
    EXPECT_TRUE(screen->IsPlaying());
    EXPECT_TRUE(screen->screen->activeSelf());
    Step(170);  // 2.8 s
    EXPECT_TRUE(answers.empty());
    // 170 + 15 = 185 frames, about 3.08 s at 60 frames per second, just past the 3 s length.
    Step(15);
    EXPECT_EQ(answers, std::vector<bool>{true}) << "answered once, at the end";
    EXPECT_FALSE(screen->screen->activeSelf());

    // Closed early: no reward.
    AdsManager::ShowRewardBasedVideo("rewarded_chest", Record());
    Step(60);
    screen->CloseButton();
    screen->CloseButton();  // a second press of a closed advert does nothing
    // 60 + 200 frames are about 4.3 s, beyond the 3 s end, so a countdown still running after the
    // close would add another answer here.
    Step(200);
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
}

TEST_F(AdsTest, ASecondRequestWhileAVideoRunsIsAnsweredWithoutRewardAndTheFirstStillPays) {
    Screen(2.0f);
    AdsManager::ShowRewardBasedVideo("rewarded_seagull", Record());
    std::vector<bool> second;
    AdsManager::ShowRewardBasedVideo("rewarded_seagull", [&](bool reward) { second.push_back(reward); });
    Step();
    EXPECT_EQ(second, std::vector<bool>{false});
    EXPECT_TRUE(answers.empty());
    // 131 frames in all, about 2.2 s, carry the first video past its 2 s length; the refused
    // request must not have stopped or restarted it.
    Step(130);
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(second.size(), 1u);
}

TEST_F(AdsTest, ALengthOfZeroSkipsTheScreenAndAScreenThatGoesAwayStillAnswers) {
    RewardedVideoOverlay* screen = Screen(5.0f);
    // Zero means no playing at all: the request is answered on the next frame with the granted
    // flag, as if no screen existed.
    AdsManager::SetVideoLength(0.0f);
    AdsManager::ShowRewardBasedVideo("rewarded_chest", Record());
    EXPECT_FALSE(screen->IsPlaying());
    Step();
    EXPECT_EQ(answers, std::vector<bool>{true});

    // With a negative length the screen is used again, so there is a playing advert to destroy.
    AdsManager::SetVideoLength(-1.0f);
    AdsManager::ShowRewardBasedVideo("rewarded_chest", Record());
    ASSERT_TRUE(screen->IsPlaying());
    engine::DestroyImmediate(&screen->gameObject());
    Step();
    EXPECT_EQ(answers, (std::vector<bool>{true, false})) << "the request was not left unanswered";
    EXPECT_FALSE(AdsManager::IsShowingRewardedVideo());
}

TEST(UIFitInside, APanelFitsItsParentWithinTheLargestScaleAllowed) {
    const struct {
        engine::Vector2 size, parent;
        float fill, maxScale, scale;
    } cases[] = {
        {{640, 820}, {1920, 1080}, 0.86f, 2.5f, 1080 * 0.86f / 820},  // wide: the height limits
        {{640, 820}, {1600, 4160}, 0.86f, 2.5f, 1600 * 0.86f / 640},  // phone upright: the width
        {{640, 820}, {1920, 8000}, 0.9f, 2.5f, 2.5f},                 // capped
        {{900, 560}, {498, 1080}, 0.92f, 1.0f, 498 * 0.92f / 900},    // only shrinks
        {{900, 560}, {1920, 1080}, 0.92f, 1.0f, 1.0f},
        {{0, 0}, {1920, 1080}, 0.9f, 1.0f, 1.0f},  // nothing to fit
    };
    for (const auto& c : cases)
        EXPECT_NEAR(UIFitInside::FitScale(c.size, c.parent, c.fill, c.maxScale), c.scale, 1e-4f) << c.parent.y;
}

}  // namespace
