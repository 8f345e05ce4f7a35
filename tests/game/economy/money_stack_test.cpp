/*
 * Tests how a money stack turns an amount into layers of bills, keeps it in the save and hands it
 * to the player. Data fills the shared layout and MakeStack binds a stack to it and to a save
 * record named after the pier, so Data has to come first. AddMoney then fills layers from the
 * bottom up, and PickMoney, called directly or by a player standing in the trigger, credits the
 * sum and sends the bills flying. Bills, Amounts and LayerSum read the layers back, so that what
 * is shown can be compared with what is owed.
 */
#include "game/economy/money_stack_behaviour.h"
#include "game/economy/money_stack_pickup_behavior.h"

#include "engine/render/text_mesh.h"

#include "economy_fixture.h"
#include "framework/save/string_hash.h"

#include <numeric>
#include <tuple>
#include <vector>

namespace economy_test {
namespace {

class MoneyStackTest : public EconomyTest {
protected:
    // A 4 x 2 grid of 1 x 1 bills, 0.1 high.
    MoneyStackData& Data(std::vector<int> layers, engine::Vector3 size = {4, 1, 2}) {
        // With bills of 1 x 1, the default size gives 4 columns and 2 rows, so 8 slots a layer.
        // Stacks receive the address of this one object, so a second call changes the layout under
        // stacks made earlier.
        data.size = size;
        data.moneyItemSize = {1, 0.1f, 1};
        data.randomSlotRotationY = DuoFloat(-10, 10);
        data.layerValues = std::move(layers);
        return data;
    }
    // The name decides the record: different names keep stacks apart, and the same name binds a
    // second stack to the same money. The layout is passed before the key because the key's Init
    // builds the layers.
    MoneyStackBehaviour* MakeStack(const std::string& pierName, engine::Vector3 at = {0, 0, 0}) {
        engine::GameObject* g = engine::GameObject::Create(pierName + " Stack");
        g->layer = engine::Layers::NameToLayer("Zone");
        g->transform().SetPosition(at);
        auto* box = g->AddComponent<engine::BoxCollider>();
        box->isTrigger = true;
        box->SetSize({4, 1, 2});
        auto* stack = g->AddComponent<MoneyStackBehaviour>();
        stack->Init(&data);
        stack->Init(StringHash(pierName + ":moneyStack"));
        return stack;
    }
    static std::vector<int> Bills(const MoneyStackBehaviour& s) {
        std::vector<int> out;
        for (const auto& l : s.Layers()) out.push_back(l->BillsShown());
        return out;
    }
    static std::vector<int> Amounts(const MoneyStackBehaviour& s) {
        std::vector<int> out;
        for (const auto& l : s.Layers()) out.push_back(l->Amount());
        return out;
    }
    // Compared with Amount to show that no money is lost or doubled when it is split over layers.
    static int LayerSum(const MoneyStackBehaviour& s) {
        std::vector<int> a = Amounts(s);
        return std::accumulate(a.begin(), a.end(), 0);
    }
    MoneyStackData data;
};

// Capacity 100 over a 4 x 2 grid: one bill stands for 12.5.
TEST_F(MoneyStackTest, BillsShownFollowTheMoneyInTheLayer) {
    Data({100, 200});
    struct Case {
        std::vector<int> adds;
        std::vector<int> bills;  // per layer, bottom first
    };
    // The number of bills is the layer's money divided by the cost of a slot, rounded up: 12 /
    // 12.5 gives 1, 13 / 12.5 gives 2 and 99 / 12.5 gives 8. With 130, the upper layer holds 30,
    // and 30 / 25 rounds up to 2.
    const Case cases[] = {
        {{1}, {1}},
        {{12}, {1}},
        {{13}, {2}},
        {{1, 12}, {2}},          // counted on the layer's total
        {{99}, {8}},
        {{100}, {8, 0}},         // full: the next layer opens at once, empty
        {{60, 40}, {8, 0}},
        {{130}, {8, 2}},         // layer 1 holds 200 over 8 bills: 25 each
        {{300}, {8, 8, 0}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // n goes into the name before it is raised, so each case has its own record, and the
        // failure message below counts from 1.
        MoneyStackBehaviour* stack = MakeStack("Bills " + std::to_string(n++));
        for (int a : c.adds) stack->AddMoney(a);
        EXPECT_EQ(Bills(*stack), c.bills) << "case " << n;
        EXPECT_EQ(stack->Amount(), std::accumulate(c.adds.begin(), c.adds.end(), 0));
        EXPECT_EQ(LayerSum(*stack), stack->Amount());
    }
    // A stack without money already has its first layer, so the slot cost can be read before
    // anything is added: 100 / 8 = 12.5.
    MoneyStackBehaviour* stack = MakeStack("Cost");
    EXPECT_FLOAT_EQ(stack->Layers()[0]->SlotCost(), 12.5f);
    EXPECT_EQ(stack->Layers()[0]->SlotsCount(), 8);
}

TEST_F(MoneyStackTest, SlotsAreLaidRowByRowAndBillsDropIntoThem) {
    Data({16, 16});
    MoneyStackBehaviour* stack = MakeStack("Slots");
    const auto& slots = stack->Layers()[0]->Slots();
    ASSERT_EQ(slots.size(), 8u);
    // Slots are numbered along x first, then z, and positions are bill centres. Slot 7 is column 3
    // of row 1: x = -2 + 3.5 = 1.5, z = -1 + 1.5 = 0.5, and y is half the bill's height.
    const engine::Vector3 expected[] = {{-1.5f, 0.05f, -0.5f}, {-0.5f, 0.05f, -0.5f}, {1.5f, 0.05f, -0.5f},
                                        {-1.5f, 0.05f, 0.5f}, {1.5f, 0.05f, 0.5f}};
    const int at[] = {0, 1, 3, 4, 7};
    for (int i = 0; i < 5; ++i) {
        engine::Vector3 p = slots[static_cast<size_t>(at[i])].localPosition;
        EXPECT_NEAR(glm::distance(p, expected[i]), 0.0f, 1e-5f) << "slot " << at[i];
    }
    for (const auto& s : slots) {
        engine::Vector3 e = engine::math::ToEuler(s.localRotation);
        // Euler angles come back in the range 0 to 360, so a turn of -10 reads as 350 and is
        // folded back before it is compared with the limit.
        float yaw = e.y > 180.0f ? e.y - 360.0f : e.y;
        EXPECT_LE(std::abs(yaw), 10.0f + 1e-3f);
        EXPECT_NEAR(e.x, 0.0f, 1e-3f);
    }

    stack->AddMoney(16);  // fills layer 0, opens layer 1
    ASSERT_EQ(stack->Layers().size(), 2u);
    // The second layer rests on the first: 0.1 for the bill below plus half of its own height
    // gives 0.15.
    EXPECT_NEAR(stack->Layers()[1]->Slots()[0].localPosition.y, 0.15f, 1e-5f);
    const auto& slot = stack->Layers()[0]->Slots()[0];
    engine::GameObject* bill = slot.moneyItem.Get();
    ASSERT_NE(bill, nullptr);
    EXPECT_EQ(bill->transform().parent(), &stack->transform());
    EXPECT_GT(glm::distance(bill->transform().localPosition(), slot.localPosition), 1.0f);  // dropped in from afar
    // 0.4 s is enough for the drop to end, after which the bill must lie exactly in its slot. The
    // positions are local, so they hold wherever the stack stands.
    Seconds(0.4f);
    EXPECT_NEAR(glm::distance(bill->transform().localPosition(), slot.localPosition), 0.0f, 1e-4f);
}

// 250 saved, capacities 100, 200, 300 over a 4 x 4 grid: layer 0 full, layer 1 with 150
// (12 of 16 bills), all in place without animation.
TEST_F(MoneyStackTest, RebuildsTheLayersFromTheSavedAmount) {
    Data({100, 200, 300}, {4, 1, 4});
    auto* record = SaveController::GetSaveObject<SimpleIntSave>("Pier 2:moneyStack");
    // The record is filled before MakeStack, because binding the key is the moment the stack reads
    // it.
    record->value = 250;
    MoneyStackBehaviour* stack = MakeStack("Pier 2");
    EXPECT_EQ(Amounts(*stack), (std::vector<int>{100, 150}));
    EXPECT_EQ(Bills(*stack), (std::vector<int>{16, 12}));
    for (const auto& layer : stack->Layers())
        for (int s : layer->FullSlots()) {
            // Only a few steps of set-up have run and no frame has passed, so bills already in
            // their slots prove that a rebuild skips the drop.
            const auto& slot = layer->Slots()[static_cast<size_t>(s)];
            ASSERT_TRUE(slot.moneyItem);
            EXPECT_NEAR(glm::distance(slot.moneyItem->transform().localPosition(), slot.localPosition), 0.0f, 1e-5f);
        }

    // Changes land in the record; another stack bound to the same key rebuilds the same bills.
    stack->AddMoney(30);
    EXPECT_EQ(record->value, 280);
    // The record pointer is checked before this call and not used after it, since the save system
    // is reset here.
    SaveAndRestart();
    MoneyStackBehaviour* again = MakeStack("Pier 2", {10, 0, 0});
    EXPECT_EQ(again->Amount(), 280);
    EXPECT_EQ(Bills(*again), (std::vector<int>{16, 15}));
}

TEST_F(MoneyStackTest, MoneyBeyondTheListedLayersReusesTheLastCapacity) {
    Data({100, 50});
    MoneyStackBehaviour* stack = MakeStack("Deep");
    stack->AddMoney(400);
    // 100 and six times 50 make 400 exactly, so the seventh layer is full and an empty eighth is
    // opened above it.
    EXPECT_EQ(Amounts(*stack), (std::vector<int>{100, 50, 50, 50, 50, 50, 50, 0}));
    for (size_t i = 1; i < stack->Layers().size(); ++i) EXPECT_EQ(stack->Layers()[i]->Capacity(), 50);
    // Seven layers of 0.1 lie below, plus half a bill: 0.75.
    EXPECT_NEAR(stack->Layers()[7]->Slots()[0].localPosition.y, 0.75f, 1e-5f);

    // A rebuild stops at the last layer that holds money, so the empty eighth layer is not
    // restored although the seventh is full.
    stack->Init(StringHash("Deep:moneyStack"));  // rebuilt from the record
    EXPECT_EQ(Amounts(*stack), (std::vector<int>{100, 50, 50, 50, 50, 50, 50}));
    // 2000 fills 40 more layers of 50, which makes 47 full ones, and the empty one on top brings
    // the count to 48.
    stack->AddMoney(2000);
    EXPECT_EQ(stack->Amount(), 2400);
    EXPECT_EQ(stack->Layers().size(), 48u);  // 7 rebuilt, 1 opened by the full top, 40 of 50
    EXPECT_EQ(LayerSum(*stack), stack->Amount());
}

TEST_F(MoneyStackTest, BrokenLayoutsStillHoldTheMoney) {
    struct Case {
        std::vector<int> layers;
        engine::Vector3 size;
    };
    // The three cases are no capacities at all, capacities that are zero or negative, and a ground
    // area too small for a single bill. How the bills look is left open; what counts is that the
    // amount is kept and can be collected.
    const Case cases[] = {{{}, {4, 1, 2}}, {{0, -5}, {4, 1, 2}}, {{100}, {0.2f, 1, 0.2f}}};
    int n = 0;
    for (const Case& c : cases) {
        Data(c.layers, c.size);
        MoneyStackBehaviour* stack = MakeStack("Broken " + std::to_string(n++));
        stack->AddMoney(250);
        EXPECT_EQ(stack->Amount(), 250);
        EXPECT_EQ(LayerSum(*stack), 250);
        // Emptying the stack before the next pass also means no money rests on the shared layout
        // when Data changes it. Three picks of 250 give the 750 checked at the end.
        stack->PickMoney();
        EXPECT_EQ(stack->Amount(), 0);
    }
    EXPECT_EQ(Money(), 750);
}

TEST_F(MoneyStackTest, WalkingInCreditsEverythingAndTheBillsFlyToThePlayer) {
    Data({100, 200});
    MoneyStackBehaviour* stack = MakeStack("Pier 1");
    stack->AddMoney(130);
    Seconds(0.4f);
    int picked = 0;
    stack->OnMoneyPickedUp += [&] { ++picked; };
    // The box reaches to x = 2 and the capsule is 0.4 wide on each side, so a player at x = 6 is
    // clearly outside.
    TestPlayer* player = MakePlayer({6, 0, 0});
    Frames(2);
    EXPECT_EQ(picked, 0);
    EXPECT_EQ(Money(), 0);

    Move(player, {0, 0, 0});
    // One frame is one trigger pass, so entering and collecting must both happen within it.
    Frames(1);
    EXPECT_EQ(Money(), 130);
    EXPECT_EQ(stack->Amount(), 0);
    EXPECT_GE(picked, 1);
    // Picking drops the second layer and empties the first. Its free slots must be back in
    // ascending order, since new bills are laid from slot 0 again.
    ASSERT_EQ(stack->Layers().size(), 1u);
    EXPECT_TRUE(stack->Layers()[0]->IsEmpty());
    EXPECT_EQ(stack->Layers()[0]->EmptySlots(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(stack->Pickup()->Target(), &player->transform());

    // Ten bills in flight, homing onto the player even as it walks off.
    ASSERT_EQ(stack->Pickup()->Cases().size(), 10u);
    // The references are copied because the list of flights empties as the bills arrive, and the
    // bills still have to be checked afterwards.
    std::vector<engine::Ref<engine::GameObject>> bills;
    for (const auto& c : stack->Pickup()->Cases()) bills.push_back(c.moneyItem);
    Move(player, {3, 0, 3});
    Seconds(1.0f);
    EXPECT_TRUE(stack->Pickup()->Cases().empty());
    for (auto& b : bills) {
        ASSERT_TRUE(b);
        EXPECT_FALSE(b->activeSelf());  // back in the pool
    }
    // Still standing in it: new money is collected in the next frame.
    Move(player, {0, 0, 0});
    // The spot at (3, 0, 3) was outside the box, so this frame lets the trigger notice the return
    // before new money is added.
    Frames(1);
    stack->AddMoney(1);
    Frames(1);
    EXPECT_EQ(Money(), 131);
}

TEST_F(MoneyStackTest, StandingInTheStackCollectsEachPaymentInItsFrame) {
    Data({100});
    MoneyStackBehaviour* stack = MakeStack("Pier 4");
    MakePlayer({0, 0, 0});
    // These frames get the entry and the first empty pickups out of the way, so the handlers added
    // next record only the six frames of the loop.
    Frames(2);
    std::vector<std::tuple<int, int>> changes;  // (amount, difference)
    CurrenciesController::OnCurrencyAmountChanged += [&](Currency::Type, int amount, int diff) { changes.emplace_back(amount, diff); };
    int picked = 0;
    stack->OnMoneyPickedUp += [&] { ++picked; };

    // The zeros matter as much as the payments: a frame without income must still raise a change,
    // with a difference of 0, and leave the total as it was.
    const int income[] = {5, 0, 7, 0, 0, 40};
    int expected = Money();
    for (int pay : income) {
        if (pay) stack->AddMoney(pay);  // a car pays during the frame
        Frames(1);
        expected += pay;
        EXPECT_EQ(Money(), expected);
        EXPECT_EQ(stack->Amount(), 0);
        ASSERT_FALSE(changes.empty());
        EXPECT_EQ(changes.back(), std::make_tuple(expected, pay));
    }
    EXPECT_EQ(picked, 6);  // every frame, income or not
    EXPECT_EQ(changes.size(), 6u);

    // Leaving stops the pickups.
    Move(stack, {20, 0, 0});
    Frames(2);
    stack->AddMoney(9);
    Frames(2);
    EXPECT_EQ(stack->Amount(), 9);
    EXPECT_EQ(Money(), expected);
}

// A stack switched off hears no exit: brought back, it collects only for a player who is in it.
TEST_F(MoneyStackTest, AStackSwitchedOffUnderThePlayerCollectsOnlyWhenThePlayerIsInItAgain) {
    Data({100});
    MoneyStackBehaviour* stack = MakeStack("Pier 3");
    TestPlayer* player = MakePlayer({0, 0, 0});
    Frames(2);
    ASSERT_TRUE(stack->isPlayerInZone);

    stack->gameObject().SetActive(false);  // the pier closes, or goes back to its pool
    Move(player, {20, 0, 0});
    // The player leaves while the stack is off, so no exit is reported. The stack has to forget
    // the player when it is switched off, or it would collect the 30 below from 20 units away.
    Frames(2);
    stack->gameObject().SetActive(true);
    Frames(2);
    stack->AddMoney(30);
    Frames(2);
    EXPECT_EQ(stack->Amount(), 30) << "collected from afar";
    EXPECT_EQ(Money(), 0);

    // Switched off and on again with the player inside, it collects as before.
    Move(player, {0, 0, 0});
    Frames(2);
    // The 30 left untouched before is collected on entry, and the 12 added after the second switch
    // brings the total to 42.
    EXPECT_EQ(Money(), 30);
    stack->gameObject().SetActive(false);
    Frames(1);
    stack->gameObject().SetActive(true);
    stack->AddMoney(12);
    Frames(2);
    EXPECT_EQ(stack->Amount(), 0);
    EXPECT_EQ(Money(), 42);
}

TEST_F(MoneyStackTest, PickingAnEmptyOrNegativeStack) {
    Data({100});
    MoneyStackBehaviour* empty = MakeStack("Empty");
    // An empty pickup is still a pickup: it raises one change with a difference of 0 and one
    // event. Both counters then stay at 1 through the negative case, which shows that it returned
    // before raising either.
    int changes = 0, picked = 0;
    CurrenciesController::OnCurrencyAmountChanged += [&](Currency::Type, int, int diff) {
        ++changes;
        EXPECT_EQ(diff, 0);
    };
    empty->OnMoneyPickedUp += [&] { ++picked; };
    empty->PickMoney();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(picked, 1);
    ASSERT_EQ(empty->Layers().size(), 1u);
    EXPECT_TRUE(empty->Layers()[0]->IsEmpty());

    // A negative amount (a damaged save) is left alone: nothing credited, nothing raised.
    MoneyStackBehaviour* negative = MakeStack("Negative");
    negative->OnMoneyPickedUp += [&] { ++picked; };
    // This replaces the amount in the record that MakeStack has just bound. Adding -20 to the
    // player's money would take money away, so the pick must do nothing.
    negative->InitWithMoney(StringHash("Negative:moneyStack"), -20);
    negative->PickMoney();
    EXPECT_EQ(negative->Amount(), -20);
    EXPECT_EQ(Money(), 0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(picked, 1);
}

TEST_F(MoneyStackTest, TutorialPileStartsWithItsFixedAmount) {
    Data({50, 50, 100});
    MoneyStackBehaviour* pile = MakeStack("Tutorial");
    auto* record = SaveController::GetSaveObject<SimpleIntSave>("Tutor Money Pile");
    // The old value shows that InitWithMoney overwrites a saved amount instead of adding to it or
    // keeping it: the result is 100, not 107 or 7.
    record->value = 7;
    pile->InitWithMoney(StringHash("Tutor Money Pile"), 100);
    EXPECT_EQ(record->value, 100);
    // 100 fills both layers of 50 exactly, and as with a rebuild no empty third layer is opened.
    EXPECT_EQ(Amounts(*pile), (std::vector<int>{50, 50}));
}

TEST_F(MoneyStackTest, ShippedLayoutsAndTemplateLoad) {
    // Created before the first load, so errors logged by the layouts, the template or the stack's
    // start all count.
    engine::LogCapture log;
    for (const char* p : {"data/economy/money_stack_pier.json", "data/economy/money_stack_tutorial.json"}) {
        auto* d = engine::Assets::Load<MoneyStackData>(p);
        ASSERT_NE(d, nullptr) << p;
        EXPECT_FALSE(d->layerValues.empty());
        // Guards against a layout whose size and bill size leave almost no slots; a mistake there
        // would still load without an error.
        EXPECT_GE(d->Columns() * d->Rows(), 4);
    }
    engine::GameObject* g = engine::Instantiate(engine::Assets::LoadTemplate("templates/economy/money_stack.json"));
    ASSERT_NE(g, nullptr);
    auto* stack = g->GetComponent<MoneyStackBehaviour>();
    ASSERT_NE(stack, nullptr);
    ASSERT_NE(stack->Data(), nullptr);
    stack->Init(StringHash("Template Pier:moneyStack"));
    stack->AddMoney(150);
    EXPECT_EQ(stack->Layers().size(), 2u);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0);
}

// The shipped stack shows what the player collected as a "+N" that rises and fades; money
// collected while it still floats adds to it, and a stack picked empty shows nothing.
TEST_F(MoneyStackTest, CollectedMoneyRisesOverTheStackAsAFadingPlusLabel) {
    engine::GameObject* g = engine::Instantiate(engine::Assets::LoadTemplate("templates/economy/money_stack.json"));
    ASSERT_NE(g, nullptr);
    auto* stack = g->GetComponent<MoneyStackBehaviour>();
    // The template's references are checked first, because the lines below follow them without
    // further tests.
    ASSERT_TRUE(stack && stack->pickedUpText && stack->pickedUpText->label);
    FloatingMoneyTextBehavior* floating = stack->pickedUpText;
    engine::TextMesh* label = floating->label;
    stack->Init(StringHash("Floating Pier:moneyStack"));
    Frames(1);
    EXPECT_FALSE(label->gameObject().activeInHierarchy());
    stack->PickMoney();  // nothing there
    EXPECT_FALSE(floating->IsShowing());

    stack->AddMoney(33);
    stack->PickMoney();
    EXPECT_TRUE(label->gameObject().activeInHierarchy());
    EXPECT_EQ(label->text, "+33");
    // The height is read right after the pick, before a frame has moved the label, so it is the
    // start of the rise.
    const float startY = floating->transform().position().y;
    Seconds(0.3f);
    EXPECT_GT(floating->transform().position().y, startY + 0.5f);
    EXPECT_FLOAT_EQ(label->color.a, 1.0f);
    // 33 + 1500 = 1533, which the short format shows as 1.53K. This comes 0.3 s after the first
    // pick, while the label is still fully opaque.
    stack->AddMoney(1500);
    stack->PickMoney();  // still floating: the sum, and the rise starts again
    EXPECT_EQ(label->text, "+1.53K");
    // 0.8 s after the restart the label is partly faded. If the second pick had not restarted it,
    // it would be 1.1 s old here and closer to its end. Another 0.4 s finishes it and hides the
    // object.
    Seconds(0.8f);
    EXPECT_GT(label->color.a, 0.0f);
    EXPECT_LT(label->color.a, 0.6f);  // fading out
    Seconds(0.4f);
    EXPECT_FALSE(label->gameObject().activeInHierarchy());
    // Once the label has gone its sum must be forgotten; carried over, this pick would show +1.54K
    // instead of +7.
    stack->AddMoney(7);
    stack->PickMoney();  // a new streak starts from its own amount
    EXPECT_EQ(label->text, "+7");
}

}  // namespace
}  // namespace economy_test
