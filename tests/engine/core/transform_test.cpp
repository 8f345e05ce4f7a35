/*
 * Checks how a transform's world pose follows from its parent's, what a change of parent keeps or
 * refuses, and that a child's cached world values are renewed when the parent moves. The poses use
 * simple turns and scales so that the results can be followed by hand.
 */
#include "tests/support/world_fixture.h"

using namespace engine;

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class TransformTest : public testing_support::WorldTest {};

TEST_F(TransformTest, WorldPoseComposesParentAndChild) {
    GameObject* p = GameObject::Create("p");
    GameObject* c = GameObject::Create("c", &p->transform());
    p->transform().SetPosition({10, 0, 0});
    p->transform().SetRotation(math::Euler(0, 90, 0));
    p->transform().SetLocalScale(2.0f);
    // The parent scales this to {0, 0, 2}, turns it to {2, 0, 0} and moves it to {12, 0, 0}.
    c->transform().SetLocalPosition({0, 0, 1});
    // Yaw +90 turns forward (+Z) to the right (+X) in this left-handed frame.
    ExpectNear(c->transform().position(), {12, 0, 0});
    ExpectNear(c->transform().forward(), {1, 0, 0});
    // The way back has to undo the scale as well, or the result would be {0, 0, 2}.
    ExpectNear(p->transform().InverseTransformPoint(c->transform().position()), {0, 0, 1});

    // Moving the parent afterwards moves the cached child.
    p->transform().SetPosition({0, 5, 0});
    ExpectNear(c->transform().position(), {2, 5, 0});
}

TEST_F(TransformTest, SetParentKeepsWorldPoseWhenAsked) {
    GameObject* p = GameObject::Create("p");
    p->transform().SetPosition({3, 0, 0});
    p->transform().SetRotation(math::Euler(0, 45, 0));
    GameObject* c = GameObject::Create("c");
    c->transform().SetPosition({1, 2, 3});
    // With true the child gets a new local pose that cancels the parent's offset and 45 degree
    // turn.
    c->transform().SetParent(&p->transform(), true);
    ExpectNear(c->transform().position(), {1, 2, 3});
    c->transform().SetParent(nullptr, false);
    EXPECT_EQ(c->transform().parent(), nullptr);
}

TEST_F(TransformTest, FindByPathAndRefusesCycles) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b", &a->transform());
    GameObject* c = GameObject::Create("c", &b->transform());
    // The path starts below the transform it is called on, so "a" is not part of it.
    EXPECT_EQ(a->transform().Find("b/c"), &c->transform());
    EXPECT_EQ(a->transform().Find("b/x"), nullptr);
    // c sits below a, so this would close a loop. The call leaves a as a root.
    a->transform().SetParent(&c->transform());
    EXPECT_EQ(a->transform().parent(), nullptr);
}

TEST_F(TransformTest, VersionChangesWhenAParentMoves) {
    GameObject* p = GameObject::Create("p");
    GameObject* c = GameObject::Create("c", &p->transform());
    (void)c->transform().localToWorldMatrix();
    // Taken after the matrix was read, so the cached value is up to date and only the parent's
    // move can change the version.
    uint64_t v = c->transform().version();
    p->transform().SetPosition({1, 0, 0});
    EXPECT_NE(c->transform().version(), v);
}

}  // namespace
