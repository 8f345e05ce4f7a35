/*
 * Turns the local sizes of box, sphere and capsule colliders into world-space shapes. Each
 * BuildShape reads the transform as it is now; WorldShape adds the bounds, and bounds() and
 * ClosestPoint work from that fresh copy, not from the last physics pass. While enabled, a
 * collider is in its world's PhysicsScene, which calls BuildShape itself when the transform
 * version or shapeVersion has changed.
 */
#include "engine/physics/collider.h"

#include "engine/assets/reflection.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics_scene.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr Vector3 AXES[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
float MaxAbs(const Vector3& v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }
}  // namespace

void Collider::Reflect(TypeBuilder<Collider>& t) {
    t.Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::centerValue);
}
void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) { t.Inherit<Collider>().Field("size", &BoxCollider::sizeValue); }
void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
    t.Inherit<Collider>().Field("radius", &SphereCollider::radiusValue);
}
void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
    t.Inherit<Collider>()
        .Field("radius", &CapsuleCollider::radiusValue)
        .Field("height", &CapsuleCollider::heightValue)
        .Field("direction", &CapsuleCollider::directionValue);
}

void Collider::OnEnable() { PhysicsScene::For(world()).Add(*this); }

void Collider::OnDisable() {
    // Find, not For: leaving must not create a scene for a world that has none.
    if (PhysicsScene* s = PhysicsScene::Find(world())) s->Remove(*this);
}

physics::WorldShape Collider::WorldShape() const {
    physics::WorldShape s;
    BuildShape(s);
    s.ComputeBounds();
    return s;
}

Bounds Collider::bounds() const {
    const physics::WorldShape s = WorldShape();
    return {(s.min + s.max) * 0.5f, (s.max - s.min) * 0.5f};
}

Vector3 Collider::ClosestPoint(const Vector3& p) const {
    const physics::WorldShape s = WorldShape();
    switch (s.kind) {
        case physics::WorldShape::Kind::Box: return physics::ClosestPointOnObb(s.box, p);
        case physics::WorldShape::Kind::Sphere: {
            const Vector3 d = p - s.sphere.center;
            const float l = glm::length(d);
            // The radius is never negative, so l = 0 returns p and never reaches the division.
            // Outside, d is shortened to the surface: radius 2 and l 5 give d * 0.4.
            return l <= s.sphere.radius ? p : s.sphere.center + d * (s.sphere.radius / l);
        }
        case physics::WorldShape::Kind::Capsule: {
            const Vector3 ab = s.capsule.b - s.capsule.a;
            const float len2 = glm::dot(ab, ab);
            // len2 is 0 when the capsule has collapsed to a sphere; t = 0 then avoids 0 / 0.
            const float t = len2 > 0 ? std::clamp(glm::dot(p - s.capsule.a, ab) / len2, 0.0f, 1.0f) : 0.0f;
            const Vector3 q = s.capsule.a + ab * t;
            const Vector3 d = p - q;
            const float l = glm::length(d);
            return l <= s.capsule.radius ? p : q + d * (s.capsule.radius / l);
        }
    }
    return p;
}

void BoxCollider::BuildShape(physics::WorldShape& out) const {
    const Transform& t = transform();
    const Quaternion r = t.rotation();
    const Vector3 s = t.lossyScale();
    out.kind = physics::WorldShape::Kind::Box;
    out.box.center = t.TransformPoint(centerValue);
    for (int i = 0; i < 3; ++i) out.box.axis[i] = r * AXES[i];
    // Scale goes into the half size, not the axes; abs keeps mirrored scales positive, so size 2
    // at scale -3 gives 3.
    out.box.half = glm::abs(s * sizeValue) * 0.5f;
}

void SphereCollider::BuildShape(physics::WorldShape& out) const {
    const Transform& t = transform();
    out.kind = physics::WorldShape::Kind::Sphere;
    out.sphere.center = t.TransformPoint(centerValue);
    // The largest scale wins, keeping the sphere round: radius 0.5 at scale (1, 2, 3) becomes 1.5.
    out.sphere.radius = std::fabs(radiusValue) * MaxAbs(t.lossyScale());
}

// Corrects the authored direction once; SetDirection is not checked, so BuildShape clamps again
// before indexing AXES.
void CapsuleCollider::Awake() {
    if (directionValue < 0 || directionValue > 2) {
        Log::ErrorF("[Physics]: {}: capsule direction {} is not 0 (X), 1 (Y) or 2 (Z); using Y", gameObject().name,
                    directionValue);
        directionValue = 1;
        Changed();
    }
}

void CapsuleCollider::BuildShape(physics::WorldShape& out) const {
    const Transform& t = transform();
    const int d = std::clamp(directionValue, 0, 2);
    const Vector3 s = glm::abs(t.lossyScale());
    const float radial = std::max(s[(d + 1) % 3], s[(d + 2) % 3]);
    const float r = std::fabs(radiusValue) * radial;
    const float h = std::fabs(heightValue) * s[d];
    // Height includes both caps: height 2 and radius 0.5 give 0.5. A height below twice the radius
    // gives 0, a sphere of radius r.
    const float halfSegment = std::max(0.0f, h * 0.5f - r);
    const Vector3 c = t.TransformPoint(centerValue);
    const Vector3 axis = t.rotation() * AXES[d];
    out.kind = physics::WorldShape::Kind::Capsule;
    out.capsule.a = c - axis * halfSegment;
    out.capsule.b = c + axis * halfSegment;
    out.capsule.radius = r;
}

}  // namespace engine
