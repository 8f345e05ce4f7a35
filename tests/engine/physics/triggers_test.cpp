/*
 * Checks which enter and exit callbacks the physics scene delivers when colliders begin or stop
 * overlapping. Fixture helpers build zones and players that carry a Recorder, which appends each
 * callback to one shared list; a test changes the scene, runs fixed steps and compares that list.
 * Delivery order is part of most comparisons, so the order in which objects are created matters.
 * The list grows until it is cleared, so a test with several stages clears it between them or
 * counts the total. Other cases look at the scene's own record of touching pairs, at collider
 * setup from templates and at use after the world is cleared.
 */
#include "engine/assets/assets.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/register.h"

#include "tests/support/world_fixture.h"

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Shared by the recorders in the current test, in order of delivery; SetUp empties it.
std::vector<std::string> events;

// Logs "self+other" on enter and "self-other" on exit.
struct Recorder : Component {
    void OnTriggerEnter(Collider& other) override { events.push_back(gameObject().name + "+" + other.gameObject().name); }
    void OnTriggerExit(Collider& other) override { events.push_back(gameObject().name + "-" + other.gameObject().name); }
};

class TriggerTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The helpers look layers up by name and rely on the shipped collision matrix, so changes
        // made elsewhere are undone first.
        Layers::Reset();
        events.clear();
    }
    // One frame holding exactly one fixed step.
    void Fixed(int n = 1) { Step(n, Time::fixedDeltaTime); }

    // The Recorder goes on before the collider and before any handler a test adds later.
    // HandlersMayChangeTheSceneDuringDelivery depends on it hearing an enter before those handlers
    // act.
    GameObject* Make(const std::string& name, const char* layer, Vector3 pos) {
        GameObject* g = GameObject::Create(name);
        g->layer = Layers::NameToLayer(layer);
        g->transform().SetPosition(pos);
        g->AddComponent<Recorder>();
        return g;
    }
    // The box reaches 1 from its centre on each axis, so the default zone spans x = -1 to 1.
    BoxCollider* Zone(const std::string& name = "Zone", Vector3 pos = {0, 0, 0}, const char* layer = "Zone") {
        auto* b = Make(name, layer, pos)->AddComponent<BoxCollider>();
        b->isTrigger = true;
        b->SetSize({2, 2, 2});
        return b;
    }
    // With radius 0.4 the player touches the default zone up to about x = 1.4. The default x = 5
    // therefore starts outside, and a test has to move the player in.
    CapsuleCollider* Player(const std::string& name = "Player", Vector3 pos = {5, 0, 0}, const char* layer = "Player") {
        auto* c = Make(name, layer, pos)->AddComponent<CapsuleCollider>();
        c->SetRadius(0.4f);
        c->SetHeight(1.8f);
        return c;
    }
    std::vector<std::string> Take() {
        auto out = events;
        events.clear();
        return out;
    }
};

using Strings = std::vector<std::string>;

// One row: what happens before a fixed step, and the callbacks that step must produce.
struct Row {
    const char* what;
    // Runs before the step and may change either collider or its object.
    std::function<void(BoxCollider& zone, CapsuleCollider& player)> act;
    Strings expected;
};

// Rows share one zone and one player, and each starts from the state the row before left, so they
// cannot be reordered freely. The whole list is compared, which makes an extra callback fail a row
// as surely as a missing one. EXPECT lets the later rows run after a failure.
void RunTable(BoxCollider& zone, CapsuleCollider& player, const std::vector<Row>& rows,
              const std::function<void(int)>& step) {
    for (const Row& r : rows) {
        r.act(zone, player);
        step(1);
        EXPECT_EQ(events, r.expected) << r.what;
        events.clear();
    }
}

auto MoveTo(Vector3 p) {
    // The position is captured by value because the lambda is stored in a row and runs after
    // MoveTo has returned.
    return [p](BoxCollider&, CapsuleCollider& pl) { pl.transform().SetPosition(p); };
}
auto Nothing() {
    return [](BoxCollider&, CapsuleCollider&) {};
}

TEST_F(TriggerTest, EnterExitSequenceWithTheDisableAndEnableRules) {
    BoxCollider* zone = Zone();
    CapsuleCollider* player = Player();
    // Each side hears the other; the pair is delivered from the lower slot first (the zone came first).
    const Strings enterZ{"Zone+Player", "Player+Zone"};
    const Strings exitZ{"Zone-Player", "Player-Zone"};
    // Two kinds of ending are told apart. Disabling a collider or deactivating its object forgets
    // the pair silently, so there is no exit, and switching it back on while still overlapping
    // gives a new enter. Moving away, losing the last trigger flag or changing to an ignored layer
    // ends the pair with an exit on both sides. One trigger is enough: when the zone's flag goes,
    // the pair ends, and when the player's collider becomes a trigger, it begins again.
    std::vector<Row> rows = {
        {"outside", Nothing(), {}},
        {"walks in", MoveTo({0.5f, 0, 0}), enterZ},
        {"stays in", Nothing(), {}},
        {"moves inside", MoveTo({-0.5f, 0, 0.5f}), {}},
        {"walks out", MoveTo({3, 0, 0}), exitZ},
        {"back in", MoveTo({0, 0, 0}), enterZ},
        {"zone trigger disabled while inside: no exit", [](BoxCollider& z, CapsuleCollider&) { z.SetEnabled(false); }, {}},
        {"zone enabled while overlapping: enter", [](BoxCollider& z, CapsuleCollider&) { z.SetEnabled(true); }, enterZ},
        {"player object deactivated inside: no exit", [](BoxCollider&, CapsuleCollider& p) { p.gameObject().SetActive(false); }, {}},
        {"moved out while inactive", MoveTo({4, 0, 0}), {}},
        {"reactivated outside: nothing", [](BoxCollider&, CapsuleCollider& p) { p.gameObject().SetActive(true); }, {}},
        {"walks in again", MoveTo({0.9f, 0, 0}), enterZ},
        {"disabled and enabled in the same frame: a fresh enter",
         [](BoxCollider& z, CapsuleCollider&) {
             // Both calls come before the step, which therefore finds the zone enabled as before.
             // The enter is still expected, because disabling drops the pair at once and without
             // an exit.
             z.SetEnabled(false);
             z.SetEnabled(true);
         },
         enterZ},
        {"zone parent deactivated", [](BoxCollider& z, CapsuleCollider&) { z.gameObject().SetActive(false); }, {}},
        {"zone reactivated over the player", [](BoxCollider& z, CapsuleCollider&) { z.gameObject().SetActive(true); }, enterZ},
        {"zone stops being a trigger: neither side is one, so the pair ends",
         [](BoxCollider& z, CapsuleCollider&) { z.isTrigger = false; }, exitZ},
        {"the player's collider turns into a trigger", [](BoxCollider&, CapsuleCollider& p) { p.isTrigger = true; }, enterZ},
        {"player moved to a layer the zone ignores", [](BoxCollider&, CapsuleCollider& p) { p.gameObject().layer = Layers::NameToLayer("Car"); }, exitZ},
    };
    RunTable(*zone, *player, rows, [this](int n) { Fixed(n); });
}

TEST_F(TriggerTest, NoDetectionBetweenFixedSteps) {
    Zone();
    CapsuleCollider* p = Player();
    p->transform().SetPosition({0, 0, 0});
    Step(1, Time::fixedDeltaTime * 0.5f);  // no fixed step in this frame
    EXPECT_TRUE(events.empty());
    // The two halves add up to one fixed step, which now runs and delivers one enter to each side.
    Step(1, Time::fixedDeltaTime * 0.5f);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(TriggerTest, DestroyedInsideRaisesNoExit) {
    Zone();
    CapsuleCollider* p = Player();
    p->transform().SetPosition({0, 0, 0});
    Fixed();
    // Without proof that the pair had been entered, an empty list after the destruction would show
    // nothing.
    ASSERT_EQ(events.size(), 2u);
    events.clear();
    Destroy(&p->gameObject());
    // A second step would also catch an exit that arrives late.
    Fixed(2);
    EXPECT_TRUE(events.empty());
    // The pair must be gone from the scene's records, not merely silent.
    EXPECT_EQ(PhysicsScene::Find(*world)->PairCount(), 0);
}

TEST_F(TriggerTest, FilteredPairs) {
    struct Case {
        const char* what;
        const char* zoneLayer;
        const char* playerLayer;
        bool zoneIsTrigger;
        bool touches;
    };
    const Case cases[] = {
        {"player in a zone", "Zone", "Player", true, true},
        {"worker in an extractor", "Extractor", "Worker", true, true},
        {"worker in a player-only zone", "Zone", "Worker", true, false},
        {"cargo item in an extractor", "Extractor", "Resource", true, false},
        {"two non-triggers never pair", "Zone", "Player", false, false},
        {"player on the ship's deck trigger", "Ship", "Player", true, true},
    };
    for (const Case& c : cases) {
        // Each row gets an empty world, so colliders from earlier rows cannot add events. The
        // assignment destroys the old world, and GameObject::Create takes no world argument, so
        // the new one has to be made current before anything is created.
        world = std::make_unique<World>();
        World::SetCurrent(world.get());
        events.clear();
        BoxCollider* z = Zone("Z", {0, 0, 0}, c.zoneLayer);
        // Overrides the flag that Zone has just set; it counts because no step has run yet.
        z->isTrigger = c.zoneIsTrigger;
        CapsuleCollider* p = Player("P", {0, 0, 0}, c.playerLayer);
        Fixed();
        EXPECT_EQ(!events.empty(), c.touches) << c.what;
        PhysicsScene* scene = PhysicsScene::Find(*world);
        ASSERT_NE(scene, nullptr);
        // This asks for a tracked pair, not for plain geometry: in each row the two shapes overlap
        // at the origin, yet a filtered pair must answer false.
        EXPECT_EQ(scene->AreTouching(*z, *p), c.touches) << c.what;
    }
}

TEST_F(TriggerTest, TwoCollidersOnOneObjectDoNotMeet) {
    BoxCollider* z = Zone();
    auto* s = z->gameObject().AddComponent<SphereCollider>();
    s->isTrigger = true;
    Fixed();
    EXPECT_TRUE(events.empty());
}

TEST_F(TriggerTest, ZoneMovedByItsParent) {
    GameObject* ship = GameObject::Create("Ship");
    BoxCollider* zone = Zone();
    zone->transform().SetParent(&ship->transform(), false);
    Player("P", {20, 0, 0});
    Fixed();
    EXPECT_TRUE(events.empty());
    // Only the parent moves. The zone's local position stays the same, so the step has to pick up
    // the change through the hierarchy.
    ship->transform().SetPosition({20, 0, 0});
    Fixed();
    EXPECT_EQ(events, (Strings{"Zone+P", "P+Zone"}));
}

// A handler that turns the other collider off: the second side's callback is not delivered.
struct Disabler : Component {
    void OnTriggerEnter(Collider& other) override { other.SetEnabled(false); }
};
// A handler that destroys its own object at once.
struct SelfDestroyer : Component {
    // The component is destroyed along with its object, so nothing may use its members after this
    // call, and the delivery loop has to cope with a receiver that vanishes under it.
    void OnTriggerEnter(Collider&) override { DestroyImmediate(&gameObject()); }
};
// A handler that creates a new trigger right where it stands.
struct Spawner : Component {
    void OnTriggerEnter(Collider&) override {
        // Limits the handler to one new object, however many enters it hears.
        if (spawned) return;
        spawned = true;
        GameObject* g = GameObject::Create("Spawned");
        g->layer = Layers::NameToLayer("Zone");
        g->transform().SetPosition(transform().position());
        g->AddComponent<Recorder>();
        // The new trigger sits on the Zone layer, which does not collide with itself. It can meet
        // the player standing there but not the zone that spawned it.
        g->AddComponent<BoxCollider>()->isTrigger = true;
    }
    bool spawned = false;
};

TEST_F(TriggerTest, HandlersMayChangeTheSceneDuringDelivery) {
    BoxCollider* zone = Zone();
    zone->gameObject().AddComponent<Disabler>();
    CapsuleCollider* p = Player("P", {0, 0, 0});
    Fixed();
    // The zone's Recorder ran first, then Disabler turned the player's collider off: the
    // player's own side is dropped.
    EXPECT_EQ(events, (Strings{"Zone+P"}));
    EXPECT_FALSE(p->enabled());
    events.clear();

    // The stages stand 10 apart along X so their colliders cannot meet each other.
    BoxCollider* z2 = Zone("Z2", {10, 0, 0});
    z2->gameObject().AddComponent<SelfDestroyer>();
    Player("P2", {10, 0, 0});
    Fixed();
    EXPECT_EQ(events, (Strings{"Z2+P2"}));  // Z2 vanished before P2 heard of it
    events.clear();
    // P2 survives the vanished zone and gets no exit for it on the next step either.
    Fixed();
    EXPECT_TRUE(events.empty());

    BoxCollider* z3 = Zone("Z3", {20, 0, 0});
    z3->gameObject().AddComponent<Spawner>();
    Player("P3", {20, 0, 0});
    Fixed();
    // Both sides are delivered as usual, and the trigger created halfway through does not join the
    // pass that is running.
    EXPECT_EQ(events, (Strings{"Z3+P3", "P3+Z3"}));
    events.clear();
    Fixed();  // the spawned trigger is found at the next pass
    // The order within the pair depends on the slot the spawned collider received, which this test
    // leaves open, so the list is sorted before comparing. Z3 and P3 stay in contact and add
    // nothing.
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (Strings{"P3+Spawned", "Spawned+P3"}));
}

TEST_F(TriggerTest, BroadPhaseFindsWhatBruteForceFinds) {
    // A fixed seed gives the same scene on each run with the same standard library.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-20.0f, 20.0f), size(0.2f, 3.0f), angle(0.0f, 360.0f);
    std::vector<Collider*> all;
    for (int i = 0; i < 300; ++i) {
        GameObject* g = GameObject::Create("C" + std::to_string(i));
        // Layer 0 collides with itself in the shipped matrix, so no pair is lost to layers and the
        // brute-force count need not ask about them.
        g->layer = 0;
        // Heights are squeezed to -2..2 while X and Z span -20..20. The flat slab makes overlaps
        // frequent enough to be worth counting.
        g->transform().SetPosition({pos(rng), pos(rng) * 0.1f, pos(rng)});
        g->transform().SetRotation(math::Euler(angle(rng), angle(rng), angle(rng)));
        Collider* c;
        switch (i % 3) {
            case 0: {
                auto* b = g->AddComponent<BoxCollider>();
                b->SetSize({size(rng), size(rng), size(rng)});
                c = b;
                break;
            }
            case 1: {
                auto* s = g->AddComponent<SphereCollider>();
                s->SetRadius(size(rng) * 0.5f);
                c = s;
                break;
            }
            default: {
                auto* k = g->AddComponent<CapsuleCollider>();
                k->SetRadius(size(rng) * 0.3f);
                k->SetHeight(size(rng) * 2.0f);
                // Only i with remainder 2 modulo 3 come here, so the axis alternates: i = 2 lies
                // along Z and i = 5 along X.
                k->SetDirection(i % 2 == 0 ? 2 : 0);
                c = k;
                break;
            }
        }
        // Shapes repeat every 3 and triggers every 2, so each run of 6 holds every shape once as a
        // trigger and once as a plain collider.
        c->isTrigger = i % 2 == 0;
        all.push_back(c);
    }
    for (int round = 0; round < 3; ++round) {
        // The step comes before the count and the colliders move only after it, so both sides
        // judge the same poses.
        Fixed();
        int expected = 0;
        for (size_t i = 0; i < all.size(); ++i)
            for (size_t j = i + 1; j < all.size(); ++j)
                if ((all[i]->isTrigger || all[j]->isTrigger) && physics::Overlap(all[i]->WorldShape(), all[j]->WorldShape()))
                    ++expected;
        // Guards against both methods agreeing on next to nothing.
        EXPECT_GT(expected, 10);
        EXPECT_EQ(PhysicsScene::Find(*world)->PairCount(), expected) << "round " << round;
        // Shifts each collider by up to 1 along X and Z. Later rounds thus test pairs kept from
        // the step before, together with those that begin or end.
        for (Collider* c : all) c->transform().Translate({pos(rng) * 0.05f, 0, pos(rng) * 0.05f});
    }
}

TEST_F(TriggerTest, CollidersFromATemplateResolveTheirLayerByName) {
    RegisterPhysicsTypes();
    RegisterPhysicsTypes();  // twice is harmless
    LogCapture log;
    Json node = Json::parse(R"({
        "name": "Zone", "layer": "Zone",
        "components": [
          {"type": "BoxCollider", "fields": {"isTrigger": true, "center": [0, 1, 0], "size": [4, 2, 6]}},
          {"type": "CapsuleCollider", "fields": {"radius": 0.3, "height": 1.5, "direction": 2}},
          {"type": "SphereCollider", "fields": {"radius": 2}}
        ]})");
    GameObject* g = InstantiateNode(node, nullptr, "zone.json");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
    // The node gives the layer as a name; the object must carry the number the table has for it.
    EXPECT_EQ(g->layer, Layers::NameToLayer("Zone"));
    auto* box = g->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger);
    EXPECT_EQ(box->size(), Vector3(4, 2, 6));
    // The object stands at the origin without rotation or scale, so the local centre is also the
    // world centre.
    EXPECT_EQ(box->bounds().center, Vector3(0, 1, 0));
    EXPECT_EQ(g->GetComponent<CapsuleCollider>()->direction(), 2);
    EXPECT_FLOAT_EQ(g->GetComponent<SphereCollider>()->radius(), 2.0f);
}

TEST_F(TriggerTest, BadCapsuleDirectionIsLoggedAndUsesY) {
    LogCapture log;
    // Set before wake-up, as a template would.
    GameObject* staged = world->CreateStaged("Staged");
    auto* k = staged->AddComponent<CapsuleCollider>();
    // Directions run from 0 to 2 for X, Y and Z. The value 5 must be reported and replaced by 1.
    k->SetDirection(5);
    world->EndStaging(staged, nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "capsule direction 5"));
    EXPECT_EQ(k->direction(), 1);
}

TEST_F(TriggerTest, TriggersWorkAgainAfterTheWorldIsCleared) {
    BoxCollider* z = Zone();
    // This was the only collider, so the scene drops to none and has to pick up again when it
    // returns.
    z->SetEnabled(false);  // no collider left
    z->SetEnabled(true);
    Player("P", {0, 0, 0});
    Fixed();
    EXPECT_EQ(events.size(), 2u);
    // The pointer z is dead from here on. With the hooks gone too, the colliders created next must
    // get the physics pass running again.
    world->Clear();  // drops every object and every phase hook
    Zone("Again");
    Player("P", {0, 0, 0});
    Fixed();
    // The list was not cleared: 2 callbacks from before and 2 from the new pair make 4.
    EXPECT_EQ(events.size(), 4u);
}

}  // namespace
