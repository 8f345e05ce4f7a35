#pragma once

namespace Orvanta::Portivo {
// Registers the coffee point with the asset loader. Harmless to call again.
void RegisterCoffeeTypes();
}  // namespace Orvanta::Portivo
