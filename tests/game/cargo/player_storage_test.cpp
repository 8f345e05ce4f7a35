/*
 * Checks the stack a character carries: how its grid is cut into slots, the order in which items
 * come off, the flights that bring them in, and the sway while the carrier runs. An item owns its
 * slot from the moment Store accepts it, but becomes a child of the stack when its flight lands,
 * so tests call Settle before they look at parents or resting positions. Withdrawing from the
 * middle hands the hole to the top item at once and animates the change afterwards. Several tests
 * stop part-way through an animation, so their step counts are tied to its timing.
 */
#include "cargo_fixture.h"

#include <cmath>

namespace cargo_test {
namespace {

using StackTest = CargoTest;

// One grid layout and what it should produce. firstPositions may list fewer entries than slots,
// but not more, because the test indexes the stack's slots with it.
struct GridCase {
    const char* what;
    Vector3 dimensions, cell;
    int slots;
    std::vector<Vector3> firstPositions;  // of the first slots, in stacking order
};

TEST_F(StackTest, GridSlotsAndHeights) {
    const std::vector<GridCase> cases = {
        {"a single column of ten", {1, 5, 1}, {1, 0.5f, 1}, 10,
         {{0, 0.25f, 0}, {0, 0.75f, 0}, {0, 1.25f, 0}, {0, 1.75f, 0}, {0, 2.25f, 0}, {0, 2.75f, 0}, {0, 3.25f, 0}, {0, 3.75f, 0},
          {0, 4.25f, 0}, {0, 4.75f, 0}}},
        {"row by row, column innermost, then the next layer", {2, 2, 2}, {1, 1, 1}, 8,
         {{-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {-0.5f, 1.5f, -0.5f}}},
        {"cells round down and stretch to fill the box", {2.5f, 1, 1}, {1, 1, 1}, 2, {{-0.625f, 0.5f, 0}, {0.625f, 0.5f, 0}}},
        {"smaller than a cell: no slots", {0.5f, 1, 1}, {1, 1, 1}, 0, {}},
        {"a zero cell is no grid, not a crash", {1, 1, 1}, {0, 1, 1}, 0, {}},
    };
    for (const GridCase& c : cases) {
        PlayerStorageBehavior* s = Stack(Settings(c.dimensions, c.cell));
        // An assert, because the loop below would index past the end if slots were missing.
        ASSERT_EQ(int(s->slots.size()), c.slots) << c.what;
        for (size_t i = 0; i < c.firstPositions.size(); ++i) {
            const Vector3 p = s->slots[i]->initialLocalPos;
            EXPECT_NEAR(glm::distance(p, c.firstPositions[i]), 0.0f, 1e-5f) << c.what << " slot " << i;
            EXPECT_EQ(s->slots[i]->adjustedLocalPos, p);
            EXPECT_TRUE(s->slots[i]->isStill);
        }
        // With no slots a stack is full and empty at the same time, so code that waits for one of
        // the two must cope with both being true.
        if (c.slots == 0) {
            EXPECT_TRUE(s->IsFull()) << c.what;
            EXPECT_TRUE(s->IsEmpty()) << c.what;
            ResourceBehavior* item = Item();
            EXPECT_FALSE(s->Store(item)) << c.what;
            // The refused item still belongs to the test, so it is switched off here for the pool
            // to reuse.
            item->gameObject().SetActive(false);
        }
    }
}

TEST_F(StackTest, SlotTurnsAreDrawnFromTheRange) {
    ResourcePileData* d = Settings({1, 4, 1}, {1, 0.5f, 1});
    d->randomSlotRotationY = DuoFloat(10.0f, 20.0f);
    PlayerStorageBehavior* s = Stack(d);
    for (auto& slot : s->slots) {
        // The angle from the identity is the size of the turn in degrees. It does not tell the
        // axis, so the last check requires the quaternion's x and z parts to be zero, which leaves
        // a turn about Y.
        const float angle = engine::math::Angle(engine::math::Identity(), slot->initialLocalRotation);
        EXPECT_GE(angle, 10.0f - 1e-3f);
        EXPECT_LE(angle, 20.0f + 1e-3f);
        EXPECT_NEAR(glm::length(glm::vec3(slot->initialLocalRotation.x, 0, slot->initialLocalRotation.z)), 0.0f, 1e-6f);
    }
}

TEST_F(StackTest, LastInFirstOutWithEachEventOnce) {
    PlayerStorageBehavior* s = Stack(Settings({1, 1.5f, 1}, {1, 0.5f, 1}));
    auto* counter = s->gameObject().AddComponent<EventCounter>();
    counter->Watch(*s);
    std::vector<ResourceBehavior*> in = {Item(ResourceType::Box), Item(ResourceType::Fish), Item(ResourceType::Apple)};
    for (size_t i = 0; i < in.size(); ++i) {
        ASSERT_TRUE(s->Store(in[i]));
        // The event comes with the third store and not before. The refused fourth item below must
        // not raise it again.
        EXPECT_EQ(counter->filled, i + 1 == in.size() ? 1 : 0);
    }
    ResourceBehavior* extra = Item(ResourceType::Shoe);
    EXPECT_FALSE(s->Store(extra)) << "a full stack takes nothing";
    EXPECT_EQ(counter->filled, 1);
    Settle();
    EXPECT_EQ(in[2]->transform().parent(), &s->transform()) << "landed items belong to the stack";
    EXPECT_EQ(s->Count(ResourceType::Fish), 1);

    // The test compares before it decrements, so the body sees 2, 1, 0 and the unsigned index does
    // not wrap inside the loop.
    for (size_t i = in.size(); i-- > 0;) {
        EXPECT_EQ(s->WithdrawFromTop(), in[i]);
        EXPECT_EQ(in[i]->transform().parent(), poolContainer);
        EXPECT_EQ(counter->emptied, i == 0 ? 1 : 0);
    }
    EXPECT_TRUE(s->IsEmpty());
}

// Three items sit in slots 0 to 2. Taking the one in slot 1 moves the top item there, so the
// occupied slots stay contiguous and availableSlotId drops from 3 to 2.
TEST_F(StackTest, WithdrawingFromTheMiddleMovesTheTopItemIntoTheHole) {
    PlayerStorageBehavior* s = Stack(Settings({1, 2, 1}, {1, 0.5f, 1}));
    ResourceBehavior* bottom = Item(ResourceType::Box);
    ResourceBehavior* middle = Item(ResourceType::Fish);
    ResourceBehavior* top = Item(ResourceType::Apple);
    for (auto* r : {bottom, middle, top}) s->Store(r);
    Settle();

    const Vector3 topWas = top->transform().localPosition();
    EXPECT_EQ(s->Withdraw(ResourceType::Fish), middle);
    // Asking for a kind the stack does not hold returns null and must leave the slots as the
    // previous withdrawal left them.
    EXPECT_EQ(s->Withdraw(ResourceType::Pizza), nullptr);
    EXPECT_EQ(s->availableSlotId, 2);
    EXPECT_EQ(s->slots[1]->Item(), top);
    EXPECT_FALSE(s->slots[2]->HasItem());
    EXPECT_TRUE(s->scaleBehavior->Has(s->slots[1].get()));

    // Linear easing, 0.3 s: shrinks where it was, jumps half-way, grows back in the hole.
    Step(7, 0.02f);  // 0.14 s
    EXPECT_EQ(top->transform().localPosition(), topWas);
    // Half-way is 0.15 s. At 0.14 s the scale is 1 - 0.14 / 0.15, about 0.07, and at 0.16 s it has
    // grown back to about 0.07 in the new slot, so both checks use 0.1.
    EXPECT_LT(top->transform().localScale().x, 0.1f);
    Step(1, 0.02f);  // 0.16 s: past half-way
    EXPECT_NEAR(glm::distance(top->transform().localPosition(), s->slots[1]->adjustedLocalPos), 0.0f, 1e-5f);
    EXPECT_LT(top->transform().localScale().x, 0.1f);
    Step(7, 0.02f);  // 0.30 s, give or take the rounding of the summed frames
    EXPECT_GT(top->transform().localScale().x, 0.93f);
    // One more frame finishes the move even if the summed frame times fell just short of 0.3 s.
    Step(1, 0.02f);
    EXPECT_EQ(top->transform().localScale(), Vector3(1.0f));
    EXPECT_FALSE(s->scaleBehavior->Has(s->slots[1].get()));
    EXPECT_EQ(s->WithdrawFromTop(), top);
    EXPECT_EQ(s->WithdrawFromTop(), bottom);
}

TEST_F(StackTest, TakingAFlyingItemEndsItsFlightWhereItIs) {
    PlayerStorageBehavior* s = Stack(Settings({1, 2, 1}, {1, 0.5f, 1}));
    ResourceBehavior* item = Item();
    item->transform().SetPosition({10, 0, 0});
    s->Store(item);
    // Half a second at the default step of 1/60 s. The bounds below make sure the item has left x
    // = 10 and has not landed yet, otherwise the test would prove nothing.
    Step(30);
    const Vector3 midAir = item->transform().position();
    EXPECT_GT(midAir.x, 1.0f);
    EXPECT_LT(midAir.x, 9.5f);
    EXPECT_EQ(s->WithdrawFromTop(), item);
    EXPECT_EQ(s->flightBehavior->Count(), 0);
    EXPECT_EQ(item->transform().position(), midAir);
    EXPECT_EQ(item->transform().parent(), poolContainer);
    Step(5);
    EXPECT_EQ(item->transform().position(), midAir) << "nobody moves it any more";
}

// The stack moves 0.05 per frame before each step, so the flight has to work out its target anew
// instead of keeping the one from the moment of Store. The cap of 120 frames makes a flight that
// does not end fail the assert below rather than hang the test.
TEST_F(StackTest, FlightFollowsAMovingTarget) {
    PlayerStorageBehavior* s = Stack(Settings({1, 2, 1}, {1, 0.5f, 1}));
    ResourceBehavior* item = Item();
    item->transform().SetPosition({0, 0, -6});
    s->Store(item);
    // The character runs away along +X while the item is in the air.
    for (int i = 0; i < 120 && s->flightBehavior->Count() > 0; ++i) {
        s->transform().Translate({0.05f, 0, 0});
        Step();
    }
    ASSERT_EQ(s->flightBehavior->Count(), 0);
    EXPECT_EQ(item->transform().parent(), &s->transform());
    EXPECT_NEAR(glm::distance(item->transform().position(), s->transform().TransformPoint(s->slots[0]->adjustedLocalPos)), 0.0f, 1e-4f);
    EXPECT_GT(item->transform().position().x, 0.5f) << "it landed where the stack is now, not where it was";
    EXPECT_FALSE(s->slots[0]->isStill);
}

TEST_F(StackTest, AFlightWithNothingToCoverLandsInTheFirstFrame) {
    PlayerStorageBehavior* s = Stack(Settings({1, 1, 1}, {1, 0.5f, 1}));
    ResourceBehavior* item = Item();
    // Start and target are the same point, so the flight has no length. It must still go through
    // the landing, because that is what makes the item a child of the stack.
    item->transform().SetPosition(s->transform().TransformPoint(s->slots[0]->adjustedLocalPos));
    s->Store(item);
    Step();
    EXPECT_EQ(s->flightBehavior->Count(), 0);
    EXPECT_EQ(item->transform().parent(), &s->transform());
}

// The data pointers of the stack and its flights change at once, but the grid is rebuilt later.
// Items sit in the old slots, so replacing those under them would lose track of the cargo.
// Capacity goes from 1.5 / 0.5 = 3 to 2.5 / 0.5 = 5.
TEST_F(StackTest, NewSettingsWaitUntilTheStackIsEmpty) {
    PlayerStorageBehavior* s = Stack(Settings({1, 1.5f, 1}, {1, 0.5f, 1}));
    ResourcePileData* coffee = Settings({1, 2.5f, 1}, {1, 0.5f, 1});
    s->Store(Item());
    s->Store(Item());
    s->SetStorageData(coffee);
    EXPECT_EQ(s->Data(), coffee);
    EXPECT_EQ(s->flightBehavior->data, coffee);
    Step(3);
    EXPECT_EQ(s->Capacity(), 3) << "a stack that holds items keeps its layout";
    s->WithdrawFromTop();
    s->WithdrawFromTop();
    // Emptying the stack does not rebuild the grid within the same call. That waits for the next
    // frame.
    EXPECT_EQ(s->Capacity(), 3);
    Step();
    EXPECT_EQ(s->Capacity(), 5) << "the frame after it empties";

    // An empty stack takes new settings at once.
    s->SetStorageData(settings.front().get());
    EXPECT_EQ(s->Capacity(), 3);
}

TEST_F(StackTest, ClearReturnsEverythingWithoutEvents) {
    PlayerStorageBehavior* s = Stack(Settings({1, 1.5f, 1}, {1, 0.5f, 1}));
    auto* counter = s->gameObject().AddComponent<EventCounter>();
    counter->Watch(*s);
    ResourceBehavior* landed = Item();
    s->Store(landed);
    Settle();
    ResourceBehavior* flying = Item();
    flying->transform().SetPosition({5, 5, 5});
    s->Store(flying);
    // One frame puts the second item in mid-air, so Clear has to deal with a landed item and a
    // flying one.
    Step();
    s->Clear();
    EXPECT_TRUE(s->IsEmpty());
    EXPECT_EQ(counter->emptied, 0);
    for (auto* r : {landed, flying}) {
        EXPECT_FALSE(r->gameObject().activeSelf());
        EXPECT_EQ(r->transform().parent(), poolContainer);
    }
    EXPECT_EQ(s->flightBehavior->Count(), 0);
}

TEST_F(StackTest, StackSwaysWhileRunningAndRestsASecondAfterStopping) {
    ResourcePileData* d = Settings({1, 2, 1}, {1, 0.5f, 1});
    d->isMovable = true;
    d->shiftMultiplier = 0.1f;
    // Weight by height: 0 at the bottom slot and 1 at the top, which is why the bottom item must
    // not shift at all.
    d->yCurve = AnimationCurve::Linear(0, 0, 1, 1);
    // Fades from 1 to 0 over one second and scales the lag that is left when the runner stops.
    d->springCurve = AnimationCurve::Linear(0, 1, 1, 0);
    GameObject* runner = GameObject::Create("Runner");
    PlayerStorageBehavior* s = Build<PlayerStorageBehavior>("Stack", [&](PlayerStorageBehavior& st) { st.data = d; }, &runner->transform());
    s->SetMovementTarget(&runner->transform());
    std::vector<ResourceBehavior*> items;
    for (int i = 0; i < 4; ++i) {
        items.push_back(Item());
        s->Store(items.back());
    }
    Settle();
    // A frame at rest before the run starts.
    Step();

    for (int i = 0; i < 60; ++i) {  // one second at 3 m/s along +Z
        runner->transform().Translate({0, 0, 0.05f});
        Step();
    }
    const float topZ = items[3]->transform().localPosition().z;
    const float bottomZ = items[0]->transform().localPosition().z;
    EXPECT_LT(topZ, -0.1f) << "the top lags behind the direction of motion";
    EXPECT_NEAR(bottomZ, 0.0f, 1e-5f) << "the bottom slot has no weight";
    EXPECT_LT(items[3]->transform().localPosition().z, items[2]->transform().localPosition().z);

    // About 0.1 s after the stop the spring curve is still near 0.9, so the top item must visibly
    // lag.
    Step(6);  // stopped: the spring starts from the lag and fades
    EXPECT_TRUE(s->isSpring);
    EXPECT_LT(items[3]->transform().localPosition().z, 0.0f);
    // Makes 66 frames since the stop, or 1.1 s, which is past the end of the spring curve. Every
    // item must be back at its initial slot position.
    Step(60);
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_NEAR(glm::distance(items[i]->transform().localPosition(), s->slots[i]->initialLocalPos), 0.0f, 1e-5f) << i;
    EXPECT_EQ(s->movementVector, Vector3(0.0f));
}

// The worker stands about 57 units from the origin when it becomes the target. If the stack
// measured its first movement from anywhere but the worker's current position, that distance would
// be read as one frame of motion. The upper item is checked because the curve gives it the greater
// weight.
TEST_F(StackTest, ATargetSetLateDoesNotJolt) {
    ResourcePileData* d = Settings({1, 1, 1}, {1, 0.5f, 1});
    d->isMovable = true;
    d->shiftMultiplier = 0.1f;
    d->yCurve = AnimationCurve::Linear(0, 0, 1, 1);
    d->springCurve = AnimationCurve::Linear(0, 1, 1, 0);
    GameObject* worker = GameObject::Create("Worker");
    worker->transform().SetPosition({40, 0, 40});
    PlayerStorageBehavior* s = Build<PlayerStorageBehavior>("Stack", [&](PlayerStorageBehavior& st) { st.data = d; }, &worker->transform());
    ResourceBehavior* a = Item();
    ResourceBehavior* b = Item();
    s->Store(a);
    s->Store(b);
    Settle();
    Step(2);
    s->SetMovementTarget(&worker->transform());  // as a worker does, a couple of frames in
    Step();
    EXPECT_NEAR(glm::distance(b->transform().localPosition(), s->slots[1]->initialLocalPos), 0.0f, 1e-5f);
}

}  // namespace
}  // namespace cargo_test
