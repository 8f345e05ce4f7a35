#include "engine/nav/nav_build.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/nav/nav_areas.h"

namespace engine::nav {

namespace {

constexpr int MAX_QUERY_NODES = 4096;

// Recast keeps 0 for "no area"; our area a travels as a + 1 until the polygons are made. Where
// surfaces meet, the higher number wins, except that "Not Walkable" beats all: it travels as the
// highest id and is cleared once the spans are merged.
constexpr unsigned char BLOCKED_AREA = RC_WALKABLE_AREA;

unsigned char ToRecastArea(int area) {
    if (area < 0 || area >= MAX_AREAS) return RC_NULL_AREA;
    if (area == NOT_WALKABLE_AREA) return BLOCKED_AREA;
    return static_cast<unsigned char>(area + 1);
}

// Coordinates beyond this are treated as broken data rather than built.
constexpr float MAX_COORDINATE = 100000.0f;

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::abs(v.x) < MAX_COORDINATE &&
           std::abs(v.y) < MAX_COORDINATE && std::abs(v.z) < MAX_COORDINATE;
}

struct TriangleSoup {
    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    float walkableCos = 0.7f;

    int AddVertex(const glm::vec3& v) {
        verts.push_back(v.x);
        verts.push_back(v.y);
        verts.push_back(v.z);
        return static_cast<int>(verts.size() / 3) - 1;
    }

    // Normal as Recast computes it: (b - a) x (c - a).
    static glm::vec3 RecastNormal(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
        return glm::cross(b - a, c - a);
    }

    // Adds a triangle unless it faces down; walls go in as solid so that they block.
    void AddTriangle(int ia, int ib, int ic, int area) {
        const glm::vec3 a(verts[ia * 3], verts[ia * 3 + 1], verts[ia * 3 + 2]);
        const glm::vec3 b(verts[ib * 3], verts[ib * 3 + 1], verts[ib * 3 + 2]);
        const glm::vec3 c(verts[ic * 3], verts[ic * 3 + 1], verts[ic * 3 + 2]);
        glm::vec3 n = RecastNormal(a, b, c);
        const float len = glm::length(n);
        if (!(len > 1e-12f)) return;
        n /= len;
        if (n.y < -0.01f) return;
        tris.push_back(ia);
        tris.push_back(ib);
        tris.push_back(ic);
        areas.push_back(n.y >= walkableCos ? ToRecastArea(area) : RC_NULL_AREA);
    }

    void AddBox(const NavSourceBox& box) {
        const glm::mat3 linear(box.localToWorld);
        if (std::abs(glm::determinant(linear)) < 1e-12f) return;   // scaled to nothing
        const glm::vec3 h = box.size * 0.5f;
        glm::vec3 corner[8];
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 local = box.center + glm::vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y,
                                                           (i & 4) ? h.z : -h.z);
            corner[i] = glm::vec3(box.localToWorld * glm::vec4(local, 1.0f));
            if (!Finite(corner[i])) return;
        }
        // Faces as corner indices with their local outward normal.
        struct Face {
            int v[4];
            glm::vec3 n;
        };
        static const Face faces[6] = {
            {{2, 3, 7, 6}, {0, 1, 0}},  {{0, 1, 5, 4}, {0, -1, 0}}, {{1, 3, 7, 5}, {1, 0, 0}},
            {{0, 2, 6, 4}, {-1, 0, 0}}, {{4, 5, 7, 6}, {0, 0, 1}},  {{0, 1, 3, 2}, {0, 0, -1}},
        };
        // Outward directions in the world: the inverse transpose keeps them right under any scale.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
        for (const Face& f : faces) {
            const glm::vec3 out = normalMatrix * f.n;
            if (out.y < -1e-4f * glm::length(out)) continue;   // a face that looks down is never stood on
            int idx[4];
            for (int k = 0; k < 4; ++k) idx[k] = AddVertex(corner[f.v[k]]);
            const glm::vec3 n = RecastNormal(corner[f.v[0]], corner[f.v[1]], corner[f.v[2]]);
            if (glm::dot(n, out) >= 0.0f) {
                AddTriangle(idx[0], idx[1], idx[2], box.area);
                AddTriangle(idx[0], idx[2], idx[3], box.area);
            } else {
                AddTriangle(idx[0], idx[2], idx[1], box.area);
                AddTriangle(idx[0], idx[3], idx[2], box.area);
            }
        }
    }

    void AddMesh(const NavSourceMesh& mesh) {
        const int base = static_cast<int>(verts.size() / 3);
        for (const glm::vec3& v : mesh.vertices) AddVertex(v);
        const int n = static_cast<int>(mesh.vertices.size());
        for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
            const int a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
            if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
            if (!Finite(mesh.vertices[a]) || !Finite(mesh.vertices[b]) || !Finite(mesh.vertices[c])) continue;
            // Engine meshes wind clockwise seen from the front, which is Recast's upward order.
            AddTriangle(base + a, base + b, base + c, mesh.area);
        }
    }
};

// Convex hull of points on the ground plane (monotone chain), counter-clockwise.
std::vector<glm::vec2> Hull(std::vector<glm::vec2> p) {
    std::sort(p.begin(), p.end(), [](const glm::vec2& a, const glm::vec2& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    if (p.size() < 3) return p;
    auto cross = [](const glm::vec2& o, const glm::vec2& a, const glm::vec2& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<glm::vec2> h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
        h[k++] = p[i - 1];
    }
    h.resize(k - 1);
    return h;
}

// Points that bound an obstacle volume in the world.
std::vector<glm::vec3> ObstaclePoints(const NavObstacleVolume& o) {
    std::vector<glm::vec3> pts;
    auto world = [&](const glm::vec3& local) { return glm::vec3(o.localToWorld * glm::vec4(local, 1.0f)); };
    if (o.shape == NavObstacleVolume::Shape::Box) {
        const glm::vec3 h = o.size * 0.5f;
        for (int i = 0; i < 8; ++i)
            pts.push_back(world(o.center + glm::vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y,
                                                     (i & 4) ? h.z : -h.z)));
    } else {
        const float r = std::max(0.0f, o.radius);
        const float half = std::max(o.height * 0.5f, r);
        constexpr int SEGMENTS = 12;
        for (int end = -1; end <= 1; end += 2) {
            const glm::vec3 c = o.center + glm::vec3(0.0f, end * (half - r), 0.0f);
            for (int s = 0; s < SEGMENTS; ++s) {
                const float a = 6.2831853f * static_cast<float>(s) / SEGMENTS;
                // The ring is drawn a little outside the circle so the polygon contains it.
                const float rr = r / std::cos(3.14159265f / SEGMENTS);
                pts.push_back(world(c + glm::vec3(std::cos(a) * rr, 0.0f, std::sin(a) * rr)));
            }
            pts.push_back(world(c + glm::vec3(0.0f, end * r, 0.0f)));
        }
    }
    return pts;
}

bool Fail(std::string* error, const char* what) {
    if (error) *error = what;
    return false;
}

// Recast starts a timer at each step of its pipeline: the place to pause between steps.
class PausingContext : public rcContext {
public:
    explicit PausingContext(const std::function<void()>& pause) : rcContext(static_cast<bool>(pause)), pause(pause) {}

protected:
    void doStartTimer(const rcTimerLabel) override { pause(); }

private:
    const std::function<void()>& pause;
};

struct RecastScratch {
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    ~RecastScratch() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};

}  // namespace

NavMeshData::NavMeshData(dtNavMesh* mesh, dtNavMeshQuery* query, NavBuildStats stats)
    : navMesh(mesh), navQuery(query), buildStats(stats) {}

NavMeshData::~NavMeshData() {
    dtFreeNavMeshQuery(navQuery);
    dtFreeNavMesh(navMesh);
}

void NavMeshData::FillFilter(dtQueryFilter& filter, int areaMask) {
    filter.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
    filter.setExcludeFlags(0);
    const auto& table = NavAreas::Table();
    for (int a = 0; a < MAX_AREAS; ++a) filter.setAreaCost(a, table[a].cost);
}

bool NavMeshData::SamplePosition(const glm::vec3& position, float maxDistance, int areaMask, NavSampleHit& hit) const {
    if (!(maxDistance >= 0.0f) || (areaMask & 0xffff) == 0) return false;
    dtQueryFilter filter;
    FillFilter(filter, areaMask);
    const float ext[3] = {maxDistance, maxDistance, maxDistance};
    const float center[3] = {position.x, position.y, position.z};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(navQuery->findNearestPoly(center, ext, &filter, &ref, nearest)) || ref == 0) return false;
    const glm::vec3 p(nearest[0], nearest[1], nearest[2]);
    const float d = glm::length(p - position);
    if (d > maxDistance) return false;
    unsigned char area = 0;
    navMesh->getPolyArea(ref, &area);
    hit.position = p;
    hit.distance = d;
    hit.mask = 1 << area;
    hit.polygon = ref;
    return true;
}

float NavMeshData::PathLength(const glm::vec3& from, const glm::vec3& to, int areaMask) const {
    dtQueryFilter filter;
    FillFilter(filter, areaMask);
    const float ext[3] = {2.0f, 2.0f, 2.0f};
    const float a[3] = {from.x, from.y, from.z}, b[3] = {to.x, to.y, to.z};
    dtPolyRef ra = 0, rb = 0;
    float pa[3], pb[3];
    navQuery->findNearestPoly(a, ext, &filter, &ra, pa);
    navQuery->findNearestPoly(b, ext, &filter, &rb, pb);
    if (!ra || !rb) return -1.0f;
    constexpr int MAX_PATH = 1024;
    std::vector<dtPolyRef> path(MAX_PATH);
    int n = 0;
    const dtStatus st = navQuery->findPath(ra, rb, pa, pb, &filter, path.data(), &n, MAX_PATH);
    if (dtStatusFailed(st) || n == 0 || path[n - 1] != rb) return -1.0f;
    std::vector<float> straight(MAX_PATH * 3);
    int ns = 0;
    navQuery->findStraightPath(pa, pb, path.data(), n, straight.data(), nullptr, nullptr, &ns, MAX_PATH);
    float len = 0.0f;
    for (int i = 1; i < ns; ++i)
        len += glm::length(glm::vec3(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]) -
                           glm::vec3(straight[i * 3 - 3], straight[i * 3 - 2], straight[i * 3 - 1]));
    return len;
}

std::unique_ptr<NavMeshData> BuildNavMeshData(const NavBuildInput& input, std::string* error,
                                              const std::function<void()>& pause) {
    const auto started = std::chrono::steady_clock::now();
    const NavBuildSettings& s = input.settings;
    if (!(s.cellSize >= 0.01f) || !(s.cellHeight >= 0.01f) || !(s.agentHeight > 0.0f) || !(s.agentRadius >= 0.0f) ||
        !std::isfinite(s.cellSize + s.cellHeight + s.agentHeight + s.agentRadius + s.agentMaxClimb + s.agentMaxSlope)) {
        Fail(error, "bad build settings");
        return nullptr;
    }

    TriangleSoup soup;
    soup.walkableCos = std::cos(glm::radians(std::clamp(s.agentMaxSlope, 0.0f, 89.9f)));
    for (const auto& b : input.boxes) soup.AddBox(b);
    for (const auto& m : input.meshes) soup.AddMesh(m);
    if (soup.tris.empty()) {
        Fail(error, NOTHING_WALKABLE);
        return nullptr;
    }

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / cfg.cs);
    cfg.maxSimplificationError = s.maxSimplificationError;
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs));
    cfg.mergeRegionArea = static_cast<int>(20.0f / (cfg.cs * cfg.cs));
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    // Bounds of what is built only: a mesh may carry vertices that no kept triangle uses.
    rcVcopy(cfg.bmin, &soup.verts[soup.tris[0] * 3]);
    rcVcopy(cfg.bmax, &soup.verts[soup.tris[0] * 3]);
    for (int v : soup.tris) {
        rcVmin(cfg.bmin, &soup.verts[v * 3]);
        rcVmax(cfg.bmax, &soup.verts[v * 3]);
    }
    const float margin = s.agentRadius + cfg.cs * 2.0f;
    cfg.bmin[0] -= margin;
    cfg.bmin[2] -= margin;
    cfg.bmax[0] += margin;
    cfg.bmax[2] += margin;
    cfg.bmin[1] -= cfg.ch * 2.0f;
    cfg.bmax[1] += s.agentHeight + cfg.ch * 2.0f;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    if (static_cast<float>(cfg.bmax[1] - cfg.bmin[1]) / cfg.ch >= static_cast<float>(RC_SPAN_MAX_HEIGHT)) {
        Fail(error, "sources span too great a height");
        return nullptr;
    }
    if (static_cast<long long>(cfg.width) * cfg.height > 16'000'000LL) {
        Fail(error, "sources span too great an area for the cell size");
        return nullptr;
    }

    PausingContext ctx(pause);
    RecastScratch r;
    r.solid = rcAllocHeightfield();
    if (!r.solid || !rcCreateHeightfield(&ctx, *r.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        Fail(error, "cannot allocate the height field");
        return nullptr;
    }
    if (!rcRasterizeTriangles(&ctx, soup.verts.data(), static_cast<int>(soup.verts.size() / 3), soup.tris.data(),
                              soup.areas.data(), static_cast<int>(soup.areas.size()), *r.solid, cfg.walkableClimb)) {
        Fail(error, "rasterisation failed");
        return nullptr;
    }
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *r.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *r.solid);

    r.chf = rcAllocCompactHeightfield();
    if (!r.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid, *r.chf)) {
        Fail(error, "cannot build the compact height field");
        return nullptr;
    }
    rcFreeHeightField(r.solid);
    r.solid = nullptr;
    for (int i = 0; i < r.chf->spanCount; ++i)
        if (r.chf->areas[i] == BLOCKED_AREA) r.chf->areas[i] = RC_NULL_AREA;

    // Obstacles go in before erosion so that agents keep their radius from them as from walls.
    for (const auto& o : input.obstacles) {
        const std::vector<glm::vec3> pts = ObstaclePoints(o);
        std::vector<glm::vec2> ground;
        float ymin = pts.empty() ? 0.0f : pts[0].y, ymax = ymin;
        bool broken = false;
        for (const auto& p : pts) {
            broken = broken || !Finite(p);
            ground.emplace_back(p.x, p.z);
            ymin = std::min(ymin, p.y);
            ymax = std::max(ymax, p.y);
        }
        if (broken) continue;
        const std::vector<glm::vec2> hull = Hull(ground);
        if (hull.size() < 3) continue;
        std::vector<float> poly;
        for (const auto& g : hull) {
            poly.push_back(g.x);
            poly.push_back(ymin);
            poly.push_back(g.y);
        }
        // Half a cell wider, so that simplified contours do not cut the corners into the volume.
        std::vector<float> grown(poly.size() * 2 + 6);
        int n = rcOffsetPoly(poly.data(), static_cast<int>(hull.size()), cfg.cs * 0.5f, grown.data(),
                             static_cast<int>(grown.size() / 3));
        const float* mark = grown.data();
        if (n < 3) {
            mark = poly.data();
            n = static_cast<int>(hull.size());
        }
        // A surface the volume stands on lies just under its base after voxel rounding.
        rcMarkConvexPolyArea(&ctx, mark, n, ymin - std::max(0.25f, cfg.ch * 2.0f), ymax, RC_NULL_AREA, *r.chf);
    }

    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *r.chf)) {
        Fail(error, "erosion failed");
        return nullptr;
    }
    if (!rcBuildRegionsMonotone(&ctx, *r.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        Fail(error, "cannot build regions");
        return nullptr;
    }
    r.cset = rcAllocContourSet();
    if (!r.cset || !rcBuildContours(&ctx, *r.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *r.cset)) {
        Fail(error, "cannot build contours");
        return nullptr;
    }
    r.pmesh = rcAllocPolyMesh();
    if (!r.pmesh || !rcBuildPolyMesh(&ctx, *r.cset, cfg.maxVertsPerPoly, *r.pmesh)) {
        Fail(error, "cannot build polygons");
        return nullptr;
    }
    r.dmesh = rcAllocPolyMeshDetail();
    if (!r.dmesh || !rcBuildPolyMeshDetail(&ctx, *r.pmesh, *r.chf, cfg.detailSampleDist, cfg.detailSampleMaxError,
                                           *r.dmesh)) {
        Fail(error, "cannot build the detail mesh");
        return nullptr;
    }
    if (r.pmesh->npolys == 0) {
        Fail(error, NOTHING_WALKABLE);
        return nullptr;
    }
    if (r.pmesh->nverts >= 0xffff) {
        Fail(error, "too many vertices for one mesh");
        return nullptr;
    }

    for (int i = 0; i < r.pmesh->npolys; ++i) {
        const int area = r.pmesh->areas[i] == RC_NULL_AREA ? 0 : r.pmesh->areas[i] - 1;
        r.pmesh->areas[i] = static_cast<unsigned char>(area);
        r.pmesh->flags[i] = static_cast<unsigned short>(1u << area);
    }

    dtNavMeshCreateParams params{};
    params.verts = r.pmesh->verts;
    params.vertCount = r.pmesh->nverts;
    params.polys = r.pmesh->polys;
    params.polyAreas = r.pmesh->areas;
    params.polyFlags = r.pmesh->flags;
    params.polyCount = r.pmesh->npolys;
    params.nvp = r.pmesh->nvp;
    params.detailMeshes = r.dmesh->meshes;
    params.detailVerts = r.dmesh->verts;
    params.detailVertsCount = r.dmesh->nverts;
    params.detailTris = r.dmesh->tris;
    params.detailTriCount = r.dmesh->ntris;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    rcVcopy(params.bmin, r.pmesh->bmin);
    rcVcopy(params.bmax, r.pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        Fail(error, "cannot create the Detour data");
        return nullptr;
    }
    dtNavMesh* mesh = dtAllocNavMesh();
    if (!mesh || dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        dtFreeNavMesh(mesh);
        Fail(error, "cannot initialise the Detour mesh");
        return nullptr;
    }
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    if (!query || dtStatusFailed(query->init(mesh, MAX_QUERY_NODES))) {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        Fail(error, "cannot initialise the Detour query");
        return nullptr;
    }

    NavBuildStats stats;
    stats.polygonCount = r.pmesh->npolys;
    stats.vertexCount = r.pmesh->nverts;
    stats.gridWidth = cfg.width;
    stats.gridHeight = cfg.height;
    stats.buildMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    return std::make_unique<NavMeshData>(mesh, query, stats);
}

}  // namespace engine::nav
