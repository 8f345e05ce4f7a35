#pragma once
// Named physics layers (0..31) and the layer collision matrix, read from
// assets/data/physics.json on first use. A file that cannot be read or is malformed is logged
// with its name and replaced by the built-in names with every layer colliding with every other,
// so that triggers still fire rather than the game going silent.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class Layers {
public:
    static constexpr int COUNT = 32;

    // Layer number of name, or -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    // Name of layer, or "" when it is unnamed or outside 0..31.
    static std::string LayerToName(int layer);
    // Bit mask of the named layers; unknown names add nothing.
    static int GetMask(std::initializer_list<std::string_view> names);

    // Bit mask of the layers that layer meets (0 for a layer outside 0..31). Symmetric.
    static uint32_t CollisionMask(int layer);
    static bool GetIgnoreLayerCollision(int a, int b);
    static bool LayersCollide(int a, int b) { return a >= 0 && a < COUNT && (CollisionMask(b) >> a & 1u) != 0; }
    // Changes the matrix for this run (both directions).
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);

    // Reads a layer file (a path on disk). False, logged, when it is unusable; the fallback
    // table is then in force.
    static bool LoadFromFile(const std::string& path);
    // Loads data/physics.json from the assets folder unless a table is already in force.
    static void EnsureLoaded();
    // Back to "not loaded": the next query reads the file again (tests).
    static void Reset();
};

}  // namespace engine
