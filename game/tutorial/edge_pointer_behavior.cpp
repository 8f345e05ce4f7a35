/*
 * On each late update, places or hides an icon that points to an arrow's target outside the safe
 * area. LateUpdate() picks a camera; Place() checks the conditions, projects the target onto the
 * screen and follows a ray from the middle of the safe area to its border. SetPointing() records
 * the state and switches the icon. The stored screen position and direction keep their last values
 * while nothing is pointed at.
 */
#include "game/tutorial/edge_pointer_behavior.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"
#include "game/player/camera_behavior.h"
#include "game/player/player_behavior.h"
#include "game/tutorial/tutorial_arrow_behavior.h"

#include <algorithm>
#include <cmath>

namespace Orvanta::Portivo {

using engine::Vector2;
using engine::Vector3;

void EdgePointerBehavior::Reflect(engine::TypeBuilder<EdgePointerBehavior>& t) {
    t.Field("arrow", &EdgePointerBehavior::arrow)
        .Field("pointer", &EdgePointerBehavior::pointer)
        .Field("margin", &EdgePointerBehavior::margin)
        .Field("topMargin", &EdgePointerBehavior::topMargin)
        .Field("iconShare", &EdgePointerBehavior::iconShare);
}

void EdgePointerBehavior::SetPointing(bool value) {
    pointing = value;
    // The active state is compared first, so SetActive() runs on a change and not every frame. The
    // flag above is kept even when there is no icon.
    if (pointer && pointer->gameObject().activeSelf() != value) pointer->gameObject().SetActive(value);
}

void EdgePointerBehavior::LateUpdate() {
    engine::Camera* camera = CameraBehavior::MainCamera();
    if (!camera) camera = engine::Camera::main();
    if (camera)
        Place(*camera);
    else
        SetPointing(false);
}

engine::Vector4 EdgePointerBehavior::SafeArea(const engine::Camera& camera) const {
    // A screen-space canvas is scaled to pixels: canvas units times this are pixels.
    const float pixels = std::max(0.01f, transform().lossyScale().x);
    const float w = float(camera.pixelWidth()), h = float(camera.pixelHeight());
    // The whole icon stays inside the screen whatever the canvas's scale.
    const float icon = iconShare * std::min(w, h) * 0.75f;
    // On a 1000 x 2000 screen at canvas scale 1 with the default margins, icon is 82.5, so side
    // and bottom are 90, top is 220 and the area is (90, 90, 820, 1690). The 0.3 caps leave at
    // least 40 percent of the width and height, so large margins cannot turn the area inside out.
    const float side = std::min(std::max(margin * pixels, icon), w * 0.3f);
    const float bottom = std::min(std::max(margin * pixels, icon), h * 0.3f);
    const float top = std::min(std::max(topMargin * pixels, icon), h * 0.3f);
    return {side, bottom, w - 2.0f * side, h - bottom - top};
}

void EdgePointerBehavior::Place(const engine::Camera& camera) {
    // Only while the player steers: a camera show flies to the target by itself.
    const bool following = !CameraBehavior::Instance() || CameraBehavior::Target() == PlayerBehavior::PlayerTransform();
    if (!arrow || !arrow->IsShown() || !arrow->PointsOffScreen() || !following) {
        SetPointing(false);
        return;
    }
    const engine::Vector4 area = SafeArea(camera);
    const Vector3 seen = camera.WorldToScreenPoint(arrow->TargetTop());
    const Vector2 centre(area.x + area.z * 0.5f, area.y + area.w * 0.5f);
    const bool inFront = seen.z > 0.0f;
    if (inFront && seen.x >= area.x && seen.x <= area.x + area.z && seen.y >= area.y && seen.y <= area.y + area.w) {
        SetPointing(false);
        return;
    }
    // Behind the camera the projection is mirrored through the middle.
    Vector2 d = Vector2(seen.x, seen.y) - centre;
    if (!inFront) d = -d;
    // A target projected onto the middle has no direction, and normalizing a vector of length zero
    // would give NaN; straight down is used instead.
    if (glm::length(d) < 1e-3f) d = Vector2(0.0f, -1.0f);
    direction = glm::normalize(d);
    const float half = 0.5f;
    // tx and ty are the distances along the ray to the side border and to the top or bottom one;
    // the nearer is hit first. In an area of 820 x 1690 with direction (0.6, 0.8), tx is 410 / 0.6
    // = 683 and ty is 845 / 0.8 = 1056, so the icon lands on the side. The 1e9 takes an axis the
    // ray does not move along out of the choice.
    const float tx = std::abs(direction.x) > 1e-6f ? area.z * half / std::abs(direction.x) : 1e9f;
    const float ty = std::abs(direction.y) > 1e-6f ? area.w * half / std::abs(direction.y) : 1e9f;
    screenPosition = centre + direction * std::min(tx, ty);
    SetPointing(true);

    if (!pointer) return;
    // As large on a phone held upright as in a wide window.
    const float pixels = std::max(0.01f, transform().lossyScale().x);
    const float size = std::max(1.0f, pointer->sizeDelta().x) * pixels;
    // Divides the wanted pixel size by the icon's size at scale 1. With a shorter side of 1000 and
    // an icon 220 wide at canvas scale 1, that is 110 / 220 = 0.5.
    pointer->transform().SetLocalScale(iconShare * float(std::min(camera.pixelWidth(), camera.pixelHeight())) / size);
    engine::RectTransform* own = gameObject().GetComponent<engine::RectTransform>();
    Vector2 local(0.0f);
    // If the conversion fails the icon keeps its old place but is still turned below.
    if (own && engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*own, screenPosition, nullptr, local))
        pointer->SetAnchoredPosition(local);
    // atan2 gives 0 for right, 90 degrees for up and -90 for down, which fits an icon drawn
    // pointing right.
    pointer->transform().SetLocalEulerAngles(Vector3(0.0f, 0.0f, glm::degrees(std::atan2(direction.y, direction.x))));
}

}  // namespace Orvanta::Portivo
