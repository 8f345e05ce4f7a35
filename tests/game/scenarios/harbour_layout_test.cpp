// The harbour's layout as a player meets it on the real game scene, headless: what the camera
// frames on a wide and on an upright screen, walks across the joins of the walkable area steered
// through the joystick, and the trucks' road.

#include "engine/physics/collider.h"
#include "tests/game/scenarios/harbour_layout_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace layout_test {
namespace {

TEST_F(HarbourLayoutTest, WalksAcrossTheJoinsOfTheWalkableAreaGetThroughWithoutCatching) {
    // Pier 0 stands at the origin: the quay is x 0..22, its walkway runs toward -x along z = 0,
    // the first gangway stands at x = -24 toward the docked ship (+z).
    struct Walk {
        const char* what;
        Vector3 from, to;
    } walks[] = {
        {"quay onto the walkway round its near corner", {6, 0, -12}, {-6, 0, 0}},
        {"quay onto the walkway round its far corner", {6, 0, 12}, {-6, 0, 0}},
        {"walkway onto the quay past the near corner", {-6, 0, 3}, {6, 0, -12}},
        {"walkway onto the quay past the far corner", {-6, 0, -3}, {6, 0, 12}},
        {"walkway across the first join of its parts", {-12, 0, -4}, {-24, 0, 4}},
        {"walkway up the gangway onto the deck", {-16, 0, -2}, {-28, 0, 9.5f}},
        {"walkway up the gangway from the other side", {-32, 0, -2}, {-21, 0, 9.5f}},
        {"deck down the gangway onto the walkway", {-27, 0, 10}, {-17, 0, -3}},
        {"deck down the gangway the other way", {-20, 0, 9.5f}, {-31, 0, -3}},
    };
    PlayerBehavior* player = PlayerBehavior::Instance();
    // The character's own speed sets the time limit below; 6 m/s stands in when there is no agent.
    const float speed = player->agent ? player->agent->speed : 6.0f;
    for (const Walk& w : walks) {
        PlayerBehavior::SetPosition(w.from);
        Step(3);
        // Multiplying by (1, 0, 1) drops the height, because the walk points are given at y = 0
        // while the deck lies higher.
        ASSERT_LT(glm::distance(PlayerBehavior::Position() * Vector3(1, 0, 1), w.from), 0.3f) << w.what << ": start";
        // The stick is held in one direction, as a player cuts across: the join neither bends
        // the walk along an edge nor holds it.
        const float length = glm::distance(w.from, w.to);
        const Vector3 along = (w.to - w.from) / length;
        float bent = 0.0f, gone = 0.0f;
        const bool through = RunUntil(
            [&] {
                const Vector3 p = PlayerBehavior::Position() * Vector3(1, 0, 1) - w.from;
                // Splits the way walked into progress along the line and distance from it: walking
                // along +x, an offset of (3, 0, 0.4) gives gone 3 and bent 0.4. The largest bend
                // is kept, so a detour that straightens out again still counts.
                gone = glm::dot(p, along);
                bent = std::max(bent, glm::length(p - along * gone));
                // Steering sits in the condition because RunUntil calls that before each frame,
                // which keeps the stick held.
                Steer(along);
                return gone >= length;
            },
            length / speed * 1.15f + 0.5f);
        // Lets go and runs a frame, so the next walk does not start with the stick still held.
        Lift();
        Step();
        EXPECT_TRUE(through) << w.what << ": held at " << gone << " m of " << length;
        EXPECT_LT(bent, 0.5f) << w.what << ": bent " << bent << " m off the line";
    }
}

TEST_F(HarbourLayoutTest, OnAWideAndOnAnUprightScreenTheCameraFramesThePlayerLargeWithWhatHeWorksAt) {
    PierBehavior* pier = Pier(0);
    ASSERT_NE(pier->Car(), nullptr);
    ShipBehavior* ship = pier->Ship();
    const Vector3 bow = ship->transform().position();
    const Vector3 deck = ship->transform().TransformPoint({-6, 0, 4});
    const Vector3 truck = pier->Car()->transform().position();
    const Vector3 cab = pier->Car()->transform().TransformPoint({3, 0, 0});
    const Vector3 tail = pier->Car()->transform().TransformPoint({-3.5f, 0, 0});
    const Vector3 zone = pier->CarExtractor()->transform().position();
    const Vector3 spawn = Seaport()->PlayerSpawnPosition();
    const Vector3 byBow = bow + Vector3(0, 0, -8);   // on the walkway below the docked ship
    struct Sight {
        const char* what;
        Vector3 at;
    };
    // The wide screen shows the whole pier from anywhere on it; the upright one frames the
    // character about as large, so it shows what lies around where he stands.
    struct Case {
        int width, height;
        const char* stand;
        Vector3 at;
        std::vector<Sight> seen;
        float widthSeen;   // metres either side of the character
    } cases[] = {
        {1280, 720, "where the player starts", spawn,
         {{"the ship's bow", bow}, {"the deck", deck}, {"the truck", truck}, {"the cab", cab}, {"the tail", tail}}, 18},
        {1280, 720, "in the truck's loading zone", zone,
         {{"the ship's bow", bow}, {"the deck", deck}, {"the truck", truck}, {"the cab", cab}, {"the tail", tail}}, 18},
        {720, 1560, "where the player starts", spawn, {{"the ship's bow", bow}, {"the truck", truck}}, 10},
        {720, 1560, "in the truck's loading zone", zone, {{"the truck", truck}, {"the cab", cab}, {"the tail", tail}}, 10},
        {720, 1560, "on the walkway by the ship", byBow, {{"the ship's bow", bow}, {"the deck", deck}}, 10},
    };
    float wideHeight = 0.0f;   // the character's height in pixels on the wide screen
    for (const Case& c : cases) {
        engine::Screen::width = c.width;
        engine::Screen::height = c.height;
        PlayerBehavior::SetPosition(c.at);
        Step(2);
        const engine::Camera* cam = CameraBehavior::MainCamera();
        ASSERT_NE(cam, nullptr);
        const std::string where = fmt::format("{}x{}, {}", c.width, c.height, c.stand);
        auto onScreen = [&](Vector3 world, const std::string& what) {
            const Vector3 v = cam->WorldToViewportPoint(world);
            EXPECT_TRUE(v.z > 0.0f && v.x > 0.02f && v.x < 0.98f && v.y > 0.02f && v.y < 0.98f)
                << where << ": " << what << " at " << v.x << ", " << v.y;
        };
        const Vector3 player = PlayerBehavior::Position();
        const Vector3 centre = cam->WorldToViewportPoint(player + Vector3(0, 1, 0));
        EXPECT_NEAR(centre.x, 0.5f, 0.05f) << where << ": the player is centred";
        EXPECT_NEAR(centre.y, 0.5f, 0.1f) << where << ": the player is centred";
        for (const Sight& s : c.seen) onScreen(s.at, s.what);
        onScreen(player + Vector3(-c.widthSeen, 0, 0), fmt::format("{} m left of the player", c.widthSeen));
        onScreen(player + Vector3(c.widthSeen, 0, 0), fmt::format("{} m right of the player", c.widthSeen));
        const float far = cam->WorldToViewportPoint(player + Vector3(24, 0, 0)).x;
        EXPECT_GT(far, 1.0f) << where << ": 24 m right of the player is off the screen";
        const float tall = (cam->WorldToViewportPoint(player + Vector3(0, 1.8f, 0)).y -
                            cam->WorldToViewportPoint(player).y) * static_cast<float>(c.height);
        if (c.width > c.height)
            wideHeight = tall;
        else
            EXPECT_GT(tall, 0.9f * wideHeight) << where << ": the character is " << tall << " px tall, "
                                               << wideHeight << " px on the wide screen";
    }
}

TEST_F(HarbourLayoutTest, TrucksOfEveryPierDriveOffAndBackAlongTheRoadOnTheQuay) {
    // What a truck may drive on: the piers' quays and the causeways at the quay's two ends.
    struct Rect {
        float x0, x1, z0, z1;
        bool Holds(Vector3 p) const { return p.x >= x0 && p.x <= x1 && p.z >= z0 && p.z <= z1; }
    };
    std::vector<Rect> ground;
    auto add = [&](const engine::Transform* t, const std::string& what) {
        ASSERT_NE(t, nullptr) << what;
        const Vector3 c = t->position(), half = t->lossyScale() * 0.5f;
        ground.push_back({c.x - half.x, c.x + half.x, c.z - half.z, c.z + half.z});
    };
    for (int i = 0; i < Seaport()->PiersCount(); ++i) {
        // A quay is drawn from a model; its ground is its collider.
        const engine::Transform* quay = Pier(i)->transform().Find("Quay");
        ASSERT_NE(quay, nullptr);
        const auto* box = quay->gameObject().GetComponent<engine::BoxCollider>();
        ASSERT_NE(box, nullptr) << "a pier's quay has no collider";
        const Vector3 c = quay->TransformPoint(box->center()), half = box->size() * quay->lossyScale() * 0.5f;
        ground.push_back({c.x - half.x, c.x + half.x, c.z - half.z, c.z + half.z});
    }
    for (const char* end : {"Quay Start", "Quay End"}) {
        engine::GameObject* object = engine::World::Current().FindRoot(end);
        ASSERT_NE(object, nullptr) << end;
        add(object->transform().Find("Causeway/Embankment"), end);
    }
    const float firstQuay = ground.front().z0, lastQuay = ground[ground.size() - 3].z1;
    EXPECT_NEAR(ground[ground.size() - 2].z1, firstQuay, 0.01f) << "the causeway meets the first pier's quay";
    EXPECT_NEAR(ground.back().z0, lastQuay, 0.01f) << "the causeway meets the last pier's quay";

    struct Run {
        PierBehavior* pier;
        CarBehavior* car;
        engine::Transform* body;
        Vector3 park;
        float ahead = 0.0f, behind = 0.0f;  // furthest seen along the road either way
        bool left = false;
    };
    std::vector<Run> runs;
    for (int i = 0; i < Seaport()->PiersCount(); ++i) {
        PierBehavior* pier = Pier(i);
        if (!pier->Car()) pier->SpawnCar();
        CarBehavior* car = pier->Car();
        ASSERT_NE(car, nullptr) << "pier " << i;
        engine::Transform* body = car->transform().Find("Body");
        ASSERT_NE(body, nullptr);
        runs.push_back({pier, car, body, car->transform().position()});
        // Parked in its bay on the road, facing along it.
        EXPECT_NEAR(std::abs(car->transform().TransformDirection({1, 0, 0}).z), 1.0f, 0.01f) << "pier " << i;
    }
    // Every truck gets a full load at once and leaves.
    for (Run& r : runs) {
        const int room = r.car->pile->Capacity() - r.car->pile->CountAll();
        r.car->pile->StoreAll(std::vector<ResourceType>(static_cast<size_t>(room), r.pier->resources.front()));
        EXPECT_FALSE(r.car->IsAvailable());
    }
    const Vector3 footprint[] = {{3.3f, 0, 1.3f}, {3.3f, 0, -1.3f}, {-4.7f, 0, 1.3f}, {-4.7f, 0, -1.3f}};
    auto watch = [&] {
        for (Run& r : runs) {
            if (!r.body->gameObject().activeInHierarchy() || r.body->lossyScale().x < 0.05f) continue;
            const float along = r.body->position().z - r.park.z;
            r.ahead = std::max(r.ahead, along);
            r.behind = std::min(r.behind, along);
            if (std::abs(along) > 1.0f) r.left = true;
            for (const Vector3& corner : footprint) {
                const Vector3 w = r.body->TransformPoint(corner);
                if (std::none_of(ground.begin(), ground.end(), [&](const Rect& g) { return g.Holds(w); }))
                    ADD_FAILURE() << r.pier->gameObject().name << ": the truck is off the quay at " << w.x << ", " << w.z;
            }
        }
        return std::all_of(runs.begin(), runs.end(), [](const Run& r) { return r.left && r.car->IsAvailable(); });
    };
    ASSERT_TRUE(RunUntil(watch, 20.0f)) << "the trucks did not come back";
    for (const Run& r : runs) {
        EXPECT_GT(r.ahead, 30.0f) << r.pier->gameObject().name << ": drove off along the road";
        EXPECT_LT(r.behind, -30.0f) << r.pier->gameObject().name << ": came back along the road";
        EXPECT_LT(glm::distance(r.body->position(), r.park), 0.05f) << r.pier->gameObject().name << ": parked again";
        EXPECT_EQ(r.car->pile->CountAll(), 0);
    }
}

}  // namespace
}  // namespace layout_test
