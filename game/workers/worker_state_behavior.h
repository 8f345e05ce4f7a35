#pragma once
// A worker's state bound to its pier: it follows the pier's current ship and car (their arrival
// and departure reach every state of the worker), and while it is the current state it also
// hears the worker's stack filling and emptying and the ship being emptied.
//
// State objects are shared: delayed calls hold them weakly and do nothing once Destroy has run.

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/workers/state_behavior.h"
#include "game/workers/worker_type.h"

#include <memory>
#include <string>

namespace Orvanta::Portivo {

class WorkerBehavior;
class PierBehavior;
class ShipBehavior;
class CarBehavior;

class WorkerStateBehavior : public StateBehavior<WorkerBehavior, WorkerState>,
                            public std::enable_shared_from_this<WorkerStateBehavior> {
public:
    WorkerStateBehavior(WorkerBehavior& master, ChangeStateDelegate changeState = {});
    ~WorkerStateBehavior() override;

    // Subscribes to the pier and binds its current ship and car. Called once, right after
    // construction (the worker does it), so that the concrete state's handlers take part.
    void BindToPier();

    CarBehavior* Car() const { return car.Get(); }
    ShipBehavior* Ship() const { return ship.Get(); }
    bool IsDestroyed() const { return destroyed; }

    void Init(WorkerState prev) override;
    void Exit(WorkerState next) override;
    void Destroy() override;

    virtual void OnCarChanged(CarBehavior* newCar);
    virtual void OnShipChanged(ShipBehavior* newShip);
    virtual void OnShipArrived() = 0;
    virtual void OnShipDeparted() = 0;
    virtual void OnCarArrived() = 0;
    virtual void OnCarDeparted() = 0;
    virtual void OnStorageFilled() = 0;
    virtual void OnStorageEmptied() = 0;
    virtual void OnShipEmptied() = 0;
    virtual std::string Info() const { return {}; }

protected:
    // Sends the worker's agent to TARGET and lets it go (nothing without an enabled agent).
    void SendAgent(const engine::Vector3& target);
    // Sends the agent to the truck's loading zone: the car's, or the pier's while no car is there.
    void HeadForCar();

    // A call for a later frame that does nothing once this state is destroyed.
    template <typename F>
    auto Guarded(F f) {
        return [weak = weak_from_this(), f]() mutable {
            auto self = weak.lock();
            if (self && !self->destroyed) f();
        };
    }

private:
    void SubscribeStorage();
    void UnsubscribeStorage();

    engine::Ref<PierBehavior> pier;
    engine::Ref<ShipBehavior> ship;
    engine::Ref<CarBehavior> car;
    bool boundToPier = false;
    bool storageSubscribed = false;
    bool shipEmptiedSubscribed = false;
    bool destroyed = false;
};

// A state that listens but never acts: a hand waiting to be hired, a vehicle for sale.
class QuietWorkerStateBehavior : public WorkerStateBehavior {
public:
    using WorkerStateBehavior::WorkerStateBehavior;
    void OnShipArrived() override {}
    void OnShipDeparted() override {}
    void OnCarArrived() override {}
    void OnCarDeparted() override {}
    void OnStorageFilled() override {}
    void OnStorageEmptied() override {}
    void OnShipEmptied() override {}
};

}  // namespace Orvanta::Portivo
