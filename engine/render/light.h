#pragma once
// The directional light: sun colour, intensity, ambient and one shadow map. Its direction is
// the transform's forward. The first enabled light lights the scene.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/render/render_list.h"

namespace engine {

// Soft is accepted from scene data and drawn as Hard: the map is sampled with bilinear
// filtering already, and wider filters cost a software rasteriser too much.
enum class LightShadows { None, Hard, Soft };
template <>
struct EnumTraits<LightShadows> {
    static constexpr std::string_view names[] = {"None", "Hard", "Soft"};
};

class Light : public Component {
public:
    ~Light() override;

    Color color{1.0f, 0.97f, 0.9f, 1.0f};
    float intensity = 0.8f;
    LightShadows shadows = LightShadows::Hard;
    float shadowStrength = 0.6f;     // [Limit: 0..1]
    float shadowDistance = 60.0f;    // metres from the camera
    Color ambientSkyColor{0.46f, 0.5f, 0.56f, 1.0f};
    Color ambientGroundColor{0.3f, 0.29f, 0.28f, 1.0f};

    static void Reflect(TypeBuilder<Light>& t);
    static Light* main() { return RenderList<Light>::Items().empty() ? nullptr : RenderList<Light>::Items()[0]; }

    int renderListIndex = -1;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
