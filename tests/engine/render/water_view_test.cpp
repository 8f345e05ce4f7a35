// A view whose every pixel is filled by the water surface (or things in front of it) skips the
// colour clear; any other view clears. Whatever is skipped, no pixel of the last frame survives.
#include "engine/render/renderer.h"

#include "tests/engine/render/offscreen.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace engine {
namespace {

constexpr int W = 96, H = 64;

TEST(WaterView, ColourIsClearedUnlessTheSeaFillsTheView) {
    Window window;
    WindowOptions o;
    o.width = W;
    o.height = H;
    PORTIVO_OPEN_OFFSCREEN(window, o);
    Renderer renderer;
    ASSERT_TRUE(renderer.Init(256));

    const struct {
        const char* name;
        float seaSize, camHeight, pitch, farClip;
        int seaLayer;
        bool cleared;
    } cases[] = {
        {"looking down on a wide sea", 400, 20, 60, 1000, 4, false},
        {"the horizon in view", 400, 20, 5, 1000, 4, true},
        {"the sea's edge in view", 30, 20, 60, 1000, 4, true},
        {"the far plane before the sea", 400, 20, 60, 15, 4, true},
        {"under the sea", 400, -5, 60, 1000, 4, true},
        {"the sea's layer not drawn", 400, 20, 60, 1000, 7, true},
    };
    for (const auto& c : cases) {
        // Last frame's picture: pure green everywhere.
        renderer.BeginFrame(W, H, 0);
        ViewParams green;
        green.clearColor = {0, 1, 0, 1};
        green.cullingMask = 0;
        green.shadows = false;
        renderer.RenderView(green);

        renderer.BeginFrame(W, H, 0);
        WaterParams sea;
        renderer.SubmitWater(glm::scale(glm::mat4(1.0f), glm::vec3(c.seaSize, 1.0f, c.seaSize)), sea, c.seaLayer);
        ViewParams v;
        v.position = {0, c.camHeight, 0};
        const glm::vec3 forward(0, -std::sin(glm::radians(c.pitch)), std::cos(glm::radians(c.pitch)));
        v.view = glm::lookAtLH(v.position, v.position + forward, glm::vec3(0, 1, 0));
        v.aspect = float(W) / float(H);
        v.farClip = c.farClip;
        v.projection = glm::perspectiveLH_NO(glm::radians(v.fieldOfView), v.aspect, v.nearClip, v.farClip);
        v.clearColor = {1, 0, 1, 1};
        v.fog = false;
        v.shadows = false;
        v.cullingMask = 1u << 4;
        renderer.RenderView(v);
        EXPECT_EQ(renderer.stats().colorCleared, c.cleared) << c.name;

        std::vector<uint8_t> px;
        int w = 0, h = 0;
        ASSERT_TRUE(renderer.ReadPixels(px, w, h));
        int stale = 0;
        for (size_t i = 0; i < px.size(); i += 4) stale += px[i] < 20 && px[i + 1] > 235 && px[i + 2] < 20;
        EXPECT_EQ(stale, 0) << c.name << ": pixels of the last frame left";
    }
    renderer.Shutdown();
    window.Destroy();
}

}  // namespace
}  // namespace engine
