#pragma once
// Trigger colliders: a box, a sphere or a capsule in the object's local frame, on the object's
// layer. There is no collision response; a pair of colliders is watched when at least one of
// them is a trigger, they sit on different objects and their layers meet in the layer matrix
// (no rigidbody is needed on either side). Overlap begins -> OnTriggerEnter, ends ->
// OnTriggerExit, on every component of both objects, each side getting the other's collider.
// Disabling a collider or deactivating its object forgets its pairs without an exit; enabling
// it while it overlaps gives an enter at the next physics step.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/shapes.h"

namespace engine {

template <typename Owner>
class TypeBuilder;
class PhysicsScene;

// An axis-aligned box in world space.
struct Bounds {
    Vector3 center{0.0f};
    Vector3 extents{0.0f};  // half the size

    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    bool Contains(const Vector3& p) const {
        const Vector3 d = glm::abs(p - center);
        return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
    }
    bool Intersects(const Bounds& o) const {
        const Vector3 d = glm::abs(o.center - center), e = extents + o.extents;
        return d.x <= e.x && d.y <= e.y && d.z <= e.z;
    }
};

class Collider : public Component {
public:
    bool isTrigger = false;

    Vector3 center() const { return centerValue; }  // local units
    void SetCenter(const Vector3& c) {
        centerValue = c;
        Changed();
    }

    // World-space bounds of the shape as it is now.
    Bounds bounds() const;
    // The shape in world space as it is now.
    physics::WorldShape WorldShape() const;
    // Point of the shape nearest to p (p itself when inside; for boxes and spheres exact,
    // for capsules on the swept sphere).
    Vector3 ClosestPoint(const Vector3& p) const;

    static void Reflect(TypeBuilder<Collider>& t);

    void OnEnable() override;
    void OnDisable() override;

protected:
    virtual void BuildShape(physics::WorldShape& out) const = 0;
    void Changed() { ++shapeVersion; }

    Vector3 centerValue{0.0f};

private:
    friend class PhysicsScene;
    int proxy = -1;
    uint32_t shapeVersion = 1;
};

class BoxCollider : public Collider {
public:
    Vector3 size() const { return sizeValue; }  // local units
    void SetSize(const Vector3& s) {
        sizeValue = s;
        Changed();
    }
    static void Reflect(TypeBuilder<BoxCollider>& t);

protected:
    void BuildShape(physics::WorldShape& out) const override;

private:
    Vector3 sizeValue{1.0f};
};

class SphereCollider : public Collider {
public:
    float radius() const { return radiusValue; }
    void SetRadius(float r) {
        radiusValue = r;
        Changed();
    }
    static void Reflect(TypeBuilder<SphereCollider>& t);

protected:
    void BuildShape(physics::WorldShape& out) const override;

private:
    float radiusValue = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    float radius() const { return radiusValue; }
    void SetRadius(float r) {
        radiusValue = r;
        Changed();
    }
    float height() const { return heightValue; }  // end to end, caps included
    void SetHeight(float h) {
        heightValue = h;
        Changed();
    }
    // Local axis of the capsule: 0 = X, 1 = Y, 2 = Z.
    int direction() const { return directionValue; }
    void SetDirection(int d) {
        directionValue = d;
        Changed();
    }
    static void Reflect(TypeBuilder<CapsuleCollider>& t);

    void Awake() override;

protected:
    void BuildShape(physics::WorldShape& out) const override;

private:
    float radiusValue = 0.5f;
    float heightValue = 2.0f;
    int directionValue = 1;
};

}  // namespace engine
