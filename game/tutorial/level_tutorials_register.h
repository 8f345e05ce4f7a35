#pragma once

namespace Orvanta::Portivo {
// Registers the first and second level tutorials with the asset loader. Harmless to call again.
void RegisterLevelTutorialTypes();
}  // namespace Orvanta::Portivo
