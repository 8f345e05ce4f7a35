/*
 * Checks the two kinds of pile: one built from a grid of layers, and a chaotic one whose slots
 * come from a positions asset. Both take items at once through StoreInstant or by a flight through
 * Store, and both close the hole when a kind is withdrawn from below. They differ in order: the
 * layered pile empties its top layer first, oldest item first, while the chaotic one is last in,
 * first out. The save tests then bind a pile to a record, which must first refill the pile and
 * afterwards follow each store and withdrawal.
 */
#include "cargo_fixture.h"

#include "framework/save/string_hash.h"

namespace cargo_test {
namespace {

using PileTest = CargoTest;

// Grid positions of the items as they sit, bottom layer first, most recent first within a layer.
std::vector<glm::ivec3> Layout(const ResourcePileBehavior& p) {
    std::vector<glm::ivec3> out;
    for (const auto& layer : p.layers)
        for (const Slot* s : layer.fullSlots) out.push_back(s->gridPos);
    return out;
}

TEST_F(PileTest, OrderedPileFillsLayerByLayerInGridOrder) {
    ResourcePileBehavior* p = Pile(Settings({2, 1, 2}, {1, 0.5f, 1}));  // 2 layers of 4
    auto* counter = p->gameObject().AddComponent<EventCounter>();
    counter->Watch(*p);
    ASSERT_EQ(p->Capacity(), 8);
    std::vector<ResourceBehavior*> order;
    for (int i = 0; i < 8; ++i) {
        order.push_back(Item());
        ASSERT_TRUE(p->StoreInstant(order.back()));
        EXPECT_EQ(p->IsFull(), i == 7);
        // Moves on as soon as a layer fills: the fourth item (i = 3) takes it to 1 and the eighth
        // to 2. That is one past the last layer, so it must not be used as an index while the pile
        // is full.
        EXPECT_EQ(p->currentLayerId, i < 3 ? 0 : (i < 7 ? 1 : 2));
    }
    EXPECT_EQ(counter->filled, 1);
    EXPECT_FALSE(p->StoreInstant(Item()));
    // New slots go to the front of a layer's list, so each group of four reads backwards. The
    // first item stored, at column 0 and row 0, comes fourth.
    const std::vector<glm::ivec3> expected = {{1, 0, 1}, {0, 0, 1}, {1, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 1, 1}, {1, 1, 0}, {0, 1, 0}};
    EXPECT_EQ(Layout(*p), expected);
    EXPECT_EQ(order[0]->transform().parent(), &p->transform());
    // Column 0 of two is centred at x = -0.5, row 0 of two at z = -0.5, and the bottom layer of
    // height 0.5 at y = 0.25.
    EXPECT_EQ(order[0]->transform().localPosition(), Vector3(-0.5f, 0.25f, -0.5f));

    // Top layer first; within a layer the first stored leaves first.
    std::vector<ResourceBehavior*> out;
    while (!p->IsEmpty()) out.push_back(p->WithdrawFromTop());
    // Items 4 to 7 form the top layer and leave in the order they came, followed by 0 to 3 from
    // the bottom layer.
    const std::vector<ResourceBehavior*> expectedOut = {order[4], order[5], order[6], order[7], order[0], order[1], order[2], order[3]};
    EXPECT_EQ(out, expectedOut);
    EXPECT_EQ(counter->emptied, 1);
    EXPECT_EQ(p->currentLayerId, 0);
}

// The slots are filled as 0, 1, 2 with the newest in front, so the list of full slots reads 2, 1,
// 0. Clear hands them back in that order, which becomes the next fill order, and a second Clear
// turns it round again.
TEST_F(PileTest, ClearReversesAnOrderedLayersFillOrder) {
    ResourcePileBehavior* p = Pile(Settings({3, 0.5f, 1}, {1, 0.5f, 1}));  // one layer of 3
    auto fill = [&] {
        std::vector<int> columns;
        while (!p->IsFull()) {
            p->StoreInstant(Item());
            // The slot just filled is at the front, so this records the column each item went to.
            columns.push_back(p->layers[0].fullSlots.front()->gridPos.x);
        }
        return columns;
    };
    EXPECT_EQ(fill(), (std::vector<int>{0, 1, 2}));
    p->Clear();
    EXPECT_TRUE(p->IsEmpty());
    EXPECT_EQ(fill(), (std::vector<int>{2, 1, 0}));
    p->Clear();
    EXPECT_EQ(fill(), (std::vector<int>{0, 1, 2}));
}

// Three columns, two layers and three rows make 18 slots.
TEST_F(PileTest, RandomLayersUseEverySlotOnce) {
    ResourcePileBehavior* p = Pile(Settings({3, 1, 3}, {1, 0.5f, 1}, false));
    p->Fill({ResourceType::Box, ResourceType::Fish});
    EXPECT_TRUE(p->IsFull());
    EXPECT_EQ(p->CountAll(), 18);
    EXPECT_EQ(p->Count(ResourceType::Box) + p->Count(ResourceType::Fish), 18);
    auto layout = Layout(*p);
    // glm vectors have no less-than operator, hence the tie. Once sorted, equal grid positions are
    // neighbours and std::unique would find a slot that was used twice.
    std::sort(layout.begin(), layout.end(), [](auto a, auto b) { return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z); });
    EXPECT_EQ(std::unique(layout.begin(), layout.end()), layout.end());
    int taken = 0;
    // Emptying the pile must yield 18 items without a null, which shows that the layers' lists and
    // the emptiness check agree.
    while (!p->IsEmpty()) {
        ASSERT_NE(p->WithdrawFromTop(), nullptr);
        ++taken;
    }
    EXPECT_EQ(taken, 18);
}

TEST_F(PileTest, AnimatedStoreFliesAndLandsOnThePile) {
    ResourcePileBehavior* p = Pile(Settings({2, 0.5f, 1}, {1, 0.5f, 1}));
    p->transform().SetPosition({0, 0, 10});
    ResourceBehavior* r = Item();
    // Gives the item a known parent, so the check after Store can tell that it has not changed.
    r->transform().SetParent(poolContainer, false);
    r->transform().SetPosition({0, 0, 0});
    ASSERT_TRUE(p->Store(r));
    EXPECT_EQ(r->transform().parent(), poolContainer) << "keeps its parent until it lands";
    // A running flight is looked up by its slot, not by the item. The slot is taken before the
    // item arrives.
    EXPECT_TRUE(p->flightBehavior->Has(p->layers[0].fullSlots.front()));
    Settle();
    EXPECT_EQ(r->transform().parent(), &p->transform());
    // The position is local to the pile, so its offset of 10 along z does not show. With a single
    // row the slot's z is 0.
    EXPECT_NEAR(glm::distance(r->transform().localPosition(), Vector3(-0.5f, 0.25f, 0)), 0.0f, 1e-5f);
}

TEST_F(PileTest, WithdrawingAKindFromALowerLayerKeepsItFull) {
    ResourcePileBehavior* p = Pile(Settings({2, 1, 1}, {1, 0.5f, 1}));  // 2 layers of 2
    // Fish and one Box fill the bottom layer, the other Box and the Apple the top one.
    for (ResourceType t : {ResourceType::Fish, ResourceType::Box, ResourceType::Box, ResourceType::Apple}) p->StoreInstant(Item(t));
    ResourceBehavior* fish = p->Withdraw(ResourceType::Fish);
    ASSERT_NE(fish, nullptr);
    EXPECT_EQ(fish->Type(), ResourceType::Fish);
    EXPECT_FALSE(p->IsFull());
    // The hole in the bottom layer is filled from the top, so the counts go from 2 and 2 to 2 and
    // 1. The free slot ends up in the top layer, where the next store can use it.
    EXPECT_EQ(p->layers[0].Count(), 2) << "a top item moved down";
    EXPECT_EQ(p->layers[1].Count(), 1);
    EXPECT_EQ(p->scaleBehavior->Count(), 1);
    Settle();
    // The moved item sits in its new slot, on the pile.
    for (const Slot* s : p->layers[0].fullSlots) {
        EXPECT_EQ(s->Item()->transform().parent(), &p->transform());
        EXPECT_NEAR(glm::distance(s->Item()->transform().localPosition(), s->adjustedLocalPos), 0.0f, 1e-5f);
    }
    EXPECT_TRUE(p->StoreInstant(Item(ResourceType::Shoe)));
    EXPECT_TRUE(p->IsFull());
    EXPECT_EQ(p->Withdraw(ResourceType::Pizza), nullptr);
}

TEST_F(PileTest, StoreAfterTopWithdrawalsFindsRoomAbove) {
    ResourcePileBehavior* p = Pile(Settings({1, 1.5f, 1}, {1, 0.5f, 1}));  // 3 layers of 1
    for (int i = 0; i < 3; ++i) p->StoreInstant(Item());
    p->WithdrawFromTop();
    // Layers 0 and 1 are still full and the free slot is in layer 2, so the current layer names
    // one without room. The next store has to look further up instead of giving up there.
    EXPECT_EQ(p->currentLayerId, 1);
    EXPECT_TRUE(p->StoreInstant(Item())) << "the layer named full must not swallow the store";
    EXPECT_TRUE(p->IsFull());
    EXPECT_EQ(p->CountAll(), 3);
}

TEST_F(PileTest, SnapshotAndStoreAll) {
    ResourcePileBehavior* p = Pile(Settings({2, 1, 1}, {1, 0.5f, 1}));
    // Five kinds for four slots: the last Box finds no room and is left out.
    p->StoreAll({ResourceType::Box, ResourceType::Fish, ResourceType::Apple, ResourceType::Shoe, ResourceType::Box});
    EXPECT_TRUE(p->IsFull());
    // A snapshot goes through the layers from the bottom up, newest first within each. It is
    // therefore not the order of storing: Box and Fish come back as Fish, Box.
    EXPECT_EQ(p->GetSnapShot(), (std::vector<ResourceType>{ResourceType::Fish, ResourceType::Box, ResourceType::Shoe, ResourceType::Apple}));
}

TEST_F(PileTest, ChaoticPileIsLastInFirstOut) {
    ResourcePileChaoticBehavior* h = Heap(3);
    auto* counter = h->gameObject().AddComponent<EventCounter>();
    counter->Watch(*h);
    std::vector<ResourceBehavior*> in = {Item(ResourceType::Box), Item(ResourceType::Fish), Item(ResourceType::Apple)};
    EXPECT_TRUE(h->StoreInstant(in[0]));
    EXPECT_TRUE(h->Store(in[1]));
    EXPECT_TRUE(h->Store(in[2]));
    // Two items are still in the air here. The pile counts as full once its slots are taken, not
    // once everything has landed.
    EXPECT_EQ(counter->filled, 1);
    EXPECT_FALSE(h->Store(Item()));
    Settle();
    EXPECT_EQ(in[1]->transform().localPosition(), h->slots[1]->initialLocalPos);
    EXPECT_EQ(h->WithdrawFromTop(), in[2]);
    EXPECT_EQ(h->WithdrawFromTop(), in[1]);
    EXPECT_EQ(h->WithdrawFromTop(), in[0]);
    // Withdrawing from an empty pile gives null and must not raise the emptied event a second
    // time.
    EXPECT_EQ(h->WithdrawFromTop(), nullptr);
    EXPECT_EQ(counter->emptied, 1);
}

TEST_F(PileTest, ChaoticPileClosesHoles) {
    ResourcePileChaoticBehavior* h = Heap(3);
    ResourceBehavior* a = Item(ResourceType::Box);
    ResourceBehavior* b = Item(ResourceType::Fish);
    ResourceBehavior* c = Item(ResourceType::Apple);
    for (auto* r : {a, b, c}) h->StoreInstant(r);
    EXPECT_EQ(h->Withdraw(ResourceType::Fish), b);
    // The last item changes from slot 2 to slot 1 within the call, so the next free slot is 2
    // straight away. The animation that Settle waits for just catches up with that.
    EXPECT_EQ(h->NextAvailableSlotId(), 2);
    EXPECT_EQ(h->slots[1]->Item(), c);
    Settle();
    EXPECT_EQ(c->transform().localPosition(), h->slots[1]->adjustedLocalPos);
    EXPECT_EQ(c->transform().localScale(), Vector3(1.0f));
}

// A pile without slots reports itself both full and empty. Storing must refuse, withdrawing must
// give null, and Fill must return although it can place nothing.
TEST_F(PileTest, BrokenSettingsGiveAPileThatIsFullAtOnce) {
    engine::LogCapture log;
    ResourcePileBehavior* p = Pile(Settings({0, 0, 0}, {1, 1, 1}));
    EXPECT_TRUE(p->IsFull());
    EXPECT_TRUE(p->IsEmpty());
    ResourceBehavior* r = Item();
    EXPECT_FALSE(p->Store(r));
    EXPECT_FALSE(p->StoreInstant(r));
    p->Fill({ResourceType::Box});
    EXPECT_EQ(p->WithdrawFromTop(), nullptr);
    ResourcePileChaoticBehavior* h = Heap(0);
    EXPECT_TRUE(h->IsFull());
    EXPECT_FALSE(h->Store(r));
    // Built without a positions asset, which is logged as an error and leaves the pile with no
    // slots.
    auto* bare = Build<ResourcePileChaoticBehavior>("Bare", [](ResourcePileChaoticBehavior&) {});
    EXPECT_TRUE(bare->IsFull());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no positions asset"));
}

// ---- save records ----

struct SaveCase {
    const char* what;
    // Chooses between a chaotic pile with 8 slots and a layered one with 2 x 3 x 2 = 12. The rest
    // of the test treats both through the base type.
    bool chaotic;
};

TEST_F(PileTest, RestoredPileHoldsItsRecordWithoutDoublingIt) {
    for (const SaveCase& c : {SaveCase{"ordered", false}, SaveCase{"chaotic", true}}) {
        // Each case gets its own key and so its own hash, which keeps the two records apart.
        const std::string key = std::string("Pier ") + c.what + ":ship:pile 0";
        const int32_t hash = StringHash(key);
        auto* record = SaveController::GetSaveObject<ResourcePileSave>(hash);
        const std::vector<ResourceType> kinds = {ResourceType::Box, ResourceType::Fish, ResourceType::Fish, ResourceType::Apple,
                                                 ResourceType::Shoe};
        record->storedResources = kinds;  // as read from the file

        StorageBehavior* pile = nullptr;
        if (c.chaotic)
            pile = Heap(8, key);
        else
            pile = Pile(Settings({2, 1.5f, 2}, {1, 0.5f, 1}), key);
        pile->InitSave(hash);
        // storedResourcesList is the live list and storedResources the array it is read from.
        // Restoring must not append the five items a second time, or the list would hold ten.
        EXPECT_EQ(record->storedResourcesList, kinds) << c.what;
        for (ResourceType t : {ResourceType::Box, ResourceType::Fish, ResourceType::Apple, ResourceType::Shoe})
            EXPECT_EQ(pile->Count(t), std::count(kinds.begin(), kinds.end(), t)) << c.what;
        if (!c.chaotic) {
            auto* p = static_cast<ResourcePileBehavior*>(pile);
            EXPECT_EQ(p->CountAll(), 5);
            // The back of the list is the first item restored. It is checked without settling, so
            // a restore must put items in place at once and not let them fly in.
            EXPECT_EQ(p->layers[0].fullSlots.back()->Item()->transform().localPosition(), p->layers[0].fullSlots.back()->adjustedLocalPos);
        }

        // From now on the list follows the content.
        pile->Store(Item(ResourceType::Shoe));
        ResourceBehavior* top = pile->WithdrawFromTop();
        ASSERT_NE(top, nullptr);
        std::vector<ResourceType> held = kinds;
        held.push_back(ResourceType::Shoe);
        // Searching from the back finds the last item of that kind. base() of a reverse iterator
        // points one place past the element it refers to, so subtracting one gives the element to
        // erase.
        held.erase(std::find(held.rbegin(), held.rend(), top->Type()).base() - 1);
        auto sorted = [](std::vector<ResourceType> v) {
            std::sort(v.begin(), v.end());
            return v;
        };
        // Compared as sorted lists, so the test checks which kinds the record holds and not the
        // order it keeps them in.
        EXPECT_EQ(sorted(record->storedResourcesList), sorted(held)) << c.what;

        // Fill appends too; Clear leaves the record alone.
        pile->Fill({ResourceType::Box});
        const size_t full = record->storedResourcesList.size();
        EXPECT_EQ(full, c.chaotic ? 8u : 12u);
        // The record must keep its full size here: emptying the pile with Clear is not the same as
        // withdrawing its items.
        pile->Clear();
        EXPECT_EQ(record->storedResourcesList.size(), full) << c.what;
        // Flush copies the live list into storedResources, the form the record was restored from
        // above.
        record->Flush();
        EXPECT_EQ(record->storedResources.size(), full);
    }
}

TEST_F(PileTest, DamagedRecordRestoresWhatItCanAndSaysSo) {
    const int32_t hash = StringHash("Damaged:ship:pile 0");
    auto* record = SaveController::GetSaveObject<ResourcePileSave>(hash);
    // The value 99 is no known kind and Pizza has no entry in the fixture's database, so neither
    // takes a slot. Box and two Fish fill the three slots, and the last Fish finds no room.
    record->storedResources = {ResourceType::Box, static_cast<ResourceType>(99), ResourceType::Pizza, ResourceType::Fish,
                               ResourceType::Fish, ResourceType::Fish};
    ResourcePileBehavior* p = Pile(Settings({1, 1.5f, 1}, {1, 0.5f, 1}), "Damaged");  // room for 3
    engine::LogCapture log;
    p->InitSave(hash);
    EXPECT_EQ(p->CountAll(), 3);
    // The live list is brought down to what the pile really holds, so entries that could not be
    // restored drop out of it.
    EXPECT_EQ(record->storedResourcesList, (std::vector<ResourceType>{ResourceType::Box, ResourceType::Fish, ResourceType::Fish}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "could not be put back"));
}

TEST_F(PileTest, InitSaveWithoutASaveSystemLeavesThePileUnbound) {
    SaveController::Reset();
    ResourcePileBehavior* p = Pile(Settings({1, 1, 1}, {1, 0.5f, 1}));
    engine::LogCapture log;
    p->InitSave(42);
    // Without a record the pile must go on working, so code that updates the save has to accept a
    // null pointer here.
    EXPECT_EQ(p->save, nullptr);
    EXPECT_TRUE(log.Contains("Save controller has not been initialized"));
    EXPECT_TRUE(p->StoreInstant(Item()));
}

TEST_F(PileTest, PileSwaysWithItsTarget) {
    ResourcePileData* d = Settings({1, 1, 1}, {1, 0.5f, 1});
    d->isMovable = true;
    d->shiftMultiplier = 1.0f;
    GameObject* car = GameObject::Create("Car");
    ResourcePileBehavior* p = Build<ResourcePileBehavior>("Bed", [&](ResourcePileBehavior& s) { s.data = d; }, &car->transform());
    p->SetMovementTarget(&car->transform());
    ResourceBehavior* low = Item();
    ResourceBehavior* high = Item();
    // Stored instantly, so both items already sit on the pile when the movement starts.
    p->StoreInstant(low);
    p->StoreInstant(high);
    Step();
    for (int i = 0; i < 30; ++i) {
        // 0.02 per frame is 1.2 m/s at the default step, kept up for half a second. The checks run
        // while the sway is still on, since no frame follows the last move.
        car->transform().Translate({0, 0, 0.02f});
        Step();
    }
    // Higher items move further, and along the motion (the stack's sign is the other way).
    EXPECT_GT(high->transform().localPosition().z, low->transform().localPosition().z);
    EXPECT_GT(low->transform().localPosition().z, 0.0f);
}

}  // namespace
}  // namespace cargo_test
