#pragma once
// One navigation mesh build: what goes in (a snapshot of the scene's walkable sources and obstacle
// volumes, in world space), the Recast pipeline, and what comes out (a Detour mesh with its query).
// A build input is plain data so that it can be taken on the main thread and built on a worker.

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
    int gridWidth = 0;
    int gridHeight = 0;
    double buildMilliseconds = 0.0;
};

struct NavSampleHit {
    glm::vec3 position{0.0f};
    float distance = 0.0f;
    int mask = 0;    // 1 << area of the polygon found
    uint32_t polygon = 0;
};

// A finished mesh and its query object. Immutable once built; used on the main thread only.
class NavMeshData {
public:
    NavMeshData(dtNavMesh* mesh, dtNavMeshQuery* query, NavBuildStats stats);
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    dtNavMesh* mesh() const { return navMesh; }
    dtNavMeshQuery* query() const { return navQuery; }
    const NavBuildStats& stats() const { return buildStats; }

    // The point of the mesh nearest to POSITION within MAXDISTANCE (a sphere), on polygons whose
    // area is in AREAMASK. False when there is none.
    bool SamplePosition(const glm::vec3& position, float maxDistance, int areaMask, NavSampleHit& hit) const;

    // Length of the shortest path between two points (both snapped within 2 units), or a negative
    // number when there is no complete path.
    float PathLength(const glm::vec3& from, const glm::vec3& to, int areaMask) const;

    // Query filter for an area mask with the current area costs.
    static void FillFilter(dtQueryFilter& filter, int areaMask);

private:
    dtNavMesh* navMesh;
    dtNavMeshQuery* navQuery;
    NavBuildStats buildStats;
};

// The error of a build that worked but found nothing to walk on (an empty mesh, not a fault).
inline constexpr const char* NOTHING_WALKABLE = "nothing walkable";

// Runs the Recast pipeline. Returns null with ERROR filled when nothing walkable was produced
// (NOTHING_WALKABLE) or a step failed. Safe to call from any thread: it touches nothing but its
// arguments. PAUSE, when given, is called between the pipeline's steps (a worker waits there).
std::unique_ptr<NavMeshData> BuildNavMeshData(const NavBuildInput& input, std::string* error = nullptr,
                                              const std::function<void()>& pause = {});

}  // namespace engine::nav
