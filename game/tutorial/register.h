#pragma once

namespace Orvanta::Portivo {
// Registers the tutorial components with the asset loader. Harmless to call again.
void RegisterTutorialTypes();
}  // namespace Orvanta::Portivo
