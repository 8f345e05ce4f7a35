/*
 * Moves a worker state's event bindings from one car or ship to the next as the pier swaps them,
 * and drops them when the state ends. BindToPier hooks the pier and feeds its current ship and car
 * through the same change handlers that later swaps use. Init and Exit bracket the time in which
 * storage and ship-emptied events are heard, with a flag for each group so that none is bound
 * twice. Destroy undoes both layers.
 */
#include "game/workers/worker_state_behavior.h"

#include "engine/nav/nav_mesh_agent.h"
#include "game/cargo/resource_extractor_behavior.h"
#include "game/cargo/storage_behavior.h"
#include "game/pier/car_behavior.h"
#include "game/pier/pier_behavior.h"
#include "game/pier/ship_behavior.h"
#include "game/workers/worker_behavior.h"

namespace Orvanta::Portivo {

using engine::Bind;

WorkerStateBehavior::WorkerStateBehavior(WorkerBehavior& owner, ChangeStateDelegate change)
    : StateBehavior(owner, std::move(change)), pier(owner.Pier()) {}

WorkerStateBehavior::~WorkerStateBehavior() = default;

void WorkerStateBehavior::BindToPier() {
    PierBehavior* p = pier.Get();
    if (!p || boundToPier) return;
    boundToPier = true;
    p->OnCarChanged += Bind(this, &WorkerStateBehavior::OnCarChanged);
    p->OnShipChanged += Bind(this, &WorkerStateBehavior::OnShipChanged);
    // These calls are virtual, so a concrete state's override also runs for what already stands at
    // the pier, ship before car.
    OnShipChanged(p->Ship());
    OnCarChanged(p->Car());
}

// Drops the old car's bindings before adding the new ones, so passing the same car again still
// leaves one binding each. Null just unbinds. An override must call this version, since only it
// updates what Car() returns.
void WorkerStateBehavior::OnCarChanged(CarBehavior* newCar) {
    if (CarBehavior* old = car.Get()) {
        old->OnArrived -= Bind(this, &WorkerStateBehavior::OnCarArrived);
        old->OnDeparted -= Bind(this, &WorkerStateBehavior::OnCarDeparted);
    }
    car = newCar;
    if (newCar) {
        newCar->OnArrived += Bind(this, &WorkerStateBehavior::OnCarArrived);
        newCar->OnDeparted += Bind(this, &WorkerStateBehavior::OnCarDeparted);
    }
}

void WorkerStateBehavior::OnShipChanged(ShipBehavior* newShip) {
    if (ShipBehavior* old = ship.Get()) {
        old->OnArrived -= Bind(this, &WorkerStateBehavior::OnShipArrived);
        old->OnDeparted -= Bind(this, &WorkerStateBehavior::OnShipDeparted);
        if (shipEmptiedSubscribed) old->OnEmptied -= Bind(this, &WorkerStateBehavior::OnShipEmptied);
    }
    // Reset even when the old ship is already gone, or the new one would be taken as subscribed
    // and skipped.
    shipEmptiedSubscribed = false;
    ship = newShip;
    if (newShip) {
        newShip->OnArrived += Bind(this, &WorkerStateBehavior::OnShipArrived);
        newShip->OnDeparted += Bind(this, &WorkerStateBehavior::OnShipDeparted);
        // Only an active state hears the ship being emptied; an inactive one gets this binding in
        // SubscribeStorage when Init runs.
        if (IsActive()) {
            newShip->OnEmptied += Bind(this, &WorkerStateBehavior::OnShipEmptied);
            shipEmptiedSubscribed = true;
        }
    }
}

void WorkerStateBehavior::SendAgent(const engine::Vector3& target) {
    engine::NavMeshAgent* a = Master().Agent();
    if (!a || !a->enabled()) return;
    a->SetDestination(target);
    a->SetIsStopped(false);
}

// With neither a car nor a pier extractor the agent keeps its current order.
void WorkerStateBehavior::HeadForCar() {
    if (CarBehavior* c = Car()) {
        SendAgent(c->GetRandomExtractorPosition());
    } else if (PierBehavior* p = pier.Get(); p && p->CarExtractor()) {
        SendAgent(p->CarExtractor()->GetRandomPosition());
    }
}

void WorkerStateBehavior::SubscribeStorage() {
    if (StorageBehavior* s = Master().Storage(); s && !storageSubscribed) {
        s->OnFilled += Bind(this, &WorkerStateBehavior::OnStorageFilled);
        s->OnEmptied += Bind(this, &WorkerStateBehavior::OnStorageEmptied);
        storageSubscribed = true;
    }
    // Has its own flag because OnShipChanged may have made this binding already.
    if (ShipBehavior* s = ship.Get(); s && !shipEmptiedSubscribed) {
        s->OnEmptied += Bind(this, &WorkerStateBehavior::OnShipEmptied);
        shipEmptiedSubscribed = true;
    }
}

void WorkerStateBehavior::UnsubscribeStorage() {
    if (storageSubscribed) {
        if (StorageBehavior* s = Master().Storage()) {
            s->OnFilled -= Bind(this, &WorkerStateBehavior::OnStorageFilled);
            s->OnEmptied -= Bind(this, &WorkerStateBehavior::OnStorageEmptied);
        }
        // Cleared even if the storage is gone, so that the next Init can subscribe again.
        storageSubscribed = false;
    }
    if (shipEmptiedSubscribed) {
        if (ShipBehavior* s = ship.Get()) s->OnEmptied -= Bind(this, &WorkerStateBehavior::OnShipEmptied);
        shipEmptiedSubscribed = false;
    }
}

void WorkerStateBehavior::Init(WorkerState prev) {
    StateBehavior::Init(prev);
    SubscribeStorage();
}

void WorkerStateBehavior::Exit(WorkerState next) {
    StateBehavior::Exit(next);
    UnsubscribeStorage();
}

void WorkerStateBehavior::Destroy() {
    if (destroyed) return;
    StateBehavior::Destroy();
    destroyed = true;
    // Needed here too, as a state can be destroyed while current, without Exit.
    UnsubscribeStorage();
    if (PierBehavior* p = pier.Get(); p && boundToPier) {
        p->OnCarChanged -= Bind(this, &WorkerStateBehavior::OnCarChanged);
        p->OnShipChanged -= Bind(this, &WorkerStateBehavior::OnShipChanged);
    }
    boundToPier = false;
    if (CarBehavior* c = car.Get()) {
        c->OnArrived -= Bind(this, &WorkerStateBehavior::OnCarArrived);
        c->OnDeparted -= Bind(this, &WorkerStateBehavior::OnCarDeparted);
    }
    if (ShipBehavior* s = ship.Get()) {
        s->OnArrived -= Bind(this, &WorkerStateBehavior::OnShipArrived);
        s->OnDeparted -= Bind(this, &WorkerStateBehavior::OnShipDeparted);
    }
    isActive = false;
}

}  // namespace Orvanta::Portivo
