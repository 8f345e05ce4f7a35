#pragma once
// The parameterless notification used across the game (OnUpgraded, OnFilled, OnArrived, ...):
// handlers run synchronously in subscription order.

#include "engine/core/event.h"

namespace Orvanta {

using SimpleCallback = engine::Event<>;
// One handler of a SimpleCallback: a bound member (Bind(this, &T::M)), a free function or a lambda.
using SimpleHandler = engine::Delegate<>;

}  // namespace Orvanta
