#pragma once

namespace engine {
// Registers ParticleSystem and ParticlePreset with the asset loader. Safe to call again.
void RegisterParticleTypes();
}  // namespace engine
