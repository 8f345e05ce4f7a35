/*
 * Keeps one live seagull rig that the static calls switch on and off without the caller holding a
 * reference. Awake claims the slot and links the camera to the button's picture through a texture,
 * so EnablePreview and DisablePreview do nothing before it has run.
 */
#include "game/bonus/seagull_preview.h"

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/ui/graphic.h"

namespace Orvanta::Portivo {

namespace {
engine::Ref<SeagullPreview> livePreview;
}

void SeagullPreview::Reflect(engine::TypeBuilder<SeagullPreview>& t) {
    t.Field("previewCamera", &SeagullPreview::previewCamera)
        .Field("previewObject", &SeagullPreview::previewObject)
        .Field("previewImage", &SeagullPreview::previewImage)
        .Field("textureSize", &SeagullPreview::textureSize);
}

SeagullPreview* SeagullPreview::Instance() { return livePreview.Get(); }

void SeagullPreview::Awake() {
    livePreview = this;
    // Headless there is no picture to make; the rig still switches on and off.
    if (previewCamera && previewImage && textureSize > 0)
        if (auto texture = previewCamera->CreateTargetTexture(textureSize, textureSize))
            previewImage->SetRenderTexture(texture);
    // Starts switched off; livePreview still refers to the component, which is how EnablePreview
    // can reach it again.
    gameObject().SetActive(false);
}

void SeagullPreview::OnDestroy() {
    // A later instance may have claimed the slot, so only its current holder clears it.
    if (livePreview.Get() == this) livePreview.Reset();
}

void SeagullPreview::EnablePreview() {
    if (SeagullPreview* p = Instance()) p->gameObject().SetActive(true);
}

void SeagullPreview::DisablePreview() {
    if (SeagullPreview* p = Instance()) p->gameObject().SetActive(false);
}

}  // namespace Orvanta::Portivo
