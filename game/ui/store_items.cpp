/*
 * Covers the store's item tiles and the preview that shows the chosen product. A click on an
 * unlocked tile asks StoreController to select its product; the controller's OnProductSelected
 * event then reaches the preview, which puts the hat on its model. ApplyMode shows the preview and
 * HidePreviewMode takes it away, at once or after a tween, and both share hideCase so that one can
 * cancel the other. The preview renderer's enabled flag doubles as the showing state.
 */
#include "game/ui/store_items.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "engine/ui/graphic.h"
#include "framework/pool/pool.h"
#include "framework/store/store_controller.h"
#include "framework/tween/tween_extensions.h"
#include "game/store/store_products.h"

namespace Orvanta::Portivo {

// ---- StoreItemUI ----

void StoreItemUI::Reflect(engine::TypeBuilder<StoreItemUI>& t) {
    t.Field("outlineColorNeutral", &StoreItemUI::outlineColorNeutral)
        .Field("outlineColorSelected", &StoreItemUI::outlineColorSelected)
        .Field("productImage", &StoreItemUI::productImage)
        .Field("outlineImage", &StoreItemUI::outlineImage)
        .Field("lockedImage", &StoreItemUI::lockedImage);
}

// Must come before UpdateItem, which logs an error and changes nothing while no product is set.
void StoreItemUI::Init(StoreProduct* product, bool isSelected) {
    productRef = product;
    UpdateItem(isSelected);
}

void StoreItemUI::UpdateItem(bool isSelected) {
    if (!productRef) {
        engine::Log::Error("Store Items is not initialized.");
        return;
    }
    SetHighlightState(isSelected);
    const bool unlocked = productRef->IsUnlocked();
    // A placeholder shows its own picture and no lock: it is not for sale.
    const bool showLock = !unlocked && productRef->behaviourType != BehaviourType::Dummy;
    if (lockedImage) lockedImage->gameObject().SetActive(showLock);
    if (productImage) {
        const std::string icon = ProductIcon(*productRef, unlocked);
        // The texture is loaded only when the icon name changes, so refreshing a tile is cheap. An
        // empty name keeps the present picture.
        if (!icon.empty() && icon != productImage->sprite) {
            productImage->sprite = icon;
            productImage->SetTexture(engine::LoadTexture(icon));
        }
    }
}

void StoreItemUI::SetHighlightState(bool active) {
    highlighted = active;
    if (outlineImage) outlineImage->color = active ? outlineColorSelected : outlineColorNeutral;
}

void StoreItemUI::OnClick() {
    // A click on a locked product does nothing, and the outline is not touched here; it changes
    // through SetHighlightState.
    if (productRef && StoreController::IsProductUnlocked(productRef)) StoreController::TryToSelectProduct(productRef->id);
}

// ---- ProductSetting ----

void ProductSetting::Reflect(engine::TypeBuilder<ProductSetting>& t) {
    t.Field("skin", &ProductSetting::skin).Field("hatHolder", &ProductSetting::hatHolder);
}

void ProductSetting::ApplyProduct(StoreProduct* product) {
    auto* hat = dynamic_cast<HatSkinProduct*>(product);
    // A null product, one that is not a hat, or a hat without a pool leaves the current hat on.
    if (!hat || !hatHolder || !hat->ProductPool()) return;
    // Old hats are switched off, not destroyed, as they are pooled objects. This comes before the
    // fetch, because the pool may hand back one of these very children and it would then be hidden
    // again.
    for (engine::Transform* child : hatHolder->Children()) child->gameObject().SetActive(false);
    engine::GameObject* copy = hat->ProductPool()->GetPooledObject(true);
    if (!copy) return;
    copy->transform().SetParent(hatHolder, false);
    // A pooled copy may carry values from earlier use, so scale, position and rotation are all set
    // anew.
    copy->transform().SetLocalScale(engine::Vector3(1.0f));
    copy->transform().SetLocalPosition(hat->ModelPosition());
    copy->transform().SetLocalRotation(engine::math::Identity());
}

// ---- ProductPreview ----

void ProductPreview::Reflect(engine::TypeBuilder<ProductPreview>& t) {
    t.Field("hideDuration", &ProductPreview::hideDuration)
        .Field("viewMode", &ProductPreview::viewMode)
        .Field("previewHolderTransform", &ProductPreview::previewHolderTransform)
        .Field("preview3DModel", &ProductPreview::preview3DModel)
        .Field("previewCameraRenderer", &ProductPreview::previewCameraRenderer)
        .Field("preview2D", &ProductPreview::preview2D)
        .Field("productSettings", &ProductPreview::productSettings)
        .Field("previewImage", &ProductPreview::previewImage)
        .Field("textureSize", &ProductPreview::textureSize)
        .Field("spinSpeed", &ProductPreview::spinSpeed);
}

void ProductPreview::Awake() {
    // Headless there is no picture to make; the preview still switches on and off.
    if (previewCameraRenderer && previewImage && textureSize.x > 0 && textureSize.y > 0)
        if (auto texture = previewCameraRenderer->CreateTargetTexture(int(textureSize.x), int(textureSize.y)))
            previewImage->SetRenderTexture(texture);
    // Off until ApplyMode turns it on, so IsShowing starts out false.
    if (previewCameraRenderer) previewCameraRenderer->SetEnabled(false);
}

void ProductPreview::OnEnable() {
    // The flag keeps one binding however often enabling is repeated, and makes OnDisable its exact
    // counterpart.
    if (subscribed) return;
    StoreController::OnProductSelected += engine::Bind(this, &ProductPreview::OnProductSelected);
    subscribed = true;
}

void ProductPreview::OnDisable() {
    if (!subscribed) return;
    StoreController::OnProductSelected -= engine::Bind(this, &ProductPreview::OnProductSelected);
    subscribed = false;
}

void ProductPreview::OnProductSelected(StoreProduct* product) { productSettings.ApplyProduct(product); }

void ProductPreview::ApplyMode() {
    // A hide still running would end in HideNow and switch off the preview being shown.
    hideCase.Kill();
    if (previewHolderTransform) {
        previewHolderTransform->gameObject().SetActive(true);
        // A finished hide leaves the holder at scale 0, so full size is restored here.
        previewHolderTransform->SetLocalScale(engine::Vector3(1.0f));
    }
    if (previewCameraRenderer) previewCameraRenderer->SetEnabled(true);
    const bool threeD = Is3DProductPreview();
    if (preview2D && preview2D->activeSelf() == threeD) preview2D->SetActive(!threeD);
    if (preview3DModel && preview3DModel->activeSelf() != threeD) preview3DModel->SetActive(threeD);
    // The model wears what the character wears.
    if (StoreController::IsInitialized())
        productSettings.ApplyProduct(StoreController::GetSelectedProduct(StoreProductType::HatSkin));
}

// Switches off only the object of the current mode; ApplyMode has already turned off the other
// one.
void ProductPreview::HideNow() {
    if (previewCameraRenderer) previewCameraRenderer->SetEnabled(false);
    if (Is3DProductPreview()) {
        if (preview3DModel) preview3DModel->SetActive(false);
    } else if (preview2D) {
        preview2D->SetActive(false);
    }
}

void ProductPreview::HidePreviewMode(bool immediately) {
    hideCase.Kill();
    if (immediately || !previewHolderTransform) {
        HideNow();
        return;
    }
    engine::Ref<ProductPreview> self(this);
    // Swells to 1.05, then shrinks to 0, splitting the duration 36 to 64: a hideDuration of 0.5
    // gives 0.18 up and 0.32 down.
    hideCase = DOPushScale(*previewHolderTransform, 1.05f, 0.0f, 0.36f * hideDuration, 0.64f * hideDuration,
                           Ease::Type::SineOut, Ease::Type::SineIn);
    // HideNow waits for the tween's end so the shrinking stays visible. The Ref covers a preview
    // destroyed in the meantime.
    hideCase.OnComplete([self] {
        if (ProductPreview* p = self.Get()) p->HideNow();
    });
}

bool ProductPreview::IsShowing() const { return previewCameraRenderer && previewCameraRenderer->enabled(); }

void ProductPreview::Update() {
    if (!preview3DModel || !preview3DModel->activeInHierarchy() || spinSpeed == 0.0f) return;
    engine::Transform& t = preview3DModel->transform();
    // Unscaled time keeps the model turning while game time is slowed or stopped. The step is
    // multiplied on the left, so it turns about the parent's vertical axis even if the model is
    // tilted.
    t.SetLocalRotation(engine::math::Euler({0.0f, spinSpeed * engine::Time::unscaledDeltaTime, 0.0f}) * t.localRotation());
}

}  // namespace Orvanta::Portivo
