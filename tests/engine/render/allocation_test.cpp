// A steady frame allocates nothing on our side: the scene walk, culling, sorting, instance
// upload and the 2D layer reuse their buffers. Counted through the global operator new.
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/text_mesh.h"
#include "engine/render/water_surface.h"
#include "tests/engine/render/offscreen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Sanitizer builds bring their own allocator; counting through it is left to the plain builds.
#if defined(__SANITIZE_ADDRESS__)
#define PORTIVO_COUNT_ALLOCATIONS 0
#else
// With 1 the operators below replace the global ones for the whole test program; with 0 they are
// left out and the test skips itself.
#define PORTIVO_COUNT_ALLOCATIONS 1
#endif

namespace {
// Off outside the measured frames, so set-up, warm-up and other tests are not counted. Both
// variables are atomic because any thread may allocate.
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};
}  // namespace

#if PORTIVO_COUNT_ALLOCATIONS
// Ordinary array new also ends up here by default. Relaxed order is enough, since only the total
// matters.
void* operator new(std::size_t n) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure, so an empty request asks for one
    // byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Memory from the operator above comes from malloc, so delete has to be replaced as well and hand
// it to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace engine {
namespace {

TEST(RenderAllocations, SteadyFramesAllocateNothing) {
    if (!PORTIVO_COUNT_ALLOCATIONS) GTEST_SKIP() << "the sanitizer's allocator is in charge";
    World world;
    World::SetCurrent(&world);
    Window window;
    WindowOptions o;
    o.width = 320;
    o.height = 180;
    PORTIVO_OPEN_OFFSCREEN(window, o);
    Renderer renderer;
    ASSERT_TRUE(renderer.Init(512));
    GameObject* cam = GameObject::Create("Camera");
    cam->AddComponent<Camera>();
    cam->transform().SetPosition({0, 8, -10});
    cam->transform().SetEulerAngles({35, 0, 0});
    GameObject::Create("Sun")->AddComponent<Light>()->transform().SetEulerAngles({50, 120, 0});
    GameObject::Create("Sea")->AddComponent<WaterSurface>();
    std::vector<Transform*> movers;
    for (int i = 0; i < 200; ++i) {
        GameObject* g = GameObject::Create("Box");
        auto* r = g->AddComponent<MeshRenderer>();
        r->SetPrimitive(i % 2 ? PrimitiveType::Box : PrimitiveType::Cylinder);
        g->transform().SetPosition({float(i % 20) - 10, 0.5f, float(i / 20)});
        if (i % 10 == 0) movers.push_back(&g->transform());
    }
    GameObject::Create("Label")->AddComponent<TextMesh>()->text = "1.5K";
    int drawer = renderer.AddOverlayDrawer(0, [](Batch2D& b) {
        b.Rect({10, 10, 50, 20}, {1, 1, 1, 1});
        b.Rect({70, 10, 50, 50}, {1, 1, 0, 1}, nullptr, {0, 0, 1, 1}, nullptr, {Batch2D::FILL_RADIAL, 0.3f, 0, 1});
    });
    // Warm up: buffers grow to their steady size, and the driver compiles what the first frames
    // ask of it (a program loaded as a binary gets its variants at first draw, not at link).
    for (int f = 0; f < 8; ++f) {
        for (Transform* t : movers) t->Translate({0.01f, 0, 0});
        renderer.RenderScene();
    }
    allocations = 0;
    counting = true;
    for (int f = 0; f < 5; ++f) {
        for (Transform* t : movers) t->Translate({0.01f, 0, 0});
        renderer.RenderScene();
    }
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    renderer.RemoveOverlayDrawer(drawer);
    world.Clear();
    renderer.Shutdown();
    window.Destroy();
    World::SetCurrent(nullptr);
}

}  // namespace
}  // namespace engine
