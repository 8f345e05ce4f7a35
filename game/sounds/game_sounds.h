#pragma once
// What the harbour sounds like. Effects are played by name at the place they happen
// (engine::Audio::Play("horn")); this sets how each of them behaves when a busy harbour asks
// for many at once, plays the button sound for every interface button, and keeps one soft
// music loop per level.
//
// The sounds (all made by tools/soundgen):
//   "cargo" an item lands on the player's stack     "drop"       an item leaves it
//   "coin"  money collected (the currency's sound)  "tick"       a payment into a price tag
//   "purchase" a price tag paid in full             "appear"     a price tag shows up
//   "horn"  a ship docks or sails                   "truck"      a truck drives off
//   "truck_back" a truck is back                    "pop"/"boost" the coffee point, its boost
//   "seagull" the gull crosses the screen           "chest"      a treasure chest opens
//   "button" any interface button                   "level"      the next harbour is bought
//   "music_1".."music_3" the level loops, in turn

namespace Orvanta::Portivo {

class GameSounds {
public:
    static constexpr int MUSIC_LOOPS = 3;
    static constexpr float MUSIC_VOLUME = 0.3f;  // under the effects
    static constexpr float MUSIC_CROSSFADE = 2.0f;

    // Sets every sound's policy and hooks the interface buttons. Safe to call again.
    static void Init();
    // Crossfades to the loop of this level (zero-based index); the same loop keeps playing.
    static void PlayLevelMusic(int levelIndex);
    // "music_1" for level 0, "music_2" for 1, ... wrapping after MUSIC_LOOPS.
    static const char* MusicFor(int levelIndex);
};

}  // namespace Orvanta::Portivo
