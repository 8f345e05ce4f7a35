/*
 * Forwards the opened clip event of each receiver type to a static event of its own, shared by all
 * instances, so listeners subscribe without a chest and aren't told which one fired.
 */
#include "game/bonus/treasure_callbacks.h"

namespace Orvanta::Portivo {

engine::Event<>& TreasureUICallbacksReceiver::OnChestOpened() {
    static engine::Event<> e;
    return e;
}

void TreasureUICallbacksReceiver::OnChestOpenedEvent() { OnChestOpened().Invoke(); }

engine::Event<>& TreasureWorldCallbacksReceiver::OnChestOpened() {
    static engine::Event<> e;
    return e;
}

void TreasureWorldCallbacksReceiver::OnChestOpenedEvent() { OnChestOpened().Invoke(); }

}  // namespace Orvanta::Portivo
