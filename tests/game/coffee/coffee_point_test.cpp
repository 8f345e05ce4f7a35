// The coffee point on a real pier: when it comes up and goes away, the button over it, and the
// rewarded coffee break with its countdown reaching the pier's workers.

#include "tests/game/pier/pier_fixture.h"

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/ads/ads_manager.h"
#include "game/coffee/coffee_point_behavior.h"
#include "game/ui/ui_game.h"
#include "game/ui/world_follow_button.h"

#include <algorithm>

namespace coffee_test {
namespace {

using namespace pier_test;

// The pier's crew as the coffee point sees it: a number of working workers and the boosts.
class Crew : public engine::Component, public IPierWorkersManager {
public:
    // A test sets working to 0 to empty the pier. The two counters, rather than flags, let a test
    // tell one boost from a repeated one.
    int working = 1, boosts = 0, boostsEnded = 0;
    void SetUpgrade(UpgradeType) override {}
    void Init(PierBehavior&) override {}
    void Clear() override {}
    void StartCoffeeEffect() override { ++boosts; }
    void CompleteCoffeeEffect() override { ++boostsEnded; }
    int GetWorkersAmount() const override { return working; }
};

// SetUp builds the game page first and the pier second, so the button is already in place when the
// point starts. Tests then adjust point->settings and call Open, because settings are meant to be
// in place before the point begins its first delay.
class CoffeePointTest : public PierTest {
protected:
    void SetUp() override {
        PierTest::SetUp();
        // The reward answer is set on the class and not on an object, so it outlasts a test.
        // Setting it here gives each test a granted reward to start from.
        AdsManager::SetRewardGranted(true);
        // The game page with its coffee button.
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::RectTransform>();
        GameObject* page = GameObject::Create("Game Page", &canvas->transform());
        // The page stays inactive until coffeRVButton is assigned, so nothing that waits for
        // activation runs with that field still null.
        page->SetActive(false);
        page->AddComponent<engine::RectTransform>();
        page->AddComponent<engine::Canvas>();
        auto* game = page->AddComponent<UIGame>();
        GameObject* buttonObject = GameObject::Create("Coffee Button", &page->transform());
        buttonObject->AddComponent<engine::RectTransform>();
        button = buttonObject->AddComponent<WorldFollowButtonBehaviour>();
        game->coffeRVButton = button;
        page->SetActive(true);

        pier = MakePier(true);
        ASSERT_NE(pier, nullptr);
        // The crew stands in for the workers manager of the template.
        GameObject& crewNode = pier->workerManager->gameObject();
        // The template's own manager is removed and one frame is stepped before the Crew is added,
        // so that a lookup of IPierWorkersManager on this node does not meet two candidates.
        if (auto* real = FindInterface<IPierWorkersManager>(crewNode)) engine::Destroy(dynamic_cast<engine::Component*>(real));
        Step(1);
        crew = crewNode.AddComponent<Crew>();
        point = pier->coffeePointBehavior->GetComponent<CoffeePointBehavior>();
        ASSERT_NE(point, nullptr) << "the pier template carries a coffee point";
        // Equal ends pin each random range to one value, which makes the moments checked below
        // predictable. An available time of -1 means no limit; the cycle tests replace it.
        point->settings.initialCoffePointSpawnDelay = DuoFloat(2, 2);
        point->settings.availableDuration = DuoFloat(-1, -1);
        point->settings.effectDuration = 30;
    }
    // Rounds to the nearest frame at 60 frames a second, so a product just under a whole number
    // does not lose a frame: 0.7 s gives 42 frames.
    void Seconds(float s) { Step(static_cast<int>(s * 60.0f + 0.5f)); }
    float Scale() const { return point->transform().localScale().x; }
    // Switching the point off first makes InitCoffePoint start from the hidden state, so a test
    // can call Open again to restart a point that is already up.
    void Open() {
        pier->coffeePointBehavior->SetActive(false);
        pier->InitCoffePoint();
    }

    PierBehavior* pier = nullptr;
    Crew* crew = nullptr;
    CoffeePointBehavior* point = nullptr;
    WorldFollowButtonBehaviour* button = nullptr;
};

// The clock runs 1.9 s, still inside the 2 s delay, and then to 2.6 s, past the delay and the pop.
// The collider must follow the same timing, since it is what lets the player use the point.
TEST_F(CoffeePointTest, ComesUpAfterItsFirstDelayOnlyWhenThePierHasWorkersAndThenStaysUp) {
    Open();
    EXPECT_TRUE(point->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(Scale(), 0.0f);
    EXPECT_FALSE(point->colliderRef->enabled());
    Seconds(1.9f);
    EXPECT_FALSE(point->IsActive());
    Seconds(0.7f);
    EXPECT_TRUE(point->IsActive()) << "up after 2 s and its half-second pop";
    EXPECT_TRUE(point->colliderRef->enabled());
    EXPECT_NEAR(Scale(), 1.0f, 1e-3f);
    Seconds(300.0f);
    EXPECT_TRUE(point->IsActive()) << "with no available time set it waits until used";

    // A pier without working workers keeps it hidden.
    crew->working = 0;
    // The crew is emptied before the restart, and 5 s is well past the delay and the pop, so a
    // point that ignored the worker count would be visible by now.
    Open();
    Seconds(5.0f);
    EXPECT_FALSE(point->IsActive());
    EXPECT_FLOAT_EQ(Scale(), 0.0f);
}

TEST_F(CoffeePointTest, UpAndAwayOnItsOwnCycle) {
    point->settings.availableDuration = DuoFloat(10, 10);
    point->settings.hiddenDuration = DuoFloat(5, 5);
    Open();
    // 2.6 s lies past the delay and the pop, so the waits of 10 s and 5 s that follow end shortly
    // after a turn of the cycle and not exactly on it.
    Seconds(2.6f);
    ASSERT_TRUE(point->IsActive());
    Seconds(10.0f);
    EXPECT_FALSE(point->IsActive()) << "hidden after its available time";
    Seconds(5.0f);
    EXPECT_TRUE(point->IsActive()) << "and up again after its hidden time";
}

// Without working workers the cycle keeps hiding a point that is not there: nothing may show.
TEST_F(CoffeePointTest, APierWithoutWorkersNeverShowsItsPointWhileTheCycleRuns) {
    point->settings.availableDuration = DuoFloat(10, 10);
    point->settings.hiddenDuration = DuoFloat(5, 5);
    crew->working = 0;
    Open();
    // The largest scale is kept over the whole run because a hide animation that starts from full
    // size would flash for a few frames and be gone by the final check.
    float largest = 0.0f;
    for (int frame = 0; frame < 60 * 40; ++frame) {  // two and a half hide-and-show cycles
        Step();
        largest = std::max(largest, Scale());
    }
    EXPECT_EQ(largest, 0.0f);
    EXPECT_FALSE(point->IsActive());
    EXPECT_FALSE(point->colliderRef->enabled());

    // Workers hired later: the point comes up on the next turn of the cycle and hides as before.
    crew->working = 1;
    // One cycle is 10 + 5 = 15 s, so this wait contains a show turn whatever phase the loop above
    // ended in.
    Seconds(15.0f);
    EXPECT_TRUE(point->IsActive());
    EXPECT_NEAR(Scale(), 1.0f, 1e-3f);
    crew->working = 0;
    // The point is up when the crew leaves, and it goes down at its normal hide turn, at most 10 s
    // away. A later show turn must then find no workers and leave it down.
    Seconds(10.5f);
    EXPECT_FALSE(point->IsActive());
    EXPECT_EQ(Scale(), 0.0f);
}

TEST_F(CoffeePointTest, TheButtonFollowsThePlayerInAndOutWithAGraceOfHalfASecond) {
    Open();
    Seconds(2.6f);
    // The trigger callbacks are called by hand, with the point's own collider as the argument, so
    // the timing below depends on frames alone and not on a physics pass.
    point->OnTriggerEnter(*point->colliderRef);
    EXPECT_TRUE(button->IsActive());
    EXPECT_EQ(button->CoffePoint(), point);
    Seconds(0.6f);
    EXPECT_NEAR(button->transform().localScale().x, 1.0f, 1e-3f);

    point->OnTriggerExit(*point->colliderRef);
    // 0.3 s is inside the half-second grace, so coming back must cancel the pending hide. The full
    // second waited afterwards shows that the first exit's timer does not fire late.
    Seconds(0.3f);
    point->OnTriggerEnter(*point->colliderRef);
    EXPECT_NEAR(button->transform().localScale().x, 1.0f, 1e-3f) << "back in time: no second pop";
    Seconds(1.0f);
    EXPECT_TRUE(button->IsActive());
    EXPECT_TRUE(button->gameObject().activeSelf());

    point->OnTriggerExit(*point->colliderRef);
    // After 0.4 s the grace still holds; after 1.0 s in all the button counts as inactive. Its
    // object is switched off later still, once the closing animation has had time to end, so
    // IsActive and activeSelf have to be checked separately.
    Seconds(0.4f);
    EXPECT_TRUE(button->IsActive());
    Seconds(0.6f);
    EXPECT_FALSE(button->IsActive());
    Seconds(0.5f);
    EXPECT_FALSE(button->gameObject().activeSelf());
}

TEST_F(CoffeePointTest, AWatchedVideoGivesTheCrewAThirtySecondBreakCountedDown) {
    Open();
    Seconds(2.6f);
    point->OnTriggerEnter(*point->colliderRef);
    button->OnButtonClick();
    EXPECT_EQ(crew->boosts, 0) << "not before the video has been watched";
    Step();  // the video's answer comes at the end of the frame
    EXPECT_EQ(crew->boosts, 1);
    EXPECT_TRUE(point->IsEffectActive());
    EXPECT_TRUE(pier->IsCoffeEffectActive());
    EXPECT_TRUE(point->canvasObject->activeSelf());
    EXPECT_FALSE(point->colliderRef->enabled());
    EXPECT_FALSE(button->IsActive());

    point->StartCoffeEffect();  // a second reward while the break runs
    EXPECT_EQ(crew->boosts, 1);

    // Seven frames leave 30 - 7/60 = 29.88 s. The label drops the fraction and reads 29s, while
    // the fill keeps it: 29.88 / 30 is about 0.996.
    Step(7);
    EXPECT_EQ(point->timerText->text(), "29s");
    EXPECT_NEAR(point->fillImage->fillAmount, (30.0f - 7.0f / 60.0f) / 30.0f, 1e-3f);
    // With the seven frames before it this makes about 29.6 s, just short of the 30 s break. The
    // next second carries it to 30.6 s, so the end is bracketed from both sides.
    Seconds(29.5f);
    EXPECT_EQ(crew->boostsEnded, 0);
    Seconds(1.0f);
    EXPECT_EQ(crew->boostsEnded, 1);
    EXPECT_FALSE(point->IsEffectActive());
    EXPECT_FALSE(pier->IsCoffeEffectActive());
}

TEST_F(CoffeePointTest, AVideoNotWatchedToTheEndGivesNothing) {
    Open();
    Seconds(2.6f);
    AdsManager::SetRewardGranted(false);
    // The click goes straight to the point, without the button or a trigger. Three frames are
    // enough for the refused answer, which comes at the end of the first, to arrive, and the point
    // must stay up for another try.
    point->OnButtonClicked();
    Step(3);
    EXPECT_EQ(crew->boosts, 0);
    EXPECT_FALSE(point->IsEffectActive());
    EXPECT_TRUE(point->IsActive());
    AdsManager::SetRewardGranted(true);
}

}  // namespace
}  // namespace coffee_test
