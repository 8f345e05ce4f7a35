// The character driven frame by frame through the joystick's input (pointer events and keys):
// walking on the surface, flying over the jetpack area, paying into zones, skins and accessors.
#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "game/economy/purchase_zone_behavior.h"
#include "framework/pool/pool.h"
#include "game/cargo/cargo_visitor.h"
#include "game/player/player_graphics.h"
#include "tests/game/player/player_fixture.h"
#include "tests/support/virtual_gamepad.h"

#include <cmath>

namespace player_testing {
namespace {

using Orvanta::Portivo::IHatSkinProduct;
using Orvanta::Portivo::IStoreProduct;
using Orvanta::Portivo::PlayerGraphics;
using Orvanta::Portivo::PlayerSkinStore;

// Drops the height, so that settling up or down on the surface counts neither as distance walked
// nor as part of a direction.
Vector3 Flat(Vector3 v) { return {v.x, 0.0f, v.z}; }

class PlayerTest : public PlayerWorld {
protected:
    // Only the heading varies; the camera always looks down at 50 degrees. The expected directions
    // are all level, so this tilt must not leak into the movement or slow it.
    void Yaw(float degrees) { cameraObject->transform().SetRotation(engine::math::Euler(50.0f, degrees, 0.0f)); }
};

TEST_F(PlayerTest, WalksWhereTheStickPointsRelativeToTheCameraAtTheAgentsSpeed) {
    Deck(-60, 60, -60, 60);
    BuildNav();
    MakePlayer();
    // The speed and acceleration that the player is expected to have. Top speed is reached after 6
    // / 24 = 0.25 seconds, well within the two seconds of holding.
    const float v = 6.0f, a = 24.0f, hold = 2.0f;
    struct Case {
        Vector2 offset;
        float yaw;
        Vector3 direction;
        const char* what;
    } cases[] = {
        {{RIM, 0}, 0, {1, 0, 0}, "right"},
        {{0, RIM}, 0, {0, 0, 1}, "up the screen is forward"},
        {{0, RIM}, 90, {1, 0, 0}, "a camera turned right turns forward to the right"},
        {{-RIM, 0}, 90, {0, 0, 1}, "left on a camera turned right is forward"},
        {{2 * RIM, 2 * RIM}, 0, {0.70710678f, 0, 0.70710678f}, "beyond the rim on a diagonal: full speed"},
    };
    for (const Case& c : cases) {
        // Each case starts from the same place and heading, so the turn made in one can't help the
        // next one pass.
        player->transform().SetPositionAndRotation({0, 0, 0}, engine::math::Identity());
        Step();
        Yaw(c.yaw);
        // Read after the step, so anything the step does to the teleported character isn't counted
        // as walking.
        const Vector3 start = PlayerPos();
        Hold(c.offset);
        Seconds(hold);
        EXPECT_TRUE(player->IsRunning()) << c.what;
        EXPECT_NEAR(player->Speed(), v, 1e-4f) << c.what;
        Release();
        Step();
        const Vector3 moved = Flat(PlayerPos() - start);
        // Accelerating from 0 to v at a, then running at v.
        const float expected = v * hold - v * v / (2.0f * a);
        EXPECT_NEAR(glm::length(moved), expected, 0.12f) << c.what;
        EXPECT_NEAR(glm::dot(glm::normalize(moved), c.direction), 1.0f, 1e-3f) << c.what;
        // It has turned to face the way it runs.
        EXPECT_NEAR(glm::dot(Flat(player->transform().forward()), c.direction), 1.0f, 1e-3f) << c.what;
        EXPECT_FALSE(player->IsRunning()) << c.what;
    }
}

// The squared rule makes small deflections very slow: half a push gives 6 × 0.25 = 1.5 units a
// second, and 0.3 gives 0.54. The last two rows close in on the point where running starts,
// between 0.3 and 0.32.
TEST_F(PlayerTest, GroundSpeedIsTopSpeedTimesDeflectionSquaredAndOnlyAClearDeflectionTurns) {
    Deck(-60, 60, -60, 60);
    BuildNav();
    MakePlayer();
    struct Case {
        float deflection;
        bool running;
    } cases[] = {{1.0f, true}, {0.8f, true}, {0.5f, true}, {0.32f, true}, {0.3f, false}};
    for (const Case& c : cases) {
        player->transform().SetPositionAndRotation({0, 0, 0}, engine::math::Identity());
        Step();
        Hold({c.deflection * RIM, 0});
        // The run-up would shorten the distance, so it is left out. The next second is measured at
        // constant speed, and the distance covered equals the speed.
        Seconds(1.0f);   // speed settles
        const Vector3 before = PlayerPos();
        Seconds(1.0f);
        const Vector3 after = PlayerPos();
        EXPECT_EQ(player->IsRunning(), c.running) << c.deflection;
        EXPECT_NEAR(after.x - before.x, 6.0f * c.deflection * c.deflection, 0.02f) << c.deflection;
        if (!c.running) {
            // Moves slowly sideways but keeps facing forward.
            EXPECT_NEAR(glm::dot(player->transform().forward(), Vector3(0, 0, 1)), 1.0f, 1e-5f);
        }
        Release();
        Step();
    }
}

TEST_F(PlayerTest, ReleasingStopsAtOnceAndRunningAgainRestartsSpeedFromZero) {
    Deck(-60, 60, -60, 60);
    BuildNav();
    MakePlayer();
    Hold({RIM, 0});
    // Long enough to be at the top speed of 6, from which the decay is counted.
    Seconds(1.0f);
    Release();
    Step();
    const Vector3 stopped = PlayerPos();
    Step(4);
    EXPECT_EQ(PlayerPos(), stopped);           // no input: no move
    // Five frames have passed since the release, one step and then four, each taking off 24 / 60 =
    // 0.4, so the speed reads 4.0 while the character stands still.
    EXPECT_NEAR(player->Speed(), 6.0f - 5 * 0.4f, 1e-4f);   // but speed only decays
    Hold({0, RIM});
    Step();
    EXPECT_TRUE(player->IsRunning());
    // Going on from the decaying value would give 4.4 here. Position and reported speed are
    // separate after a release, so a restart has to clear the speed itself.
    EXPECT_NEAR(player->Speed(), 0.4f, 1e-5f);  // from 0, not from the decaying value
}

TEST_F(PlayerTest, StaysOnTheNavigationSurface) {
    Deck(-5, 5, -5, 5);
    BuildNav();
    MakePlayer();
    Hold({RIM, 0.2f * RIM});
    // Four seconds at full speed would cover over 20 units, while the edge is 5 away, so the
    // character spends most of this time pushing against the border.
    Seconds(4.0f);
    const Vector3 p = PlayerPos();
    EXPECT_LT(p.x, 5.0f);
    // The lower bound makes sure that it really reached the edge region; without it, a character
    // that never moved would pass too.
    EXPECT_GT(p.x, 3.5f);
    EXPECT_LT(p.z, 5.0f);
    EXPECT_NEAR(p.y, 0.0f, 0.3f);
}

TEST_F(PlayerTest, KeysTouchAndMouseGiveTheSameMovement) {
    Deck(-60, 60, -60, 60);
    BuildNav();
    MakePlayer();
    // A heading that lines up with no axis makes swapped or mirrored components show up in the
    // result.
    Yaw(30.0f);
    // The diagonal drags end at a corner beyond the rim and are cut to length 1, just as two keys
    // held together are, so both must give the same speed.
    struct Case {
        std::vector<engine::KeyCode> keys;
        Vector2 offset;
    } cases[] = {
        {{engine::KeyCode::D}, {RIM, 0}},
        {{engine::KeyCode::UpArrow}, {0, RIM}},
        {{engine::KeyCode::W, engine::KeyCode::RightArrow}, {RIM, RIM}},
        {{engine::KeyCode::S, engine::KeyCode::A}, {-RIM, -RIM}},
    };
    // Runs one source of input from a fixed start and returns the displacement and the final
    // rotation. The running flag is read before the release, because it drops once the input ends.
    // The half second afterwards gives the character time to come to rest before the results are
    // taken.
    auto run = [&](const std::function<void()>& press, const std::function<void()>& release, bool& ran) {
        player->transform().SetPositionAndRotation({0, 0, 0}, engine::math::Identity());
        Step();
        const Vector3 start = PlayerPos();
        press();
        Seconds(1.0f);
        ran = player->IsRunning();
        release();
        Seconds(0.5f);
        return std::make_pair(PlayerPos() - start, player->transform().rotation());
    };
    for (const Case& c : cases) {
        bool keysRan = false, touchRan = false, mouseRan = false;
        auto keys = run([&] { for (auto k : c.keys) Input::KeyDown(k); },
                        [&] { for (auto k : c.keys) Input::KeyUp(k); }, keysRan);
        auto touched = run([&] { Hold(c.offset); }, [&] { Release(); }, touchRan);
        auto mouse = run([&] { Hold(c.offset, Input::MOUSE_POINTER_ID); },
                         [&] { Release(Input::MOUSE_POINTER_ID); }, mouseRan);
        EXPECT_TRUE(keysRan);
        EXPECT_TRUE(touchRan);
        EXPECT_TRUE(mouseRan);
        // Guards the comparisons below, which would also hold if nothing moved at all. One second
        // of running covers about 6 - 0.75 = 5.25 units.
        EXPECT_GT(glm::length(keys.first), 4.0f);
        for (const auto* other : {&touched, &mouse}) {
            EXPECT_NEAR(glm::length(keys.first - other->first), 0.0f, 1e-3f);
            // A quaternion and its negative describe the same rotation, so the absolute value of
            // the dot product is compared with 1.
            EXPECT_NEAR(std::fabs(glm::dot(keys.second, other->second)), 1.0f, 1e-5f);
        }
    }
}

// The pad goes through SDL's own event queue (a virtual controller), as in a window.
TEST_F(PlayerTest, KeysAndGamepadGiveTheSameMovement) {
    testing_support::VirtualGamepad pad;
    // Skipped rather than failed, since a missing virtual controller says nothing about the
    // movement code.
    if (!pad.Attach()) GTEST_SKIP() << "this SDL has no virtual controllers";
    Deck(-60, 60, -60, 60);
    BuildNav();
    MakePlayer();
    Yaw(30.0f);
    // Each row fills either the buttons or the stick, so the d-pad and the analogue stick are
    // tested separately against the same keys.
    struct Case {
        const char* what;
        std::vector<engine::KeyCode> keys;
        std::vector<SDL_GameControllerButton> buttons;
        Vector2 stick;
    } cases[] = {
        {"d-pad right", {engine::KeyCode::D}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT}, {0, 0}},
        {"d-pad diagonal", {engine::KeyCode::S, engine::KeyCode::A},
         {SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT}, {0, 0}},
        {"stick pushed up", {engine::KeyCode::UpArrow}, {}, {0, 1}},
        {"stick in its corner is clamped like a drag", {engine::KeyCode::W, engine::KeyCode::RightArrow}, {}, {1, 1}},
    };
    // The same procedure as in the test above: fixed start, one second of input, flag read before
    // the release, then half a second to settle.
    auto run = [&](const std::function<void()>& press, const std::function<void()>& release, bool& ran) {
        player->transform().SetPositionAndRotation({0, 0, 0}, engine::math::Identity());
        Step();
        const Vector3 start = PlayerPos();
        press();
        Seconds(1.0f);
        ran = player->IsRunning();
        release();
        Seconds(0.5f);
        return std::make_pair(PlayerPos() - start, player->transform().rotation());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool keysRan = false, padRan = false;
        auto keys = run([&] { for (auto k : c.keys) Input::KeyDown(k); },
                        [&] { for (auto k : c.keys) Input::KeyUp(k); }, keysRan);
        auto padded = run(
            [&] {
                for (auto b : c.buttons) pad.Button(b, true);
                pad.Stick(c.stick.x, c.stick.y);
            },
            [&] {
                for (auto b : c.buttons) pad.Button(b, false);
                // A stick keeps its last reported position until a new one arrives, so it has to
                // be centred here or it would go on steering in the next case.
                pad.Stick(0, 0);
            },
            padRan);
        EXPECT_TRUE(keysRan);
        EXPECT_TRUE(padRan);
        EXPECT_GT(glm::length(keys.first), 4.0f);
        // SDL reports stick axes as 16-bit integers, so a pushed stick may differ from a key's
        // exact 1 by a rounding step; the tolerance leaves room for that.
        EXPECT_NEAR(glm::length(keys.first - padded.first), 0.0f, 2e-3f);
        EXPECT_NEAR(std::fabs(glm::dot(keys.second, padded.second)), 1.0f, 1e-5f);
    }
    // A half push walks slower than the keys' full one, as a short drag does.
    Vector3 start = PlayerPos();
    pad.Stick(0.5f, 0.0f);
    Seconds(1.0f);
    // By the squared rule half a push settles at 6 × 0.5² = 1.5, inside this range. The upper
    // limit rules out the keys' full speed and the lower one a stick that is hardly read.
    EXPECT_LT(player->Speed(), 4.0f);
    EXPECT_GT(player->Speed(), 1.0f);
    pad.Stick(0, 0);
    Seconds(0.5f);
    EXPECT_GT(glm::length(PlayerPos() - start), 1.0f);
}

TEST_F(PlayerTest, JetpackComesOutOverTheJetpackAreaAndGoesAwayOnLanding) {
    Deck(-20, 0, -5, 5);
    // The two decks meet at x = 0, and only the right one carries the Jetpack area. The area under
    // the character decides whether it flies, so crossing this line in either direction switches
    // the state.
    Deck(0, 20, -5, 5, engine::nav::NavAreas::GetAreaFromName("Jetpack"));
    BuildNav();
    MakePlayer({-3, 0, 0});
    Step();
    EXPECT_FALSE(player->IsFlying());
    Hold({RIM, 0});
    // Limits the wait to 240 frames, so a character that never takes off fails the assertion
    // instead of hanging the test.
    int frames = 0;
    while (!player->IsFlying() && frames++ < 240) Step();
    ASSERT_TRUE(player->IsFlying());
    // Flight may start slightly before the border but not well back on the ordinary deck; the
    // character set out from x = -3.
    EXPECT_GT(PlayerPos().x, -0.6f);
    EXPECT_TRUE(jetpack->activeSelf());
    EXPECT_TRUE(water->activeSelf());
    // Right after take-off the mark is 4.8 below the character. Only the height is compared, as
    // its sideways position lags behind.
    EXPECT_NEAR(water->transform().position().y, PlayerPos().y - 4.8f, 1e-3f);
    // Time enough for the scale-up to finish; the jetpack was already active in the first frame of
    // flight, before it had reached full size.
    Seconds(0.4f);
    EXPECT_NEAR(jetpack->transform().localScale().x, 1.0f, 1e-5f);
    // The water mark trails the character.
    const Vector3 below = PlayerPos() + Vector3(0, -4.8f, 0);
    EXPECT_LT(glm::length(water->transform().position() - below), 1.5f);
    // The stick is still held, so the character is moving and the mark must be measurably behind.
    // A mark fixed rigidly under it would fail here.
    EXPECT_GT(glm::length(water->transform().position() - below), 0.1f);
    Release();
    Step();

    Hold({-RIM, 0});
    frames = 0;
    while (player->IsFlying() && frames++ < 240) Step();
    ASSERT_FALSE(player->IsFlying());
    // The two effects end differently: the water mark goes at once, while the jetpack stays active
    // until its scale reaches zero.
    EXPECT_FALSE(water->activeSelf());
    EXPECT_TRUE(jetpack->activeSelf());   // shrinking
    Seconds(0.4f);
    EXPECT_FALSE(jetpack->activeSelf());
    EXPECT_NEAR(jetpack->transform().localScale().x, 0.0f, 1e-5f);
}

TEST_F(PlayerTest, LeavingTheJetpackAreaDuringTheScaleUpShrinksFromWhereItWas) {
    Deck(-20, 0, -5, 5);
    Deck(0, 20, -5, 5, engine::nav::NavAreas::GetAreaFromName("Jetpack"));
    BuildNav();
    MakePlayer({-5, 0, 0});
    Step();
    // A teleport instead of a walk fixes the moment of take-off, so the number of frames into the
    // scale-up is known.
    player->transform().SetPosition({5, 0, 0});
    // Six frames are a tenth of a second, which leaves the jetpack partly grown. The bounds below
    // confirm that the growth really is cut short.
    Step(6);
    ASSERT_TRUE(player->IsFlying());
    const float grown = jetpack->transform().localScale().x;
    EXPECT_GT(grown, 0.2f);
    EXPECT_LT(grown, 0.95f);
    player->transform().SetPosition({-5, 0, 0});
    Step();
    EXPECT_FALSE(player->IsFlying());
    // The scale-down starts where the scale-up was stopped: no jump to full size or to nothing.
    const float stopped = jetpack->transform().localScale().x;
    // Equal or larger, because the scale-up may still advance in the frame in which the character
    // is found to have left the area.
    EXPECT_GE(stopped, grown);
    EXPECT_LT(stopped, 0.95f);
    Step();
    const float shrinking = jetpack->transform().localScale().x;
    // One frame later the scale must already be falling, which proves that the shrinking runs and
    // the growth no longer writes to the same scale.
    EXPECT_LT(shrinking, stopped);
    EXPECT_GT(shrinking, 0.0f);
    Seconds(0.35f);
    EXPECT_FALSE(jetpack->activeSelf());
}

// ---- buying ----

class BuyingTest : public PlayerTest {
protected:
    // A wide deck and a standing player are all that the payment tests share. Most of them call
    // EnterBuyingPoint directly, so no colliders are needed.
    void SetUp() override {
        PlayerTest::SetUp();
        Deck(-60, 60, -60, 60);
        BuildNav();
        MakePlayer();
    }
};

// The payment per frame is the price divided by 200, rounded up, at least 1 and never more than
// the money left. A price of 1001 gives 5.005 and so 6; a price of 1000 with 7 in hand gives 5 and
// then the remaining 2.
TEST_F(BuyingTest, StandingStillPaysTheZoneACeiledTwoHundredthOfItsPriceEachFrame) {
    struct Case {
        int cost, money;
        std::vector<int> payments;   // the first frames' payments
        bool spendingAfter;
    } cases[] = {
        {150, 1000, {1, 1, 1}, true},
        {1000, 1000, {5, 5, 5}, true},
        {1001, 1000, {6, 6}, true},
        {1, 1000, {1}, false},          // bought at once: off the list, not spending
        {0, 1000, {1}, false},          // at least 1
        {1000, 7, {5, 2}, false},       // the last of the money goes in, then spending stops
    };
    for (const Case& c : cases) {
        UseMoney(c.money);
        FakeZone* zone = Zone(c.cost);
        player->EnterBuyingPoint(*zone);
        // Runs exactly as many frames as there are listed payments, so a payment too many or too
        // few shows up in the comparison.
        Step(static_cast<int>(c.payments.size()));
        EXPECT_EQ(zone->payments, c.payments) << c.cost << " " << c.money;
        int paid = 0;
        for (int p : c.payments) paid += p;
        EXPECT_EQ(Money(), c.money - paid) << c.cost;
        // This extra frame may take another payment, so it comes after the money check. It is
        // needed for the last row, where the money is gone but the zone only stops spending on a
        // later pass.
        Step();
        EXPECT_EQ(zone->spending, c.spendingAfter) << c.cost << " " << c.money;
        // Also called for zones that were bought and have already left the list; leaving twice
        // must do no harm.
        player->ExitBuyingPoint(*zone);
        EXPECT_FALSE(zone->spending);
        EXPECT_EQ(player->BuyingPointCount(), 0);
    }
}

TEST_F(BuyingTest, ZonesArePaidInTheOrderEnteredUntilTheMoneyRunsOut) {
    // Each full frame costs 2 + 5 = 7, so the money goes 16, 9, 2. In the third frame the small
    // zone takes the last 2 and the big one gets nothing; the fourth frame pays nobody.
    UseMoney(16);
    FakeZone* big = Zone(1000);   // 5 a frame
    FakeZone* small = Zone(400);  // 2 a frame
    player->EnterBuyingPoint(*small);
    player->EnterBuyingPoint(*big);
    player->EnterBuyingPoint(*small);   // listed once
    Step(4);
    // Three payments against two prove the order: had the big zone been served first in the third
    // frame, it would have taken the last 2. They also show that entering the small zone twice
    // doesn't make it pay twice a frame.
    EXPECT_EQ(small->payments, (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(big->payments, (std::vector<int>{5, 5}));
    EXPECT_EQ(Money(), 0);
    EXPECT_FALSE(small->spending);
    EXPECT_FALSE(big->spending);
}

TEST_F(BuyingTest, WalkingThroughAZoneDoesNotPayItButStoppingInsideDoes) {
    UseMoney(1000);
    FakeZone* zone = Zone(200);
    Hold({RIM, 0});
    Step(2);
    // The zone must be entered while the character is running, or it would be paid from the first
    // frame.
    ASSERT_TRUE(player->IsRunning());
    player->EnterBuyingPoint(*zone);   // the zone waits while the character runs
    Step(30);
    EXPECT_TRUE(zone->payments.empty());
    Release();
    // A single frame without input is enough to activate the waiting zone and take the first
    // payment of 1.
    Step();
    EXPECT_EQ(zone->payments.size(), 1u);
    // Once activated it keeps taking money while the character walks inside it.
    Hold({RIM, 0});
    Step(10);
    EXPECT_TRUE(player->IsRunning());
    // The first payment plus one for each of the ten frames walked: running holds back only a zone
    // that hasn't been activated yet.
    EXPECT_EQ(zone->payments.size(), 11u);
}

TEST_F(BuyingTest, ABoughtZoneLeavesTheListEvenWhenItsHandlerAlreadyRemovedIt) {
    // Runs once with the zone left for the player to remove and once with the purchase handler
    // removing it first. In the second case the list changes in the middle of the payment pass,
    // which must neither skip the next zone nor remove a wrong entry.
    for (bool handlerExits : {false, true}) {
        UseMoney(100);
        // A price of 3 is paid at 1 a frame, so the purchase falls in the third and last frame
        // stepped below.
        FakeZone* first = Zone(3);
        FakeZone* second = Zone(1000);
        if (handlerExits) first->onBought = [this, first] { player->ExitBuyingPoint(*first); };
        player->EnterBuyingPoint(*first);
        player->EnterBuyingPoint(*second);
        Step(3);
        EXPECT_EQ(first->purchases, 1);
        EXPECT_EQ(first->payments.size(), 3u);
        EXPECT_FALSE(first->spending);
        // The zone after it is still paid in the frame the first one was bought.
        EXPECT_EQ(second->payments.size(), 3u) << handlerExits;
        EXPECT_EQ(player->BuyingPointCount(), 1);
        // Empties the list before the second round; otherwise this zone would go on taking money
        // and raise the count there.
        player->ExitBuyingPoint(*second);
    }
}

TEST_F(BuyingTest, WithoutMoneyNoZoneIsPaidAndEveryZoneStopsSpending) {
    UseMoney(0);
    FakeZone* zone = Zone(100);
    zone->ActivateBuyingPoint();
    // Set by hand, because a zone that never gets a payment wouldn't be spending anyway. The check
    // below then shows the flag being switched off, not merely left off.
    zone->spending = true;
    player->EnterBuyingPoint(*zone);
    Step();
    EXPECT_TRUE(zone->payments.empty());
    EXPECT_FALSE(zone->spending);
    EXPECT_EQ(Money(), 0);
}

TEST_F(BuyingTest, AZoneDestroyedWhileListedIsForgotten) {
    UseMoney(100);
    FakeZone* zone = Zone(1000);
    player->EnterBuyingPoint(*zone);
    Step();
    // The zone goes away without any exit call, so the player's list still has an entry for it.
    // The next frames must drop that entry without touching the dead object.
    engine::DestroyImmediate(&zone->gameObject());
    Step(2);
    EXPECT_EQ(player->BuyingPointCount(), 0);
    // Only the one payment of 5 made before the zone was destroyed has been taken.
    EXPECT_EQ(Money(), 95);
}

TEST_F(BuyingTest, ARealPurchaseZoneIsPaidOnlyOnceTheCharacterStopsInsideIt) {
    UseMoney(1000);
    playerObject->layer = engine::Layers::NameToLayer("Player");
    // The zone has to notice the character through physics here, unlike in the tests above, so the
    // player gets a body and both objects get their layers.
    auto* body = playerObject->AddComponent<engine::CapsuleCollider>();
    body->SetRadius(0.4f);
    body->SetHeight(1.8f);
    GameObject* g = GameObject::Create("Zone");
    g->layer = engine::Layers::NameToLayer("Zone");
    g->transform().SetPosition({6, 0, 0});
    auto* box = g->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    // Centred at x = 6, the box reaches from 4.5 to 7.5. The run below stops at 5.5, well inside,
    // so the overlap doesn't hang on the exact edge.
    box->SetSize({3, 2, 3});
    auto* zone = g->AddComponent<Orvanta::Portivo::PurchaseZoneBehavior>();
    zone->trigger = box;
    // The cost is set before the first step, so the zone starts up with it.
    zone->cost = 400;   // 2 a frame

    Hold({RIM, 0});
    int frames = 0;
    while (PlayerPos().x < 5.5f && frames++ < 300) Step();
    EXPECT_EQ(player->BuyingPointCount(), 1);   // inside, running
    EXPECT_EQ(zone->AmountSpent(), 0);
    Release();
    Step();
    // One frame at rest is one payment; the nine frames further down make it ten payments of 2,
    // which is 20.
    EXPECT_EQ(zone->AmountSpent(), 2);
    EXPECT_TRUE(zone->IsSpending());
    Step(9);
    EXPECT_EQ(zone->AmountSpent(), 20);
    EXPECT_EQ(Money(), 980);
    // Walking out stops the payment at once.
    Hold({-RIM, 0});
    // The wait ends when the list is empty rather than at a fixed position, since the exit depends
    // on when the colliders part.
    frames = 0;
    while (player->BuyingPointCount() > 0 && frames++ < 300) Step();
    EXPECT_EQ(player->BuyingPointCount(), 0);
    EXPECT_FALSE(zone->IsSpending());
    // Read only now, because the activated zone went on taking money while the character walked
    // out. The exact sum depends on that walk, so the test checks that it stays the same and that
    // it matches the money missing.
    const int spent = zone->AmountSpent();
    Step(10);
    EXPECT_EQ(zone->AmountSpent(), spent);
    EXPECT_EQ(Money(), 1000 - spent);
}

// ---- skins, agent, accessors ----

class HatProduct : public IHatSkinProduct {
public:
    Orvanta::Pool* pool = nullptr;
    Vector3 position{0.0f};
    // Hands out a pool that belongs to the test; the product only keeps the pointer, so the pool
    // has to live longer than any use of the product.
    Orvanta::Pool* ProductPool() const override { return pool; }
    Vector3 ModelPosition() const override { return position; }
};
// A product that isn't a hat, used to show that selecting some other kind of item leaves the worn
// hat alone.
class ColourProduct : public IStoreProduct {};

TEST_F(PlayerTest, WearsTheSelectedHatAndChangesItOnlyForAnotherHat) {
    MakePlayer();
    GameObject* model = GameObject::Create("Model", &playerObject->transform());
    auto* graphics = model->AddComponent<PlayerGraphics>();
    graphics->skinsHolder = &GameObject::Create("Hat Holder", &model->transform())->transform();
    // Already hanging on the holder before the player is initialised. It must be hidden then, or
    // it would show together with the selected hat.
    GameObject* authored = GameObject::Create("Straw Hat", graphics->skinsHolder);
    player->playerGraphics = graphics;

    engine::Template hatTemplate;
    hatTemplate.path = "test hat";
    hatTemplate.root = engine::Json::parse(R"({"name": "Cap"})");
    // Both pools use the same template, so the objects look alike and only the pool they come from
    // tells the cap from the beret. The template is passed by address and is declared before the
    // pools, so it outlives them.
    Orvanta::Pool capPool(Orvanta::PoolSettings("Cap", &hatTemplate, 1, true));
    Orvanta::Pool beretPool(Orvanta::PoolSettings("Beret", &hatTemplate, 1, true));
    HatProduct cap, beret;
    cap.pool = &capPool;
    cap.position = {0, 0.3f, 0.1f};
    beret.pool = &beretPool;

    // Has to be set before Initialise, which asks for the selected hat and puts it on straight
    // away.
    PlayerSkinStore::SetSelectedHatSource([&] { return &cap; });
    player->Initialise();
    EXPECT_EQ(graphics->Owner(), player);
    EXPECT_FALSE(authored->activeSelf());
    GameObject* worn = capPool.PooledObjects().at(0).Get();
    ASSERT_TRUE(worn);
    EXPECT_TRUE(worn->activeSelf());
    EXPECT_EQ(worn->transform().parent(), graphics->skinsHolder);
    // The position comes from the product and is relative to the holder, so the hat follows the
    // head. The scale is checked as well, because reparenting an object can change it.
    EXPECT_EQ(worn->transform().localPosition(), cap.position);
    EXPECT_EQ(worn->transform().localScale(), Vector3(1.0f));

    ColourProduct red;
    PlayerSkinStore::OnProductSelected.Invoke(&red);
    // The event carries every kind of product, so the listener has to check the type before it
    // takes off the old hat.
    EXPECT_TRUE(worn->activeSelf());
    PlayerSkinStore::OnProductSelected.Invoke(&beret);
    // The old hat is switched off rather than destroyed, which leaves it in its pool for another
    // use.
    EXPECT_FALSE(worn->activeSelf());
    GameObject* second = beretPool.PooledObjects().at(0).Get();
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->activeSelf());
    EXPECT_EQ(second->transform().parent(), graphics->skinsHolder);

    // A disabled character no longer listens.
    player->SetEnabled(false);
    // The count goes 1, 0, 1, 0 through disabling, enabling and destroying. A listener left behind
    // would be called on a dead player, and a double subscription would show as 2.
    EXPECT_EQ(PlayerSkinStore::OnProductSelected.Count(), 0);
    player->SetEnabled(true);
    EXPECT_EQ(PlayerSkinStore::OnProductSelected.Count(), 1);
    engine::DestroyImmediate(playerObject);
    EXPECT_EQ(PlayerSkinStore::OnProductSelected.Count(), 0);
}

TEST_F(PlayerTest, StaticAccessorsReadTheLiveCharacter) {
    // Without a character the accessors must give null or false instead of failing, as other code
    // may call them before the player exists.
    EXPECT_EQ(PlayerBehavior::Instance(), nullptr);
    EXPECT_EQ(PlayerBehavior::PlayerTransform(), nullptr);
    EXPECT_FALSE(PlayerBehavior::Store(nullptr));
    Deck(-20, 20, -20, 20);
    BuildNav();
    MakePlayer({2, 0, 3});
    EXPECT_EQ(PlayerBehavior::Instance(), player);
    EXPECT_EQ(PlayerBehavior::PlayerTransform(), &playerObject->transform());
    EXPECT_EQ(PlayerBehavior::Joystick(), stick);
    EXPECT_EQ(player->MaxSpeed(), 6.0f);
    EXPECT_EQ(player->Acceleration(), 24.0f);
    auto* storage = PlayerBehavior::Storage();
    ASSERT_TRUE(storage);
    EXPECT_EQ(Orvanta::Portivo::PlayerCargo::Storage(), storage);
    EXPECT_EQ(storage->MovingTarget(), &playerObject->transform());
    EXPECT_FALSE(PlayerBehavior::IsFull());
    // Moved away from where it was created, at (2, 0, 3), so that the check after the agent is
    // switched back on can tell the two places apart.
    PlayerBehavior::SetPosition({4, 0, -2});
    EXPECT_EQ(PlayerBehavior::Position(), Vector3(4, 0, -2));
    const auto q = engine::math::Euler(0, 135, 0);
    PlayerBehavior::SetRotation(q);
    EXPECT_NEAR(std::fabs(glm::dot(PlayerBehavior::Rotation(), q)), 1.0f, 1e-6f);

    player->DisableAgent();
    EXPECT_FALSE(agent->enabled());
    player->EnableAgent();
    EXPECT_TRUE(agent->enabled());
    Step(2);
    // The agent must pick up from where the character now stands. Had it kept its old position, it
    // would have pulled x back towards 2.
    EXPECT_NEAR(PlayerPos().x, 4.0f, 0.05f);

    engine::DestroyImmediate(playerObject);
    // Destroying the player has to clear the static references at once, with no step in between.
    // Position then falls back to zero instead of reading a dead transform.
    EXPECT_EQ(PlayerBehavior::Instance(), nullptr);
    EXPECT_EQ(Orvanta::Portivo::PlayerCargo::Storage(), nullptr);
    EXPECT_EQ(PlayerBehavior::Position(), Vector3(0.0f));
}

}  // namespace
}  // namespace player_testing
