#pragma once
// The "+33" that rises over a money stack when the player collects it: a 3D label that pops in,
// climbs and fades away, turned to the camera so it reads from the game's view. Money collected
// again while it still floats adds to the number shown and starts the rise anew.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

#include <string>

namespace engine {
class TextMesh;
}

namespace Orvanta::Portivo {

class FloatingMoneyTextBehavior : public engine::Component {
public:
    engine::TextMesh* label = nullptr;
    float riseHeight = 1.8f;  // metres over the whole flight
    float duration = 1.1f;    // seconds
    float fadeFrom = 0.45f;   // fraction of the flight after which it fades out
    float popTime = 0.12f;    // seconds of growing in

    // Shows "+AMOUNT" (added to what it shows while it still floats).
    void Show(int amount);
    bool IsShowing() const { return showing; }
    int ShownAmount() const { return shownAmount; }
    static std::string Caption(int amount);

    void Awake() override;
    void Update() override;
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<FloatingMoneyTextBehavior>& t);

private:
    void Place(float progress);

    engine::Vector3 home{0.0f};
    float baseAlpha = 1.0f;
    float time = 0.0f;
    int shownAmount = 0;
    bool showing = false;
};

}  // namespace Orvanta::Portivo
