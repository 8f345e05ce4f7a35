/*
 * Drives the reveal's chest rig through one live instance. Awake links the camera to the panel's
 * picture and leaves the rig hidden; OpenChest switches on model and camera and fires the opening
 * trigger, and HideChest returns to the hidden state. Both static calls do nothing when no
 * instance is live, and each rig part is optional.
 */
#include "game/bonus/treasure_preview.h"

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/ui/graphic.h"

namespace Orvanta::Portivo {

namespace {
engine::Ref<TreasurePreview> livePreview;
}

int TreasurePreview::ANIMATION_OPEN_TRIGGER_HASH() {
    // Hashed on the first call and kept, so later reveals skip the string work.
    static const int hash = engine::Animator::StringToHash(ANIMATION_OPEN_TRIGGER);
    return hash;
}

void TreasurePreview::Reflect(engine::TypeBuilder<TreasurePreview>& t) {
    t.Field("previewChest", &TreasurePreview::previewChest)
        .Field("chestAnimator", &TreasurePreview::chestAnimator)
        .Field("cameraRef", &TreasurePreview::cameraRef)
        .Field("previewImage", &TreasurePreview::previewImage)
        .Field("textureSize", &TreasurePreview::textureSize);
}

TreasurePreview* TreasurePreview::Instance() { return livePreview.Get(); }

void TreasurePreview::Awake() {
    livePreview = this;
    // Headless there is no picture to make; the rig still switches on and off.
    if (cameraRef && previewImage && textureSize > 0)
        if (auto texture = cameraRef->CreateTargetTexture(textureSize, textureSize))
            previewImage->SetRenderTexture(texture);
    if (previewChest) {
        previewChest->SetActive(false);
        // OpenChest doesn't raise this scale again; the model stays at zero size until something
        // else, such as the opening clip, grows it.
        previewChest->transform().SetLocalScale(0.0f);
    }
    // With the camera off, nothing is drawn into the texture between reveals.
    if (cameraRef) cameraRef->SetEnabled(false);
}

void TreasurePreview::OnDestroy() {
    // Leaves the slot alone if another instance has claimed it since.
    if (livePreview.Get() == this) livePreview.Reset();
}

void TreasurePreview::OpenChest() {
    TreasurePreview* p = Instance();
    if (!p) return;
    if (p->previewChest) p->previewChest->SetActive(true);
    if (p->cameraRef) p->cameraRef->SetEnabled(true);
    if (p->chestAnimator) p->chestAnimator->SetTrigger(ANIMATION_OPEN_TRIGGER_HASH());
}

void TreasurePreview::HideChest() {
    TreasurePreview* p = Instance();
    if (!p) return;
    if (p->previewChest) {
        p->previewChest->SetActive(false);
        // Back to zero so that the next reveal starts from the same state as the first.
        p->previewChest->transform().SetLocalScale(0.0f);
    }
    if (p->cameraRef) p->cameraRef->SetEnabled(false);
}

}  // namespace Orvanta::Portivo
