/*
 * Vector and quaternion helpers on glm, with guards for near-zero lengths, parallel axes and
 * cosines rounded past 1, which would otherwise divide by zero or give NaN. Angles are degrees at
 * the interface and radians inside. Euler and ToEuler share one rotation order and must change
 * together, while Normalized supplies the zero vector that AngleAxis and LookRotation test for.
 */
#include "engine/core/math.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine::math {

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistance) {
    Vector3 d = target - current;
    float len = glm::length(d);
    // Lands exactly on the target instead of overshooting. From (0,0,0) to (3,4,0) the length is
    // 5: a step of 2 gives (1.2,1.6,0), a step of 5 or more gives the target.
    if (len <= maxDistance || len < Epsilon) return target;
    return current + d / len * maxDistance;
}

Quaternion NLerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    // q and -q are the same rotation; flipping b when the dot product is negative selects the
    // shorter arc.
    Quaternion bb = glm::dot(a, b) < 0.0f ? -b : b;
    Quaternion r(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t);
    float len = glm::length(r);
    return len > Epsilon ? r / len : Identity();
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return glm::normalize(glm::slerp(a, b, Clamp01(t)));
}

float Angle(const Quaternion& a, const Quaternion& b) {
    float d = std::min(std::fabs(glm::dot(a, b)), 1.0f);
    // The dot product is the cosine of half the angle, hence the doubling: 0.7071 gives 45, then
    // 90 degrees. Angles under about 0.16 degrees report 0, so RotateTowards snaps to its target
    // there.
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Rad2Deg;
}

float Angle(const Vector3& a, const Vector3& b) {
    float den = std::sqrt(SqrMagnitude(a) * SqrMagnitude(b));
    if (den < 1e-15f) return 0.0f;
    return std::acos(std::clamp(glm::dot(a, b) / den, -1.0f, 1.0f)) * Rad2Deg;
}

Quaternion RotateTowards(const Quaternion& a, const Quaternion& b, float maxDegrees) {
    float angle = Angle(a, b);
    if (angle <= maxDegrees || angle < 1e-4f) return b;
    // The limit becomes a fraction of the arc: 30 of 90 degrees is t = 1/3.
    return glm::normalize(glm::slerp(a, b, maxDegrees / angle));
}

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    Vector3 n = Normalized(axis);
    if (SqrMagnitude(n) < Epsilon) return Identity();
    return glm::angleAxis(degrees * Deg2Rad, n);
}

Quaternion Euler(const Vector3& d) {
    Quaternion qx = glm::angleAxis(d.x * Deg2Rad, Vector3(1, 0, 0));
    Quaternion qy = glm::angleAxis(d.y * Deg2Rad, Vector3(0, 1, 0));
    Quaternion qz = glm::angleAxis(d.z * Deg2Rad, Vector3(0, 0, 1));
    return qy * qx * qz;
}

namespace {
float Wrap360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    // Folds rounding residue to zero: -0.00005 becomes 359.99995, then 0, while -90 becomes 270.
    if (a >= 360.0f - 1e-4f) a = 0.0f;
    return a;
}
}  // namespace

Vector3 ToEuler(const Quaternion& qIn) {
    // R = Ry * Rx * Rz. Row 1, column 2 of R is -sin(x).
    Quaternion q = glm::normalize(qIn);
    glm::mat3 m = glm::mat3_cast(q);  // m[col][row]
    float sx = -m[2][1];
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // cos(x) scales both arguments of each atan2 below, so past about 89.74 degrees of pitch they
    // are too small to separate yaw from roll.
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold the roll into yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return Vector3(Wrap360(x * Rad2Deg), Wrap360(y * Rad2Deg), Wrap360(z * Rad2Deg));
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    Vector3 f = Normalized(forward);
    if (SqrMagnitude(f) < Epsilon) return Identity();
    // Operand order matters: (0,1,0) cross (0,0,1) is +X, while the reverse gives -X and turns the
    // result upside down.
    Vector3 r = glm::cross(up, f);
    if (SqrMagnitude(r) < Epsilon) {
        // forward is parallel to up: pick any right vector.
        r = glm::cross(std::fabs(f.y) < 0.99f ? Vector3(0, 1, 0) : Vector3(1, 0, 0), f);
    }
    r = glm::normalize(r);
    Vector3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

Vector3 Normalized(const Vector3& v) {
    float l = glm::length(v);
    return l > 1e-5f ? v / l : Vector3(0);
}

Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
    float l = glm::length(v);
    return l > maxLength && l > 0 ? v * (maxLength / l) : v;
}

Matrix4 TRS(const Vector3& t, const Quaternion& r, const Vector3& s) {
    Matrix4 m = glm::mat4_cast(r);
    // Scaling the rotation's columns applies scale before rotation, the same as T * R * S.
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vector4(t, 1.0f);
    return m;
}

}  // namespace engine::math
