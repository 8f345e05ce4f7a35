#pragma once
// Start-up must reach the game: a boot scene that loads but holds nothing to run, an initialiser
// that loads no game scene, or a scene file that cannot be loaded would otherwise leave an empty
// world running (and a batch run exiting 0). Each of these ends the run with a message instead.

#include <string>

namespace engine {
class World;
}

namespace portivo {

class StartupCheck {
public:
    // Frames the initialiser has to load its first scene (it does so on its first update).
    static constexpr int STARTUP_FRAMES = 10;

    // After the boot scene loaded; false with `error` set when it has nothing to run.
    bool AfterBoot(const engine::World& world, const std::string& bootScene, std::string& error);
    // After each frame (1-based); false with `error` set when start-up failed.
    bool AfterFrame(int frame, bool lastFrame, std::string& error);

private:
    std::string boot;
    int loadsAfterBoot = 0;
    int failuresAfterBoot = 0;
    bool initialiserStarted = false;
    bool gameSceneSeen = false;
};

}  // namespace portivo
