#pragma once
// The drawing pass of the canvases: walks every enabled root canvas (lowest sorting order
// first, then hierarchy order, so later siblings are on top) and emits the graphics' quads to
// the renderer's 2D layer. Screen-space canvases map world x, y (pixels, y up) straight to the
// batch (y down); world-space canvases go through the main camera. Works headless into any
// Batch2D (tests); in a run it is added to the renderer's overlay.

#include "engine/core/math.h"

namespace engine {

class Batch2D;
class Camera;
class Texture;
class Transform;

struct UIDrawContext {
    Batch2D& batch;
    int screenWidth = 0, screenHeight = 0;
    const Camera* camera = nullptr;   // world-space canvases; null on screen space
    float alpha = 1.0f;               // the canvas groups above the graphic being drawn

    // A quad with corners in T's local space, in the batch's order: top-left, top-right,
    // bottom-right, bottom-left. Skipped when a corner is behind the camera.
    void Quad(const Transform& t, const Vector2 corners[4], const Vector2 uvs[4], const Color& color, Texture* texture,
              const Vector4& params);
    // World point to batch pixels (origin top-left). False behind the camera.
    bool ToBatch(const Vector3& world, Vector2& out) const;
};

// Lays out and draws every canvas into BATCH for a target of W × H pixels.
void DrawCanvases(Batch2D& batch, int width, int height);
// Adds DrawCanvases to the renderer's overlay; 0 (nothing) without a renderer (headless).
int InstallCanvasDrawing(int order = 100);
void UninstallCanvasDrawing(int id);

}  // namespace engine
