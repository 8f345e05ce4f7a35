#pragma once
// The pointer arrow over a tutorial target. Its own object is where the tutorial puts it (high
// over the target, scaled 0 to 1 to show and hide it); the visible model is placed here, late in
// every frame, so that it reads as pointing at the target from the game camera: its tip a short
// gap over the top of the target, its length a fixed share of the screen whatever the camera's
// distance or the window's shape, and lifted over a character who stands on the target so it
// never hides them.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

namespace Orvanta::Portivo {

class TutorialArrowBehavior : public engine::Component {
public:
    // Authored.
    engine::Transform* model = nullptr;  // the visible arrow: tip at its origin, pointing down
    float modelLength = 3.4f;            // metres from tip to tail at scale 1
    float screenLength = 0.1f;           // the arrow's length on screen, a share of the shorter side
    float screenGap = 0.012f;            // between the target's top and the tip, same measure
    float playerHeight = 2.3f;           // metres: the top of a character standing on the target
    float playerRadius = 1.7f;           // metres from the target that count as standing on it
    float liftSpeed = 10.0f;             // how fast the lift follows, per second

    // What the arrow points at: a point on the ground, the height of what stands there and how
    // far it reaches around. The tip comes down over its far side, as the camera sees it, so
    // the target itself (a price, a pile) stays in view under the tip. Pointing anew also asks
    // for the edge pointer while the target is off screen.
    void Point(const engine::Vector3& target, float targetHeight = 0.0f, float targetRadius = 0.0f);
    // Off: the arrow stays but its target is no longer pointed to from the screen's edge.
    bool PointsOffScreen() const { return pointsOffScreen; }
    void SetPointsOffScreen(bool value) { pointsOffScreen = value; }
    engine::Vector3 Target() const { return target; }
    engine::Vector3 TargetTop() const { return target + engine::Vector3(0.0f, targetHeight, 0.0f); }
    // The top of the target's far side for the camera, as last placed: what the tip is over.
    engine::Vector3 PointedAt() const { return pointedAt; }
    bool HasTarget() const { return hasTarget; }
    // Shown: active, and scaled in at least halfway.
    bool IsShown() const;
    // Where the tip rests (the bob only ever moves it up), as last placed.
    engine::Vector3 TipPosition() const { return tip; }
    float Lift() const { return lift; }

    // Places the model for this camera; runs every late frame.
    void Place(const engine::Camera& camera, float deltaTime);

    void LateUpdate() override;
    static void Reflect(engine::TypeBuilder<TutorialArrowBehavior>& t);

private:
    engine::Vector3 target{0.0f};
    float targetHeight = 0.0f;
    float targetRadius = 0.0f;
    engine::Vector3 pointedAt{0.0f};
    bool hasTarget = false;
    bool pointsOffScreen = true;
    bool snapLift = true;
    float lift = 0.0f;
    engine::Vector3 tip{0.0f};
};

}  // namespace Orvanta::Portivo
