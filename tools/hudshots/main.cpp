// Takes one offscreen picture of the game in a staged moment of play:
//   portivo-hudshots SCENE OUT.png [portivo options: --window WxH --data-dir DIR --frames N ...]
// SCENE: plain (N frames of play), seagull:AMOUNT (the seagull's offer open), pickup:AMOUNT
// (AMOUNT collected from the first pier's money stack, caught mid-pop and mid-rise).

#include "app/batch_step.h"
#include "app/options.h"
#include "app/registration.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/platform/application.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_renderer.h"
#include "engine/ui/ui_draw.h"
#include "engine/assets/assets.h"
#include "game/economy/economy_player.h"
#include "game/economy/money_stack_behaviour.h"

#include <glm/geometric.hpp>
#include "game/ui/ui_game.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Gives back the exit status 1, so that each early exit in main is a single return.
int Fail(const std::string& why) {
    std::fprintf(stderr, "portivo-hudshots: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Fail("usage: portivo-hudshots plain|seagull:AMOUNT|pickup:AMOUNT OUT.png [options]");
    const std::string scene = argv[1], out = argv[2];
    // Without a colon, find gives npos and substr keeps the whole text: "plain" has kind "plain"
    // and amount 0. "seagull:2500" splits into "seagull" and 2500.
    const std::string kind = scene.substr(0, scene.find(':'));
    const int amount = scene.find(':') == std::string::npos ? 0 : std::stoi(scene.substr(scene.find(':') + 1));
    std::vector<std::string> args(argv + 3, argv + argc);
    args.push_back("--offscreen");
    portivo::AppOptions o;
    std::string error;
    if (!portivo::ParseOptions(args, o, error)) return Fail(error);
    // A negative count is replaced by 90 frames, one and a half seconds of play. An explicit 0 is
    // kept and stages the scene right after loading.
    if (o.frames < 0) o.frames = 90;
    if (!o.dataDir.empty()) engine::Application::SetPersistentDataPathOverride(o.dataDir);
    if (!o.assetsDir.empty() && !engine::Application::UseAssetsFolder(o.assetsDir)) return Fail("cannot use " + o.assetsDir);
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
        // Scoped so that the world is gone before the renderer its hook refers to is shut down.
        engine::World world;
        engine::World::SetCurrent(&world);
        world.AddPhaseHook(engine::Phase::Render, [&] { engine::SceneRenderer::Render(renderer, engine::Time::time); });
        if (!engine::SceneLoader::Load(o.bootScene)) return Fail("cannot read " + o.bootScene);
        portivo::NavigationBuildWait navigation;
        // Time moves by 1/60 s per frame whatever the real speed, so a frame count always names
        // the same moment of play.
        auto step = [&](int frames) {
            for (int i = 0; i < frames; ++i) {
                window.PollEvents();
                navigation.BeforeFrame(world);
                world.Tick(1.0f / 60.0f);
                window.Swap();
            }
        };
        // Play runs first for every kind of scene; the staging below starts from the state it
        // leaves.
        step(o.frames);
        using namespace Orvanta::Portivo;
        if (kind == "seagull") {
            // The panel gets 30 frames, half a second, to open before the picture.
            if (UIGame* page = UIGame::Instance()) page->OpenSeagullPanel(amount);
            step(30);
        } else if (kind == "pickup") {
            // The stack nearest the dock worker: the one the camera shows.
            MoneyStackBehaviour* stack = nullptr;
            // May be null. Every distance below then counts as 0, so the first stack found wins,
            // because no later 0 is less than it.
            engine::Transform* player = IEconomyPlayer::LiveTransform();
            float best = 1e30f;
            for (MoneyStackBehaviour* s : world.FindObjectsOfType<MoneyStackBehaviour>()) {
                const float d = player ? glm::distance(player->position(), s->transform().position()) : 0.0f;
                // The strict comparison keeps the earlier stack on a tie: distances 7, 3 and 3
                // pick the second.
                if (d < best) best = d, stack = s;
            }
            if (!stack) return Fail("no money stack in play");
            // The money is added before it is picked up so that there is an amount to collect. Ten
            // frames, a sixth of a second, stop the picture in the middle of the animation; a
            // longer wait would show it further on or finished.
            stack->AddMoney(amount);
            stack->PickMoney();
            step(10);
        } else if (kind != "plain") {
            // The kind is first checked here, so a misspelt scene is reported only after the play
            // frames have run.
            return Fail("unknown scene " + kind);
        }
        // One last frame for every kind. With the default 90, plain is taken after 91 frames,
        // pickup after 101 and seagull after 121.
        step(1);
        // Failure is remembered in code instead of returned, so that the world, renderer and
        // window are still taken down in order.
        if (!renderer.SaveScreenshot(out)) code = Fail("cannot write " + out);
        world.Clear();
        engine::World::SetCurrent(nullptr);
    }
    // Before the window, whose GL context the renderer's resources live in.
    renderer.Shutdown();
    window.Destroy();
    return code;
}
