#pragma once

namespace Orvanta::Portivo {
// Registers the money stacks, purchase zones and their data with the asset loader, and the
// zones' hide-animation event. Harmless to call again.
void RegisterEconomyTypes();
}  // namespace Orvanta::Portivo
