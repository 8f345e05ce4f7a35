#pragma once

namespace Orvanta::Portivo {

// Registers the player's components with the asset loader. Harmless to call twice.
void RegisterPlayerTypes();

// Registers the character, its model parts and the camera (game_player), and the joystick with
// them. Harmless to call twice.
void RegisterPlayerCharacterTypes();

}  // namespace Orvanta::Portivo
