/*
 * Makes the character's components known to the registry by name and ties two animation event
 * names to the handler's step methods; the joystick's registration is called first, so one call
 * covers the whole set.
 */
#include "engine/anim/animation_events.h"
#include "engine/assets/reflection.h"
#include "game/player/camera_behavior.h"
#include "game/player/player_behavior.h"
#include "game/player/player_graphics.h"
#include "game/player/register.h"

namespace Orvanta::Portivo {

void RegisterPlayerCharacterTypes() {
    RegisterPlayerTypes();
    engine::ComponentRegistry::Register<PlayerBehavior>("PlayerBehavior");
    engine::ComponentRegistry::Register<PlayerGraphics>("PlayerGraphics");
    engine::ComponentRegistry::Register<PlayerAnimationHandler>("PlayerAnimationHandler");
    engine::ComponentRegistry::Register<MovementCalculator>("MovementCalculator");
    engine::ComponentRegistry::Register<CameraBehavior>("CameraBehavior");
    // The string is the name a clip's event must carry, so renaming it here without changing the
    // clip would silence the left foot.
    engine::AnimationEvents::Register<PlayerAnimationHandler>("LeftStepCallback", &PlayerAnimationHandler::LeftStepCallback);
    engine::AnimationEvents::Register<PlayerAnimationHandler>("RightStepCallback", &PlayerAnimationHandler::RightStepCallback);
}

}  // namespace Orvanta::Portivo
