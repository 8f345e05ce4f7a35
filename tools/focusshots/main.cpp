// Takes one offscreen picture of a page walked with the keys:
//   portivo-focusshots PAGE KEYS OUT.png [portivo options: --window WxH --data-dir DIR ...]
// PAGE: menu, store, complete, gameover or seagull (the seagull's offer open).
// KEYS: comma-separated presses, each a few frames apart: up, down, left, right, enter, esc
// ("-" for none). The first press of a page only shows the highlight, as in play.

#include "app/batch_step.h"
#include "app/options.h"
#include "app/registration.h"
#include "engine/assets/assets.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/application.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_renderer.h"
#include "engine/ui/focus_navigation.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_draw.h"
#include "framework/ui/ui_controller.h"
#include "game/ui/ui_complete.h"
#include "game/ui/ui_game.h"
#include "game/ui/ui_game_over.h"
#include "game/ui/ui_main_menu.h"
#include "game/ui/ui_store.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Returns 1 so that main can report and leave with one `return Fail(...)`. Messages go to stderr,
// which keeps stdout for the focus lines.
int Fail(const std::string& why) {
    std::fprintf(stderr, "portivo-focusshots: %s\n", why.c_str());
    return 1;
}

// The match is exact, so "Up" or " up" is refused. key is written only when true is returned.
bool KeyFor(const std::string& name, engine::KeyCode& key) {
    using K = engine::KeyCode;
    const std::pair<const char*, K> keys[] = {{"up", K::UpArrow},   {"down", K::DownArrow}, {"left", K::LeftArrow},
                                              {"right", K::RightArrow}, {"enter", K::Return}, {"esc", K::Escape}};
    for (const auto& [n, k] : keys)
        if (name == n) {
            key = k;
            return true;
        }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return Fail("usage: portivo-focusshots menu|store|complete|gameover|seagull KEYS OUT.png [options]");
    const std::string page = argv[1], keyList = argv[2], out = argv[3];
    std::vector<engine::KeyCode> keys;
    // "-" becomes an empty stream, so the loop below adds no key. "down,enter" gives two names,
    // while "down,,enter" also gives an empty one, which KeyFor refuses.
    std::stringstream list(keyList == "-" ? "" : keyList);
    for (std::string k; std::getline(list, k, ',');) {
        engine::KeyCode code;
        if (!KeyFor(k, code)) return Fail("unknown key " + k);
        keys.push_back(code);
    }
    std::vector<std::string> args(argv + 4, argv + argc);
    // Added here so that the run is offscreen without the user having to ask for it.
    args.push_back("--offscreen");
    portivo::AppOptions o;
    std::string error;
    if (!portivo::ParseOptions(args, o, error)) return Fail(error);
    if (!o.dataDir.empty()) engine::Application::SetPersistentDataPathOverride(o.dataDir);
    if (!o.assetsDir.empty() && !engine::Application::UseAssetsFolder(o.assetsDir)) return Fail("cannot use " + o.assetsDir);
    // A fixed seed when none is given, together with the clock reset, lets the same command start
    // from the same state. Both come before the scene is loaded.
    engine::Random::InitState(o.seed.value_or(1));
    engine::Time::Reset();
    portivo::RegisterAllTypes();

    engine::Window window;
    if (!window.Create(o.window)) return Fail("no offscreen GLES 3 context");
    engine::Renderer renderer;
    if (!renderer.Init()) return Fail("the renderer could not start");
    engine::InstallCanvasDrawing();
    int code = 0;
    {
        // The inner scope destroys the world before the renderer and window are shut down below.
        // The render hook holds a reference to the renderer, so the renderer has to outlive the
        // world.
        engine::World world;
        engine::World::SetCurrent(&world);
        world.AddPhaseHook(engine::Phase::Render, [&] { engine::SceneRenderer::Render(renderer, engine::Time::time); });
        if (!engine::SceneLoader::Load(o.bootScene)) return Fail("cannot read " + o.bootScene);
        portivo::NavigationBuildWait navigation;
        // Each frame advances the game by a fixed 1/60 s, however long it really takes, so
        // step(60) is one second of game time. The navigation wait comes before the tick of the
        // same frame.
        auto step = [&](int frames) {
            for (int i = 0; i < frames; ++i) {
                window.PollEvents();
                navigation.BeforeFrame(world);
                world.Tick(1.0f / 60.0f);
                window.Swap();
            }
        };
        // Gives the boot scene one second of game time before a page is opened over it.
        step(60);
        using namespace Orvanta;
        using namespace Orvanta::Portivo;
        if (page == "menu") UIController::ShowPage<UIMainMenu>(false);
        else if (page == "store") UIController::ShowPage<UIStore>(false);
        else if (page == "complete") UIController::ShowPage<UIComplete>(false);
        else if (page == "gameover") UIController::ShowPage<UIGameOver>(false);
        else if (page == "seagull") {
            if (UIGame* g = UIGame::Instance()) g->OpenSeagullPanel(2500);
        } else {
            return Fail("unknown page " + page);
        }
        // 240 frames are four seconds of game time, 60 are one. A key pressed before the buttons
        // are there would have nothing to move to.
        step(page == "complete" ? 240 : 60);   // the result pages bring their buttons in late
        for (engine::KeyCode k : keys) {
            // The key is held for two frames and then left up for ten, so a press takes 12 frames
            // or 0.2 s. The release in between is what makes "down,down" two presses instead of
            // one long one.
            engine::Input::KeyDown(k);
            step(2);
            engine::Input::KeyUp(k);
            step(10);
            // Asked again after every press, since a press may move the focus or close the page.
            // Null means that nothing has the focus and prints as "none".
            const engine::Selectable* f = engine::FocusNavigator::Focused();
            std::printf("focus: %s%s\n", f ? f->gameObject().name.c_str() : "none",
                        engine::FocusNavigator::HighlightVisible() ? "" : " (hidden)");
        }
        step(20);
        // A failed write only sets the exit status, so the teardown below still runs.
        if (!renderer.SaveScreenshot(out)) code = Fail("cannot write " + out);
        // Cleared while the world is still current and the renderer still exists, so objects going
        // away can reach both. The current pointer is then dropped because the world is a local.
        world.Clear();
        engine::World::SetCurrent(nullptr);
    }
    // The renderer goes first because its GL objects belong to the window's context.
    renderer.Shutdown();
    window.Destroy();
    return code;
}
