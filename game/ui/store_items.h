#pragma once
// The store page's pieces that show products: one grid cell (StoreItemUI) and the preview of
// the character wearing the selected hat (ProductPreview), drawn by its own camera into the page.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "framework/store/store_product.h"
#include "framework/tween/tween_case.h"

namespace engine {
class Camera;
class Image;
class RawImage;
class SpriteRenderer;
class Text;
class Transform;
}  // namespace engine

namespace Orvanta::Portivo {

class StoreItemUI : public engine::Component {
public:
    engine::Color outlineColorNeutral{1, 1, 1, 1};
    engine::Color outlineColorSelected{1, 0.75f, 0.1f, 1};
    engine::Image* productImage = nullptr;
    engine::Image* outlineImage = nullptr;
    engine::Image* lockedImage = nullptr;

    StoreProduct* ProductRef() const { return productRef; }

    void Init(StoreProduct* product, bool isSelected);
    // Outline for the selection, lock for ownership, picture for both.
    void UpdateItem(bool isSelected);
    // An owned product becomes the selected one of its kind; a locked cell does nothing.
    void OnClick();
    // The roulette's hop: the outline alone.
    void SetHighlightState(bool active);
    bool IsHighlighted() const { return highlighted; }

    static void Reflect(engine::TypeBuilder<StoreItemUI>& t);

private:
    StoreProduct* productRef = nullptr;
    bool highlighted = false;
};

// The preview model's attachment points. ApplyProduct puts the selected hat on the model.
struct ProductSetting {
    engine::Transform* skin = nullptr;  // the preview model
    engine::Transform* hatHolder = nullptr;

    engine::Transform* HatHolder() const { return hatHolder; }
    void ApplyProduct(StoreProduct* product);

    static void Reflect(engine::TypeBuilder<ProductSetting>& t);
};

class ProductPreview : public engine::Component {
public:
    float hideDuration = 0.5f;  // seconds
    StoreViewMode viewMode = StoreViewMode::View3D;
    engine::Transform* previewHolderTransform = nullptr;  // the page's picture of the preview
    engine::GameObject* preview3DModel = nullptr;
    engine::Camera* previewCameraRenderer = nullptr;
    engine::GameObject* preview2D = nullptr;  // the object of the 2D picture
    ProductSetting productSettings;
    engine::RawImage* previewImage = nullptr;  // shows the camera's picture
    engine::Vector2 textureSize{384, 512};     // pixels of the camera's picture
    float spinSpeed = 25.0f;                   // degrees per second the model turns

    void Init() { ApplyMode(); }
    void ApplyMode();
    void HidePreviewMode(bool immediately);
    bool Is3DProductPreview() const { return viewMode == StoreViewMode::View3D; }
    bool Is2DProductPreview() const { return viewMode == StoreViewMode::View2D; }
    bool IsShowing() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    static void Reflect(engine::TypeBuilder<ProductPreview>& t);

private:
    void OnProductSelected(StoreProduct* product);
    void HideNow();
    TweenHandle hideCase;
    bool subscribed = false;
};

}  // namespace Orvanta::Portivo
