/*
 * Registers the particle component and its preset asset type by name with their separate
 * registries.
 */
#include "engine/particles/register.h"

#include "engine/assets/assets.h"
#include "engine/particles/particle_system.h"

namespace engine {

void RegisterParticleTypes() {
    ComponentRegistry::Register<ParticleSystem>("ParticleSystem");
    AssetRegistry::Register<ParticlePreset>("ParticlePreset");
}

}  // namespace engine
