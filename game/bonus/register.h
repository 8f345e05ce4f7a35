#pragma once

namespace Orvanta::Portivo {
// Registers the bonus components with the asset loader. Harmless to call again.
void RegisterBonusTypes();
} // namespace Orvanta::Portivo
