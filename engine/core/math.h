#pragma once
// The math the game uses, on glm. Left-handed: +X right, +Y up, +Z forward; one unit is a metre.
// Euler angles are degrees applied about Z, then X, then Y (so q = qY * qX * qZ).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;
using Color = glm::vec4;

namespace math {

inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
inline constexpr float Epsilon = 1e-6f;

inline constexpr Vector3 Forward{0, 0, 1};
inline constexpr Vector3 Back{0, 0, -1};
inline constexpr Vector3 Right{1, 0, 0};
inline constexpr Vector3 Left{-1, 0, 0};
inline constexpr Vector3 Up{0, 1, 0};
inline constexpr Vector3 Down{0, -1, 0};

inline Quaternion Identity() { return Quaternion(1, 0, 0, 0); }

inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Clamp01(t); }
inline Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
inline Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) { return a + (b - a) * t; }
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistance);

// Normalised quaternion lerp along the shorter arc; t is not clamped.
Quaternion NLerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
inline Quaternion NLerp(const Quaternion& a, const Quaternion& b, float t) { return NLerpUnclamped(a, b, Clamp01(t)); }
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
// Rotates from a towards b by at most maxDegrees.
Quaternion RotateTowards(const Quaternion& a, const Quaternion& b, float maxDegrees);
float Angle(const Quaternion& a, const Quaternion& b);  // degrees
float Angle(const Vector3& a, const Vector3& b);        // degrees

Quaternion Euler(const Vector3& degrees);
inline Quaternion Euler(float x, float y, float z) { return Euler(Vector3(x, y, z)); }
// Inverse of Euler; each angle in [0, 360).
Vector3 ToEuler(const Quaternion& q);
Quaternion AngleAxis(float degrees, const Vector3& axis);
// Rotation whose +Z looks along forward with +Y as close to up as possible. A zero forward
// gives the identity.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Up);

inline float Magnitude(const Vector3& v) { return glm::length(v); }
inline float SqrMagnitude(const Vector3& v) { return glm::dot(v, v); }
inline float Distance(const Vector3& a, const Vector3& b) { return glm::length(a - b); }
Vector3 Normalized(const Vector3& v);  // zero stays zero
Vector3 ClampMagnitude(const Vector3& v, float maxLength);
inline Vector2 Normalized(const Vector2& v) {
    float l = glm::length(v);
    return l > Epsilon ? v / l : Vector2(0);
}

Matrix4 TRS(const Vector3& t, const Quaternion& r, const Vector3& s);

inline bool Approximately(float a, float b, float eps = 1e-5f) { return std::fabs(a - b) <= eps; }

}  // namespace math
}  // namespace engine
