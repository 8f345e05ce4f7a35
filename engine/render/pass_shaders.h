#pragma once
// GLSL bodies of the renderer's passes, each kept beside the pass that draws with it. The
// "#version" line and the variant's defines are prepended when the programs are built.

namespace engine::shaders {

extern const char* const MESH_VS;    // render_opaque.cpp: lit, unlit, sprite, text, particle
extern const char* const MESH_FS;
extern const char* const DEPTH_VS;   // render_shadows.cpp
extern const char* const DEPTH_FS;
extern const char* const BLOB_VS;    // render_shadows.cpp: soft patches under small movers
extern const char* const BLOB_FS;
extern const char* const WATER_VS;   // render_water.cpp
extern const char* const WATER_FS;

}  // namespace engine::shaders
