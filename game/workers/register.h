#pragma once

namespace Orvanta::Portivo {
// Registers the worker components and the idle animations' end event with the asset loader.
// Harmless to call again.
void RegisterWorkersTypes();
}  // namespace Orvanta::Portivo
