// The floor for the game's start: the same kind of window and GLES 3 context, one cleared frame,
// then quit. bench/app/startup.sh times it beside the game.
#include "engine/core/startup_clock.h"
#include "engine/platform/window.h"
#include "engine/render/gl.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    engine::WindowOptions o;
    o.mode = engine::WindowMode::Windowed;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--offscreen") == 0) o.mode = engine::WindowMode::Offscreen;
    o.width = 1280;
    o.height = 720;
    engine::Window window;
    if (!window.Create(o)) {
        std::fprintf(stderr, "minimal_gl: cannot open the window\n");
        return 1;
    }
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    window.Swap();
    glFinish();
    if (std::getenv("PORTIVO_FIRST_FRAME_STAMP"))
        std::fprintf(stderr, "minimal_gl: first frame at %lld us (wall clock), %.1f ms after start\n",
                     static_cast<long long>(engine::StartupClock::WallMicroseconds()), engine::StartupClock::SinceStart());
    window.Destroy();
    return 0;
}
