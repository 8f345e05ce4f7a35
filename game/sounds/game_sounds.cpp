#include "game/sounds/game_sounds.h"

#include "engine/audio/audio.h"
#include "engine/ui/selectable.h"

namespace Orvanta::Portivo {

namespace {

struct Entry {
    const char* name;
    engine::SoundPolicy policy;
};

// volume, pitch range, min seconds between starts, starts allowed per window, window seconds.
// The streams (cargo, money, payments) vary their pitch and are thinned out; one-off events
// only guard against a whole level's worth arriving in the same frame.
const Entry SOUNDS[] = {
    {"cargo", {0.45f, 0.85f, 1.2f, 0.05f, 3, 0.25f}},    {"drop", {0.4f, 0.85f, 1.15f, 0.05f, 3, 0.25f}},
    {"coin", {0.55f, 0.95f, 1.08f, 0.12f, 2, 0.4f}},     {"tick", {0.3f, 0.96f, 1.06f, 0.07f, 3, 0.25f}},
    {"purchase", {0.75f, 1.0f, 1.0f, 0.25f, 2, 1.0f}},   {"appear", {0.5f, 0.97f, 1.05f, 0.15f, 2, 0.6f}},
    {"horn", {0.5f, 0.95f, 1.05f, 1.0f, 2, 4.0f}},       {"truck", {0.4f, 0.95f, 1.08f, 0.6f, 2, 2.0f}},
    {"truck_back", {0.4f, 0.95f, 1.05f, 0.6f, 2, 2.0f}}, {"pop", {0.55f, 1.0f, 1.0f, 0.2f, 2, 1.0f}},
    {"boost", {0.7f, 1.0f, 1.0f, 0.5f, 1, 1.0f}},        {"seagull", {0.55f, 0.95f, 1.05f, 1.0f, 1, 2.0f}},
    {"chest", {0.8f, 1.0f, 1.0f, 0.5f, 1, 1.0f}},        {"button", {0.55f, 1.0f, 1.0f, 0.04f, 3, 0.3f}},
    {"level", {0.85f, 1.0f, 1.0f, 1.0f, 1, 2.0f}},
};

const char* const MUSIC[GameSounds::MUSIC_LOOPS] = {"music_1", "music_2", "music_3"};

void PlayButton() { engine::Audio::Play("button"); }

}  // namespace

void GameSounds::Init() {
    for (const Entry& e : SOUNDS) engine::Audio::SetPolicy(e.name, e.policy);
    engine::Button::OnAnyPressed -= &PlayButton;
    engine::Button::OnAnyPressed += &PlayButton;
}

const char* GameSounds::MusicFor(int levelIndex) {
    int i = levelIndex % MUSIC_LOOPS;
    return MUSIC[i < 0 ? i + MUSIC_LOOPS : i];
}

void GameSounds::PlayLevelMusic(int levelIndex) {
    engine::Audio::PlayMusic(MusicFor(levelIndex), MUSIC_VOLUME, true, MUSIC_CROSSFADE);
}

}  // namespace Orvanta::Portivo
