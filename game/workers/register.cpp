/*
 * Ties five component classes to the string names they are looked up by, then connects one
 * animation event to its handler.
 */
#include "game/workers/register.h"

#include "engine/anim/animation_events.h"
#include "engine/assets/reflection.h"
#include "game/workers/drone_worker.h"
#include "game/workers/simple_worker.h"
#include "game/workers/trolley_worker.h"
#include "game/workers/workers_manager.h"

namespace Orvanta::Portivo {

void RegisterWorkersTypes() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<SimpleWorkerBehavior>("SimpleWorkerBehavior");
    ComponentRegistry::Register<TrolleyWorkerBehavior>("TrolleyWorkerBehavior");
    ComponentRegistry::Register<DroneWorkerBehavior>("DroneWorkerBehavior");
    ComponentRegistry::Register<WorkerAnimHandler>("WorkerAnimHandler");
    ComponentRegistry::Register<WorkersManager>("WorkersManager");
    // The handler passes the event to its worker's OnIdleEnded, which is what makes
    // InitialIdleStateBehavior schedule the next gesture.
    engine::AnimationEvents::Register<WorkerAnimHandler>("OnIdleEventEnded", &WorkerAnimHandler::OnIdleEventEnded);
}

}  // namespace Orvanta::Portivo
