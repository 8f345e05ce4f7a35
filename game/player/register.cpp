/*
 * Registers the joystick component by name; the character's own registration calls this too.
 */
#include "game/player/register.h"

#include "engine/assets/reflection.h"
#include "game/player/floating_joystick.h"

namespace Orvanta::Portivo {

void RegisterPlayerTypes() {
    engine::ComponentRegistry::Register<FloatingJoystick>("FloatingJoystick");
}

}  // namespace Orvanta::Portivo
