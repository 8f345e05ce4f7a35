/*
 * Ties the bonus components to the names the asset loader knows them by, and routes the chest
 * clips' events to methods on the two receiver types. Previews need only the component
 * registration; receivers go through a shared template that adds their events.
 */
#include "game/bonus/register.h"

#include "engine/anim/animation_events.h"
#include "engine/assets/reflection.h"
#include "game/bonus/seagull_preview.h"
#include "game/bonus/treasure_callbacks.h"
#include "game/bonus/treasure_preview.h"

namespace Orvanta::Portivo {

namespace {
// Taking the address of each handler means Receiver must declare all four, even those it leaves
// empty.
template <typename Receiver>
void RegisterReceiver(const char* name) {
    engine::ComponentRegistry::Register<Receiver>(name);
    engine::AnimationEvents::Register<Receiver>("OnChestOpenedEvent", &Receiver::OnChestOpenedEvent);
    engine::AnimationEvents::Register<Receiver>("OnChestPlaced", &Receiver::OnChestPlaced);
    engine::AnimationEvents::Register<Receiver>("OnChestCracked", &Receiver::OnChestCracked);
    engine::AnimationEvents::Register<Receiver>("OnChestShining", &Receiver::OnChestShining);
}
}  // namespace

void RegisterBonusTypes() {
    engine::ComponentRegistry::Register<SeagullPreview>("SeagullPreview");
    engine::ComponentRegistry::Register<TreasurePreview>("TreasurePreview");
    RegisterReceiver<TreasureUICallbacksReceiver>("TreasureUICallbacksReceiver");
    RegisterReceiver<TreasureWorldCallbacksReceiver>("TreasureWorldCallbacksReceiver");
}

}  // namespace Orvanta::Portivo
