// Frame time offscreen at 1280×720 on Mesa: an empty frame, 3,000 instanced boxes with a
// shadow-casting light, and a HUD's worth of 2D quads. glFinish before the clock is read: the offscreen swap does not wait.
//   build/release/bench/engine/render/engine_render_bench
//   taskset -c 0,1 build/release/bench/engine/render/engine_render_bench
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/gl.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/render/water_surface.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace engine {
namespace {

struct Context {
    Window window;
    Renderer renderer;
    bool ok = false;
    Context() {
        Log::SetConsoleEnabled(false);
        WindowOptions o;
        o.mode = WindowMode::Offscreen;
        o.width = 1280;
        o.height = 720;
        ok = window.Create(o) && renderer.Init();
    }
};

Context& Gl() {
    static Context c;
    return c;
}

// Times whole frames (scene read, draws, glFinish) with manual timing so set-up stays out.
void RunFrames(benchmark::State& state, Context& c, const std::vector<Transform*>& movers = {}) {
    int frame = 0;
    for (auto _ : state) {
        // Casters that walk (outside the timed part: that is game code).
        float step = float(frame++ % 2) * 0.05f;
        for (Transform* t : movers) t->Translate({step - 0.025f, 0, 0});
        auto t0 = std::chrono::steady_clock::now();
        c.renderer.RenderScene();
        glFinish();
        auto t1 = std::chrono::steady_clock::now();
        c.window.Swap();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["draws"] = c.renderer.stats().drawCalls;
    state.counters["shadowDraws"] = c.renderer.stats().shadowDrawCalls;
    state.counters["casters"] = c.renderer.stats().shadowCasters;
    state.counters["moving"] = c.renderer.stats().movingCasters;
}

void BM_EmptyFrame(benchmark::State& state) {
    Context& c = Gl();
    if (!c.ok) {
        state.SkipWithError("no offscreen GLES 3 context");
        return;
    }
    World world;
    World::SetCurrent(&world);
    GameObject* cam = GameObject::Create("Camera");
    cam->AddComponent<Camera>();
    RunFrames(state, c);
    world.Clear();
}
BENCHMARK(BM_EmptyFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// 3,000 boxes on a 60 × 50 grid seen from the game's camera height, all casting shadows;
// the ground receives. Arg 0: no shadows; 1: shadows, nothing moves (the still casters' map is
// reused); 2: shadows, one box walks (drawn over a copy of the cached map, as the player is);
// 3: shadows, every box moves every frame (the whole shadow pass each frame: the worst case).
void BM_InstancedBoxes(benchmark::State& state) {
    Context& c = Gl();
    if (!c.ok) {
        state.SkipWithError("no offscreen GLES 3 context");
        return;
    }
    World world;
    World::SetCurrent(&world);
    GameObject* cam = GameObject::Create("Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>()->fieldOfView = 50.0f;
    cam->transform().SetPosition({0, 26, -30});
    cam->transform().SetEulerAngles({45, 0, 0});
    GameObject* sun = GameObject::Create("Sun");
    Light* light = sun->AddComponent<Light>();
    light->shadows = state.range(0) != 0 ? LightShadows::Hard : LightShadows::None;
    sun->transform().SetEulerAngles({50, 30, 0});
    GameObject* ground = GameObject::Create("Ground");
    auto* g = ground->AddComponent<MeshRenderer>();
    g->SetPrimitive(PrimitiveType::Plane);
    g->castShadows = false;
    g->color = Color(0.6f, 0.8f, 0.5f, 1);
    ground->transform().SetLocalScale(Vector3(8.0f));
    const Color palette[] = {{0.95f, 0.55f, 0.25f, 1}, {0.3f, 0.6f, 0.9f, 1}, {0.95f, 0.8f, 0.3f, 1}, {0.85f, 0.3f, 0.35f, 1}};
    for (int i = 0; i < 3000; ++i) {
        GameObject* b = GameObject::Create("Box");
        auto* r = b->AddComponent<MeshRenderer>();
        r->SetPrimitive(PrimitiveType::Box);
        r->color = palette[i % 4];
        b->transform().SetPosition({float(i % 60 - 30) * 0.9f, 0.4f, float(i / 60 - 20) * 0.9f});
        b->transform().SetLocalScale(Vector3(0.6f));
    }
    std::vector<Transform*> movers;
    if (state.range(0) == 2) movers.push_back(&world.Find("Box")->transform());
    if (state.range(0) == 3)
        for (GameObject* r : world.roots())
            if (r->name == "Box") movers.push_back(&r->transform());
    RunFrames(state, c, movers);
    world.Clear();
}
BENCHMARK(BM_InstancedBoxes)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The HUD of a harbour in play drawn by the 2D layer over an empty frame: about thirty quads,
// text from the font atlas, a few icons, a panel; compare with BM_EmptyFrame.
void BM_Overlay2D(benchmark::State& state) {
    Context& c = Gl();
    if (!c.ok) {
        state.SkipWithError("no offscreen GLES 3 context");
        return;
    }
    World world;
    World::SetCurrent(&world);
    GameObject* cam = GameObject::Create("Camera");
    cam->AddComponent<Camera>();
    auto image = [](int size) {
        std::vector<uint8_t> px(size_t(size) * size_t(size) * 4);
        for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 7 % 251);
        return std::make_shared<Texture>(size, size, Texture::Format::RGBA8, std::move(px));
    };
    std::vector<uint8_t> sdf(1024 * 1024);
    for (size_t i = 0; i < sdf.size(); ++i) sdf[i] = uint8_t(i % 256);
    auto atlas = std::make_shared<Texture>(1024, 1024, Texture::Format::R8, std::move(sdf));
    std::shared_ptr<Texture> icons[] = {image(128), image(192), image(256)};
    int id = c.renderer.AddOverlayDrawer(0, [&](Batch2D& b) {
        b.Rect({573, 16, 134, 77}, {0, 0, 0, 0.45f});
        b.Rect({581, 24, 60, 60}, {1, 1, 1, 1}, icons[0].get());
        b.Rect({1143, 19, 113, 113}, {1, 1, 1, 1}, icons[1].get());
        b.Rect({1161, 175, 77, 77}, {1, 1, 1, 1}, icons[1].get());
        b.Rect({900, 515, 105, 85}, {1, 1, 1, 1}, icons[2].get());
        b.Rect({490, 580, 105, 95}, {1, 1, 1, 1}, icons[2].get());
        b.Rect({700, 625, 72, 72}, {1, 1, 1, 1}, icons[0].get(), glm::vec4(0, 0, 1, 1), nullptr,
               glm::vec4(Batch2D::FILL_RADIAL, 0.7f, 0, 1));
        for (int i = 0; i < 24; ++i)
            b.Rect({21.0f + float(i % 6) * 26, 27.0f + float(i / 6) * 120, 30, 37}, {1, 1, 1, 1}, atlas.get(),
                   glm::vec4(float(i) / 32, 0, float(i + 1) / 32, 0.04f), nullptr, glm::vec4(Batch2D::FILL_TEXT, 0, 0, 0));
    });
    RunFrames(state, c);
    c.renderer.RemoveOverlayDrawer(id);
    world.Clear();
}
BENCHMARK(BM_Overlay2D)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace engine
