#pragma once
// The harbour's passing life: a boat that sails out and back far beyond the piers, or a gull that
// wheels round a point. Purely for the eye: nothing in the game reads it. Its pose is a function
// of game time alone (never of frame rates or of earlier frames), so a run, its replay and a
// picture taken at the same game time show it in the same place, and a paused game holds it still.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Orvanta::Portivo {

class ScenicMotion : public engine::Component {
public:
    // A loop: out from `from` to `to` on one side of the line between them, round a half circle
    // of `turnRadius` about `to`, back on the other side and round `from`. With `from` equal to
    // `to` it is a circle of `turnRadius` about that point. Points are in the parent's space.
    engine::Vector3 from{0.0f};
    engine::Vector3 to{0.0f};
    float turnRadius = 5.0f;   // metres
    float speed = 2.0f;        // metres a second along the loop; below 0 it runs the other way
    float phase = 0.0f;        // seconds ahead on the loop, so several movers spread out
    float bob = 0.0f;          // metres up and down (a boat on the swell, a gull gliding)
    float bank = 0.0f;         // degrees it leans into the turns (gulls)
    float headingYaw = 0.0f;   // degrees the model's own front is turned from +X (+Z: 90)

    struct Pose {
        engine::Vector3 position{0.0f};
        engine::Vector3 euler{0.0f};  // degrees, the engine's order
    };
    // Where the mover is at game time TIME (seconds), relative to the parent.
    Pose PoseAt(float time) const;

    void Update() override;

    static void Reflect(engine::TypeBuilder<ScenicMotion>& t);
};

}  // namespace Orvanta::Portivo
