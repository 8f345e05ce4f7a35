#pragma once

#include "engine/assets/reflection.h"

namespace engine {
class Camera;
class RawImage;
}  // namespace engine

namespace Orvanta::Portivo {

// The 3D seagull shown in the flying button: a model with its own camera
// drawing into the button's picture; switched on only while the seagull flies.
class SeagullPreview : public engine::Component {
public:
    engine::Camera* previewCamera = nullptr;
    engine::GameObject* previewObject = nullptr;
    engine::RawImage* previewImage = nullptr;  // where the camera's picture is shown
    int textureSize = 256;

    static SeagullPreview* Instance();
    static void EnablePreview();
    static void DisablePreview();

    void Awake() override;
    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<SeagullPreview>& t);
};

}  // namespace Orvanta::Portivo
