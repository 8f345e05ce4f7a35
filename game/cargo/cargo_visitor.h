#pragma once
// What a loading zone needs from whoever walks into it. The player character and the workers
// live in other modules that build on this one, so they plug in here:
//   - the player character publishes its stack with PlayerCargo::SetStorage when it is created
//     (the zones recognise the player by the "Player" physics layer);
//   - a worker component implements ICargoCarrier; the zone finds it on the entering collider's
//     object or one of its parents, and that object is the worker the zone counts.

#include "engine/core/game_object.h"

namespace Orvanta::Portivo {

class StorageBehavior;

class ICargoCarrier {
public:
    virtual ~ICargoCarrier() = default;
    // The stack the carrier holds; null when it has none.
    virtual StorageBehavior* Storage() = 0;
};

class PlayerCargo {
public:
    static void SetStorage(StorageBehavior* storage);
    // The live player's stack, or null.
    static StorageBehavior* Storage();
};

}  // namespace Orvanta::Portivo
