/*
 * Ties the type names used by saved scenes and assets to the flow classes, so that the loader can
 * create them.
 */
#include "game/flow/register.h"

#include "engine/anim/animation_events.h"
#include "engine/assets/assets.h"
#include "engine/assets/reflection.h"
#include "game/flow/game_controller.h"
#include "game/flow/harbour_look.h"
#include "game/flow/harbour_notices.h"
#include "game/flow/level_controller.h"
#include "game/flow/next_level_zone.h"
#include "game/flow/scenic_motion.h"
#include "game/flow/seaport_behavior.h"

namespace Orvanta::Portivo {

void RegisterFlowTypes() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<GameController>("GameController");
    ComponentRegistry::Register<LevelController>("LevelController");
    ComponentRegistry::Register<SeaportBehavior>("SeaportBehavior");
    ComponentRegistry::Register<NextLevelZone>("NextLevelZone");
    // Without this event a zone hidden with its animation would stay active: Hide only sets the
    // trigger, and OnHideAnimEnded does the deactivating.
    engine::AnimationEvents::Register<NextLevelZone>("OnHideAnimEnded", &NextLevelZone::OnHideAnimEnded);
    ComponentRegistry::Register<HarbourLookBehavior>("HarbourLookBehavior");
    // Looks are assets that HarbourLookBehavior points to, not components on an object, hence the
    // other registry.
    engine::AssetRegistry::Register<HarbourLookSettings>("HarbourLookSettings");
    ComponentRegistry::Register<SaveNoticeBehavior>("SaveNoticeBehavior");
    ComponentRegistry::Register<HarbourCompleteBehavior>("HarbourCompleteBehavior");
    ComponentRegistry::Register<ScenicMotion>("ScenicMotion");
}

}  // namespace Orvanta::Portivo
