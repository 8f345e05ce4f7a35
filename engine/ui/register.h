#pragma once

namespace engine {

// Registers the canvas components with the asset loader. Harmless to call twice.
void RegisterUITypes();

}  // namespace engine
