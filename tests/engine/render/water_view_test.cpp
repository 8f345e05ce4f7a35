// The water pass as seen: a view whose every pixel is filled by the water surface (or things in
// front of it) skips the colour clear, and the sea's light spots show where they should.
#include "engine/render/renderer.h"

#include "tests/engine/render/offscreen.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>

namespace engine {
namespace {

constexpr int W = 96, H = 64;

// Six views run through one renderer. Each paints the target green, draws the sea over it, then
// checks both the renderer's own report and the pixels. The report alone would not show a clear
// that was skipped by mistake; the leftover green does.
TEST(WaterView, ColourIsClearedUnlessTheSeaFillsTheView) {
    Window window;
    WindowOptions o;
    o.width = W;
    o.height = H;
    PORTIVO_OPEN_OFFSCREEN(window, o);
    Renderer renderer;
    ASSERT_TRUE(renderer.Init(256));

    // Pitch is in degrees below the horizontal, and cleared is the colorCleared value expected.
    // Each later row spoils the first in one respect. With farClip 15, for instance, the middle
    // ray from height 20 at pitch 60 would meet the sea after 20 / sin 60 = 23.1 units, beyond the
    // far plane.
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
        offscreen::ClearedFrame(renderer, W, H, {0, 1, 0, 1});

        renderer.BeginFrame(W, H, 0);
        WaterParams sea;
        renderer.SubmitWater(glm::scale(glm::mat4(1.0f), glm::vec3(c.seaSize, 1.0f, c.seaSize)), sea, c.seaLayer);
        ViewParams v;
        v.position = {0, c.camHeight, 0};
        // Pitch 60 gives (0, -0.87, 0.5), steeply down and towards +z. It never reaches 90 here,
        // so the fixed up vector stays usable.
        const glm::vec3 forward(0, -std::sin(glm::radians(c.pitch)), std::cos(glm::radians(c.pitch)));
        v.view = glm::lookAtLH(v.position, v.position + forward, glm::vec3(0, 1, 0));
        v.aspect = float(W) / float(H);
        v.farClip = c.farClip;
        v.projection = glm::perspectiveLH_NO(glm::radians(v.fieldOfView), v.aspect, v.nearClip, v.farClip);
        // Magenta shares no channel with the green of the last frame, so a cleared pixel cannot be
        // mistaken for a stale one.
        v.clearColor = {1, 0, 1, 1};
        v.fog = false;
        v.shadows = false;
        // Only layer 4 is drawn, so the sea submitted on layer 7 covers nothing and must not
        // suppress the clear.
        v.cullingMask = 1u << 4;
        renderer.RenderView(v);
        EXPECT_EQ(renderer.stats().colorCleared, c.cleared) << c.name;

        std::vector<uint8_t> px;
        int w = 0, h = 0;
        ASSERT_TRUE(renderer.ReadPixels(px, w, h));
        int stale = 0;
        // Counts pixels that are still almost pure green; the margins of 20 allow for small
        // rounding.
        for (size_t i = 0; i < px.size(); i += 4) stale += px[i] < 20 && px[i + 1] > 235 && px[i + 2] < 20;
        EXPECT_EQ(stale, 0) << c.name << ": pixels of the last frame left";
    }
    // The renderer goes first, while the window and its GL context still exist.
    renderer.Shutdown();
    window.Destroy();
}

// The sea's light spots: a few in every tile of open water, none where the fog or the distance
// has swallowed them (there they would only shimmer).
TEST(WaterView, LightSpotsOnOpenSeaNotInTheFogOrFarOff) {
    Window window;
    WindowOptions o;
    o.width = 128;
    o.height = 128;
    PORTIVO_OPEN_OFFSCREEN(window, o);
    Renderer renderer;
    ASSERT_TRUE(renderer.Init(256));

    // The shares are fractions of all pixels. Of 128 * 128 = 16384, open sea needs at least 328
    // bright ones and at most 4915; a maximum of 0 allows not a single one.
    const struct {
        const char* name;
        float camHeight;
        bool fog;
        double minShare, maxShare;
    } cases[] = {
        {"open sea", 20, false, 0.02, 0.3},
        {"in the fog", 20, true, 0.0, 0.0},
        {"far off", 200, false, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        renderer.BeginFrame(128, 128, 3.0f);
        renderer.SubmitWater(glm::scale(glm::mat4(1.0f), glm::vec3(2000.0f, 1.0f, 2000.0f)), WaterParams{}, 4);
        ViewParams v;
        v.position = {0, c.camHeight, 0};
        // The camera looks straight down, so +z serves as up: the usual +y would be parallel to
        // the view direction and leave lookAt without a sideways axis.
        v.view = glm::lookAtLH(v.position, glm::vec3(0, 0, 0), glm::vec3(0, 0, 1));
        v.aspect = 1.0f;
        // Well beyond the highest camera at 200, so the far-off sea is not lost to clipping.
        v.farClip = 1000;
        v.projection = glm::perspectiveLH_NO(glm::radians(v.fieldOfView), v.aspect, v.nearClip, v.farClip);
        v.fog = c.fog;
        // Fog is complete 1 unit away, while the nearest water is 20 units below the camera.
        v.fogStart = 0;
        v.fogEnd = 1;
        v.shadows = false;
        v.cullingMask = 1u << 4;
        renderer.RenderView(v);

        std::vector<uint8_t> px;
        int w = 0, h = 0;
        ASSERT_TRUE(renderer.ReadPixels(px, w, h));
        // The darkest red value stands for plain water. It needs a full pass of its own before any
        // pixel can be compared with it.
        int darkest = 255;
        for (size_t i = 0; i < px.size(); i += 4) darkest = std::min<int>(darkest, px[i]);
        int bright = 0;
        for (size_t i = 0; i < px.size(); i += 4) bright += px[i] > darkest + 12;
        const double share = double(bright) / double(w * h);
        EXPECT_GE(share, c.minShare) << c.name;
        EXPECT_LE(share, c.maxShare) << c.name;
    }
    renderer.Shutdown();
    window.Destroy();
}

}  // namespace
}  // namespace engine
