/*
 * Builds triangle meshes in memory, from generated primitives or OBJ text, and copies them to GL
 * buffers on demand. Most solids are collected as a Soup and pass through Flatten, which gives
 * them faceted normals and consistent winding; Plane and Quad write their vertices directly. A
 * Mesh takes the finished MeshData, computes its bounds and touches GL only in Upload, which runs
 * again after SetData or ReleaseGL has marked it dirty. Live meshes are registered so that their
 * GL objects can be dropped together, and two caches share primitives and loaded assets between
 * callers.
 */
#include "engine/render/mesh.h"

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/render/gl.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <tuple>
#include <sstream>
#include <unordered_set>

namespace engine {

// Each channel is clamped to 0..1 and rounded to a byte, with red lowest. (1, 0.5, 0, 1) gives
// 255, 128, 0, 255, packed as 0xff0080ff.
uint32_t PackColor(const glm::vec4& c) {
    auto b = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

static uint32_t MulColor(uint32_t a, uint32_t b) {
    uint32_t r = 0;
    for (int s = 0; s < 32; s += 8) {
        uint32_t x = (a >> s) & 0xff, y = (b >> s) & 0xff;
        // Adding 127 before the division rounds to nearest, so white (255) leaves the other factor
        // unchanged; 128 times 128 gives 16511 / 255 = 64.
        r |= ((x * y + 127) / 255) << s;
    }
    return r;
}

void MeshData::Append(const MeshData& o, const glm::mat4& m, uint32_t color) {
    // The inverse transpose keeps normals perpendicular to their surface under non-uniform scale.
    // It needs an invertible 3x3 part, so no axis of M may be scaled to zero.
    glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(m)));
    bool flip = glm::determinant(glm::mat3(m)) < 0.0f;   // mirrored: keep faces facing out
    // Taken before any vertex is added, because the other mesh's indices start at 0: appended to 8
    // vertices, its index 2 becomes 10.
    uint32_t base = uint32_t(vertices.size());
    for (const Vertex& v : o.vertices) {
        Vertex w = v;
        w.position = glm::vec3(m * glm::vec4(v.position, 1.0f));
        w.normal = glm::normalize(n * v.normal);
        w.color = MulColor(v.color, color);
        vertices.push_back(w);
    }
    // Mirroring reverses the winding, so the last two corners of each triangle are swapped back
    // when flip is set. One or two leftover indices at the end are ignored.
    for (size_t i = 0; i + 2 < o.indices.size(); i += 3) {
        indices.push_back(base + o.indices[i]);
        indices.push_back(base + o.indices[flip ? i + 2 : i + 1]);
        indices.push_back(base + o.indices[flip ? i + 1 : i + 2]);
    }
}

void MeshData::Bounds(glm::vec3& mn, glm::vec3& mx) const {
    if (vertices.empty()) {
        // An empty mesh gets a zero-sized box at the origin, so callers never read uninitialised
        // bounds.
        mn = mx = glm::vec3(0.0f);
        return;
    }
    mn = mx = vertices[0].position;
    for (const Vertex& v : vertices) {
        mn = glm::min(mn, v.position);
        mx = glm::max(mx, v.position);
    }
}

const char* PrimitiveName(PrimitiveType t) {
    switch (t) {
        case PrimitiveType::Box: return "Box";
        case PrimitiveType::Cylinder: return "Cylinder";
        case PrimitiveType::Sphere: return "Sphere";
        case PrimitiveType::Capsule: return "Capsule";
        case PrimitiveType::Cone: return "Cone";
        case PrimitiveType::Plane: return "Plane";
        case PrimitiveType::Quad: return "Quad";
    }
    return "?";
}

bool PrimitiveFromName(const std::string& name, PrimitiveType& out) {
    // Relies on the enum running without gaps from 0 to Quad. A type added after Quad would also
    // have to move this limit, the size of sharedPrimitives and the range check in PrimitiveMesh.
    // OUT is left alone when no name matches.
    for (int i = 0; i <= int(PrimitiveType::Quad); ++i) {
        if (name == PrimitiveName(PrimitiveType(i))) {
            out = PrimitiveType(i);
            return true;
        }
    }
    return false;
}

namespace primitives {
namespace {

// Smooth-shaded indexed surface with outward hints; Flatten turns it into faceted triangles,
// choosing the winding so that front faces are clockwise seen from outside (left-handed).
struct Soup {
    std::vector<glm::vec3> p;
    // A rough outward direction per point. Flatten uses only the sign of its dot product with the
    // face normal, so it need not be exact or of unit length.
    std::vector<glm::vec3> hint;
    std::vector<glm::vec2> uv;
    std::vector<uint32_t> idx;
    uint32_t Add(glm::vec3 pos, glm::vec3 out, glm::vec2 t) {
        p.push_back(pos);
        hint.push_back(out);
        uv.push_back(t);
        return uint32_t(p.size() - 1);
    }
    void Tri(uint32_t a, uint32_t b, uint32_t c) { idx.insert(idx.end(), {a, b, c}); }
    // Splits along the a-c diagonal; the corners must go round the quad in order, but either
    // direction works because Flatten corrects the winding.
    void QuadIdx(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
};

MeshData Flatten(const Soup& s) {
    MeshData m;
    m.vertices.reserve(s.idx.size());
    m.indices.reserve(s.idx.size());
    // Corners that agree in position, face normal and uv are shared: the vertex stage is the
    // software rasteriser's cost that grows with instance count.
    std::map<std::tuple<float, float, float, float, float, float, float, float>, uint32_t> seen;
    // Emits one corner. The map offers the next free vertex index, which is kept only when the key
    // is new; otherwise the index of the matching earlier vertex is reused.
    auto corner = [&](uint32_t k, glm::vec3 n) {
        auto key = std::make_tuple(s.p[k].x, s.p[k].y, s.p[k].z, n.x, n.y, n.z, s.uv[k].x, s.uv[k].y);
        auto [it, added] = seen.try_emplace(key, uint32_t(m.vertices.size()));
        if (added) m.vertices.push_back(Vertex{s.p[k], n, s.uv[k], 0xffffffffu});
        m.indices.push_back(it->second);
    };
    for (size_t i = 0; i + 2 < s.idx.size(); i += 3) {
        uint32_t a = s.idx[i], b = s.idx[i + 1], c = s.idx[i + 2];
        glm::vec3 n = glm::cross(s.p[b] - s.p[a], s.p[c] - s.p[a]);
        float len = glm::length(n);
        // The cross product's length is twice the triangle's area, so this also protects the
        // division below from zero.
        if (len < 1e-9f) continue;   // degenerate (sphere poles)
        n /= len;
        glm::vec3 h = s.hint[a] + s.hint[b] + s.hint[c];
        // The normal points against the summed hints, so the triangle faces inwards. Swapping two
        // corners reverses the winding, and the normal is negated to stay in step with it.
        if (glm::dot(n, h) < 0.0f) {
            std::swap(b, c);
            n = -n;
        }
        // Quantise so the two triangles of a flat quad agree exactly on their normal.
        n = glm::round(n * 4096.0f) / 4096.0f;
        corner(a, n);
        corner(b, n);
        corner(c, n);
    }
    return m;
}

// A lathe: rings of (radius, y) profile points around Y; caps are closed where radius is 0.
MeshData Lathe(const std::vector<glm::vec2>& profile, int segments, bool capBottom, bool capTop) {
    Soup s;
    int rings = int(profile.size());
    std::vector<uint32_t> grid;
    for (int r = 0; r < rings; ++r) {
        // The last column repeats the first one's position so that u can reach 1 at the seam;
        // sharing the column would squeeze the whole texture backwards into the last segment.
        for (int k = 0; k <= segments; ++k) {
            float a = glm::two_pi<float>() * float(k) / float(segments);
            glm::vec3 dir(std::cos(a), 0.0f, std::sin(a));
            glm::vec3 pos = dir * profile[r].x + glm::vec3(0, profile[r].y, 0);
            // On the axis there is no radial direction, so poles and tips hint up or down by the
            // sign of their height.
            glm::vec3 out = profile[r].x > 1e-6f ? dir : glm::vec3(0, profile[r].y >= 0 ? 1.0f : -1.0f, 0);
            grid.push_back(s.Add(pos, out, {float(k) / segments, float(r) / std::max(1, rings - 1)}));
        }
    }
    for (int r = 0; r + 1 < rings; ++r) {
        for (int k = 0; k < segments; ++k) {
            // Each ring holds segments + 1 points. With 16 segments, r = 1 and k = 2 give a = 19,
            // b = 20, c = 37 and d = 36. Where a ring has radius 0, one triangle of each quad
            // collapses and Flatten drops it.
            uint32_t a = grid[r * (segments + 1) + k], b = grid[r * (segments + 1) + k + 1];
            uint32_t c = grid[(r + 1) * (segments + 1) + k + 1], d = grid[(r + 1) * (segments + 1) + k];
            s.QuadIdx(a, b, c, d);
        }
    }
    // A cap adds its own points instead of reusing the ring, because it needs vertical hints and a
    // disc-shaped uv layout around (0.5, 0.5). A ring of radius 0 is already closed and gets none.
    auto cap = [&](int r, float ny) {
        if (profile[r].x < 1e-6f) return;
        glm::vec3 up(0, ny, 0);
        uint32_t centre = s.Add(glm::vec3(0, profile[r].y, 0), up, {0.5f, 0.5f});
        std::vector<uint32_t> rim;
        for (int k = 0; k <= segments; ++k) {
            float a = glm::two_pi<float>() * float(k) / float(segments);
            rim.push_back(s.Add(glm::vec3(std::cos(a) * profile[r].x, profile[r].y, std::sin(a) * profile[r].x), up,
                                {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}));
        }
        for (int k = 0; k < segments; ++k) s.Tri(centre, rim[k], rim[k + 1]);
    };
    // Ring 0 is taken as the bottom, so profiles must be listed from low to high y for the cap
    // hints to point outwards.
    if (capBottom) cap(0, -1.0f);
    if (capTop) cap(rings - 1, 1.0f);
    return Flatten(s);
}

}  // namespace

MeshData Box() {
    Soup s;
    const glm::vec3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (glm::vec3 n : axes) {
        // The helper axis must not be parallel to the normal, or the cross product would be zero.
        // For n = (1, 0, 0), u is (0, 1, 0) and v is (0, 0, 1), so the face lies at x = 0.5 with y
        // and z at ±0.5. The finished box has 24 vertices and 36 indices, as faces do not share
        // corners.
        glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        glm::vec3 v = glm::cross(n, u);
        glm::vec3 c = n * 0.5f;
        uint32_t a = s.Add(c - u * 0.5f - v * 0.5f, n, {0, 0});
        uint32_t b = s.Add(c + u * 0.5f - v * 0.5f, n, {1, 0});
        uint32_t d = s.Add(c + u * 0.5f + v * 0.5f, n, {1, 1});
        uint32_t e = s.Add(c - u * 0.5f + v * 0.5f, n, {0, 1});
        s.QuadIdx(a, b, d, e);
    }
    return Flatten(s);
}

MeshData Cylinder(int segments) {
    segments = std::max(3, segments);
    return Lathe({{0.5f, -1.0f}, {0.5f, 1.0f}}, segments, true, true);
}

MeshData Sphere(int segments, int rings) {
    segments = std::max(3, segments);
    // With fewer than two rings the profile would consist of the two poles alone and enclose
    // nothing.
    rings = std::max(2, rings);
    std::vector<glm::vec2> profile;
    for (int r = 0; r <= rings; ++r) {
        // Runs from the south pole at -90 degrees to the north pole at +90; 10 rings give 11
        // profile points, 18 degrees apart.
        float a = -glm::half_pi<float>() + glm::pi<float>() * float(r) / float(rings);
        profile.push_back({0.5f * std::cos(a), 0.5f * std::sin(a)});
    }
    // The cosine at ±90 degrees is not exactly zero in floats; forcing it makes every point of a
    // pole ring coincide, so its collapsed triangles are removed.
    profile.front().x = profile.back().x = 0.0f;
    return Lathe(profile, segments, false, false);
}

MeshData Capsule(int segments, int rings) {
    segments = std::max(3, segments);
    // Rounds down to an even count (7 becomes 6) so that one step lands exactly on the equator,
    // which the test for the straight part below depends on.
    rings = std::max(2, rings / 2 * 2);
    std::vector<glm::vec2> profile;
    for (int r = 0; r <= rings; ++r) {
        float a = -glm::half_pi<float>() + glm::pi<float>() * float(r) / float(rings);
        // The lower hemisphere moves down by 0.5 and the upper one up by 0.5, giving a total
        // height of 2. With 8 rings the equator is r = 4, and doubling it makes 10 profile points.
        float y = 0.5f * std::sin(a) + (r * 2 < rings ? -0.5f : 0.5f);
        if (r * 2 == rings) {   // the equator twice: the straight middle part
            profile.push_back({0.5f, -0.5f});
            y = 0.5f;
        }
        profile.push_back({0.5f * std::cos(a), y});
    }
    profile.front().x = profile.back().x = 0.0f;
    return Lathe(profile, segments, false, false);
}

MeshData Cone(int segments) {
    segments = std::max(3, segments);
    // The tip has radius 0 and closes itself, so only the base is capped.
    return Lathe({{0.5f, -0.5f}, {0.0f, 0.5f}}, segments, true, false);
}

MeshData Plane(int cells) {
    // The upper limit keeps the grid to 1025 × 1025 points, about 1.05 million vertices.
    cells = std::clamp(cells, 1, 1024);
    MeshData m;
    for (int z = 0; z <= cells; ++z) {
        for (int x = 0; x <= cells; ++x) {
            float u = float(x) / cells, v = float(z) / cells;
            m.vertices.push_back(Vertex{{-5.0f + 10.0f * u, 0.0f, -5.0f + 10.0f * v}, {0, 1, 0}, {u, v}, 0xffffffffu});
        }
    }
    for (int z = 0; z < cells; ++z) {
        for (int x = 0; x < cells; ++x) {
            // Rows are cells + 1 points long. With 2 cells, x = 1 and z = 0 give a = 1, b = 2, c =
            // 4 and d = 5. Neighbouring cells share these vertices because all normals are the
            // same.
            uint32_t a = z * (cells + 1) + x, b = a + 1, c = a + cells + 1, d = c + 1;
            // Clockwise seen from above (+Y) in a left-handed frame.
            m.indices.insert(m.indices.end(), {a, c, d, a, d, b});
        }
    }
    return m;
}

MeshData Quad() {
    MeshData m;
    m.vertices = {Vertex{{-0.5f, -0.5f, 0}, {0, 0, -1}, {0, 0}, 0xffffffffu},
                  Vertex{{0.5f, -0.5f, 0}, {0, 0, -1}, {1, 0}, 0xffffffffu},
                  Vertex{{0.5f, 0.5f, 0}, {0, 0, -1}, {1, 1}, 0xffffffffu},
                  Vertex{{-0.5f, 0.5f, 0}, {0, 0, -1}, {0, 1}, 0xffffffffu}};
    m.indices = {0, 3, 2, 0, 2, 1};   // clockwise seen from -Z
    return m;
}

MeshData Make(PrimitiveType t) {
    switch (t) {
        case PrimitiveType::Box: return Box();
        case PrimitiveType::Cylinder: return Cylinder();
        case PrimitiveType::Sphere: return Sphere();
        case PrimitiveType::Capsule: return Capsule();
        case PrimitiveType::Cone: return Cone();
        case PrimitiveType::Plane: return Plane();
        case PrimitiveType::Quad: return Quad();
    }
    // Reached only by a number outside the enum, which becomes a box here as it does in
    // PrimitiveMesh.
    return Box();
}

}  // namespace primitives

// --- OBJ ----------------------------------------------------------------------------------------

bool ParseObj(const std::string& text, MeshData& out, std::string& error) {
    std::vector<glm::vec3> pos, nrm;
    std::vector<glm::vec2> tex;
    // Parsing fills this local mesh and moves it to OUT only at the end, so a failed parse leaves
    // the caller's data unchanged.
    MeshData m;
    uint32_t color = 0xffffffffu;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNo) + ": " + what;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // LoadObj reads in binary mode, so Windows line endings still carry their carriage return
        // here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream ls(line);
        std::string tag;
        if (!(ls >> tag) || tag[0] == '#') continue;
        if (tag == "v" || tag == "vn") {
            glm::vec3 v;
            // One infinite or NaN component makes the whole sum non-finite, so a single test
            // covers all three.
            if (!(ls >> v.x >> v.y >> v.z) || !std::isfinite(v.x + v.y + v.z)) return fail("bad " + tag);
            v.x = -v.x;   // authoring tools are right-handed; mirror X into our left-handed frame
            (tag == "v" ? pos : nrm).push_back(v);
        } else if (tag == "vt") {
            glm::vec2 t;
            if (!(ls >> t.x >> t.y) || !std::isfinite(t.x + t.y)) return fail("bad vt");
            tex.push_back(t);
        } else if (tag == "usemtl") {
            std::string name;
            ls >> name;
            // Back to white first, so a material without a colour suffix does not inherit the
            // previous one's colour.
            color = 0xffffffffu;
            auto hash = name.rfind('#');
            // Needs exactly six characters after the last '#'. "Wood#FF8000" parses to 0xFF8000,
            // and swapping red and blue into the vertex byte order with full alpha gives
            // 0xff0080ff. A character that is not a hex digit stops strtoul early and leaves the
            // colour white.
            if (hash != std::string::npos && name.size() - hash == 7) {
                char* end = nullptr;
                unsigned long rgb = std::strtoul(name.c_str() + hash + 1, &end, 16);
                if (*end == '\0') color = uint32_t(((rgb >> 16) & 0xff) | (rgb & 0xff00) | ((rgb & 0xff) << 16)) | 0xff000000u;
            }
        } else if (tag == "f") {
            std::vector<uint32_t> face;
            std::string corner;
            while (ls >> corner) {
                int vi = 0, ti = 0, ni = 0;
                // The fullest pattern is tried first, since a shorter one would also accept a
                // longer corner and lose its tail. "7//3" yields only one number from the first
                // pattern and then matches the second, leaving ti at 0, which means absent.
                if (std::sscanf(corner.c_str(), "%d/%d/%d", &vi, &ti, &ni) != 3 &&
                    std::sscanf(corner.c_str(), "%d//%d", &vi, &ni) != 2 &&
                    std::sscanf(corner.c_str(), "%d/%d", &vi, &ti) != 2 && std::sscanf(corner.c_str(), "%d", &vi) != 1)
                    return fail("bad face corner '" + corner + "'");
                // OBJ indices count from 1, and negative ones count back from the newest element:
                // with 8 positions, 1 becomes 0 and -1 becomes 7.
                auto resolve = [](int i, size_t n) { return i < 0 ? int(n) + i : i - 1; };
                vi = resolve(vi, pos.size());
                ti = ti ? resolve(ti, tex.size()) : -1;
                ni = ni ? resolve(ni, nrm.size()) : -1;
                // Checked against what has been read so far, so a face can only use elements that
                // appear above it. For ti and ni, -1 stands for absent and passes.
                if (vi < 0 || vi >= int(pos.size()) || ti >= int(tex.size()) || ni >= int(nrm.size()) ||
                    (ti < -1) || (ni < -1))
                    return fail("face index out of range");
                // Every face corner becomes its own vertex, without sharing. The zero normal marks
                // a corner that has none, to be filled in below.
                Vertex v{pos[vi], ni >= 0 ? nrm[ni] : glm::vec3(0), ti >= 0 ? tex[ti] : glm::vec2(0), color};
                face.push_back(uint32_t(m.vertices.size()));
                m.vertices.push_back(v);
            }
            if (face.size() < 3) return fail("face with fewer than three corners");
            // Faces without normals get their face normal. The mirror flips the winding to clockwise.
            glm::vec3 fn = glm::cross(m.vertices[face[1]].position - m.vertices[face[0]].position,
                                      m.vertices[face[2]].position - m.vertices[face[0]].position);
            // When the first three corners lie on a line the cross product is almost zero, and
            // normalising it would produce NaNs.
            if (glm::length(fn) > 1e-12f) fn = glm::normalize(fn);
            for (uint32_t k : face)
                if (glm::length(m.vertices[k].normal) < 1e-6f) m.vertices[k].normal = fn;
            // A face of n corners becomes n - 2 triangles around its first corner: five corners
            // give 0-1-2, 0-2-3 and 0-3-4. The fan covers the polygon correctly only if it is
            // convex.
            for (size_t k = 1; k + 1 < face.size(); ++k) m.indices.insert(m.indices.end(), {face[0], face[k], face[k + 1]});
        }
        // Tested after every line, so an oversized file stops early instead of being read to its
        // end.
        if (m.vertices.size() > 4'000'000) return fail("mesh too large");
    }
    if (m.indices.empty()) {
        error = "no faces";
        return false;
    }
    out = std::move(m);
    return true;
}

bool LoadObj(const std::string& path, MeshData& out, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot open file";
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    return ParseObj(ss.str(), out, error);
}

// --- GPU mesh -------------------------------------------------------------------------------------

namespace {
// Holds plain pointers and owns nothing; the constructor adds each mesh and the destructor removes
// it. As a function-local static it exists from the first call, whatever the initialisation order
// of globals.
std::unordered_set<Mesh*>& LiveMeshes() {
    static std::unordered_set<Mesh*> live;
    return live;
}
}  // namespace

Mesh::Mesh(MeshData d) {
    LiveMeshes().insert(this);
    SetData(std::move(d));
}

Mesh::~Mesh() {
    // Deletes GL objects only if an upload created them, so a mesh that was never drawn can be
    // destroyed without a context.
    ReleaseGL();
    LiveMeshes().erase(this);
}

void Mesh::ReleaseGL() {
    if (vaoId) glDeleteVertexArrays(1, &vaoId);
    if (vboId) glDeleteBuffers(1, &vboId);
    if (iboId) glDeleteBuffers(1, &iboId);
    vaoId = vboId = iboId = 0;
    // The capacities must fall to zero with the buffers, or the next Upload would write into new
    // buffers that have no storage yet.
    vboCapacity = iboCapacity = 0;
    dirty = true;
}

void Mesh::ReleaseAllGL() {
    for (Mesh* m : LiveMeshes()) m->ReleaseGL();
}

void Mesh::SetData(MeshData d) {
    cpu = std::move(d);
    cpu.Bounds(bmin, bmax);
    // Half the diagonal of the bounding box, which encloses every vertex but may be larger than
    // the tightest sphere; the unit box gives about 0.866.
    radius = glm::length(bmax - bmin) * 0.5f;
    dirty = true;
    // The constructor goes through here too, so a new mesh starts at version 1.
    ++dataVersion;
}

bool Mesh::Upload() {
    if (!dirty) return vaoId != 0;
    dirty = false;
    if (!vaoId) {
        glGenVertexArrays(1, &vaoId);
        glGenBuffers(1, &vboId);
        glGenBuffers(1, &iboId);
        // The vertex array records the attribute layout and the index buffer binding, so it must
        // be bound first; later uploads then only refresh the buffer contents.
        glBindVertexArray(vaoId);
        glBindBuffer(GL_ARRAY_BUFFER, vboId);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, iboId);
        const GLsizei stride = sizeof(Vertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, position));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, normal));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, uv));
        glEnableVertexAttribArray(3);
        // The normalised flag maps bytes 0..255 to 0..1 in the shader, and the four bytes are read
        // in memory order, which is why red is packed lowest.
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, (void*)offsetof(Vertex, color));
    } else {
        glBindVertexArray(vaoId);
        glBindBuffer(GL_ARRAY_BUFFER, vboId);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, iboId);
    }
    size_t vbytes = cpu.vertices.size() * sizeof(Vertex), ibytes = cpu.indices.size() * sizeof(uint32_t);
    // Storage is reallocated only to grow. A vertex takes 36 bytes, so going from 100 to 60
    // vertices rewrites the first 2160 of 3600 bytes; the stale tail is not referenced by the new
    // indices.
    if (vbytes > vboCapacity) {
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vbytes), cpu.vertices.data(), GL_STATIC_DRAW);
        vboCapacity = vbytes;
    } else if (vbytes) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vbytes), cpu.vertices.data());
    }
    if (ibytes > iboCapacity) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(ibytes), cpu.indices.data(), GL_STATIC_DRAW);
        iboCapacity = ibytes;
    } else if (ibytes) {
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(ibytes), cpu.indices.data());
    }
    // Unbound so that a later index buffer binding elsewhere does not change this mesh's vertex
    // array.
    glBindVertexArray(0);
    return true;
}

namespace {
std::shared_ptr<Mesh> sharedPrimitives[int(PrimitiveType::Quad) + 1];
std::map<std::string, std::shared_ptr<Mesh>> sharedAssets;
}  // namespace

std::shared_ptr<Mesh> PrimitiveMesh(PrimitiveType t) {
    // Data may hold any number for the enum: anything unknown is a box.
    if (int(t) < 0 || int(t) > int(PrimitiveType::Quad)) t = PrimitiveType::Box;
    auto& slot = sharedPrimitives[int(t)];
    // Built on first request and then handed to every caller, so calling SetData on the result
    // would change the shape for all its holders.
    if (!slot) slot = std::make_shared<Mesh>(primitives::Make(t));
    return slot;
}

std::shared_ptr<Mesh> LoadMeshAsset(const std::string& path) {
    // The key is the path as given, so a relative and an absolute spelling of one file are loaded
    // separately. A cached null from an earlier failure is returned here as well.
    auto it = sharedAssets.find(path);
    if (it != sharedAssets.end()) return it->second;
    std::string full = !path.empty() && path[0] == '/' ? path : Application::assetsPath() + path;
    MeshData data;
    std::string error;
    std::shared_ptr<Mesh> mesh;
    if (LoadObj(full, data, error)) mesh = std::make_shared<Mesh>(std::move(data));
    else Log::ErrorF("[Renderer]: Cannot load mesh {}: {}", path, error);
    sharedAssets[path] = mesh;   // remember failures too: one message per file
    return mesh;
}

void ReleaseSharedMeshes() {
    // Only the cache's references go: a mesh still held elsewhere keeps its GL objects until
    // ReleaseGL or its destructor. Clearing the assets also forgets failed loads, so those paths
    // are tried again.
    for (auto& p : sharedPrimitives) p.reset();
    sharedAssets.clear();
}

}  // namespace engine
