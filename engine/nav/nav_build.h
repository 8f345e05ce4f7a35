#pragma once
// One navigation mesh build: what goes in (a snapshot of the scene's walkable sources and obstacle
// volumes, in world space), the Recast pipeline, and what comes out (the tiles of a Detour mesh,
// which a mesh on the main thread takes in). A build input is plain data so that it can be taken
// on the main thread and built on a worker.

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace engine::nav {

struct NavBuildSettings {
    float agentRadius = 0.5f;      // [Units: wu] walls and obstacles are kept this far away
    float agentHeight = 2.0f;      // [Units: wu] minimum free height over a walkable surface
    float agentMaxClimb = 0.75f;   // [Units: wu] step height an agent walks up
    float agentMaxSlope = 45.0f;   // [Units: degrees]
    float cellSize = 0.25f;        // [Units: wu] horizontal voxel size; smaller is finer and slower
    float cellHeight = 0.1f;       // [Units: wu]
    float minRegionArea = 2.0f;    // [Units: wu²] islands smaller than this are dropped
    float maxEdgeLength = 12.0f;   // [Units: wu]
    float maxSimplificationError = 1.3f;  // [Units: voxels]
};

// A box source in its local frame (centre and size), placed in the world by a matrix.
struct NavSourceBox {
    glm::mat4 localToWorld{1.0f};
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};
    int area = 0;   // navigation area number 0..15
};

// Triangles in world space, wound clockwise seen from the front (the engine's convention);
// downward faces are skipped.
struct NavSourceMesh {
    std::vector<glm::vec3> vertices;
    std::vector<int> triangles;   // three indices per triangle
    int area = 0;
};

// A volume that is cut out of the mesh (widened by the agent radius).
struct NavObstacleVolume {
    enum class Shape { Box, Capsule };
    Shape shape = Shape::Box;
    glm::mat4 localToWorld{1.0f};
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};   // box
    float radius = 0.5f;    // capsule, around the local up axis
    float height = 2.0f;    // capsule, end to end
};

struct NavBuildInput {
    NavBuildSettings settings;
    std::vector<NavSourceBox> boxes;
    std::vector<NavSourceMesh> meshes;
    std::vector<NavObstacleVolume> obstacles;
};

struct NavBuildStats {
    int polygonCount = 0;
    int vertexCount = 0;
    int gridWidth = 0;         // [Units: cells] of everything there is to walk on
    int gridHeight = 0;
    int tileCount = 0;         // tiles with something walkable
    int tilesBuilt = 0;        // of them, made by this build (the others were kept from the last)
    double buildMilliseconds = 0.0;
};

// The ground is cut into square tiles of TILE_CELLS cells, counted from the world origin. A tile is
// built from what lies over it and a border around it; a rebuild remakes only the tiles whose
// share of the scene changed.
inline constexpr int TILE_CELLS = 64;

// How a set of tiles is laid out; a mesh takes tiles of its own layout only.
struct NavTileLayout {
    float tileSize = 16.0f;   // [Units: wu] TILE_CELLS cells
    bool operator==(const NavTileLayout&) const = default;
};

// One built tile: Detour's tile data and the hash of everything it was built from.
struct NavTile {
    int x = 0;
    int z = 0;
    uint64_t hash = 0;
    std::vector<unsigned char> data;   // empty: nothing walkable in this tile
    int polygons = 0;
    int vertices = 0;
};

// Every tile of one scene state that has something to walk on. Immutable once built.
struct NavTileSet {
    NavTileLayout layout;
    std::vector<std::shared_ptr<const NavTile>> tiles;
    NavBuildStats stats;
};

// The tiles of the last build, so that the next one keeps those whose sources did not change.
// Owned by one builder at a time.
struct NavTileCache {
    NavTileLayout layout;
    std::vector<std::shared_ptr<const NavTile>> tiles;   // sorted by (z, x), empty tiles included
};

struct NavSampleHit {
    glm::vec3 position{0.0f};
    float distance = 0.0f;
    int mask = 0;    // 1 << area of the polygon found
    uint32_t polygon = 0;
};

// A tiled Detour mesh and its query object, used on the main thread only. Its tiles change in
// place when a rebuild is taken in; polygon references into a changed tile go stale.
class NavMeshData {
public:
    // An empty mesh for tiles of LAYOUT; null with ERROR filled when Detour refuses.
    static std::unique_ptr<NavMeshData> Create(const NavTileLayout& layout, std::string* error = nullptr);
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    dtNavMesh* mesh() const { return navMesh; }
    dtNavMeshQuery* query() const { return navQuery; }
    const NavBuildStats& stats() const { return buildStats; }
    const NavTileLayout& layout() const { return tileLayout; }

    // Makes the mesh hold exactly SET's tiles (same layout): a tile whose hash changed is replaced,
    // one that is gone is removed, the rest stay as they are. Returns how many tiles changed; a
    // tile Detour refuses is logged and left out.
    int TakeTiles(const NavTileSet& set);

    // The point of the mesh nearest to POSITION within MAXDISTANCE (a sphere), on polygons whose
    // area is in AREAMASK. False when there is none.
    bool SamplePosition(const glm::vec3& position, float maxDistance, int areaMask, NavSampleHit& hit) const;

    // Length of the shortest path between two points (both snapped within 2 units), or a negative
    // number when there is no complete path.
    float PathLength(const glm::vec3& from, const glm::vec3& to, int areaMask) const;

    // Query filter for an area mask with the current area costs.
    static void FillFilter(dtQueryFilter& filter, int areaMask);

private:
    NavMeshData(dtNavMesh* mesh, dtNavMeshQuery* query, const NavTileLayout& layout);

    struct Live {
        int x, z;
        uint64_t hash;
        uint32_t ref;   // Detour's tile reference
    };
    dtNavMesh* navMesh;
    dtNavMeshQuery* navQuery;
    NavTileLayout tileLayout;
    NavBuildStats buildStats;
    std::vector<Live> live;   // sorted by (z, x)
};

// The error of a build that worked but found nothing to walk on (an empty mesh, not a fault).
inline constexpr const char* NOTHING_WALKABLE = "nothing walkable";

// Runs the Recast pipeline for every tile whose sources changed since CACHE was filled (all of
// them without a cache) and refills CACHE. Returns null with ERROR filled when nothing walkable was
// produced (NOTHING_WALKABLE) or a step failed; after a failed step CACHE is left as it was. Safe to call from any
// thread: it touches nothing but its arguments. PAUSE, when given, is called between the
// pipeline's steps (a worker waits there).
std::unique_ptr<NavTileSet> BuildNavTiles(const NavBuildInput& input, NavTileCache* cache = nullptr,
                                          std::string* error = nullptr, const std::function<void()>& pause = {});

// Builds every tile and puts them into a new mesh.
std::unique_ptr<NavMeshData> BuildNavMeshData(const NavBuildInput& input, std::string* error = nullptr,
                                              const std::function<void()>& pause = {});

}  // namespace engine::nav
