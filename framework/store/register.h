#pragma once

namespace Orvanta {
// Registers the store controller and the catalogue with the asset loader.
void RegisterStoreTypes();
}  // namespace Orvanta
