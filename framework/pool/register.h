#pragma once

namespace Orvanta {
// Registers the pool manager component ("PoolManager"). Harmless to call again.
void RegisterPoolTypes();
}  // namespace Orvanta
