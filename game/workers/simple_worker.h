#pragma once
// The dock worker who carries by hand. Before being hired it waits at its spawn point, playing
// random idle gestures and, on a spawn point that allows it, sitting down for a while.

#include "game/workers/carrier_loop_state.h"
#include "game/workers/worker_behavior.h"

namespace Orvanta::Portivo {

class SimpleWorkerBehavior : public WorkerBehavior {
public:
    bool canSit = false;
    bool CanSit() const { return canSit; }

    void Awake() override;
    void Init(PierBehavior& owner) override;
    void IdleSpawn(engine::Transform& spawnPoint, bool sit) override;

    static void Reflect(engine::TypeBuilder<SimpleWorkerBehavior>& t);
};

// Waiting to be hired.
class InitialIdleStateBehavior : public QuietWorkerStateBehavior {
public:
    static const int WAITING_IDLE_HASH;
    static const int HAPPY_WAITING_IDLE_HASH;
    static const int SAD_WAITING_IDLE_HASH;
    static const int OFFENCIVE_WAITING_IDLE_HASH;
    static const int SIT_DOWN_IDLE_HASH;
    static const int STAND_UP_IDLE_HASH;
    static constexpr float MIN_WAIT = 2.0f, MAX_WAIT = 15.0f;       // seconds between gestures
    static constexpr float MIN_SIT = 10.0f, MAX_SIT = 20.0f;        // seconds seated
    static constexpr float STAND_UP_TIME = 3.0f;

    explicit InitialIdleStateBehavior(SimpleWorkerBehavior& master);

    SimpleWorkerBehavior& Worker() const { return *worker; }
    bool IsWaiting() const { return waitingCase.isActive(); }

    void Init(WorkerState prev) override;
    void Exit(WorkerState next) override;
    void Destroy() override;

private:
    void OnAnimEnded();
    void PickIdle();
    void StandUp();
    void Fire(int hash);

    SimpleWorkerBehavior* worker;
    TweenHandle waitingCase;
    bool listening = false;
};

// Working: the carrier loop, with the carrying pose while the stack holds something.
class SimpleWorkerStateBehavior : public CarrierLoopStateBehavior {
public:
    static const int IDLE_HASH;
    static const int MOVING_HASH;
    static const int MOVEMENT_MILTIPLIER_HASH;
    static const int IS_HOLDING_HASH;

    explicit SimpleWorkerStateBehavior(SimpleWorkerBehavior& master);

    SimpleWorkerBehavior& Worker() const { return *worker; }
    bool IsHolding() const { return isHolding; }

    void Init(WorkerState prev) override;
    void Update() override;
    // DEBUG logs the ship's state first.
    void GoToTurningPoint(bool debug);
    void GoToTurningPoint() override { GoToTurningPoint(false); }

protected:
    void OnLoopStarted() override;

private:
    SimpleWorkerBehavior* worker;
    bool isHolding = false;
};

}  // namespace Orvanta::Portivo
