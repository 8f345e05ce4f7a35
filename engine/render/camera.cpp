/*
 * Turns a transform and lens settings into view and projection matrices and converts points
 * between world, viewport and screen. The matrices are computed anew at each call, so a changed
 * field takes effect at once. Sizes come from the target texture if there is one, else from the
 * window, scaled by rect. Enabled cameras sit in a shared list, which main searches.
 */
#include "engine/render/camera.h"

#include "engine/core/game_object.h"
#include "engine/platform/window.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace engine {

// The list holds raw pointers, so an entry left behind would dangle in allCameras().
Camera::~Camera() { RenderList<Camera>::Remove(renderListIndex); }

void Camera::Reflect(TypeBuilder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("depth", &Camera::depth)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("fog", &Camera::fog)
        .Field("fogStart", &Camera::fogStart)
        .Field("fogEnd", &Camera::fogEnd)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("rect", &Camera::rect)
        .Field("shadows", &Camera::shadows);
}

void Camera::OnEnable() { RenderList<Camera>::Add(this, renderListIndex); }
void Camera::OnDisable() { RenderList<Camera>::Remove(renderListIndex); }

Camera* Camera::main() {
    Camera* first = nullptr;
    for (Camera* c : allCameras()) {
        // A camera with a target texture is passed over even when it carries the tag.
        if (c->targetTexture) continue;
        if (c->gameObject().tag == "MainCamera") return c;
        if (!first) first = c;
    }
    return first;
}

std::shared_ptr<RenderTexture> Camera::CreateTargetTexture(int width, int height) {
    targetTexture = std::make_shared<RenderTexture>(std::max(1, width), std::max(1, height));
    return targetTexture;
}

int Camera::pixelWidth() const {
    int w = targetTexture ? targetTexture->width() : Screen::width;
    return std::max(1, int(float(w) * rect.z + 0.5f));
}

int Camera::pixelHeight() const {
    int h = targetTexture ? targetTexture->height() : Screen::height;
    // Rounds to the nearest pixel (101 * 0.5 gives 51) and stays at least 1, so aspect never
    // divides by zero.
    return std::max(1, int(float(h) * rect.w + 0.5f));
}

float Camera::aspect() const { return float(pixelWidth()) / float(pixelHeight()); }

Matrix4 Camera::projectionMatrix() const {
    float fov = std::clamp(fieldOfView, 1.0f, 179.0f);
    float n = std::max(nearClipPlane, 0.001f);
    // The near plane is held above 0 and the far plane beyond it, because the projection divides
    // by their distance.
    float f = std::max(farClipPlane, n + 0.01f);
    return glm::perspectiveLH_NO(glm::radians(fov), aspect(), n, f);
}

Matrix4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    Vector3 p = t.position();
    return glm::lookAtLH(p, p + t.forward(), t.up());
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    Vector4 view = worldToCameraMatrix() * Vector4(world, 1.0f);
    Vector4 clip = projectionMatrix() * view;
    // Keeps the division finite for a point in the eye's plane. Behind the camera w is negative,
    // which mirrors x and y, so callers need to check that z is positive.
    float w = std::abs(clip.w) > 1e-6f ? clip.w : 1e-6f;
    return Vector3(clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    Vector3 v = WorldToViewportPoint(world);
    int tw = targetTexture ? targetTexture->width() : Screen::width;
    int th = targetTexture ? targetTexture->height() : Screen::height;
    return Vector3(rect.x * float(tw) + v.x * float(pixelWidth()), rect.y * float(th) + v.y * float(pixelHeight()), v.z);
}

Ray Camera::ScreenPointToRay(const Vector2& screen) const {
    int tw = targetTexture ? targetTexture->width() : Screen::width;
    int th = targetTexture ? targetTexture->height() : Screen::height;
    float nx = (screen.x - rect.x * float(tw)) / float(pixelWidth()) * 2.0f - 1.0f;
    float ny = (screen.y - rect.y * float(th)) / float(pixelHeight()) * 2.0f - 1.0f;
    Matrix4 inv = glm::inverse(projectionMatrix() * worldToCameraMatrix());
    // The projection maps near to -1 and far to 1, so these two points span the ray; its origin
    // lies on the near plane, not at the eye.
    Vector4 a = inv * Vector4(nx, ny, -1.0f, 1.0f);
    Vector4 b = inv * Vector4(nx, ny, 1.0f, 1.0f);
    Vector3 pa = Vector3(a) / a.w, pb = Vector3(b) / b.w;
    return Ray{pa, glm::normalize(pb - pa)};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    // Every perspective ray passes through the eye; z is the depth along the view axis.
    Ray r = ScreenPointToRay(Vector2(screen));
    float along = glm::dot(r.direction, transform().forward());
    // Dividing by the cosine to the view axis turns depth into length: at 60 degrees off the axis,
    // depth 10 needs a distance of 20.
    return transform().position() + r.direction * (along > 1e-6f ? screen.z / along : screen.z);
}

}  // namespace engine
