#pragma once
// Canvases: the roots of UI trees. A screen-space canvas covers the screen; its world space is
// the screen in pixels (origin bottom-left, y up) and its scale is the CanvasScaler's factor,
// so children are laid out in reference units. A world-space canvas is an ordinary object in
// the scene whose rectangle is its size delta.
//
// A canvas nested in another one (each page has its own) switches its subtree on and off for
// drawing and raycasts through its enabled flag, without touching the objects.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

#include <vector>

namespace engine {

class Camera;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
template <>
struct EnumTraits<RenderMode> {
    static constexpr std::string_view names[] = {"ScreenSpaceOverlay", "ScreenSpaceCamera", "WorldSpace"};
};

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
template <>
struct EnumTraits<ScaleMode> {
    static constexpr std::string_view names[] = {"ConstantPixelSize", "ScaleWithScreenSize"};
};

class Canvas : public Component {
public:
    // ScreenSpaceCamera lays out and draws like an overlay (the UI never sits in the 3D depth).
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;                 // root canvases with a higher order are on top
    Ref<Camera> worldCamera;              // world-space canvases: the camera events come through

    // The outermost canvas above (or this one).
    Canvas* rootCanvas() const;
    bool isRootCanvas() const { return rootCanvas() == this; }
    // Pixels per reference unit of the root canvas (1 for world space).
    float scaleFactor() const;
    RectTransform* rectTransform() const;
    // The camera screen points of this canvas go through: null for screen-space canvases.
    Camera* eventCamera() const;

    // Lays out a root canvas from the screen and its scaler, then its subtree (layout groups
    // included). Nested canvases do nothing here.
    void UpdateLayout();
    // UpdateLayout on every enabled root canvas.
    static void ForceUpdateCanvases();
    // Enabled root canvases, lowest sorting order first (creation order among equals).
    static void GetRootCanvases(std::vector<Canvas*>& out);

    ~Canvas() override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<Canvas>& t);

private:
    float rootScale = 1.0f;
};

class CanvasScaler : public Component {
public:
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1.0f;                     // ConstantPixelSize
    Vector2 referenceResolution{800.0f, 600.0f};  // ScaleWithScreenSize
    float matchWidthOrHeight = 0.0f;              // 0 = scale by width, 1 = by height, between: log blend
    // A screen held the other way from the reference (an upright phone for a landscape
    // reference) is measured against the reference turned with it, so a width match scales by
    // the screen's shorter side there; shapes between square and the turned reference blend in
    // log space, so a window dragged through square does not jump.
    bool followOrientation = false;

    // The canvas scale for a screen of W × H pixels, times the player's UI scale
    // (Screen::uiScale for a constant pixel size, which includes HiDPI; Screen::userUIScale for a
    // screen-size match, whose pixels already include it).
    float ComputeScaleFactor(int width, int height) const;
    static void Reflect(TypeBuilder<CanvasScaler>& t);
};

// Alpha, interactivity and raycast blocking for a subtree; nested groups multiply / AND.
class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    struct State {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    // The groups on OBJECT and above it, combined.
    static State Resolve(const GameObject& object);
    // STATE below an object carrying GROUP (or none).
    static State Combine(State parent, const CanvasGroup* group);

    static void Reflect(TypeBuilder<CanvasGroup>& t);
};

}  // namespace engine
