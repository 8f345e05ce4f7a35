#pragma once
// One state of a small state machine: the machine calls Init when the state is entered, Update
// every frame while it is current, Exit when it is left, and Destroy when its master leaves service.

#include "engine/core/event.h"

namespace Orvanta::Portivo {

template <typename MasterT, typename KeyT>
class StateBehavior {
public:
    using ChangeStateDelegate = engine::Delegate<KeyT>;

    StateBehavior(MasterT& master, ChangeStateDelegate changeState)
        : master(&master), changeState(std::move(changeState)) {}
    virtual ~StateBehavior() = default;
    StateBehavior(const StateBehavior&) = delete;
    StateBehavior& operator=(const StateBehavior&) = delete;

    MasterT& Master() const { return *master; }
    KeyT PrevState() const { return prevState; }
    bool IsActive() const { return isActive; }
    const ChangeStateDelegate& ChangeState() const { return changeState; }

    virtual void Init(KeyT prev) {
        prevState = prev;
        isActive = true;
    }
    virtual void Update() {}
    virtual void Exit(KeyT next) {
        (void)next;
        isActive = false;
    }
    virtual void Destroy() {}
    virtual void Trigger() {}

protected:
    MasterT* master;
    KeyT prevState{};
    bool isActive = false;
    ChangeStateDelegate changeState;
};

}  // namespace Orvanta::Portivo
