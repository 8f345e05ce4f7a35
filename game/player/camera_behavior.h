#pragma once
// The game camera. Late in every frame it sits at the target (normally the player character)
// plus a fixed offset turned by the camera's own heading, with no smoothing, optionally pulled
// toward a fixed point. A show flies a travelling target to a point of the seaport at 20 units
// per second, waits, optionally flies on to a second point, and flies back to the character;
// meanwhile the joystick is hidden and IsAvailable is false.
//
// Shows run on the tweens' LateFrame channel. The callbacks are plain no-argument handlers;
// any may be empty.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "framework/core/duo_types.h"
#include "framework/tween/tween_case.h"
#include "game/pier/pier_services.h"

#include <utility>
#include <vector>

namespace engine {
class Camera;
class GameObject;
class Light;
class Transform;
}  // namespace engine

namespace Orvanta::Portivo {

class CameraBehavior : public engine::Component {
public:
    using Callback = engine::Delegate<>;

    static constexpr float SHOW_SPEED = 20.0f;     // units per second
    static constexpr float PRESET_TIME = 1.0f;     // seconds to turn to the next preset

    // ---- authored ----
    float cameraDistance = 0.0f;                    // not used
    engine::Vector3 offsert{0.0f, 25.0f, -20.0f};   // from the target, before the heading
    DuoFloat xConstraints, zConstraints;            // not used
    engine::Transform* temporaryTarget = nullptr;   // none: made at creation
    bool isFollowing = true;
    std::vector<engine::Vector3> cameraPresets;     // Euler angles of the preset views
    engine::Vector3 focusCameraPosition{0.0f};
    float focusMultiplier = 0.0f;                   // 0: no pull toward focusCameraPosition
    // The width of harbour (metres, across the screen at the target) that every screen shape
    // shows: a screen too narrow for it at the offset's length sees it from farther back, along
    // the same line of sight. 0: the offset as it stands on every screen.
    float visibleWidth = 0.0f;
    // On a screen narrower than 16:9 the width shown shrinks with the screen's shape, down to this
    // share of visibleWidth, so an upright phone frames the character larger instead of showing
    // the whole harbour's width at a tiny size. 1: every shape sees visibleWidth.
    float narrowWidthShare = 1.0f;

    // ---- static (the live camera) ----
    static CameraBehavior* Instance() { return instance.Get(); }
    static engine::Camera* MainCamera();
    // What the camera follows: the character, or the travelling target during a show.
    static engine::Transform* Target();
    static engine::Transform* TemporaryTarget();
    static bool IsFollowing();
    static void SetIsFollowing(bool value);
    // False while a show runs, and from the start until the first show has ended.
    static bool IsAvailable() { return isAvailable; }

    static void ShowPosition(const engine::Vector3& position, float stopDelay, Callback middleCallback = {},
                             Callback endCallback = {});
    static void ShowTwoPositions(const engine::Vector3& position1, float stopDelay1, const engine::Vector3& position2,
                                 float stopDelay2, Callback positionCallback1 = {}, Callback positionCallback2 = {},
                                 Callback endCallback = {});
    static void NextPreset();

    int PresetId() const { return presetId; }
    // How far the offset is stretched for the current screen (1 on a screen wide enough).
    float FitScale() const { return fitScale; }
    // The width of harbour (metres at the target) a screen of this shape is given.
    float WidthFor(float aspect) const;

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<CameraBehavior>& t);

private:
    // The piers reach the shows through their camera seam; the live camera registers this.
    class PierCameraLink : public IPierCamera {
    public:
        void ShowPosition(engine::Vector3 position, float stopDelay, SimpleHandler middleCallback,
                          SimpleHandler endCallback) override {
            CameraBehavior::ShowPosition(position, stopDelay, std::move(middleCallback), std::move(endCallback));
        }
        void ShowTwoPositions(engine::Vector3 position1, float stopDelay1, engine::Vector3 position2, float stopDelay2,
                              SimpleHandler positionCallback1, SimpleHandler positionCallback2,
                              SimpleHandler endCallback) override {
            CameraBehavior::ShowTwoPositions(position1, stopDelay1, position2, stopDelay2, std::move(positionCallback1),
                                             std::move(positionCallback2), std::move(endCallback));
        }
        bool IsAvailable() const override { return CameraBehavior::IsAvailable(); }
    };

    // Steps 1 to 4 of a show: joystick hidden, the travelling target put where the camera looks
    // and followed. Returns the trip's duration to position.
    float BeginShow(const engine::Vector3& position);
    TweenHandle Fly(const engine::Vector3& position, float duration);
    void FlyBack(float duration, Callback endCallback);
    void EndShow(const Callback& endCallback);
    void SetTarget(engine::Transform* t);
    // Stretches the offset for the screen's shape and moves the fog and the shadows' reach back
    // with the camera, so that a narrow screen sees the same harbour as a wide one, looking the same.
    void Fit();

    static engine::Ref<CameraBehavior> instance;
    static bool isAvailable;

    engine::Ref<engine::Camera> cameraComponent;
    engine::Transform* target = nullptr;
    engine::Ref<engine::GameObject> targetObject;   // guards target
    engine::Ref<engine::GameObject> temporaryObject;
    engine::Vector3 realOffset{0.0f};
    TweenHandle presetCase;
    TweenHandle showCase;
    int presetId = 0;
    float fitScale = 1.0f;
    float fitExtra = 0.0f;    // metres the camera moved back, which fog and shadows follow
    float fitAspect = 0.0f;   // the screen shape fitScale was worked out for
    float baseFogStart = 0.0f, baseFogEnd = 0.0f, baseShadowDistance = 0.0f;
    engine::Ref<engine::Light> fitLight;
    PierCameraLink pierCamera;
};

}  // namespace Orvanta::Portivo
