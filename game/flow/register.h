#pragma once

namespace Orvanta::Portivo {
// Registers the game controller, the level controller, the seaport and the next-level zone
// (with its hide-animation event) with the asset loader. Harmless to call again.
void RegisterFlowTypes();
}  // namespace Orvanta::Portivo
