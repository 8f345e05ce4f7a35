/*
 * Maps between screen points and a rectangle's plane by casting a ray and intersecting it. The
 * containment test builds on the local-point conversion, which builds on the world-point one, so a
 * miss in the first step makes all of them return false.
 */
#include "engine/ui/rect_transform_utility.h"

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"

#include <cmath>

namespace engine {

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* cam, const Vector3& world) {
    if (!cam) return Vector2(world.x, world.y);
    Vector3 s = cam->WorldToScreenPoint(world);
    return Vector2(s.x, s.y);
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                              const Camera* cam, Vector3& world) {
    Vector3 origin, dir;
    if (cam) {
        Ray ray = cam->ScreenPointToRay(screenPoint);
        origin = ray.origin;
        dir = ray.direction;
    } else {
        // Without a camera the ray runs straight along z from the screen point, so x and y pass
        // through unchanged.
        origin = Vector3(screenPoint.x, screenPoint.y, 0.0f);
        dir = Vector3(0.0f, 0.0f, 1.0f);
    }
    const Transform& t = rect.transform();
    Vector3 normal = t.rotation() * math::Forward;
    float denom = glm::dot(normal, dir);
    // Nearly parallel to the plane: dividing would give a huge or infinite distance.
    if (std::fabs(denom) < 1e-6f) return false;
    float d = glm::dot(t.position() - origin, normal) / denom;
    // A negative distance is behind the camera. Without a camera it is allowed, since the plane
    // may lie on either side of z = 0.
    if (cam && d < 0.0f) return false;
    world = origin + dir * d;
    // WORLD has been written even when this returns false.
    return std::isfinite(world.x) && std::isfinite(world.y) && std::isfinite(world.z);
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                              const Camera* cam, Vector2& local) {
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, cam, world)) return false;
    Vector3 l = rect.transform().InverseTransformPoint(world);
    local = Vector2(l.x, l.y);
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint, const Camera* cam) {
    Vector2 local;
    // LOCAL is read only after the conversion succeeded.
    return ScreenPointToLocalPointInRectangle(rect, screenPoint, cam, local) && rect.rect().Contains(local);
}

}  // namespace engine
