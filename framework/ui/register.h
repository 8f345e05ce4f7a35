#pragma once

namespace Orvanta {

// Registers the page controller and the level label with the asset loader. Harmless twice.
void RegisterUITypes();

}  // namespace Orvanta
