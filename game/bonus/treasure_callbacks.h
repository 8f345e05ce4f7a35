#pragma once
// Animation-event receivers on the animated chest models: the preview chest of
// the reveal and the world chest on a ship. Each clip event calls the method of
// the same name here; only the "opened" moment is announced (the reveal waits
// for the preview's).

#include "engine/assets/reflection.h"
#include "engine/core/event.h"

namespace Orvanta::Portivo {

class TreasureUICallbacksReceiver : public engine::Component {
public:
    static engine::Event<>& OnChestOpened();

    void OnChestOpenedEvent();
    void OnChestPlaced() {}
    void OnChestCracked() {}
    void OnChestShining() {}
    static void Reflect(engine::TypeBuilder<TreasureUICallbacksReceiver>&) {}
};

class TreasureWorldCallbacksReceiver : public engine::Component {
public:
    static engine::Event<>& OnChestOpened();

    void OnChestOpenedEvent();
    void OnChestPlaced() {}
    void OnChestCracked() {}
    void OnChestShining() {}
    static void Reflect(engine::TypeBuilder<TreasureWorldCallbacksReceiver>&) {}
};

}  // namespace Orvanta::Portivo
