#pragma once

namespace Orvanta {
// Registers the tween runner component ("Tween"). Harmless to call again.
void RegisterTweenTypes();
}  // namespace Orvanta
