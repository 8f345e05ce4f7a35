#pragma once
// An animated water plane: `size` metres in the transform's XZ plane, centred on it, with
// gentle waves and drifting ripples. Drawn opaque after the solid scene; takes no shadows.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/render/render_list.h"

namespace engine {

class WaterSurface : public Component {
public:
    ~WaterSurface() override;

    Vector2 size{400.0f, 400.0f};
    Color shallowColor{0.30f, 0.80f, 0.86f, 1.0f};
    Color deepColor{0.10f, 0.52f, 0.74f, 1.0f};
    Color foamColor{0.92f, 0.98f, 1.0f, 1.0f};
    float waveHeight = 0.12f;   // metres
    float waveLength = 6.0f;    // metres
    float waveSpeed = 1.0f;     // metres per second

    static void Reflect(TypeBuilder<WaterSurface>& t);

    int renderListIndex = -1;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
