#pragma once

namespace Orvanta::Portivo {
// Registers the pier, ship, car, dock part and gangway components and the truck's animation
// events with the asset loader. Harmless to call again.
void RegisterPierTypes();
}  // namespace Orvanta::Portivo
