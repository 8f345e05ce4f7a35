#include "game/flow/scenic_motion.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

#include <cmath>

namespace Orvanta::Portivo {

void ScenicMotion::Reflect(engine::TypeBuilder<ScenicMotion>& t) {
    t.Field("from", &ScenicMotion::from)
        .Field("to", &ScenicMotion::to)
        .Field("turnRadius", &ScenicMotion::turnRadius)
        .Field("speed", &ScenicMotion::speed)
        .Field("phase", &ScenicMotion::phase)
        .Field("bob", &ScenicMotion::bob)
        .Field("bank", &ScenicMotion::bank)
        .Field("headingYaw", &ScenicMotion::headingYaw);
}

namespace {
constexpr double PI = 3.14159265358979323846;
// The engine's yaw that turns +X onto the ground direction (dx, dz).
double YawOf(double dx, double dz) { return -std::atan2(dz, dx) * 180.0 / PI; }
}  // namespace

ScenicMotion::Pose ScenicMotion::PoseAt(float time) const {
    Pose pose;
    pose.position = from;
    // Double precision: hours of game time times a speed would lose a float's fraction.
    const double t = double(time) + double(phase);
    const double r = std::isfinite(turnRadius) ? std::max(0.0, double(turnRadius)) : 0.0;
    const double dx = double(to.x) - from.x, dz = double(to.z) - from.z;
    const double length = std::sqrt(dx * dx + dz * dz);
    const double perimeter = 2.0 * length + 2.0 * PI * r;
    if (!std::isfinite(t) || !std::isfinite(speed) || !std::isfinite(perimeter) || perimeter < 1e-4) return pose;

    // Along the line u, and n on its left when seen from above, so every turn is the same way.
    const double ux = length > 1e-6 ? dx / length : 1.0, uz = length > 1e-6 ? dz / length : 0.0;
    const double nx = -uz, nz = ux;
    double s = std::fmod(t * double(speed), perimeter);
    if (s < 0.0) s += perimeter;
    const double halfTurn = PI * r;
    double px, pz, hx, hz;  // ground position and heading
    bool turning = false;
    if (s < length) {  // out
        px = from.x + nx * r + ux * s;
        pz = from.z + nz * r + uz * s;
        hx = ux, hz = uz;
    } else if (s < length + halfTurn) {  // round `to`
        const double a = (s - length) / r;
        px = to.x + r * (nx * std::cos(a) + ux * std::sin(a));
        pz = to.z + r * (nz * std::cos(a) + uz * std::sin(a));
        hx = -nx * std::sin(a) + ux * std::cos(a), hz = -nz * std::sin(a) + uz * std::cos(a);
        turning = true;
    } else if (s < 2.0 * length + halfTurn) {  // back
        const double b = s - length - halfTurn;
        px = to.x - nx * r - ux * b;
        pz = to.z - nz * r - uz * b;
        hx = -ux, hz = -uz;
    } else {  // round `from`
        const double a = (s - 2.0 * length - halfTurn) / r;
        px = from.x - r * (nx * std::cos(a) + ux * std::sin(a));
        pz = from.z - r * (nz * std::cos(a) + uz * std::sin(a));
        hx = nx * std::sin(a) - ux * std::cos(a), hz = nz * std::sin(a) - uz * std::cos(a);
        turning = true;
    }
    // Running backwards faces the other way and turns the other way.
    const double dir = speed < 0.0f ? -1.0 : 1.0;
    const double swell = bob * std::sin(t * 0.9);
    pose.position = {float(px), float(from.y + swell), float(pz)};
    // Turning from u toward -n is a turn to the right (the yaw grows), so the lean is to the right.
    const double lean = turning ? -double(bank) * dir : 0.0;
    pose.euler = {0.0f, float(YawOf(hx * dir, hz * dir) + headingYaw), float(lean)};
    return pose;
}

void ScenicMotion::Update() {
    const Pose pose = PoseAt(engine::Time::time);
    transform().SetLocalPosition(pose.position);
    transform().SetLocalEulerAngles(pose.euler);
}

}  // namespace Orvanta::Portivo
