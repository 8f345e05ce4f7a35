#pragma once
// Meshes: CPU data (built in code or read from an asset) and their GPU buffers.
// Vertex colours let merged static geometry keep its colours in one draw.

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
    uint32_t color = 0xffffffffu;   // RGBA8, R in the lowest byte; multiplied with the material colour
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;   // triangles

    // Appends OTHER transformed by M (normals by its inverse transpose), tinted by COLOR.
    void Append(const MeshData& other, const glm::mat4& m = glm::mat4(1.0f), uint32_t color = 0xffffffffu);
    void Bounds(glm::vec3& min, glm::vec3& max) const;
};

uint32_t PackColor(const glm::vec4& c);

// Unit-sized primitives centred on the origin, like the editor's: box 1 m, sphere diameter 1,
// cylinder and capsule diameter 1 and height 2, cone diameter 1 and height 1 (base at -0.5),
// plane 10 × 10 in XZ facing +Y. Faceted (low-poly): every face has its own normals.
enum class PrimitiveType { Box, Cylinder, Sphere, Capsule, Cone, Plane, Quad };
const char* PrimitiveName(PrimitiveType t);
bool PrimitiveFromName(const std::string& name, PrimitiveType& out);

namespace primitives {
MeshData Box();
MeshData Cylinder(int segments = 16);
MeshData Sphere(int segments = 16, int rings = 10);
MeshData Capsule(int segments = 16, int rings = 8);
MeshData Cone(int segments = 16);
MeshData Plane(int cells = 1);          // 10 × 10, CELLS × CELLS quads
MeshData Quad();                        // 1 × 1 in XY facing -Z (toward a camera looking +Z)
MeshData Make(PrimitiveType t);
}  // namespace primitives

// Reads a Wavefront OBJ (v, vt, vn, f; polygons are fanned; `usemtl` names with a #RRGGBB suffix
// colour their faces). False with ERROR set on a malformed file; never throws.
bool LoadObj(const std::string& path, MeshData& out, std::string& error);
bool ParseObj(const std::string& text, MeshData& out, std::string& error);

// GPU copy of a mesh. Created only when a GL context exists; CPU data is kept for bounds.
class Mesh {
public:
    explicit Mesh(MeshData data);
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    const MeshData& data() const { return cpu; }
    glm::vec3 boundsMin() const { return bmin; }
    glm::vec3 boundsMax() const { return bmax; }
    float boundsRadius() const { return radius; }   // about the bounds centre
    glm::vec3 boundsCenter() const { return (bmin + bmax) * 0.5f; }

    // Replaces the data (text meshes); the GPU copy is refreshed on the next draw.
    void SetData(MeshData data);
    uint64_t version() const { return dataVersion; }   // bumped by SetData

    // GL side, used by the renderer only. Upload is lazy so meshes can be made headless.
    bool Upload();
    unsigned vao() const { return vaoId; }
    unsigned vbo() const { return vboId; }
    int indexCount() const { return int(cpu.indices.size()); }

    // Forgets the GL objects (deleting them while the context lives); the next draw uploads again.
    // The renderer calls ReleaseAllGL when its context goes, so a new context starts clean.
    void ReleaseGL();
    static void ReleaseAllGL();

private:
    MeshData cpu;
    glm::vec3 bmin{0.0f}, bmax{0.0f};
    float radius = 0.0f;
    unsigned vaoId = 0, vboId = 0, iboId = 0;
    size_t vboCapacity = 0, iboCapacity = 0;
    bool dirty = true;
    uint64_t dataVersion = 0;
};

// Shared primitive meshes (one GPU copy each).
std::shared_ptr<Mesh> PrimitiveMesh(PrimitiveType t);
// Loads an OBJ mesh asset once per path (relative to the assets folder unless absolute).
// Null with a logged error when the file is missing or broken.
std::shared_ptr<Mesh> LoadMeshAsset(const std::string& path);
// Drops the GPU objects of the shared meshes (the renderer calls this before the context goes).
void ReleaseSharedMeshes();

}  // namespace engine
