#pragma once

namespace Orvanta {
// Registers the currency components and the currency database with the asset loader.
// Harmless to call again.
void RegisterCurrencyTypes();
}  // namespace Orvanta
