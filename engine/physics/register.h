#pragma once

namespace engine {
// Registers the collider components and hands layer names to the asset loader. Idempotent.
void RegisterPhysicsTypes();
}  // namespace engine
