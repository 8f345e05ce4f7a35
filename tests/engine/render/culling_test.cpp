// View culling: spheres against the six planes of a camera's view-projection.
#include "engine/render/renderer.h"
#include "tests/engine/render/offscreen.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace engine {
namespace {

// A camera at the origin looking along +Z: 60 degrees high, 16:9, 0.3 to 100 m. At 10 m the view
// is 10.26 m wide each side and 5.77 m high; a side plane leans 45.7 degrees off the axis.
TEST(Frustum, KeepsWhatTheCameraCanSeeAndDropsTheRest) {
    const glm::mat4 proj = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.3f, 100.0f);
    const glm::mat4 view = glm::lookAt(glm::vec3(0.0f), glm::vec3(0, 0, 1), glm::vec3(0, 1, 0));
    const Frustum f(proj * view);
    const struct {
        const char* what;
        glm::vec3 centre;
        float radius;
        bool seen;
    } cases[] = {
        {"ahead", {0, 0, 10}, 0.5f, true},
        {"behind", {0, 0, -10}, 0.5f, false},
        {"round the camera", {0, 0, -0.5f}, 1.0f, true},
        {"past the far plane", {0, 0, 150}, 1.0f, false},
        {"big enough to reach back from past it", {0, 0, 150}, 60.0f, true},
        {"far off to the right", {20, 0, 10}, 1.0f, false},
        {"straddling the right edge", {10.5f, 0, 10}, 1.0f, true},
        {"above the top edge", {0, 8, 10}, 1.0f, false},
        {"straddling the top edge", {0, 6, 10}, 1.0f, true},
        // 1.07 m outside the right plane: the planes must be unit length for radii to count.
        {"just clear of the right plane", {11.8f, 0, 10}, 1.0f, false},
        {"just touching the right plane", {11.8f, 0, 10}, 1.2f, true},
        {"left, just clear", {-11.8f, 0, 10}, 1.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(f.Intersects(c.centre, c.radius), c.seen);
    }
}

// Past the fog's end a thing would be drawn in the sky's colour over the sky: it is not drawn at
// all. Only when the view clears to its fog colour; a sphere reaching back inside is kept.
TEST(Frustum, FogHidesWhatLiesPastItsEnd) {
    Window window;
    WindowOptions o;
    o.width = 64;
    o.height = 36;
    PORTIVO_OPEN_OFFSCREEN(window, o);
    Renderer renderer;
    ASSERT_TRUE(renderer.Init(256));
    std::shared_ptr<Mesh> box = PrimitiveMesh(PrimitiveType::Box);
    const struct {
        const char* what;
        float distance, size;
        bool fog, clearColour, culled;
    } cases[] = {
        {"inside the fog", 200, 1, true, true, false},
        {"past its end", 300, 1, true, true, true},
        {"past its end but big enough to reach back", 300, 170, true, true, false},
        {"past its end without fog", 300, 1, false, true, false},
        {"past its end over another view's picture", 300, 1, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ViewParams v;
        v.projection = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.3f, 1000.0f);
        v.view = glm::lookAt(glm::vec3(0.0f), glm::vec3(0, 0, 1), glm::vec3(0, 1, 0));
        v.fog = c.fog;
        v.clearColorBuffer = c.clearColour;
        v.fogStart = 60;
        v.fogEnd = 220;
        renderer.BeginFrame(64, 36, 0.0f);
        const glm::mat4 m = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, c.distance)), glm::vec3(c.size));
        renderer.Submit(box.get(), nullptr, ShadingMode::Lit, false, m, glm::vec4(1.0f), 0, false);
        renderer.RenderView(v);
        EXPECT_EQ(renderer.stats().culled, c.culled ? 1 : 0);
        EXPECT_EQ(renderer.stats().instances, c.culled ? 0 : 1);
    }
    renderer.Shutdown();
    window.Destroy();
}

}  // namespace
}  // namespace engine
