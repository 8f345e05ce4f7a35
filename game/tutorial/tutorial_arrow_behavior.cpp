#include "game/tutorial/tutorial_arrow_behavior.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "game/player/camera_behavior.h"
#include "game/player/player_behavior.h"

#include <algorithm>
#include <cmath>

namespace Orvanta::Portivo {

using engine::Vector3;

void TutorialArrowBehavior::Reflect(engine::TypeBuilder<TutorialArrowBehavior>& t) {
    t.Field("model", &TutorialArrowBehavior::model)
        .Field("modelLength", &TutorialArrowBehavior::modelLength)
        .Field("screenLength", &TutorialArrowBehavior::screenLength)
        .Field("screenGap", &TutorialArrowBehavior::screenGap)
        .Field("playerHeight", &TutorialArrowBehavior::playerHeight)
        .Field("playerRadius", &TutorialArrowBehavior::playerRadius)
        .Field("liftSpeed", &TutorialArrowBehavior::liftSpeed);
}

void TutorialArrowBehavior::Point(const Vector3& at, float height, float radius) {
    target = at;
    targetHeight = std::max(0.0f, height);
    targetRadius = std::max(0.0f, radius);
    hasTarget = true;
    pointsOffScreen = true;
    snapLift = true;
}

bool TutorialArrowBehavior::IsShown() const {
    return hasTarget && gameObject().activeInHierarchy() && transform().localScale().x >= 0.5f;
}

void TutorialArrowBehavior::LateUpdate() {
    engine::Camera* camera = CameraBehavior::MainCamera();
    if (!camera) camera = engine::Camera::main();
    if (camera) Place(*camera, engine::Time::deltaTime);
}

void TutorialArrowBehavior::Place(const engine::Camera& camera, float deltaTime) {
    if (!model || !hasTarget) return;
    const engine::Transform& eye = camera.transform();
    Vector3 away = eye.forward();
    away.y = 0.0f;
    away = glm::length(away) > 1e-4f ? glm::normalize(away) : Vector3(0.0f, 0.0f, 1.0f);
    const Vector3 top = TargetTop() + away * targetRadius;
    pointedAt = top;

    // Metres per pixel at the target's depth, so sizes are set in screen terms.
    const float depth = std::max(1.0f, glm::dot(top - eye.position(), eye.forward()));
    const float halfFov = glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f)) * 0.5f;
    const float focalPixels = float(camera.pixelHeight()) * 0.5f / std::tan(halfFov);
    const float shorterSide = float(std::min(camera.pixelWidth(), camera.pixelHeight()));
    const float metresPerShare = shorterSide * depth / focalPixels;

    // Over a character who stands on the target, the tip rises above their head.
    float wanted = 0.0f;
    if (PlayerBehavior::Instance()) {
        const Vector3 p = PlayerBehavior::Position();
        if (glm::distance(engine::Vector2(p.x, p.z), engine::Vector2(target.x, target.z)) < playerRadius + targetRadius)
            wanted = std::max(0.0f, playerHeight - targetHeight);
    }
    if (snapLift) {
        lift = wanted;
        snapLift = false;
    } else {
        lift += (wanted - lift) * std::min(1.0f, liftSpeed * std::max(0.0f, deltaTime));
    }
    tip = top + Vector3(0.0f, lift + screenGap * metresPerShare, 0.0f);
    // Seen in perspective a rise leans away from the screen's middle: slide the tip sideways so
    // that it stands straight over the target on screen.
    const Vector3 right = eye.right();
    const float topDepth = glm::dot(top - eye.position(), eye.forward());
    const float tipDepth = glm::dot(tip - eye.position(), eye.forward());
    if (topDepth > 0.01f)
        tip += right * (glm::dot(top - eye.position(), right) / topDepth * tipDepth - glm::dot(tip - eye.position(), right));

    // The tutorial scales this object from 0 to 1 to show and hide the arrow; the model keeps
    // its place meanwhile and shrinks with it.
    const float shown = transform().localScale().x;
    if (shown < 1e-3f) return;
    const Vector3 local = glm::inverse(transform().rotation()) * (tip - transform().position()) / shown;
    model->SetLocalPosition(local);
    model->SetLocalScale(screenLength * metresPerShare / std::max(0.01f, modelLength));
}

}  // namespace Orvanta::Portivo
