#pragma once
// A perspective camera looking along its transform's forward (+Z). Renders to the window or
// into a RenderTexture (previews shown by a RawImage). Screen points are pixels with the origin
// at the bottom-left of the camera's target; z is the distance along the view direction.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/render/render_list.h"
#include "engine/render/texture.h"

#include <memory>

namespace engine {

struct Ray {
    Vector3 origin{0.0f};
    Vector3 direction{0, 0, 1};   // unit length
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

enum class CameraClearFlags { SolidColor, Depth, Nothing };
template <>
struct EnumTraits<CameraClearFlags> {
    static constexpr std::string_view names[] = {"SolidColor", "Depth", "Nothing"};
};

class Camera : public Component {
public:
    ~Camera() override;

    float fieldOfView = 60.0f;   // vertical, degrees, [Limit: 1..179]
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    float depth = 0.0f;          // lower draws first
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor{0.62f, 0.84f, 0.95f, 1.0f};   // also the horizon the fog fades to
    bool fog = true;
    float fogStart = 60.0f, fogEnd = 220.0f;            // metres
    int cullingMask = -1;                               // bit per layer
    Vector4 rect{0, 0, 1, 1};                           // normalised viewport, bottom-left origin
    bool shadows = true;                                // window cameras only

    static void Reflect(TypeBuilder<Camera>& t);

    // The camera tagged "MainCamera", else the first enabled one drawing to the window; null if none.
    static Camera* main();
    static const std::vector<Camera*>& allCameras() { return RenderList<Camera>::Items(); }

    std::shared_ptr<RenderTexture> targetTexture;
    // Makes a render texture of WIDTH × HEIGHT pixels and renders into it.
    std::shared_ptr<RenderTexture> CreateTargetTexture(int width, int height);

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;
    Matrix4 projectionMatrix() const;
    Matrix4 worldToCameraMatrix() const;

    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;   // 0..1
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;    // z: distance from the camera
    Ray ScreenPointToRay(const Vector2& screen) const;

    int renderListIndex = -1;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
