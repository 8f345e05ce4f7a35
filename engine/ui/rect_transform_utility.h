#pragma once
// Conversions between screen points (pixels, origin bottom-left) and UI rectangles.
// CAM is the camera the canvas is seen through; null for screen-space canvases, whose world
// space is the screen itself.

#include "engine/core/math.h"

namespace engine {

class Camera;
class RectTransform;

struct RectTransformUtility {
    // World point to screen point (z dropped). A null camera returns (x, y).
    static Vector2 WorldToScreenPoint(const Camera* cam, const Vector3& world);
    // Where the screen point's ray meets the rectangle's plane. False when it misses
    // (ray parallel to the plane, or the plane behind the camera).
    static bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint, const Camera* cam,
                                                   Vector3& world);
    // The same point in the rectangle's local space (relative to its pivot).
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint, const Camera* cam,
                                                   Vector2& local);
    static bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint, const Camera* cam);
};

}  // namespace engine
