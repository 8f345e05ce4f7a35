#pragma once

namespace Orvanta::Portivo {

// Registers the player's components with the asset loader. Harmless to call twice.
void RegisterPlayerTypes();

}  // namespace Orvanta::Portivo
