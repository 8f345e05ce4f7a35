#pragma once
// What a surface looks like: a colour, an optional texture and how it is shaded.

#include "engine/render/texture.h"

#include <glm/glm.hpp>

#include <memory>

namespace engine {

enum class ShadingMode : uint8_t {
    Lit,      // directional light, ambient, shadows, fog
    Unlit,    // colour × texture, fog
    Sprite,   // unlit, alpha blended, double sided
    Text,     // signed-distance glyphs from a font atlas, alpha blended
    Particle, // camera-facing billboards (Renderer::SubmitParticle), alpha blended
    ParticleAdditive,
};

struct Material {
    glm::vec4 color{1.0f};
    std::shared_ptr<Texture> texture;   // null: white
    ShadingMode shading = ShadingMode::Lit;
    bool transparent = false;           // alpha blended, drawn after opaque, back to front
};

}  // namespace engine
