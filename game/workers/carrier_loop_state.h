#pragma once
// The working loop that simple workers and trolleys share: to a turning point beside one of the
// docked ship's pile complexes, into that complex's loading zone until the stack is full, to the
// car's loading zone until it is empty, and round again. The ship and car events steer it.

#include "engine/core/object.h"
#include "engine/core/math.h"
#include "framework/tween/tween_case.h"
#include "game/workers/worker_state_behavior.h"

#include <string>
#include <string_view>

namespace Orvanta::Portivo {

class ShipPileComplex;

enum class CarrierState : int32_t {
    None = -1,
    GoingToCar = 0,
    WaitingOnCar = 1,
    GoingToTurningPoint = 2,
    GoingToShip = 3,
    WaitingOnShip = 4,
};
std::string_view CarrierStateName(CarrierState s);

class CarrierLoopStateBehavior : public WorkerStateBehavior {
public:
    using State = CarrierState;
    static constexpr float START_DELAY = 0.1f;   // unscaled seconds before the first errand
    static constexpr float ARRIVE_DISTANCE = 1.0f;

    explicit CarrierLoopStateBehavior(WorkerBehavior& master, ChangeStateDelegate changeState = {});

    State CurrentState() const { return state; }
    ShipPileComplex* Complex() const { return complex.Get(); }
    float Speed() const { return speed; }

    virtual void GoToTurningPoint();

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
    // Entering: state None and the first errand after a short unscaled delay on the late channel.
    void StartLoop();
    // Called once the first errand is under way.
    virtual void OnLoopStarted() {}
    // The per-frame "Movement Multiplier" of the animator, and the loop's own step.
    void UpdateMovementMultiplier();
    void UpdateLoop();
    void GoToWaitingPoint();

    State state = State::None;
    engine::Ref<ShipPileComplex> complex;
    float speed = 0.0f;

private:
    TweenHandle startCase;
    TweenHandle nextFrameCase;
    TweenHandle stateCase;
};

}  // namespace Orvanta::Portivo
