#pragma once
// Where detached and free cargo items are parented.

#include "engine/core/transform.h"

namespace Orvanta::Portivo {

// The pool manager's shared objects container. When the scene sets none, a container of our
// own (one per world, made on first use) stands in, so that giving items back never fails.
engine::Transform* PoolObjectsContainer();

}  // namespace Orvanta::Portivo
