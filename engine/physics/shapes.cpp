/*
 * Decides whether two world-space shapes touch by reducing the pair to a separating-axis test or a
 * squared distance. Overlap orders the pair by kind, so a mixed pair needs only one branch, then
 * picks the helper: two boxes go to the axis test, and the other pairs compare a squared distance
 * with a squared radius or radius sum, which spares the square root. ComputeBounds fills min and
 * max from the active shape; the overlap tests don't read them, so they go stale until it is
 * called again after a change.
 */
#include "engine/physics/shapes.h"

#include <algorithm>
#include <cmath>

namespace engine::physics {

void WorldShape::ComputeBounds() {
    switch (kind) {
        case Kind::Box: {
            // Sums how far each half axis reaches along the world axes. A unit-half cube turned 45
            // degrees about z gives 0.707 + 0.707 = 1.414 in x and y, and 1 in z.
            Vector3 e(0.0f);
            for (int i = 0; i < 3; ++i) e += glm::abs(box.axis[i]) * box.half[i];
            min = box.center - e;
            max = box.center + e;
            break;
        }
        case Kind::Sphere:
            min = sphere.center - Vector3(sphere.radius);
            max = sphere.center + Vector3(sphere.radius);
            break;
        case Kind::Capsule:
            // The endpoints come in no fixed order, so the lower and upper corners are picked per
            // component before the radius is added.
            min = glm::min(capsule.a, capsule.b) - Vector3(capsule.radius);
            max = glm::max(capsule.a, capsule.b) + Vector3(capsule.radius);
            break;
    }
}

bool OverlapObbObb(const Obb& a, const Obb& b) {
    // Separating axis test over the 15 candidate axes; the epsilon keeps near-parallel edge
    // pairs from producing a false separation out of a near-zero cross product.
    constexpr float EPS = 1e-6f;
    float R[3][3], AbsR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // R holds b's axes expressed in a's frame, so the tests below need no further
            // world-space dot products.
            R[i][j] = glm::dot(a.axis[i], b.axis[j]);
            AbsR[i][j] = std::fabs(R[i][j]) + EPS;
        }
    const Vector3 d = b.center - a.center;
    // The centre offset in a's frame; it serves all three groups of axes.
    const float t[3] = {glm::dot(d, a.axis[0]), glm::dot(d, a.axis[1]), glm::dot(d, a.axis[2])};
    const Vector3& ea = a.half;
    const Vector3& eb = b.half;
    for (int i = 0; i < 3; ++i) {
        float ra = ea[i];
        float rb = eb[0] * AbsR[i][0] + eb[1] * AbsR[i][1] + eb[2] * AbsR[i][2];
        // The strict comparison lets boxes that just touch count as overlapping.
        if (std::fabs(t[i]) > ra + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ea[0] * AbsR[0][j] + ea[1] * AbsR[1][j] + ea[2] * AbsR[2][j];
        float rb = eb[j];
        // Rotates t onto b's axis j through column j of R, which gives the same value as
        // projecting d on that axis.
        if (std::fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) > ra + rb) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra = ea[i1] * AbsR[i2][j] + ea[i2] * AbsR[i1][j];
            float rb = eb[j1] * AbsR[i][j2] + eb[j2] * AbsR[i][j1];
            // The cross product of two edges is not normalised. Its length scales the distance and
            // both radii alike, so the comparison still holds.
            float dist = std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]);
            if (dist > ra + rb) return false;
        }
    }
    return true;
}

Vector3 ClosestPointOnObb(const Obb& box, const Vector3& p) {
    const Vector3 d = p - box.center;
    Vector3 q = box.center;
    // Each coordinate in the box's frame is clamped to its face, so a point inside comes back
    // unchanged. std::clamp needs a half size that is not negative.
    for (int i = 0; i < 3; ++i) q += std::clamp(glm::dot(d, box.axis[i]), -box.half[i], box.half[i]) * box.axis[i];
    return q;
}

float SqrDistancePointSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    const Vector3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // A segment of zero length would divide by zero; t = 0 then measures to its single point.
    float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    const Vector3 q = a + ab * t;
    return glm::dot(p - q, p - q);
}

float SqrDistanceSegmentSegment(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2) {
    // Closest points of two segments (Ericson, Real-Time Collision Detection 5.1.9).
    constexpr float EPS = 1e-12f;
    const Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0.0f, t = 0.0f;
    // Both segments are points, so the offset between their starts is the whole answer.
    if (a <= EPS && e <= EPS) return glm::dot(r, r);
    if (a <= EPS) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= EPS) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = glm::dot(d1, d2);
            const float denom = a * e - b * b;
            // For parallel segments denom is near zero and many pairs are equally close, so s = 0
            // is taken and t follows from it.
            s = denom > EPS ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // Once t is clamped, the earlier s no longer fits it and is solved again for that end.
            // With p1 (0,0,0), q1 (2,0,0), p2 (3,1,0), q2 (3,5,0), t comes out as -0.25 and
            // becomes 0, s is 1, and the squared distance is 2.
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    const Vector3 c1 = p1 + d1 * s, c2 = p2 + d2 * t;
    return glm::dot(c1 - c2, c1 - c2);
}

namespace {
// Squared distance from a point given in the box's frame to the box [-half, half].
float SqrDistanceLocal(const Vector3& p, const Vector3& half) {
    float s = 0.0f;
    for (int i = 0; i < 3; ++i) {
        // Negative while the point lies between the two faces on this axis, which then adds
        // nothing; a point inside the box yields 0.
        float v = std::fabs(p[i]) - half[i];
        if (v > 0.0f) s += v * v;
    }
    return s;
}
}  // namespace

float SqrDistanceSegmentObb(const Vector3& a, const Vector3& b, const Obb& box) {
    const Vector3 da = a - box.center, db = b - box.center;
    const Vector3 la(glm::dot(da, box.axis[0]), glm::dot(da, box.axis[1]), glm::dot(da, box.axis[2]));
    const Vector3 lb(glm::dot(db, box.axis[0]), glm::dot(db, box.axis[1]), glm::dot(db, box.axis[2]));
    // The distance to a convex set along a segment is convex in the segment parameter, so a
    // golden-section search finds its minimum; 48 rounds shrink the bracket below 1e-9.
    constexpr float G = 0.6180339887f;
    float lo = 0.0f, hi = 1.0f;
    float x1 = hi - G * (hi - lo), x2 = lo + G * (hi - lo);
    float f1 = SqrDistanceLocal(la + (lb - la) * x1, box.half);
    float f2 = SqrDistanceLocal(la + (lb - la) * x2, box.half);
    for (int i = 0; i < 48; ++i) {
        // Keeps the part of the bracket around the lower probe. The golden ratio puts the
        // surviving probe where the next round needs it, so a round costs one new distance.
        if (f1 <= f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - G * (hi - lo);
            f1 = SqrDistanceLocal(la + (lb - la) * x1, box.half);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + G * (hi - lo);
            f2 = SqrDistanceLocal(la + (lb - la) * x2, box.half);
        }
    }
    float best = std::min(f1, f2);
    // The probes stay strictly inside the segment, so the ends are measured on their own in case
    // the minimum lies there.
    best = std::min(best, SqrDistanceLocal(la, box.half));
    return std::min(best, SqrDistanceLocal(lb, box.half));
}

bool Overlap(const WorldShape& a, const WorldShape& b) {
    using K = WorldShape::Kind;
    // Equal kinds are not swapped, so the recursion goes one level deep at most.
    if (a.kind > b.kind) return Overlap(b, a);  // Box < Sphere < Capsule
    if (a.kind == K::Box) {
        if (b.kind == K::Box) return OverlapObbObb(a.box, b.box);
        if (b.kind == K::Sphere) {
            const Vector3 q = ClosestPointOnObb(a.box, b.sphere.center);
            const Vector3 d = q - b.sphere.center;
            return glm::dot(d, d) <= b.sphere.radius * b.sphere.radius;
        }
        return SqrDistanceSegmentObb(b.capsule.a, b.capsule.b, a.box) <= b.capsule.radius * b.capsule.radius;
    }
    if (a.kind == K::Sphere) {
        if (b.kind == K::Sphere) {
            const Vector3 d = a.sphere.center - b.sphere.center;
            const float r = a.sphere.radius + b.sphere.radius;
            return glm::dot(d, d) <= r * r;
        }
        const float r = a.sphere.radius + b.capsule.radius;
        return SqrDistancePointSegment(a.sphere.center, b.capsule.a, b.capsule.b) <= r * r;
    }
    const float r = a.capsule.radius + b.capsule.radius;
    return SqrDistanceSegmentSegment(a.capsule.a, a.capsule.b, b.capsule.a, b.capsule.b) <= r * r;
}

}  // namespace engine::physics
