#pragma once

namespace engine {
// Registers the Animator component and the controller and clip asset types. Idempotent.
void RegisterAnimTypes();
}  // namespace engine
