#pragma once

#include "engine/assets/reflection.h"

namespace engine {
class Animator;
class Camera;
class RawImage;
}  // namespace engine

namespace Orvanta::Portivo {

// The chest shown in the treasure panel's reveal: a chest model with its own
// animator and a camera that draws it into the panel's picture. Hidden (model
// at scale 0, camera off) except while a reveal runs.
class TreasurePreview : public engine::Component {
public:
    static constexpr const char* ANIMATION_OPEN_TRIGGER = "Open UI";
    static int ANIMATION_OPEN_TRIGGER_HASH();

    engine::GameObject* previewChest = nullptr;  // the animated chest model
    engine::Animator* chestAnimator = nullptr;
    engine::Camera* cameraRef = nullptr;
    engine::RawImage* previewImage = nullptr;  // the panel's picture the camera draws into
    int textureSize = 512;

    static TreasurePreview* Instance();
    // Shows the chest and plays its opening; its "opened" event follows from the
    // clip.
    static void OpenChest();
    static void HideChest();

    void Awake() override;
    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<TreasurePreview>& t);
};

}  // namespace Orvanta::Portivo
