#pragma once
// Opening the offscreen GLES 3 context for picture tests. Without one the test fails (CI has
// Mesa); PORTIVO_SKIP_GL_TESTS=1 turns that into a skip on machines that cannot have it.
#include "engine/platform/window.h"
#include "engine/render/renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>

#define PORTIVO_OPEN_OFFSCREEN(window, options)                                                          \
    do {                                                                                                 \
        (options).mode = ::engine::WindowMode::Offscreen;                                                \
        if (!(window).Create(options)) {                                                                 \
            if (std::getenv("PORTIVO_SKIP_GL_TESTS")) GTEST_SKIP() << "no offscreen GLES 3 context";    \
            FAIL() << "no offscreen GLES 3 context: install Mesa (libgl1-mesa-dri, libegl-mesa0)";       \
        }                                                                                                \
    } while (0)

namespace engine::offscreen {

// A new frame cleared to COLOUR with nothing of the 3D world drawn.
inline void ClearedFrame(Renderer& renderer, int w, int h, const glm::vec4& colour) {
    renderer.BeginFrame(w, h, 0);
    ViewParams clear;
    clear.clearColor = colour;
    clear.cullingMask = 0;
    clear.shadows = false;
    renderer.RenderView(clear);
}

}  // namespace engine::offscreen
