#pragma once
// World-space collider shapes and the exact overlap tests between them. Touching counts as
// overlapping. Units are world units throughout.

#include "engine/core/math.h"

namespace engine::physics {

struct Obb {
    Vector3 center{0.0f};
    Vector3 axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // orthonormal
    Vector3 half{0.5f};                                     // [Limit: >= 0]
};

struct Sphere {
    Vector3 center{0.0f};
    float radius = 0.5f;
};

// The segment a..b swept by a sphere of radius.
struct Capsule {
    Vector3 a{0.0f}, b{0.0f};
    float radius = 0.5f;
};

struct WorldShape {
    enum class Kind { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    Obb box;
    Sphere sphere;
    Capsule capsule;
    Vector3 min{0.0f}, max{0.0f};  // axis-aligned bounds

    void ComputeBounds();
};

bool Overlap(const WorldShape& a, const WorldShape& b);

bool OverlapObbObb(const Obb& a, const Obb& b);
Vector3 ClosestPointOnObb(const Obb& box, const Vector3& p);
float SqrDistancePointSegment(const Vector3& p, const Vector3& a, const Vector3& b);
float SqrDistanceSegmentSegment(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2);
float SqrDistanceSegmentObb(const Vector3& a, const Vector3& b, const Obb& box);

}  // namespace engine::physics
