/*
 * Checks the exact overlap and closest-point queries for box, sphere and capsule colliders. The
 * fixture places each collider on its own game object, and Touch passes the two world shapes
 * straight to physics::Overlap, so no physics step runs and layers and trigger flags play no part.
 * Most cases put a shape slightly to either side of contact, close enough that a test using only
 * bounding boxes would give a wrong answer in some of them. The table cases ask each pair in both
 * orders, since the result must not depend on which shape comes first.
 */
#include "engine/physics/collider.h"
#include "engine/physics/shapes.h"

#include "tests/support/world_fixture.h"

#include <cmath>

using namespace engine;

namespace {

class ShapeTest : public testing_support::WorldTest {
protected:
    // Angles are in degrees. The pose is set before the collider is added, and its dimensions stay
    // at their defaults until the caller changes them.
    template <typename T>
    T* Add(Vector3 pos, Vector3 euler = {0, 0, 0}, Transform* parent = nullptr) {
        GameObject* g = GameObject::Create("S", parent);
        g->transform().SetPosition(pos);
        g->transform().SetRotation(math::Euler(euler));
        return g->AddComponent<T>();
    }
    // The world shapes are fetched on each call, so a move, a new scale or a new size counts at
    // once.
    bool Touch(const Collider& a, const Collider& b) { return physics::Overlap(a.WorldShape(), b.WorldShape()); }
};

// Halved, about 0.707, it is also the reach of a unit box turned 45 degrees, which the capsule
// cases use.
const float R2 = std::sqrt(2.0f);

TEST_F(ShapeTest, RotatedBoxAgainstSpheresIsExactNotItsBounds) {
    // A 2 x 2 x 2 box turned 45 degrees about Y: its corners reach x = sqrt(2); along the
    // diagonal (1, 0, 1) its face is 1 from the centre.
    auto* box = Add<BoxCollider>({0, 0, 0}, {0, 45, 0});
    box->SetSize({2, 2, 2});
    struct Case {
        const char* what;
        Vector3 at;
        float radius;
        bool touches;
    };
    // At x = R2 + 0.09 the gap to the corner is 0.09, less than the radius 0.1; at R2 + 0.11 it is
    // more. The point (1, 0, 1) is 1.414 from the centre and so 0.414 from the face: radius 0.4
    // misses and 0.424 touches. That point lies within the box's bounds, which reach 1.414 on X
    // and Z, so a bounds test would report a hit for both.
    const Case cases[] = {
        {"near the corner, inside", {R2 + 0.09f, 0, 0}, 0.1f, true},
        {"near the corner, outside", {R2 + 0.11f, 0, 0}, 0.1f, false},
        {"inside its bounds but off the face along the diagonal", {1.0f, 0, 1.0f}, 0.4f, false},
        {"touching the face along the diagonal", {1.0f, 0, 1.0f}, R2 - 1.0f + 0.01f, true},
        {"centre inside the box", {0.2f, 0.5f, -0.3f}, 0.01f, true},
        {"above the top face", {0, 1.2f, 0}, 0.15f, false},
    };
    for (const Case& c : cases) {
        auto* s = Add<SphereCollider>(c.at);
        s->SetRadius(c.radius);
        EXPECT_EQ(Touch(*box, *s), c.touches) << c.what;
        EXPECT_EQ(Touch(*s, *box), c.touches) << c.what << " (swapped)";
        // Shapes that touch must have intersecting bounds, or a search that compares bounds first
        // would lose the pair. The reverse is not required: bounds may meet while the shapes stay
        // apart.
        EXPECT_TRUE(box->bounds().Intersects(s->bounds()) || !c.touches) << c.what;
        s->SetEnabled(false);
    }
}

TEST_F(ShapeTest, BoxAgainstBox) {
    auto* turned = Add<BoxCollider>({0, 0, 0}, {0, 45, 0});
    turned->SetSize({2, 2, 2});
    struct Case {
        const char* what;
        Vector3 at, euler, size;
        bool touches;
    };
    // A unit box reaches 0.5 from its centre, so at R2 + 0.55 it stops 0.05 short of the corner.
    // For the boxes turned alike, contact along the shared face normal comes at distance 2;
    // shifting x by 0.02 changes that distance by 0.02 / 1.414, about 0.014. The tilted unit box
    // stands on a corner, half its diagonal (0.866) below its centre, so the corner ends 0.02
    // under or over the top face at y = 1.
    const Case cases[] = {
        {"unit box just past the corner", {R2 + 0.55f, 0, 0}, {0, 0, 0}, {1, 1, 1}, false},
        {"unit box just short of the corner", {R2 + 0.45f, 0, 0}, {0, 0, 0}, {1, 1, 1}, true},
        {"face to face, turned alike, 0.02 apart", {R2 + 0.02f, 0, R2}, {0, 45, 0}, {2, 2, 2}, false},
        {"face to face, turned alike, overlapping", {R2 - 0.02f, 0, R2}, {0, 45, 0}, {2, 2, 2}, true},
        {"tilted box, corner pointing down onto the top face", {0, 1 + 0.5f * std::sqrt(3.0f) - 0.02f, 0}, {45, 0, 35.264f}, {1, 1, 1}, true},
        {"tilted box, corner above the top face", {0, 1 + 0.5f * std::sqrt(3.0f) + 0.02f, 0}, {45, 0, 35.264f}, {1, 1, 1}, false},
        {"thin plate through the middle", {0, 0, 0}, {0, 0, 0}, {10, 0.01f, 10}, true},
    };
    for (const Case& c : cases) {
        auto* b = Add<BoxCollider>(c.at, c.euler);
        b->SetSize(c.size);
        EXPECT_EQ(Touch(*turned, *b), c.touches) << c.what;
        EXPECT_EQ(Touch(*b, *turned), c.touches) << c.what << " (swapped)";
        b->SetEnabled(false);
    }
}

TEST_F(ShapeTest, ScaleOfTheObjectAndItsParentsApplies) {
    GameObject* parent = GameObject::Create("Parent");
    parent->transform().SetLocalScale({2, 1, 1});
    auto* box = Add<BoxCollider>({0, 0, 0}, {0, 0, 0}, &parent->transform());
    box->SetSize({2, 2, 2});
    box->SetCenter({1, 0, 0});  // local: the centre sits at x = 2 in the world
    // The parent doubles X only: the width is 2 * 2 = 4, so the half extent is 2 and the box spans
    // x = 0 to 4. Y keeps its half extent of 1.
    Bounds b = box->bounds();
    EXPECT_NEAR(b.center.x, 2.0f, 1e-5f);
    EXPECT_NEAR(b.extents.x, 2.0f, 1e-5f);
    EXPECT_NEAR(b.extents.y, 1.0f, 1e-5f);

    auto* s = Add<SphereCollider>({4.1f, 0, 0});
    s->SetRadius(0.2f);
    EXPECT_TRUE(Touch(*box, *s));
    // With radius 0.2 the sphere at 4.1 reaches back to 3.9, inside the face at x = 4. At 4.3 it
    // reaches only 4.1.
    s->transform().SetPosition({4.3f, 0, 0});
    EXPECT_FALSE(Touch(*box, *s));

    // A sphere takes the largest axis of its scale.
    s->transform().SetLocalScale({1, 3, 1});
    // The largest scale axis is 3, so the radius becomes 0.2 * 3 = 0.6.
    EXPECT_NEAR(s->WorldShape().sphere.radius, 0.6f, 1e-5f);
}

TEST_F(ShapeTest, CapsuleAgainstBoxSphereAndCapsule) {
    // Lying along X (direction 0), 4 long with radius 0.5: segment from x = -1.5 to 1.5.
    auto* cap = Add<CapsuleCollider>({0, 0, 0});
    cap->SetDirection(0);
    cap->SetHeight(4);
    cap->SetRadius(0.5f);
    auto* box = Add<BoxCollider>({0, 0, 0}, {0, 45, 0});
    box->SetSize({1, 1, 1});
    struct Case {
        const char* what;
        Vector3 boxAt;
        bool touches;
    };
    // The capsule ends at x = 2 and is 0.5 thick to each side, and the turned box adds 0.707. In
    // the last row the nearest box corner is at (1.8, 0.55) and the segment ends at (1.5, 0): the
    // distance is about 0.63, more than the radius 0.5.
    const Case cases[] = {
        {"box corner just clear of the rounded end", {2.0f + R2 / 2 + 0.02f, 0, 0}, false},
        {"box corner into the rounded end", {2.0f + R2 / 2 - 0.02f, 0, 0}, true},
        {"box beside the middle, clear", {0, 0, 0.5f + R2 / 2 + 0.02f}, false},
        {"box beside the middle, touching", {0.3f, 0, 0.5f + R2 / 2 - 0.02f}, true},
        {"box off the end and to the side", {1.5f + 0.3f, 0, 0.5f + R2 / 2 + 0.05f}, false},
    };
    for (const Case& c : cases) {
        box->transform().SetPosition(c.boxAt);
        EXPECT_EQ(Touch(*cap, *box), c.touches) << c.what;
        EXPECT_EQ(Touch(*box, *cap), c.touches) << c.what << " (swapped)";
    }
    // The sphere sits straight above the segment's end, 0.9 away. The radii add up to 0.89 at
    // first, which misses, and then to 0.91, which touches.
    auto* s = Add<SphereCollider>({1.5f, 0.9f, 0});
    s->SetRadius(0.39f);
    EXPECT_FALSE(Touch(*cap, *s));
    s->SetRadius(0.41f);
    EXPECT_TRUE(Touch(*cap, *s));

    // Upright capsules side by side.
    auto* a = Add<CapsuleCollider>({10, 0, 0});
    // Both capsules keep their default size. Contact must end at 1 apart along X, and the 0.5
    // shift in height must not add to the distance.
    auto* b = Add<CapsuleCollider>({10.99f, 0.5f, 0});
    EXPECT_TRUE(Touch(*a, *b));
    b->transform().SetPosition({11.01f, 0.5f, 0});
    EXPECT_FALSE(Touch(*a, *b));
    // A capsule no longer than its diameter is a sphere.
    a->SetHeight(0.5f);
    // The segment shrinks to a point instead of taking a negative length, so its two ends are
    // equal.
    EXPECT_EQ(a->WorldShape().capsule.a, a->WorldShape().capsule.b);
}

TEST_F(ShapeTest, ClosestPoint) {
    auto* box = Add<BoxCollider>({0, 0, 0}, {0, 90, 0});
    box->SetSize({2, 2, 4});  // turned: 4 along X in the world
    Vector3 q = box->ClosestPoint({5, 0, 0});
    EXPECT_NEAR(q.x, 2.0f, 1e-5f);
    // A point already inside the box comes back unchanged rather than being pushed out to a face.
    EXPECT_LT(glm::length(box->ClosestPoint({0.5f, 0.5f, 0.5f}) - Vector3(0.5f, 0.5f, 0.5f)), 1e-5f);
    auto* s = Add<SphereCollider>({0, 10, 0});
    EXPECT_NEAR(s->ClosestPoint({0, 20, 0}).y, 10.5f, 1e-5f);
}

}  // namespace
