#pragma once

namespace Orvanta::Portivo {
// Registers the cargo components and data assets with the asset loader. Idempotent.
void RegisterCargoTypes();
}  // namespace Orvanta::Portivo
