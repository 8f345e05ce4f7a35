/*
 * Keeps the camera at a rotated, screen-fitted offset from a target and runs scripted fly-overs by
 * swapping that target. LateUpdate calls Fit first, because Fit works out the scale that stretches
 * the offset and shifts fog and shadow range to match. A show moves control from the character to
 * a travelling node through BeginShow, Fly, a delay, FlyBack and EndShow, each step started by the
 * completion of the one before. The static entry points all go through one live instance,
 * registered in Awake and released in OnDestroy.
 */
#include "game/player/camera_behavior.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "framework/tween/tween.h"
#include "framework/tween/tween_extensions.h"
#include "game/player/floating_joystick.h"
#include "game/player/player_behavior.h"

#include <algorithm>
#include <cmath>

namespace Orvanta::Portivo {

using engine::Vector3;

engine::Ref<CameraBehavior> CameraBehavior::instance;
bool CameraBehavior::isAvailable = false;

namespace {

void SetJoystickShown(bool shown) {
    FloatingJoystick* j = PlayerBehavior::Joystick();
    if (!j) return;
    if (!shown) {
        j->gameObject().SetActive(false);
        // A finger lifted while the stick is hidden never reaches it, so the stick is left
        // released rather than merely zeroed.
        j->HideAndResetInput();
    } else {
        j->gameObject().SetActive(true);
    }
}

}  // namespace

void CameraBehavior::Reflect(engine::TypeBuilder<CameraBehavior>& t) {
    t.Field("cameraDistance", &CameraBehavior::cameraDistance)
        .Field("offsert", &CameraBehavior::offsert)
        .Field("xConstraints", &CameraBehavior::xConstraints)
        .Field("zConstraints", &CameraBehavior::zConstraints)
        .Field("temporaryTarget", &CameraBehavior::temporaryTarget)
        .Field("isFollowing", &CameraBehavior::isFollowing)
        .Field("cameraPresets", &CameraBehavior::cameraPresets)
        .Field("focusCameraPosition", &CameraBehavior::focusCameraPosition)
        .Field("focusMultiplier", &CameraBehavior::focusMultiplier)
        .Field("visibleWidth", &CameraBehavior::visibleWidth)
        .Field("narrowWidthShare", &CameraBehavior::narrowWidthShare);
}

// ---- static ----

engine::Camera* CameraBehavior::MainCamera() {
    CameraBehavior* c = Instance();
    return c ? c->cameraComponent.Get() : nullptr;
}

engine::Transform* CameraBehavior::Target() {
    CameraBehavior* c = Instance();
    // The raw pointer is handed out only while the reference to its object still holds, so callers
    // get null once that object is gone.
    return c && c->targetObject ? c->target : nullptr;
}

engine::Transform* CameraBehavior::TemporaryTarget() {
    CameraBehavior* c = Instance();
    return c && c->temporaryObject ? c->temporaryTarget : nullptr;
}

bool CameraBehavior::IsFollowing() {
    CameraBehavior* c = Instance();
    return c && c->isFollowing;
}

void CameraBehavior::SetIsFollowing(bool value) {
    if (CameraBehavior* c = Instance()) c->isFollowing = value;
}

// ---- lifecycle ----

void CameraBehavior::Awake() {
    instance = this;
    isAvailable = false;
    cameraComponent = gameObject().GetComponent<engine::Camera>();
    realOffset = offsert;
    // BeginShow uses this node without a null check, so one has to exist from here on.
    if (!temporaryTarget) temporaryTarget = &engine::GameObject::Create("Camera Show Target")->transform();
    temporaryObject = &temporaryTarget->gameObject();
    IPierCamera::SetLive(&pierCamera);
}

void CameraBehavior::Start() { SetTarget(PlayerBehavior::PlayerTransform()); }

void CameraBehavior::OnDestroy() {
    showCase.Kill();
    presetCase.Kill();
    // Another camera may have registered itself since; only this camera's own registration is
    // cleared, here and for the pier link.
    if (instance.Get() == this) instance.Reset();
    if (IPierCamera::Live() == &pierCamera) IPierCamera::SetLive(nullptr);
}

void CameraBehavior::SetTarget(engine::Transform* t) {
    target = t;
    targetObject = t ? &t->gameObject() : nullptr;
}

void CameraBehavior::LateUpdate() {
    // While following is off the fit is skipped too, so fog and shadow range keep their last
    // values.
    if (!isFollowing) return;
    // A character made after the camera started is picked up once it exists.
    if (!targetObject) SetTarget(PlayerBehavior::PlayerTransform());
    if (!targetObject) return;
    Fit();
    // Only the heading turns the offset; pitch does not tilt it. With the default offset (0, 25,
    // -20), a quarter turn puts the camera at (-20, 25, 0) from the target.
    const float yaw = transform().eulerAngles().y;
    const Vector3 p = target->position() + engine::math::AngleAxis(yaw, engine::math::Up) * (offsert * fitScale);
    // A straight blend that is not clamped: 0 stays at p, 1 lands on the focus point, and 0.25
    // between x = 10 and x = 30 gives 15.
    transform().SetPosition(p + (focusCameraPosition - p) * focusMultiplier);
}

float CameraBehavior::WidthFor(float aspect) const {
    constexpr float WIDE = 16.0f / 9.0f;
    // The floor of 0.05 keeps a share authored as zero or negative from shrinking the width to
    // nothing.
    const float least = std::clamp(narrowWidthShare, 0.05f, 1.0f);
    if (!(aspect > 0.0f)) return visibleWidth * least;
    // With visibleWidth 40 and a share of 0.5, a 4:3 screen gets 0.75 of the width, 30, while an
    // aspect of 0.5 would give 0.28 and is held at 0.5, so 20. Screens wider than 16:9 get no more
    // than 40.
    return visibleWidth * std::clamp(aspect / WIDE, least, 1.0f);
}

void CameraBehavior::Fit() {
    engine::Camera* cam = cameraComponent.Get();
    float scale = 1.0f, depth = 0.0f;
    if (cam && visibleWidth > 0.0f) {
        const float yaw = transform().eulerAngles().y;
        // This points from the target to the camera, against the view direction, hence the minus
        // sign in the depth below.
        const Vector3 toCamera = engine::math::AngleAxis(yaw, engine::math::Up) * offsert;
        // How deep in the view the target lies, and how wide the screen is there.
        depth = -glm::dot(toCamera, transform().forward());
        const float halfWidth = depth * std::tan(glm::radians(cam->fieldOfView) * 0.5f) * cam->aspect();
        // Width at the target grows in proportion to depth, so the ratio of wanted to actual half
        // width is the stretch needed. At depth 32, a 60 degree field of view and aspect 0.5, the
        // half width is about 9.24; a wanted width of 40 gives 20 / 9.24, about 2.16. The scale
        // never drops below 1, and a target level with or behind the camera leaves it at 1.
        if (halfWidth > 0.01f) scale = std::max(1.0f, WidthFor(cam->aspect()) * 0.5f / halfWidth);
    }
    // Fog and shadows reach as far past the target as on a wide screen: they move back with the
    // camera. A value someone else set since the last fit is taken as the new base.
    const float extra = (scale - 1.0f) * std::max(depth, 0.0f);
    if (cam) {
        // fitExtra still holds the previous fit's shift here, so base plus fitExtra is exactly
        // what was last written; a difference means another writer. A fitAspect of 0 marks that no
        // fit has run yet.
        if (fitAspect == 0.0f || cam->fogStart != baseFogStart + fitExtra || cam->fogEnd != baseFogEnd + fitExtra) {
            baseFogStart = cam->fogStart;
            baseFogEnd = cam->fogEnd;
        }
        cam->fogStart = baseFogStart + extra;
        cam->fogEnd = baseFogEnd + extra;
    }
    engine::Light* light = engine::Light::main();
    if (light) {
        // A different main light brings its own shadow distance, so the old light's base must not
        // be carried over.
        if (light != fitLight.Get() || light->shadowDistance != baseShadowDistance + fitExtra)
            baseShadowDistance = light->shadowDistance;
        light->shadowDistance = baseShadowDistance + extra;
        fitLight = light;
    }
    // Stored only after the comparisons above, which need the previous shift.
    fitScale = scale;
    fitExtra = extra;
    fitAspect = cam ? cam->aspect() : 1.0f;
}

// ---- shows ----

float CameraBehavior::BeginShow(const Vector3& position) {
    SetJoystickShown(false);
    // The node must be placed before it becomes the target, since Target() would then return the
    // node itself. The duration is measured from this new place: 60 units take 3 seconds.
    if (engine::Transform* from = Target()) temporaryTarget->SetPosition(from->position());
    SetTarget(temporaryTarget);
    const float duration = engine::math::Distance(temporaryTarget->position(), position) / SHOW_SPEED;
    isAvailable = false;
    return duration;
}

TweenHandle CameraBehavior::Fly(const Vector3& position, float duration) {
    // Holds the latest leg of the show, so OnDestroy can stop it in flight.
    showCase = DOMove(*temporaryTarget, position, duration, false, TweenType::LateFrame).SetEasing(Ease::Type::QuadOutIn);
    return showCase;
}

void CameraBehavior::FlyBack(float duration, Callback endCallback) {
    engine::Ref<CameraBehavior> self = this;
    auto back = [self, endCallback] {
        if (CameraBehavior* c = self.Get()) c->EndShow(endCallback);
    };
    // The end point is the character's position at departure; it is not tracked during the flight.
    Fly(PlayerBehavior::Position(), duration).OnComplete(back);
}

void CameraBehavior::EndShow(const Callback& endCallback) {
    SetTarget(PlayerBehavior::PlayerTransform());
    SetJoystickShown(true);
    // The character is followed and the joystick shown by now, but IsAvailable still reads false
    // inside this callback.
    if (endCallback) endCallback();
    isAvailable = true;
}

void CameraBehavior::ShowPosition(const Vector3& position, float stopDelay, Callback middleCallback,
                                  Callback endCallback) {
    CameraBehavior* c = Instance();
    if (!c) {
        // Nothing to show with, but what the caller does at the stops must still happen.
        engine::Log::Warning("[Camera]: no camera for the show; its steps run at once");
        if (middleCallback) middleCallback();
        if (endCallback) endCallback();
        return;
    }
    const float duration = c->BeginShow(position);
    // The flight and the delay outlast this call, so the steps hold a reference and look the
    // camera up again; if it is gone, the rest of the show, endCallback included, does not run.
    engine::Ref<CameraBehavior> self = c;
    auto arrived = [self, duration, stopDelay, middleCallback, endCallback] {
        if (middleCallback) middleCallback();
        auto leave = [self, duration, endCallback] {
            if (CameraBehavior* cam = self.Get()) cam->FlyBack(duration, endCallback);
        };
        // The wait starts after middleCallback has returned, and the flight back is given the same
        // time as the flight out.
        Tween::DelayedCall(stopDelay, leave);
    };
    c->Fly(position, duration).OnComplete(arrived);
}

void CameraBehavior::ShowTwoPositions(const Vector3& position1, float stopDelay1, const Vector3& position2,
                                      float stopDelay2, Callback positionCallback1, Callback positionCallback2,
                                      Callback endCallback) {
    CameraBehavior* c = Instance();
    if (!c) {
        engine::Log::Warning("[Camera]: no camera for the show; its steps run at once");
        if (positionCallback1) positionCallback1();
        if (positionCallback2) positionCallback2();
        if (endCallback) endCallback();
        return;
    }
    const float duration1 = c->BeginShow(position1);
    engine::Ref<CameraBehavior> self = c;
    // position2 is captured by value because the caller's vector may no longer exist when the
    // second leg starts.
    auto arrived1 = [self, stopDelay1, position2, stopDelay2, positionCallback1, positionCallback2, endCallback] {
        if (positionCallback1) positionCallback1();
        auto toSecond = [self, position2, stopDelay2, positionCallback2, endCallback] {
            CameraBehavior* cam = self.Get();
            if (!cam) return;
            // Worked out at departure, when the travelling node rests at the first stop.
            const float duration2 = engine::math::Distance(cam->temporaryTarget->position(), position2) / SHOW_SPEED;
            auto arrived2 = [self, duration2, stopDelay2, positionCallback2, endCallback] {
                if (positionCallback2) positionCallback2();
                auto leave = [self, duration2, endCallback] {
                    if (CameraBehavior* back = self.Get()) back->FlyBack(duration2, endCallback);
                };
                Tween::DelayedCall(stopDelay2, leave);
            };
            cam->Fly(position2, duration2).OnComplete(arrived2);
        };
        Tween::DelayedCall(stopDelay1, toSecond);
    };
    c->Fly(position1, duration1).OnComplete(arrived1);
}

void CameraBehavior::NextPreset() {
    CameraBehavior* c = Instance();
    if (!c || c->cameraPresets.empty()) return;
    // Wraps round: three presets run 0, 1, 2, 0. The index starts at 0, so the first call turns to
    // preset 1.
    c->presetId = (c->presetId + 1) % static_cast<int>(c->cameraPresets.size());
    if (c->presetCase.isActive()) c->presetCase.Kill();
    // Only the rotation is animated; while following, LateUpdate reads the changing heading each
    // frame and so swings the camera round the target. Any earlier turn is stopped first so that
    // two do not drive the rotation at once.
    c->presetCase = DORotate(c->transform(), c->cameraPresets[static_cast<size_t>(c->presetId)], PRESET_TIME);
}

}  // namespace Orvanta::Portivo
