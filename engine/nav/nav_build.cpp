/*
 * Turns boxes, meshes and obstacles into Detour navigation tiles, and keeps a live mesh up to date
 * with them. BuildNavTiles gathers the sources into one triangle list, sorts triangles and
 * obstacle footprints into square tiles, and hashes what each tile depends on; a tile whose hash
 * matches the cache is reused, the others go through Recast in BuildTile. NavMeshData::TakeTiles
 * then swaps just the changed tiles into the mesh that SamplePosition and PathLength query. Both
 * the cache lookup and TakeTiles walk two lists side by side, so tile lists must stay in
 * TileBefore order.
 */
#include "engine/nav/nav_build.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/nav/nav_areas.h"

namespace engine::nav {

namespace {

// Node pool of the path search. A search that runs out of nodes ends with a partial path, which
// PathLength reports as -1.
constexpr int MAX_QUERY_NODES = 4096;

// Recast keeps 0 for "no area"; our area a travels as a + 1 until the polygons are made. Where
// surfaces meet, the higher number wins, except that "Not Walkable" beats all: it travels as the
// highest id and is cleared once the spans are merged.
constexpr unsigned char BLOCKED_AREA = RC_WALKABLE_AREA;

// Area 0 becomes 1, area 2 becomes 3, area 15 becomes 16, and area 1 becomes BLOCKED_AREA. A
// number out of range gives RC_NULL_AREA: the geometry is still solid, but nobody walks on it.
// BuildTile takes the 1 off again.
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

// Triangles of all sources in world space: three floats per vertex, three vertex indices per
// triangle and one Recast area per triangle. tris and areas grow together, so triangle t has its
// corners at tris[t * 3] and its area at areas[t]. Some vertices may belong to no triangle.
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
        // Written as a negation so that a NaN length is dropped along with triangles that have no
        // surface; the division below needs a real length.
        if (!(len > 1e-12f)) return;
        n /= len;
        // The small tolerance keeps vertical walls whose normal dips slightly below level through
        // rounding.
        if (n.y < -0.01f) return;
        tris.push_back(ia);
        tris.push_back(ib);
        tris.push_back(ic);
        // With a 45 degree limit walkableCos is about 0.71: a 30 degree slope (n.y 0.87) keeps its
        // area, while a 60 degree one (n.y 0.5) goes in as solid without an area.
        areas.push_back(n.y >= walkableCos ? ToRecastArea(area) : RC_NULL_AREA);
    }

    void AddBox(const NavSourceBox& box) {
        const glm::mat3 linear(box.localToWorld);
        // A flattened matrix has no inverse, and the face normals below need one.
        if (std::abs(glm::determinant(linear)) < 1e-12f) return;   // scaled to nothing
        const glm::vec3 h = box.size * 0.5f;
        glm::vec3 corner[8];
        // Bits 0, 1 and 2 of the corner number choose the positive x, y and z side, so corner 6 is
        // (-x, +y, +z). The face table below relies on this numbering.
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
            // The tolerance scales with the normal's length, since the normal matrix does not keep
            // it at 1; upright sides are kept despite rounding.
            if (out.y < -1e-4f * glm::length(out)) continue;   // a face that looks down is never stood on
            int idx[4];
            for (int k = 0; k < 4; ++k) idx[k] = AddVertex(corner[f.v[k]]);
            // The table's corner order does not fix the winding, and a mirroring scale flips it as
            // well, so the order is chosen by comparing with the outward direction. For an
            // unrotated box the top face 2, 3, 7 gives a normal along -y against an outward +y, so
            // its triangles are added in the reverse order.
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

    // Copies every vertex, even unusable ones, so that mesh index i is simply base + i in the
    // soup. Triangles with an index out of range or a broken corner are skipped one by one, and
    // one or two spare indices at the end are ignored.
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
    // The chains below need the points from left to right, with ties in x settled by y.
    std::sort(p.begin(), p.end(), [](const glm::vec2& a, const glm::vec2& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    // Too few points for an area; Footprints rejects any hull with fewer than three corners.
    if (p.size() < 3) return p;
    auto cross = [](const glm::vec2& o, const glm::vec2& a, const glm::vec2& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<glm::vec2> h(2 * p.size());
    size_t k = 0;
    // Lower chain. A point that makes no left turn is popped, and as a cross product of 0 counts
    // too, duplicates and points along an edge disappear.
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    // Upper chain, walked back from right to left. t stops the popping at the end of the lower
    // chain, so corners already settled there stay.
    for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
        h[k++] = p[i - 1];
    }
    // The walk ends on the point it began with, so the last entry is a duplicate: a square stores
    // 5 points and keeps 4. Points that all lie on one line end up as 2, which Footprints skips.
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
        // A capsule shorter than two radii becomes a sphere. With radius 0.5 and height 2, half is
        // 1: the rings sit at -0.5 and +0.5 from the centre and the tips at -1 and +1. With height
        // 0.6, half is raised to 0.5 and both rings fall on the centre.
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

// Returns false so that BuildTile can report and leave in one statement. A null error pointer is
// allowed and drops the text.
bool Fail(std::string* error, const char* what) {
    if (error) *error = what;
    return false;
}

// Recast starts a timer at each step of its pipeline: the place to pause between steps.
class PausingContext : public rcContext {
public:
    // rcContext calls doStartTimer only while its timers are enabled. Passing whether pause holds
    // a function turns them off for an empty one, which would throw if called.
    explicit PausingContext(const std::function<void()>& pause) : rcContext(static_cast<bool>(pause)), pause(pause) {}

protected:
    void doStartTimer(const rcTimerLabel) override { pause(); }

private:
    // Only a reference: the function given to the constructor must outlive the context.
    const std::function<void()>& pause;
};

// Owns the intermediate Recast objects of one tile, so that each early return in BuildTile frees
// whatever was allocated so far. Anything freed before the end must be set to null here, or it
// would be freed twice.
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

// Detour's polygon references hold the tile and the polygon in 22 bits, the rest is the salt.
constexpr int MAX_TILES = 4096;
// 4096 tiles take 12 bits and 1024 polygons take 10. In a 32-bit reference that leaves 10 bits for
// the salt, the fewest Detour's init accepts, so doubling either limit would make
// NavMeshData::Create fail.
constexpr int MAX_TILE_POLYS = 1024;

// An obstacle's footprint, ready to be marked into any tile.
struct Footprint {
    std::vector<float> poly;   // x, y, z per corner
    int count = 0;
    float ymin = 0.0f, ymax = 0.0f;
    glm::vec2 lo{0.0f}, hi{0.0f};
};

// Projects each obstacle onto the ground plane as a convex outline with a height range. Obstacles
// with broken coordinates or no ground area are left out, so positions in the result need not
// match those in the input.
std::vector<Footprint> Footprints(const std::vector<NavObstacleVolume>& obstacles, float cs) {
    std::vector<Footprint> out;
    for (const auto& o : obstacles) {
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
        Footprint f;
        // Half a cell wider, so that simplified contours do not cut the corners into the volume.
        f.poly.resize(poly.size() * 2 + 6);
        // The offset can cut a sharp corner into two, hence room for twice the corners and two
        // more: 4 corners make 12 floats, and the buffer of 30 holds 10 corners.
        f.count = rcOffsetPoly(poly.data(), static_cast<int>(hull.size()), cs * 0.5f, f.poly.data(),
                               static_cast<int>(f.poly.size() / 3));
        // When the offset gives no usable polygon, the outline is used at its original size.
        if (f.count < 3) {
            f.poly = poly;
            f.count = static_cast<int>(hull.size());
        }
        // Cuts off the unused end of the buffer: BuildNavTiles hashes the whole vector.
        f.poly.resize(static_cast<size_t>(f.count) * 3);
        f.ymin = ymin;
        f.ymax = ymax;
        // Bounds of the widened outline, not of the obstacle itself, since they decide which tiles
        // it is marked into.
        f.lo = f.hi = {f.poly[0], f.poly[2]};
        for (int i = 0; i < f.count; ++i) {
            f.lo = glm::min(f.lo, glm::vec2(f.poly[i * 3], f.poly[i * 3 + 2]));
            f.hi = glm::max(f.hi, glm::vec2(f.poly[i * 3], f.poly[i * 3 + 2]));
        }
        out.push_back(std::move(f));
    }
    return out;
}

// Hash of what a tile is built from.
struct Hasher {
    // The result depends on the order of the values added, so the same data in another order
    // counts as changed. That costs a rebuild but gives no wrong tile.
    uint64_t h = 0xcbf29ce484222325ull;
    void Add(uint64_t v) {
        h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h *= 0x100000001b3ull;
    }
    void Add(float f) {
        // Hashes the exact bits rather than a rounded value, so the smallest movement of a corner
        // counts as a change.
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        Add(static_cast<uint64_t>(bits));
    }
    void Add(int i) { Add(static_cast<uint64_t>(static_cast<uint32_t>(i))); }
};

// What one tile is made from. Entries are created for triangles alone, so tris has at least one
// element; footprints index the result of Footprints.
struct TileWork {
    int x = 0, z = 0;
    std::vector<int> tris;        // triangle numbers in the soup
    std::vector<int> footprints;  // obstacle numbers
};

// Recast's settings shared by every tile.
struct TileSettings {
    rcConfig cfg{};
    const NavBuildSettings* s = nullptr;
    float tileSize = 0.0f;
};

// z fills the upper half and x the lower. Going through uint32_t keeps a negative x from spreading
// its sign bits over z: x = -1, z = 2 gives 0x00000002ffffffff.
uint64_t TileKey(int x, int z) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(z)) << 32) | static_cast<uint32_t>(x);
}

// Row by row: tile (5, 0) comes before (0, 1). Work lists, cached tiles, tile sets and the live
// list all share this order, and the side-by-side walks over them skip or drop tiles wrongly
// without it.
bool TileBefore(int ax, int az, int bx, int bz) { return az < bz || (az == bz && ax < bx); }

// Builds one tile into OUT (data left empty when nothing walkable is in it).
bool BuildTile(rcContext& ctx, const TriangleSoup& soup, const std::vector<Footprint>& footprints, const TileWork& work,
               const TileSettings& ts, NavTile& out, std::string* error) {
    // A copy, because the bounds differ from tile to tile while ts is shared.
    rcConfig cfg = ts.cfg;
    const NavBuildSettings& s = *ts.s;
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    // The grid reaches one border beyond the tile on each side, so that erosion and regions near
    // the edge see the neighbouring geometry. With 5 border cells of 0.2, that is 1 unit more on
    // every side.
    cfg.bmin[0] = static_cast<float>(work.x) * ts.tileSize - border;
    cfg.bmin[2] = static_cast<float>(work.z) * ts.tileSize - border;
    cfg.bmax[0] = static_cast<float>(work.x + 1) * ts.tileSize + border;
    cfg.bmax[2] = static_cast<float>(work.z + 1) * ts.tileSize + border;
    float ymin = 1e30f, ymax = -1e30f;
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    tris.reserve(work.tris.size() * 3);
    for (int t : work.tris) {
        for (int k = 0; k < 3; ++k) {
            const int v = soup.tris[static_cast<size_t>(t) * 3 + k];
            tris.push_back(v);
            ymin = std::min(ymin, soup.verts[static_cast<size_t>(v) * 3 + 1]);
            ymax = std::max(ymax, soup.verts[static_cast<size_t>(v) * 3 + 1]);
        }
        areas.push_back(soup.areas[static_cast<size_t>(t)]);
    }
    // Heights on one grid in every tile, so that neighbours meet.
    cfg.bmin[1] = (std::floor(ymin / cfg.ch) - 2.0f) * cfg.ch;
    // Leaves headroom for an agent standing on the highest surface.
    cfg.bmax[1] = ymax + s.agentHeight + cfg.ch * 2.0f;
    // Recast stores span heights in a few bits, so the number of vertical cells is limited. One
    // tile that is too tall fails the whole build.
    if ((cfg.bmax[1] - cfg.bmin[1]) / cfg.ch >= static_cast<float>(RC_SPAN_MAX_HEIGHT))
        return Fail(error, "sources span too great a height");

    RecastScratch r;
    r.solid = rcAllocHeightfield();
    if (!r.solid || !rcCreateHeightfield(&ctx, *r.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return Fail(error, "cannot allocate the height field");
    // Triangle indices refer to the whole soup, hence the full vertex array. Where span tops lie
    // within walkableClimb of each other their areas merge and the higher id wins, which is what
    // lets BLOCKED_AREA beat the rest.
    if (!rcRasterizeTriangles(&ctx, soup.verts.data(), static_cast<int>(soup.verts.size() / 3), tris.data(), areas.data(),
                              static_cast<int>(areas.size()), *r.solid, cfg.walkableClimb))
        return Fail(error, "rasterisation failed");
    // This pass makes low steps walkable again, so it has to run before the two that take
    // walkability away at ledges and under low ceilings; run later, it could undo their work.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *r.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *r.solid);

    r.chf = rcAllocCompactHeightfield();
    if (!r.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid, *r.chf))
        return Fail(error, "cannot build the compact height field");
    // The compact field replaces it from here on, so its memory goes early; the null keeps
    // RecastScratch from freeing it again.
    rcFreeHeightField(r.solid);
    r.solid = nullptr;
    for (int i = 0; i < r.chf->spanCount; ++i)
        if (r.chf->areas[i] == BLOCKED_AREA) r.chf->areas[i] = RC_NULL_AREA;

    // Obstacles go in before erosion so that agents keep their radius from them as from walls.
    for (int f : work.footprints) {
        // The base is lowered by at least 0.25 and at least two cells: with cells 0.1 high by
        // 0.25, with cells 0.2 high by 0.4.
        const Footprint& fp = footprints[static_cast<size_t>(f)];
        // A surface the volume stands on lies just under its base after voxel rounding.
        rcMarkConvexPolyArea(&ctx, fp.poly.data(), fp.count, fp.ymin - std::max(0.25f, cfg.ch * 2.0f), fp.ymax,
                             RC_NULL_AREA, *r.chf);
    }

    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *r.chf)) return Fail(error, "erosion failed");
    // The monotone partition works without a distance field, which is why none is built before it.
    if (!rcBuildRegionsMonotone(&ctx, *r.chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
        return Fail(error, "cannot build regions");
    r.cset = rcAllocContourSet();
    if (!r.cset || !rcBuildContours(&ctx, *r.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *r.cset))
        return Fail(error, "cannot build contours");
    // Success with empty data: the caller caches the tile as empty but leaves it out of the set.
    if (r.cset->nconts == 0) return true;   // nothing walkable here
    r.pmesh = rcAllocPolyMesh();
    if (!r.pmesh || !rcBuildPolyMesh(&ctx, *r.cset, cfg.maxVertsPerPoly, *r.pmesh)) return Fail(error, "cannot build polygons");
    r.dmesh = rcAllocPolyMeshDetail();
    if (!r.dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *r.pmesh, *r.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *r.dmesh))
        return Fail(error, "cannot build the detail mesh");
    if (r.pmesh->npolys == 0) return true;
    if (r.pmesh->nverts >= 0xffff) return Fail(error, "too many vertices for one tile");
    // More would not fit the polygon bits that MAX_TILE_POLYS reserves in a reference.
    if (r.pmesh->npolys > MAX_TILE_POLYS) return Fail(error, "too many polygons for one tile");

    for (int i = 0; i < r.pmesh->npolys; ++i) {
        // Back to the engine's numbers: Recast area 3 is area 2 again and gets flag 1 << 2 = 4,
        // the bit that an area mask passed to FillFilter selects.
        const int area = r.pmesh->areas[i] == RC_NULL_AREA ? 0 : r.pmesh->areas[i] - 1;
        r.pmesh->areas[i] = static_cast<unsigned char>(area);
        r.pmesh->flags[i] = static_cast<unsigned short>(1u << area);
    }

    // Zeroed, so the tile has no off-mesh connections.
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
    params.tileX = work.x;
    // Detour lays its tiles out on the x/z plane and calls the second axis y.
    params.tileY = work.z;
    params.tileLayer = 0;
    // Recast has already taken the border off the contours, so these bounds are those of the tile
    // itself and meet the neighbours' edges.
    rcVcopy(params.bmin, r.pmesh->bmin);
    rcVcopy(params.bmax, r.pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) return Fail(error, "cannot create the Detour data");
    // Moved into a vector so that the tile can be shared between the cache and several sets;
    // Detour's own buffer has to go back through dtFree.
    out.data.assign(data, data + dataSize);
    dtFree(data);
    out.polygons = r.pmesh->npolys;
    out.vertices = r.pmesh->nverts;
    return true;
}

}  // namespace

NavMeshData::NavMeshData(dtNavMesh* mesh, dtNavMeshQuery* query, const NavTileLayout& layout)
    : navMesh(mesh), navQuery(query), tileLayout(layout) {}

NavMeshData::~NavMeshData() {
    // The query points into the mesh, so it goes first.
    dtFreeNavMeshQuery(navQuery);
    dtFreeNavMesh(navMesh);
}

// Makes an empty mesh; TakeTiles fills it. The origin stays at 0, so tile x begins at x *
// tileSize, just as BuildTile places it.
std::unique_ptr<NavMeshData> NavMeshData::Create(const NavTileLayout& layout, std::string* error) {
    dtNavMeshParams params{};
    params.tileWidth = layout.tileSize;
    params.tileHeight = layout.tileSize;
    params.maxTiles = MAX_TILES;
    params.maxPolys = MAX_TILE_POLYS;
    dtNavMesh* mesh = dtAllocNavMesh();
    if (!mesh || dtStatusFailed(mesh->init(&params))) {
        // init may have failed on a mesh that was allocated; freeing null is harmless.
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
    return std::unique_ptr<NavMeshData>(new NavMeshData(mesh, query, layout));
}

// Walks the live tiles and the set together, both in TileBefore order, and returns how many tiles
// changed. With A, B, C live and a set of A, a new B, and D, it keeps A, replaces B, drops C and
// adds D, giving 3. A set with another layout changes nothing and returns 0.
int NavMeshData::TakeTiles(const NavTileSet& set) {
    if (!(set.layout == tileLayout)) return 0;
    std::vector<Live> next;
    next.reserve(set.tiles.size());
    int changed = 0;
    size_t old = 0;
    auto drop = [&](const Live& l) {
        navMesh->removeTile(l.ref, nullptr, nullptr);
        ++changed;
    };
    for (const auto& tile : set.tiles) {
        while (old < live.size() && TileBefore(live[old].x, live[old].z, tile->x, tile->z)) drop(live[old++]);
        if (old < live.size() && live[old].x == tile->x && live[old].z == tile->z) {
            if (live[old].hash == tile->hash) {
                next.push_back(live[old++]);
                continue;
            }
            drop(live[old++]);
            --changed;   // a replacement counts once
        }
        // The mesh links its tiles through the data it is given, so each gets a copy of its own.
        auto* copy = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile->data.size()), DT_ALLOC_PERM));
        if (!copy) continue;
        std::memcpy(copy, tile->data.data(), tile->data.size());
        dtTileRef ref = 0;
        // DT_TILE_FREE_DATA hands the copy to the mesh, which frees it when the tile is removed.
        // When adding fails the copy is still ours, hence the dtFree below.
        if (dtStatusFailed(navMesh->addTile(copy, static_cast<int>(tile->data.size()), DT_TILE_FREE_DATA, 0, &ref))) {
            dtFree(copy);
            Log::ErrorF("[Navigation]: the tile at {}, {} could not be added", tile->x, tile->z);
            ++changed;
            continue;
        }
        // A tile that could not be added gets no entry here, so the next call tries it again.
        next.push_back({tile->x, tile->z, tile->hash, static_cast<uint32_t>(ref)});
        ++changed;
    }
    while (old < live.size()) drop(live[old++]);
    live = std::move(next);
    buildStats = set.stats;
    // The set's statistics already hold these totals, so they restart from zero before being
    // summed.
    buildStats.polygonCount = 0;
    buildStats.vertexCount = 0;
    for (const auto& tile : set.tiles) {
        buildStats.polygonCount += tile->polygons;
        buildStats.vertexCount += tile->vertices;
    }
    return changed;
}

// Bit a of the mask admits area a, so ALL_AREAS becomes 0xffff. Costs are read from the table on
// each call, so a changed cost affects the next query without rebuilding a tile.
void NavMeshData::FillFilter(dtQueryFilter& filter, int areaMask) {
    filter.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
    filter.setExcludeFlags(0);
    const auto& table = NavAreas::Table();
    for (int a = 0; a < MAX_AREAS; ++a) filter.setAreaCost(a, table[a].cost);
}

bool NavMeshData::SamplePosition(const glm::vec3& position, float maxDistance, int areaMask, NavSampleHit& hit) const {
    // The negated comparison also turns away a NaN distance; a mask without any of the low 16 bits
    // can match no polygon.
    if (!(maxDistance >= 0.0f) || (areaMask & 0xffff) == 0) return false;
    dtQueryFilter filter;
    FillFilter(filter, areaMask);
    const float ext[3] = {maxDistance, maxDistance, maxDistance};
    const float center[3] = {position.x, position.y, position.z};
    dtPolyRef ref = 0;
    float nearest[3];
    // Finding nothing is not a failure to Detour: it succeeds and leaves the reference at 0.
    if (dtStatusFailed(navQuery->findNearestPoly(center, ext, &filter, &ref, nearest)) || ref == 0) return false;
    const glm::vec3 p(nearest[0], nearest[1], nearest[2]);
    const float d = glm::length(p - position);
    // The search covers a box, whose corners lie farther away than maxDistance. With maxDistance
    // 1, a point 0.8 away in both x and z is inside the box but 1.13 away, so it is refused.
    if (d > maxDistance) return false;
    unsigned char area = 0;
    navMesh->getPolyArea(ref, &area);
    hit.position = p;
    hit.distance = d;
    hit.mask = 1 << area;
    hit.polygon = ref;
    return true;
}

// Length of the route in world units, or -1 when there is none. Area costs decide which route is
// taken but do not scale the result.
float NavMeshData::PathLength(const glm::vec3& from, const glm::vec3& to, int areaMask) const {
    dtQueryFilter filter;
    FillFilter(filter, areaMask);
    const float ext[3] = {2.0f, 2.0f, 2.0f};
    const float a[3] = {from.x, from.y, from.z}, b[3] = {to.x, to.y, to.z};
    dtPolyRef ra = 0, rb = 0;
    float pa[3], pb[3];
    // The status can be ignored: a failed search leaves the reference at 0, which is checked
    // below.
    navQuery->findNearestPoly(a, ext, &filter, &ra, pa);
    navQuery->findNearestPoly(b, ext, &filter, &rb, pb);
    if (!ra || !rb) return -1.0f;
    constexpr int MAX_PATH = 1024;
    std::vector<dtPolyRef> path(MAX_PATH);
    int n = 0;
    const dtStatus st = navQuery->findPath(ra, rb, pa, pb, &filter, path.data(), &n, MAX_PATH);
    // For a goal out of reach Detour still succeeds, with a path to the nearest polygon it got to.
    // Checking the last polygon rejects that, and also a path cut off at MAX_PATH.
    if (dtStatusFailed(st) || n == 0 || path[n - 1] != rb) return -1.0f;
    std::vector<float> straight(MAX_PATH * 3);
    int ns = 0;
    navQuery->findStraightPath(pa, pb, path.data(), n, straight.data(), nullptr, nullptr, &ns, MAX_PATH);
    float len = 0.0f;
    // Adds up the straight pieces between corners: (0,0,0), (3,0,4), (3,0,10) give 5 + 6 = 11. A
    // single corner gives 0.
    for (int i = 1; i < ns; ++i)
        len += glm::length(glm::vec3(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]) -
                           glm::vec3(straight[i * 3 - 3], straight[i * 3 - 2], straight[i * 3 - 1]));
    return len;
}

std::unique_ptr<NavTileSet> BuildNavTiles(const NavBuildInput& input, NavTileCache* cache, std::string* error,
                                          const std::function<void()>& pause) {
    const auto started = std::chrono::steady_clock::now();
    const NavBuildSettings& s = input.settings;
    // The negated comparisons refuse NaN, and the sum is finite only if none of its terms is
    // infinite or NaN, so one test covers all the settings.
    if (!(s.cellSize >= 0.01f) || !(s.cellHeight >= 0.01f) || !(s.agentHeight > 0.0f) || !(s.agentRadius >= 0.0f) ||
        !std::isfinite(s.cellSize + s.cellHeight + s.agentHeight + s.agentRadius + s.agentMaxClimb + s.agentMaxSlope +
                       s.minRegionArea + s.maxEdgeLength + s.maxSimplificationError)) {
        Fail(error, "bad build settings");
        return nullptr;
    }

    TriangleSoup soup;
    // Capping the slope at 89.9 degrees keeps the cosine above 0, so a vertical wall, with n.y =
    // 0, does not count as walkable.
    soup.walkableCos = std::cos(glm::radians(std::clamp(s.agentMaxSlope, 0.0f, 89.9f)));
    for (const auto& b : input.boxes) soup.AddBox(b);
    for (const auto& m : input.meshes) soup.AddMesh(m);
    if (soup.tris.empty()) {
        Fail(error, NOTHING_WALKABLE);
        return nullptr;
    }

    TileSettings ts;
    ts.s = &s;
    rcConfig& cfg = ts.cfg;
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Rounded so that the agent is never taken for smaller or more agile than it is. With cells of
    // 0.2, a height of 1.9 becomes 10 cells, a climb of 0.5 becomes 2 and a radius of 0.5 becomes
    // 3.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / cfg.cs);
    cfg.maxSimplificationError = s.maxSimplificationError;
    // Areas count cells: with cellSize 0.25, an area of 2 is 32 cells and the merge limit of 20 is
    // 320.
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs));
    cfg.mergeRegionArea = static_cast<int>(20.0f / (cfg.cs * cfg.cs));
    // The most corners Detour accepts in a polygon.
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    cfg.tileSize = TILE_CELLS;
    // Erosion also eats inwards from the edge of the grid by the agent's radius; a border wider
    // than that keeps the loss outside the tile.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.width;
    ts.tileSize = static_cast<float>(TILE_CELLS) * cfg.cs;
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;

    // Bounds of what is built only: a mesh may carry vertices that no kept triangle uses.
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (int v : soup.tris) {
        const glm::vec3 p(soup.verts[v * 3], soup.verts[v * 3 + 1], soup.verts[v * 3 + 2]);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    int gridWidth = 0, gridHeight = 0;
    {
        float bmin[3] = {lo.x - border, lo.y, lo.z - border}, bmax[3] = {hi.x + border, hi.y, hi.z + border};
        rcCalcGridSize(bmin, bmax, cfg.cs, &gridWidth, &gridHeight);
    }
    // The product is taken in 64 bits, as it could overflow an int. With cells of 0.2, the limit
    // is reached by an area of 800 by 800 units.
    if (static_cast<long long>(gridWidth) * gridHeight > 16'000'000LL) {
        Fail(error, "sources span too great an area for the cell size");
        return nullptr;
    }

    // Which tiles each triangle and obstacle reaches, borders included.
    auto range = [&](float a0, float a1, int& t0, int& t1) {
        // Widened by the border, because a tile also needs the geometry just outside it. With
        // tiles of 10 and a border of 1, a triangle from x 10.5 to 12 goes to tiles 0 and 1.
        // floor, unlike a cast, puts -0.5 into tile -1.
        t0 = static_cast<int>(std::floor((a0 - border) / ts.tileSize));
        t1 = static_cast<int>(std::floor((a1 + border) / ts.tileSize));
    };
    std::vector<TileWork> work;
    std::unordered_map<uint64_t, size_t> workIndex;
    auto tileAt = [&](int x, int z) -> TileWork& {
        // The map stores positions rather than pointers because work moves as it grows; for the
        // same reason the returned reference holds only until the next call.
        auto [it, added] = workIndex.try_emplace(TileKey(x, z), work.size());
        if (added) {
            work.emplace_back();
            work.back().x = x;
            work.back().z = z;
        }
        return work[it->second];
    };
    const size_t triangleCount = soup.tris.size() / 3;
    for (size_t t = 0; t < triangleCount; ++t) {
        glm::vec2 tlo(1e30f), thi(-1e30f);
        for (int k = 0; k < 3; ++k) {
            const int v = soup.tris[t * 3 + k];
            const glm::vec2 p(soup.verts[v * 3], soup.verts[v * 3 + 2]);
            tlo = glm::min(tlo, p);
            thi = glm::max(thi, p);
        }
        int x0, x1, z0, z1;
        range(tlo.x, thi.x, x0, x1);
        range(tlo.y, thi.y, z0, z1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) tileAt(x, z).tris.push_back(static_cast<int>(t));
        if (work.size() > static_cast<size_t>(MAX_TILES)) {
            Fail(error, "sources cover too many tiles");
            return nullptr;
        }
    }
    const std::vector<Footprint> footprints = Footprints(input.obstacles, cfg.cs);
    for (size_t f = 0; f < footprints.size(); ++f) {
        int x0, x1, z0, z1;
        range(footprints[f].lo.x, footprints[f].hi.x, x0, x1);
        range(footprints[f].lo.y, footprints[f].hi.y, z0, z1);
        // Only tiles with something to walk on care.
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                if (auto it = workIndex.find(TileKey(x, z)); it != workIndex.end())
                    work[it->second].footprints.push_back(static_cast<int>(f));
    }
    // From here the positions in workIndex no longer match, so it must not be used after the sort.
    std::sort(work.begin(), work.end(), [](const TileWork& a, const TileWork& b) { return TileBefore(a.x, a.z, b.x, b.z); });

    // Each tile's hash starts from this one, so changing any setting rebuilds all tiles. Area
    // costs are not part of it, since queries read them directly.
    Hasher settingsHash;
    for (float f : {s.cellSize, s.cellHeight, s.agentHeight, s.agentRadius, s.agentMaxClimb, s.agentMaxSlope,
                    s.minRegionArea, s.maxEdgeLength, s.maxSimplificationError})
        settingsHash.Add(f);
    settingsHash.Add(TILE_CELLS);

    auto set = std::make_unique<NavTileSet>();
    set->layout.tileSize = ts.tileSize;
    const bool reuse = cache && cache->layout == set->layout;
    std::vector<std::shared_ptr<const NavTile>> built;
    built.reserve(work.size());
    // Moves only forward through the cached tiles, as both lists are in the same order.
    size_t old = 0;
    PausingContext ctx(pause);
    for (const TileWork& w : work) {
        Hasher h = settingsHash;
        h.Add(w.x);
        h.Add(w.z);
        for (int t : w.tris) {
            for (int k = 0; k < 3; ++k) {
                const int v = soup.tris[static_cast<size_t>(t) * 3 + k];
                for (int c = 0; c < 3; ++c) h.Add(soup.verts[static_cast<size_t>(v) * 3 + c]);
            }
            // Included so that a surface given another area rebuilds its tiles even when nothing
            // has moved.
            h.Add(static_cast<int>(soup.areas[static_cast<size_t>(t)]));
        }
        for (int f : w.footprints) {
            const Footprint& fp = footprints[static_cast<size_t>(f)];
            for (float c : fp.poly) h.Add(c);
            h.Add(fp.ymin);
            h.Add(fp.ymax);
        }
        std::shared_ptr<const NavTile> tile;
        if (reuse) {
            const auto& before = cache->tiles;
            while (old < before.size() && TileBefore(before[old]->x, before[old]->z, w.x, w.z)) ++old;
            if (old < before.size() && before[old]->x == w.x && before[old]->z == w.z && before[old]->hash == h.h)
                tile = before[old];
        }
        if (!tile) {
            if (pause) pause();
            auto fresh = std::make_shared<NavTile>();
            fresh->x = w.x;
            fresh->z = w.z;
            fresh->hash = h.h;
            // Leaves before the cache is written, so after a failed build it still holds the
            // earlier tiles.
            if (!BuildTile(ctx, soup, footprints, w, ts, *fresh, error)) return nullptr;
            ++set->stats.tilesBuilt;
            tile = std::move(fresh);
        }
        // Empty tiles stay out of the set but go into the cache, so a spot with nothing to walk on
        // is not built again each time.
        if (!tile->data.empty()) set->tiles.push_back(tile);
        built.push_back(std::move(tile));
    }
    // Updated even when the set turns out empty below. The tiles are in work order, which the next
    // build's lookup depends on.
    if (cache) {
        cache->layout = set->layout;
        cache->tiles = std::move(built);
    }
    if (set->tiles.empty()) {
        Fail(error, NOTHING_WALKABLE);
        return nullptr;
    }
    NavBuildStats& st = set->stats;
    // Counts tiles with polygons, reused ones included, whereas tilesBuilt counts those built in
    // this call, empty ones included.
    st.tileCount = static_cast<int>(set->tiles.size());
    for (const auto& tile : set->tiles) {
        st.polygonCount += tile->polygons;
        st.vertexCount += tile->vertices;
    }
    st.gridWidth = gridWidth;
    st.gridHeight = gridHeight;
    st.buildMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    return set;
}

// One-off build: without a cache every tile is built, then all are added to a fresh mesh. Returns
// null, with the reason in error, when building the tiles or creating the mesh fails.
std::unique_ptr<NavMeshData> BuildNavMeshData(const NavBuildInput& input, std::string* error,
                                              const std::function<void()>& pause) {
    std::unique_ptr<NavTileSet> tiles = BuildNavTiles(input, nullptr, error, pause);
    if (!tiles) return nullptr;
    std::unique_ptr<NavMeshData> mesh = NavMeshData::Create(tiles->layout, error);
    if (mesh) mesh->TakeTiles(*tiles);
    return mesh;
}

}  // namespace engine::nav
