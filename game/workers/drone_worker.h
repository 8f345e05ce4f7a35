#pragma once
// The flying carrier, top of the workers' tiers: straight to a loaded pile's zone (no turning
// point), loaded there, over to the truck's zone and back. Before it is bought it sits beside the
// pier as a preview.

#include "engine/core/object.h"
#include "framework/tween/tween_case.h"
#include "game/workers/worker_behavior.h"

#include <string>
#include <string_view>

namespace Orvanta::Portivo {

class ShipPileComplex;

class DroneWorkerBehavior : public WorkerBehavior {
public:
    void Awake() override;
    void Init(PierBehavior& owner) override;
    void IdleSpawn(engine::Transform& spawnPoint, bool canSit) override;

    static void Reflect(engine::TypeBuilder<DroneWorkerBehavior>& t) { t.Inherit<WorkerBehavior>(); }
};

class IdleDroneState : public QuietWorkerStateBehavior {
public:
    explicit IdleDroneState(DroneWorkerBehavior& master) : QuietWorkerStateBehavior(master), worker(&master) {}
    DroneWorkerBehavior& Worker() const { return *worker; }

private:
    DroneWorkerBehavior* worker;
};

class WorkingDroneState : public WorkerStateBehavior {
public:
    enum class State : int32_t { None = -1, GoingToCar = 0, WaitingOnCar = 1, GoingToShip = 2, WaitingOnShip = 3 };
    static std::string_view StateName(State s);

    static const int START_HASH;
    static const int FLY_HASH;
    static constexpr float TAKE_OFF_DELAY = 1.0f;  // a bought preview lifts off first
    static constexpr float FLY_DELAY = 0.1f;

    explicit WorkingDroneState(DroneWorkerBehavior& master) : WorkerStateBehavior(master), worker(&master) {}

    DroneWorkerBehavior& Worker() const { return *worker; }
    State CurrentState() const { return state; }
    ShipPileComplex* Complex() const { return complex.Get(); }

    void GoToShip();

    void Init(WorkerState prev) override;
    void Update() override;
    void Destroy() override;

    void OnShipChanged(ShipBehavior* newShip) override;
    void OnShipArrived() override;
    void OnShipDeparted() override;
    void OnCarArrived() override;
    void OnCarDeparted() override;
    void OnStorageFilled() override;
    void OnStorageEmptied() override;
    void OnShipEmptied() override;
    std::string Info() const override;

protected:
    State state = State::None;  // protected: tests drive it

private:
    void GoToWaitingPoint();

    DroneWorkerBehavior* worker;
    engine::Ref<ShipPileComplex> complex;
    TweenHandle startCase;
    TweenHandle stateCase;
    TweenHandle nextFrameCase;
};

}  // namespace Orvanta::Portivo
