// The 2D pass: overlay drawers fill the batch after every view; it is drawn over the window.
#include "engine/render/renderer.h"

#include "engine/render/gl.h"

#include <algorithm>
#include <chrono>

namespace engine {

// Keeps drawers sorted by rising order, so higher ones paint later. upper_bound places a newcomer
// after its equals: adding 10 to 0, 10, 20 gives 0, 10, new 10, 20. The returned id is what
// RemoveOverlayDrawer needs.
int Renderer::AddOverlayDrawer(int order, std::function<void(Batch2D&)> draw) {
    int id = nextDrawerId++;
    Drawer d{id, order, std::move(draw)};
    auto at = std::upper_bound(drawers.begin(), drawers.end(), order, [](int o, const Drawer& x) { return o < x.order; });
    drawers.insert(at, std::move(d));
    return id;
}

// An unknown id removes nothing.
void Renderer::RemoveOverlayDrawer(int id) {
    drawers.erase(std::remove_if(drawers.begin(), drawers.end(), [id](const Drawer& d) { return d.id == id; }),
                  drawers.end());
}

void Renderer::RenderOverlay() {
    if (!ready) return;
    // Waits for earlier GPU work, so that it is not counted in the overlay's time.
    if (passTiming) glFinish();
    auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < drawers.size(); ++i) drawers[i].draw(batch2d);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    frameStats.drawCalls += batch2d.drawCount();
    batch2d.Flush(screenW, screenH);
    if (passTiming) {
        glFinish();
        frameStats.overlayMs += std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
}

}  // namespace engine
