#pragma once

namespace Orvanta::Portivo {
// Registers the game page with the asset loader and binds it as the page shown at start.
// Call before the scene loads; harmless to call again.
void RegisterHudTypes();
}  // namespace Orvanta::Portivo
