/*
 * Turns a binary glTF file into a flat list of nodes with drawable mesh parts, in the engine's
 * left-handed frame and with sRGB colours. LoadModel finds the file and caches the result per
 * path; ParseGlb wraps ParseGlbChecked, which checks the container, lets tinygltf parse it, then
 * walks the node tree. For nodes with a mesh, Converter builds the parts once per glTF mesh and
 * reads vertex data through Reader, which checks ranges before it touches a buffer. Failures
 * travel up as false plus one shared error string, to which outer levels add context.
 */
#include "engine/render/model.h"

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/render/tiny_gltf_config.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <unordered_map>

namespace engine {

namespace {

// The bytes are copied because P need not be aligned for a uint32_t. The caller makes sure that
// four bytes are there.
uint32_t ReadU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;   // glb is little-endian, like every platform we build for
}

// The container, checked before tinygltf sees it: its own check lets a BIN chunk claim 8 bytes
// past the end of the file.
bool CheckContainer(const uint8_t* data, size_t size, std::string& error) {
    if (size < 12 || std::memcmp(data, "glTF", 4) != 0) {
        error = "not a binary glTF file (no \"glTF\" header)";
        return false;
    }
    if (ReadU32(data + 4) != 2) {
        error = fmt::format("glTF version {} is not supported (only 2)", ReadU32(data + 4));
        return false;
    }
    // Held in 64 bits, as are the offsets below, so adding two 32-bit values from the file cannot
    // wrap round and slip past a comparison.
    const uint64_t length = ReadU32(data + 8);
    if (length > size || size < 20) {
        error = fmt::format("truncated: the header says {} bytes, the file has {}", length, size);
        return false;
    }
    // Chunks start after the 12-byte file header, each with an 8-byte header of its own. With a
    // length of 100, a first chunk of 80 bytes ends exactly at 12 + 8 + 80 = 100 and passes; one
    // of 81 is refused.
    uint64_t at = 12;
    bool first = true;
    while (at < length) {
        if (at + 8 > length) {
            error = "truncated inside a chunk header";
            return false;
        }
        const uint64_t chunk = ReadU32(data + at), type = ReadU32(data + at + 4);
        if (at + 8 + chunk > length) {
            error = fmt::format("truncated: a chunk of {} bytes runs past the end", chunk);
            return false;
        }
        if (first && type != 0x4E4F534Au) {
            error = "the first chunk is not JSON";
            return false;
        }
        first = false;
        at += 8 + chunk;
    }
    // Still set when the declared length is just the 12-byte header, so the loop never ran.
    if (first) {
        error = "no JSON chunk";
        return false;
    }
    return true;
}

// Images stay encoded until a material uses them; our own decoder reads them then.
bool KeepImageBytes(tinygltf::Image* image, const int, std::string*, std::string*, int, int, const unsigned char* bytes,
                    int size, void*) {
    // The bytes are copied because the pointer belongs to the loader. They are the encoded file,
    // not pixels, which is what ImageTexture later hands to DecodeImage.
    image->image.assign(bytes, bytes + size);
    image->as_is = true;
    return true;
}

// glTF colour factors and vertex colours are linear. Values outside 0..1 are clamped first, so an
// emissive factor of 3 becomes 1; a linear 0.5 comes out as about 0.735. Alpha must not go through
// here, as it is not a colour.
float ToSrgb(double linear) {
    const double c = std::clamp(linear, 0.0, 1.0);
    return float(c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055);
}

// glTF is right-handed; mirroring Z gives our left-handed frame with the same up and right.
// The mirror turns every triangle inside out, so each one's last two corners are swapped.
Vector3 Mirror(const Vector3& v) { return {v.x, v.y, -v.z}; }

// Reads accessors into plain vectors. It keeps references to the model and the error string, so
// both must outlive it, and after a false return the output vectors may be partly filled.
class Reader {
public:
    Reader(const tinygltf::Model& m, std::string& e) : gm(m), error(e) {}

    // Reads accessor INDEX as COMPONENTS floats per element (normalized integers scaled to 0..1).
    // Accepted types are checked by the caller through ALLOWED (component types).
    bool Floats(int index, const char* what, std::initializer_list<int> widths, std::initializer_list<int> allowed,
                std::vector<float>& out, int& width) {
        const tinygltf::Accessor* a = Accessor(index, what);
        if (!a) return false;
        width = tinygltf::GetNumComponentsInType(uint32_t(a->type));
        if (std::find(widths.begin(), widths.end(), width) == widths.end()) return Fail(what, "has the wrong type");
        if (std::find(allowed.begin(), allowed.end(), a->componentType) == allowed.end())
            return Fail(what, "has the wrong component type");
        // Without the flag an integer is a plain count, so a byte of 255 would mean 255.0 rather
        // than 1.0.
        if (a->componentType != TINYGLTF_COMPONENT_TYPE_FLOAT && !a->normalized)
            return Fail(what, "holds integers that are not normalized");
        const uint8_t* base;
        size_t stride;
        if (!Locate(*a, what, base, stride)) return false;
        const int csize = tinygltf::GetComponentSizeInBytes(uint32_t(a->componentType));
        out.resize(a->count * size_t(width));
        for (size_t i = 0; i < a->count; ++i)
            for (int c = 0; c < width; ++c) {
                // Stepping by the stride lets attributes be interleaved in one view. The values
                // are copied out because the file does not guarantee their alignment in memory.
                const uint8_t* p = base + i * stride + size_t(c * csize);
                float v = 0.0f;
                switch (a->componentType) {
                    case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&v, p, 4); break;
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: v = float(*p) / 255.0f; break;
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                        uint16_t s;
                        std::memcpy(&s, p, 2);
                        v = float(s) / 65535.0f;
                        break;
                    }
                    default: break;
                }
                // One NaN or infinity would spread into the bounds, and NaN would also break the
                // ordering that SortTrianglesTopDown relies on.
                if (!std::isfinite(v)) return Fail(what, "holds a number that is not finite");
                out[i * size_t(width) + size_t(c)] = v;
            }
        return true;
    }

    // Widens 8-, 16- and 32-bit indices to 32 bits. Whether they point at existing vertices is not
    // known here; Converter::Mesh checks that against the position count.
    bool Indices(int index, std::vector<uint32_t>& out) {
        const tinygltf::Accessor* a = Accessor(index, "indices");
        if (!a) return false;
        if (a->type != TINYGLTF_TYPE_SCALAR) return Fail("indices", "are not scalars");
        const uint8_t* base;
        size_t stride;
        if (!Locate(*a, "indices", base, stride)) return false;
        out.resize(a->count);
        for (size_t i = 0; i < a->count; ++i) {
            const uint8_t* p = base + i * stride;
            switch (a->componentType) {
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: out[i] = *p; break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    uint16_t s;
                    std::memcpy(&s, p, 2);
                    out[i] = s;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: std::memcpy(&out[i], p, 4); break;
                default: return Fail("indices", "have the wrong component type");
            }
        }
        return true;
    }

    // Returns false so that a check can record its message and leave in one statement.
    bool Fail(const char* what, const char* why) {
        error = fmt::format("{} {}", what, why);
        return false;
    }

private:
    const tinygltf::Accessor* Accessor(int index, const char* what) {
        if (index < 0 || size_t(index) >= gm.accessors.size()) {
            Fail(what, "name an accessor that does not exist");
            return nullptr;
        }
        const tinygltf::Accessor& a = gm.accessors[size_t(index)];
        if (a.sparse.isSparse) {
            Fail(what, "use a sparse accessor (not supported)");
            return nullptr;
        }
        // Refusing empty accessors here also keeps the count - 1 in Locate from wrapping round to
        // a huge number.
        if (a.count == 0) {
            Fail(what, "are empty");
            return nullptr;
        }
        return &a;
    }

    // Where element 0 is and how far apart elements are, after checking that every element lies
    // inside its buffer view and the view inside its buffer.
    bool Locate(const tinygltf::Accessor& a, const char* what, const uint8_t*& base, size_t& stride) {
        if (a.bufferView < 0 || size_t(a.bufferView) >= gm.bufferViews.size()) return Fail(what, "have no buffer view");
        const tinygltf::BufferView& v = gm.bufferViews[size_t(a.bufferView)];
        if (v.buffer < 0 || size_t(v.buffer) >= gm.buffers.size()) return Fail(what, "name a buffer that does not exist");
        const std::vector<unsigned char>& b = gm.buffers[size_t(v.buffer)].data;
        const int csize = tinygltf::GetComponentSizeInBytes(uint32_t(a.componentType));
        const int n = tinygltf::GetNumComponentsInType(uint32_t(a.type));
        if (csize <= 0 || n <= 0) return Fail(what, "have an unknown type");
        const uint64_t elem = uint64_t(csize) * uint64_t(n);
        // A stride of 0 in the file means tightly packed, so elements are then exactly their own
        // size apart.
        stride = v.byteStride ? v.byteStride : size_t(elem);
        if (stride < elem) return Fail(what, "have a stride smaller than an element");
        if (uint64_t(v.byteOffset) + uint64_t(v.byteLength) > b.size()) return Fail(what, "have a buffer view past the buffer's end");
        // Every element takes at least a byte, so a count past the view's length is refused before
        // it can overflow the product below.
        if (a.count > v.byteLength) return Fail(what, "run past their buffer view");
        // The last element needs only its own size, not a full stride. Ten positions of 12 bytes
        // at offset 12 with a stride of 32 need 12 + 32 × 9 + 12 = 312 bytes of the view; counting
        // ten full strides would refuse valid interleaved data.
        const uint64_t need = uint64_t(a.byteOffset) + uint64_t(stride) * (uint64_t(a.count) - 1) + elem;
        if (need > uint64_t(v.byteLength)) return Fail(what, "run past their buffer view");
        base = b.data() + v.byteOffset + a.byteOffset;
        return true;
    }

    const tinygltf::Model& gm;
    std::string& error;
};

// Lives for one parse. The maps make nodes that name the same mesh or image share one Mesh or
// Texture. They are std::map because Mesh hands out pointers to stored values, which must stay
// valid while more are added.
struct Converter {
    const tinygltf::Model& gm;
    std::string& error;
    std::map<int, std::shared_ptr<Texture>> textures;    // by glTF image
    std::map<int, std::vector<ModelPart>> meshes;        // by glTF mesh
    std::map<int, int> meshTriangles;

    // Null means untextured: for a reference that does not exist as well as for an image that
    // cannot be decoded. A bad image does not fail the model.
    std::shared_ptr<Texture> ImageTexture(int textureIndex) {
        if (textureIndex < 0 || size_t(textureIndex) >= gm.textures.size()) return nullptr;
        const int source = gm.textures[size_t(textureIndex)].source;
        if (source < 0 || size_t(source) >= gm.images.size()) return nullptr;
        auto it = textures.find(source);
        if (it != textures.end()) return it->second;
        std::shared_ptr<Texture> tex;
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        std::string why;
        const auto& bytes = gm.images[size_t(source)].image;
        if (!bytes.empty() && DecodeImage(std::vector<uint8_t>(bytes.begin(), bytes.end()), w, h, rgba, why))
            tex = std::make_shared<Texture>(w, h, Texture::Format::RGBA8, std::move(rgba));
        else
            Log::WarningF("[Renderer]: a model's image {} cannot be read ({}); drawn untextured", source,
                          bytes.empty() ? "no embedded data" : why);
        // A null result is stored too, so a broken image is decoded and logged once however many
        // materials use it.
        textures[source] = tex;
        return tex;
    }

    // One glTF mesh as our parts: primitives are grouped by texture and blend mode, each group
    // one mesh, so a node with several plain materials is still one draw.
    bool Mesh(int index, std::vector<ModelPart>*& out, int& triangles) {
        // The triangle count is kept beside the parts because the caller adds it again for each
        // node that uses the mesh.
        auto found = meshes.find(index);
        if (found != meshes.end()) {
            out = &found->second;
            triangles = meshTriangles[index];
            return true;
        }
        // INDEX must already be checked; ParseGlbChecked does so before it calls.
        const tinygltf::Mesh& m = gm.meshes[size_t(index)];
        struct Group {
            std::shared_ptr<Texture> texture;
            bool transparent;
            ShadingMode shading;
            MeshData data;
        };
        std::vector<Group> groups;
        int tris = 0;
        Reader r(gm, error);
        for (const tinygltf::Primitive& p : m.primitives) {
            // A mode of -1 means the file gave none, and glTF's default is triangles.
            if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) {
                Log::WarningF("[Renderer]: a model's mesh \"{}\" has a primitive of mode {} (not triangles); skipped", m.name,
                              p.mode);
                continue;
            }
            // Gives the accessor index, or -1 when the primitive lacks the attribute.
            auto attr = [&](const char* name) {
                auto it = p.attributes.find(name);
                return it == p.attributes.end() ? -1 : it->second;
            };
            std::vector<float> pos, nrm, uv, col;
            int pw = 0, nw = 0, uw = 0, cw = 0;
            if (attr("POSITION") < 0) return r.Fail("a primitive", "has no POSITION");
            if (!r.Floats(attr("POSITION"), "positions", {3}, {TINYGLTF_COMPONENT_TYPE_FLOAT}, pos, pw)) return false;
            const size_t count = pos.size() / 3;
            // Vertices are built by using one index into all attribute arrays, so a shorter array
            // would be read past its end.
            auto sameCount = [&](const std::vector<float>& v, int w, const char* what) {
                return v.size() / size_t(w) == count || r.Fail(what, "have another count than the positions");
            };
            if (attr("NORMAL") >= 0 && (!r.Floats(attr("NORMAL"), "normals", {3}, {TINYGLTF_COMPONENT_TYPE_FLOAT}, nrm, nw) ||
                                        !sameCount(nrm, nw, "normals")))
                return false;
            if (attr("TEXCOORD_0") >= 0 &&
                (!r.Floats(attr("TEXCOORD_0"), "texture coordinates", {2},
                           {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                           uv, uw) ||
                 !sameCount(uv, uw, "texture coordinates")))
                return false;
            if (attr("COLOR_0") >= 0 &&
                (!r.Floats(attr("COLOR_0"), "vertex colours", {3, 4},
                           {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                           col, cw) ||
                 !sameCount(col, cw, "vertex colours")))
                return false;
            std::vector<uint32_t> idx;
            // This range check is what lets the code below index the attribute arrays without
            // further tests.
            if (p.indices >= 0) {
                if (!r.Indices(p.indices, idx)) return false;
                for (uint32_t i : idx)
                    if (i >= count) return r.Fail("indices", "point past the last vertex");
            } else {
                // Without indices the vertices are taken in order, three per triangle; writing the
                // sequence out lets both cases share the rest of the code.
                idx.resize(count);
                for (size_t i = 0; i < count; ++i) idx[i] = uint32_t(i);
            }
            if (idx.size() % 3 != 0) return r.Fail("a primitive", "has a vertex count that is not a multiple of three");

            // These defaults are what a primitive without a material gets: white, opaque, lit and
            // untextured.
            glm::dvec4 factor(1.0);
            std::shared_ptr<Texture> tex;
            bool transparent = false;
            ShadingMode shading = ShadingMode::Lit;
            glm::vec3 glow(0.0f);
            if (p.material >= 0) {
                if (size_t(p.material) >= gm.materials.size()) return r.Fail("a primitive", "names a material that does not exist");
                const tinygltf::Material& mat = gm.materials[size_t(p.material)];
                const auto& f = mat.pbrMetallicRoughness.baseColorFactor;
                if (f.size() == 4) factor = {f[0], f[1], f[2], f[3]};
                // Any other alpha mode is treated as opaque.
                transparent = mat.alphaMode == "BLEND";
                // Lamps and lit windows: drawn unlit, at least as bright as their emissive colour.
                const auto& e = mat.emissiveFactor;
                if (e.size() == 3) glow = {ToSrgb(e[0]), ToSrgb(e[1]), ToSrgb(e[2])};
                if (glow != glm::vec3(0.0f) || mat.extensions.count("KHR_materials_unlit")) shading = ShadingMode::Unlit;
                // Without texture coordinates each vertex gets (0, 0), so a texture would only
                // smear one texel over the surface; the primitive is left untextured instead.
                if (mat.pbrMetallicRoughness.baseColorTexture.index >= 0 && !uv.empty())
                    tex = ImageTexture(mat.pbrMetallicRoughness.baseColorTexture.index);
            }
            const glm::vec4 tint(ToSrgb(factor.r), ToSrgb(factor.g), ToSrgb(factor.b), float(std::clamp(factor.a, 0.0, 1.0)));

            Group* g = nullptr;
            // Textures are compared by pointer, which works because ImageTexture returns the same
            // object for the same image. A texture that failed to load is null, so its primitives
            // join the untextured ones. Colour is not compared, since it is baked into the
            // vertices.
            for (Group& candidate : groups)
                if (candidate.texture == tex && candidate.transparent == transparent && candidate.shading == shading)
                    g = &candidate;
            if (!g) g = &groups.emplace_back(Group{tex, transparent, shading, {}});
            MeshData& d = g->data;
            // Where this primitive's vertices start in the group. The file's indices count from
            // the primitive's own first vertex: with 24 vertices already in the group, index 5
            // becomes 29.
            const uint32_t base = uint32_t(d.vertices.size());
            // Builds one output vertex from file vertex I. FLATNORMAL is used only when the file
            // has no normals; it is in glTF's frame and of any length, because both kinds of
            // normal are normalized and mirrored here.
            auto vertex = [&](uint32_t i, const Vector3& flatNormal) {
                Vertex v;
                v.position = Mirror({pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2]});
                Vector3 n = nrm.empty() ? flatNormal : Vector3(nrm[i * 3], nrm[i * 3 + 1], nrm[i * 3 + 2]);
                const float len = glm::length(n);
                // A zero normal, such as the cross product of a triangle with no area, cannot be
                // normalized without producing NaN, so it becomes straight up.
                v.normal = len > 1e-12f ? Mirror(n / len) : Vector3(0.0f, 1.0f, 0.0f);
                v.uv = uv.empty() ? glm::vec2(0.0f) : glm::vec2(uv[i * 2], uv[i * 2 + 1]);
                glm::vec4 c(1.0f);
                if (!col.empty())
                    c = glm::vec4(ToSrgb(col[i * size_t(cw)]), ToSrgb(col[i * size_t(cw) + 1]), ToSrgb(col[i * size_t(cw) + 2]),
                                  cw == 4 ? col[i * 4 + 3] : 1.0f);
                c *= tint;
                // The glow is a lower limit per channel: a base of (0.2, 0.9, 0.1) with a glow of
                // (0.5, 0.5, 0) gives (0.5, 0.9, 0.1). It is zero for materials that do not emit,
                // which leaves their colour alone.
                v.color = PackColor(glm::vec4(glm::max(glm::vec3(c), glow), c.a));
                return v;
            };
            if (nrm.empty()) {
                // No normals: flat faces, so every corner is its own vertex.
                for (size_t t = 0; t + 2 < idx.size(); t += 3) {
                    const uint32_t a = idx[t], b = idx[t + 1], c = idx[t + 2];
                    const Vector3 pa(pos[a * 3], pos[a * 3 + 1], pos[a * 3 + 2]), pb(pos[b * 3], pos[b * 3 + 1], pos[b * 3 + 2]),
                        pc(pos[c * 3], pos[c * 3 + 1], pos[c * 3 + 2]);
                    // Taken from the unmirrored corners in the file's order, which gives the
                    // outward normal in glTF's frame; vertex() mirrors it.
                    const Vector3 fn = glm::cross(pb - pa, pc - pa);
                    // The order a, c, b is the corner swap that the mirror makes necessary.
                    // Corners are not shared here, so a cube of 12 triangles yields 36 vertices.
                    for (uint32_t k : {a, c, b}) {
                        d.indices.push_back(uint32_t(d.vertices.size()));
                        d.vertices.push_back(vertex(k, fn));
                    }
                }
            } else {
                // With normals, vertices stay shared and keep the file's order, so only the
                // indices need the swap: a triangle 0, 1, 2 is stored as base + 0, base + 2, base
                // + 1.
                for (size_t i = 0; i < count; ++i) d.vertices.push_back(vertex(uint32_t(i), Vector3(0.0f)));
                for (size_t t = 0; t + 2 < idx.size(); t += 3)
                    for (size_t k : {t, t + 2, t + 1}) d.indices.push_back(base + idx[k]);
            }
            tris += int(idx.size() / 3);
        }
        std::vector<ModelPart> parts;
        for (Group& g : groups) {
            // Blended triangles keep the file's order, because the order in which they are drawn
            // changes the picture.
            if (!g.transparent) SortTrianglesTopDown(g.data);
            // engine::Mesh is written out because inside Converter the plain name means this
            // method.
            if (!g.data.indices.empty())
                parts.push_back({std::make_shared<engine::Mesh>(std::move(g.data)), g.texture, g.transparent, g.shading});
        }
        // Stored only after all primitives were read, so a mesh that failed is never found in the
        // map. The pointer given out belongs to the map.
        out = &(meshes[index] = std::move(parts));
        triangles = meshTriangles[index] = tris;
        return true;
    }
};

// Blender keeps object names unique by adding ".001", ".002"...; the game's names repeat under
// different parents (each leg has its "Foot"), so that suffix is not part of the name.
std::string NodeName(const std::string& name, int index) {
    // Unnamed nodes are told apart by their glTF index, for example "Node 7".
    if (name.empty()) return fmt::format("Node {}", index);
    const size_t n = name.size();
    // "Foot.001" becomes "Foot", while "Foot.01" and "Foot.0012" stay, as the dot must stand
    // exactly fourth from the end. A name that is only ".001" stays too, or nothing would be left.
    // The casts are there because isdigit is undefined for negative char values.
    if (n > 4 && name[n - 4] == '.' && std::isdigit(uint8_t(name[n - 3])) && std::isdigit(uint8_t(name[n - 2])) &&
        std::isdigit(uint8_t(name[n - 1])))
        return name.substr(0, n - 4);
    return name;
}

// tinygltf leaves these vectors empty when the file omits them, so the fallbacks are the identity:
// 0 for translation, 1 for scale, and a rotation with w = 1.
double At(const std::vector<double>& v, size_t i, double fallback) { return i < v.size() ? v[i] : fallback; }

// Fills position, rotation and scale from either form glTF allows, a matrix or separate values.
// The result is already mirrored, to match the vertices made by Converter::Mesh.
bool NodeTransform(const tinygltf::Node& n, ModelNode& out) {
    if (n.matrix.size() == 16) {
        glm::mat4 m(1.0f);
        // Both glTF and glm store matrices column by column, so the 16 numbers are copied straight
        // across.
        for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = float(n.matrix[size_t(i)]);
        const glm::mat4 s = glm::scale(glm::mat4(1.0f), Vector3(1.0f, 1.0f, -1.0f));
        glm::vec3 skew;
        glm::vec4 perspective;
        // Mirroring on both sides turns a glTF matrix into one that takes mirrored points to
        // mirrored points. A node stores only position, rotation and scale, so the other two
        // outputs are not kept.
        if (!glm::decompose(s * m * s, out.scale, out.rotation, out.position, skew, perspective)) return false;
    } else {
        // Negating Z is the whole change for a position. For the rotation below, glTF stores x, y,
        // z, w while the constructor takes w first, hence index 3 before 0, 1 and 2.
        out.position = Mirror({float(At(n.translation, 0, 0)), float(At(n.translation, 1, 0)), float(At(n.translation, 2, 0))});
        // The mirror keeps rotations about Z and reverses those about X and Y.
        out.rotation = glm::normalize(Quaternion(float(At(n.rotation, 3, 1)), -float(At(n.rotation, 0, 0)),
                                                 -float(At(n.rotation, 1, 0)), float(At(n.rotation, 2, 0))));
        out.scale = {float(At(n.scale, 0, 1)), float(At(n.scale, 1, 1)), float(At(n.scale, 2, 1))};
    }
    // The file's numbers are doubles, so one such as 1e300 is finite there but becomes infinite as
    // a float; the test is therefore made on the converted values.
    auto finite = [](const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    return finite(out.position) && finite(out.scale) && std::isfinite(out.rotation.w) && std::isfinite(out.rotation.x) &&
           std::isfinite(out.rotation.y) && std::isfinite(out.rotation.z);
}

}  // namespace

namespace {
// OUT is filled as the walk goes on, so after a false return it may hold some of the nodes and
// must not be used.
bool ParseGlbChecked(const uint8_t* data, size_t size, Model& out, std::string& error) {
    out = Model{};
    if (!data || size == 0) {
        error = "not a binary glTF file (empty)";
        return false;
    }
    if (!CheckContainer(data, size, error)) return false;
    tinygltf::Model gm;
    std::string err, warn;
    try {
        tinygltf::TinyGLTF loader;
        // Must be set before loading; otherwise tinygltf would use its own image handling instead
        // of keeping the encoded bytes.
        loader.SetImageLoader(&KeepImageBytes, nullptr);
        // The loader gets the length from the header, which CheckContainer has shown to fit, so
        // bytes after the declared end are ignored.
        if (!loader.LoadBinaryFromMemory(&gm, &err, &warn, data, unsigned(std::min<size_t>(size, ReadU32(data + 8))), "")) {
            error = err.empty() ? "not a valid glTF file" : err;
            while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
            return false;
        }
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }

    // The node tree: the default scene's roots (or every node no other node lists as a child).
    std::vector<int> roots;
    if (!gm.scenes.empty()) {
        // A default scene that is unset or out of range falls back to the first one.
        const size_t scene = gm.defaultScene >= 0 && size_t(gm.defaultScene) < gm.scenes.size() ? size_t(gm.defaultScene) : 0;
        roots = gm.scenes[scene].nodes;
    } else {
        // Child indices out of range are passed over here; the walk below reports them when it
        // reaches the node that lists them.
        std::vector<bool> isChild(gm.nodes.size(), false);
        for (const auto& n : gm.nodes)
            for (int c : n.children)
                if (c >= 0 && size_t(c) < gm.nodes.size()) isChild[size_t(c)] = true;
        for (size_t i = 0; i < gm.nodes.size(); ++i)
            if (!isChild[i]) roots.push_back(int(i));
    }

    Converter conv{gm, error, {}, {}, {}};
    // Each node may be output once. This also ends the walk on a cycle, which would otherwise go
    // on forever.
    std::vector<bool> seen(gm.nodes.size(), false);
    std::vector<glm::mat4> world;   // model-space matrix of each output node
    std::vector<int> depth;         // of each output node; the scene's transforms recurse
    constexpr int MAX_DEPTH = 64;
    bool anyBounds = false;
    // Depth-first with an explicit stack, so a long chain of nodes cannot exhaust the call stack.
    std::vector<std::pair<int, int>> stack;   // glTF node, output parent
    // Pushed in reverse so that the first root is popped first. Children are pushed the same way,
    // which keeps the file's order and puts every parent before its children in the output.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back({*it, -1});
    while (!stack.empty()) {
        const auto [gi, parent] = stack.back();
        stack.pop_back();
        if (gi < 0 || size_t(gi) >= gm.nodes.size()) {
            error = fmt::format("node {} does not exist", gi);
            return false;
        }
        if (seen[size_t(gi)]) {
            error = fmt::format("node {} is reached twice (a cycle or a shared child)", gi);
            return false;
        }
        seen[size_t(gi)] = true;
        const tinygltf::Node& gn = gm.nodes[size_t(gi)];
        ModelNode node;
        node.name = NodeName(gn.name, gi);
        node.parent = parent;
        // Small or hidden parts can opt out of the shadow pass (a custom property in Blender).
        if (gn.extras.IsObject() && gn.extras.Has("castShadows")) {
            // The property may be a boolean or a number, where 0 means no shadow; any other type
            // leaves the node's default.
            const tinygltf::Value& v = gn.extras.Get("castShadows");
            if (v.IsBool()) node.castShadows = v.Get<bool>();
            else if (v.IsNumber()) node.castShadows = v.GetNumberAsDouble() != 0.0;
        }
        if (!NodeTransform(gn, node)) {
            error = fmt::format("node \"{}\" has a transform that is not finite", node.name);
            return false;
        }
        // Rebuilt from the converted values rather than the file's matrix, so the bounds follow
        // what the node stores.
        const glm::mat4 local = glm::translate(glm::mat4(1.0f), node.position) * glm::mat4_cast(node.rotation) *
                                glm::scale(glm::mat4(1.0f), node.scale);
        // The parent's matrix is already there, because a node's children are pushed only after
        // the node itself is stored.
        const glm::mat4 m = parent < 0 ? local : world[size_t(parent)] * local;
        if (gn.mesh >= 0) {
            if (size_t(gn.mesh) >= gm.meshes.size()) {
                error = fmt::format("node \"{}\" names mesh {}, which does not exist", node.name, gn.mesh);
                return false;
            }
            std::vector<ModelPart>* parts = nullptr;
            int tris = 0;
            if (!conv.Mesh(gn.mesh, parts, tris)) {
                // The message from Reader is wrapped, giving for example: mesh "Body": normals are
                // empty.
                error = fmt::format("mesh \"{}\": {}", gm.meshes[size_t(gn.mesh)].name, error);
                return false;
            }
            // Copies the list of parts but shares the meshes and textures behind them. The
            // triangles are added per node, so a mesh used by four nodes counts four times.
            node.parts = *parts;
            out.triangles += tris;
            for (const ModelPart& part : node.parts)
                for (int c = 0; c < 8; ++c) {
                    const Vector3 lo = part.mesh->boundsMin(), hi = part.mesh->boundsMax();
                    // The three bits of c pick low or high on each axis: c = 5 is binary 101,
                    // giving hi.x, lo.y, hi.z. All eight corners are needed because a rotation can
                    // make any of them the outermost.
                    const Vector3 corner(c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z);
                    const Vector3 p = Vector3(m * glm::vec4(corner, 1.0f));
                    // The first corner starts the box; taking the minimum with the initial value
                    // instead could pull in a point that no part reaches.
                    out.boundsMin = anyBounds ? glm::min(out.boundsMin, p) : p;
                    out.boundsMax = anyBounds ? glm::max(out.boundsMax, p) : p;
                    anyBounds = true;
                }
        }
        // Roots have depth 1, so a chain of 64 nodes is accepted and the 65th is refused.
        const int d = parent < 0 ? 1 : depth[size_t(parent)] + 1;
        if (d > MAX_DEPTH) {
            error = fmt::format("nodes nested deeper than {}", MAX_DEPTH);
            return false;
        }
        // The index in the output list, which differs from the glTF index; children refer to their
        // parent by this one.
        const int self = int(out.nodes.size());
        out.nodes.push_back(std::move(node));
        world.push_back(m);
        depth.push_back(d);
        for (auto c = gn.children.rbegin(); c != gn.children.rend(); ++c) stack.push_back({*c, self});
    }
    if (out.triangles == 0) {
        error = "no triangles to draw";
        return false;
    }
    return true;
}
}  // namespace

// Reorders only the indices, so that triangles with the highest corners on average come first;
// vertices stay where they are. The indices must be in range. Positions must not be NaN, since the
// sort needs a consistent ordering.
void SortTrianglesTopDown(MeshData& data) {
    const size_t count = data.indices.size() / 3;
    std::vector<std::pair<float, uint32_t>> keys(count);
    for (size_t t = 0; t < count; ++t) {
        float y = 0.0f;
        for (size_t k = 0; k < 3; ++k) y += data.vertices[data.indices[t * 3 + k]].position.y;
        // The sum of the three heights orders triangles just as their mean would. It is negated so
        // that an ascending sort puts the top first: sums of 0, 6 and 3 give keys 0, -6 and -3,
        // and the order 1, 2, 0.
        keys[t] = {-y, uint32_t(t)};
    }
    // Stable, so triangles of equal height keep their order and the same input gives the same
    // result.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<uint32_t> sorted;
    sorted.reserve(count * 3);
    for (const auto& [y, t] : keys) {
        const auto first = data.indices.begin() + std::ptrdiff_t(t) * 3;
        sorted.insert(sorted.end(), first, first + 3);
    }
    // Indices left over after the last full triangle are kept at the end, so the list never
    // changes its length.
    sorted.insert(sorted.end(), data.indices.begin() + std::ptrdiff_t(count * 3), data.indices.end());
    data.indices = std::move(sorted);
}

bool ParseGlb(const uint8_t* data, size_t size, Model& out, std::string& error) {
    // The inner function catches only what the loader throws; this catches exceptions from the
    // conversion as well, so callers just test the result. OUT is emptied because the walk may
    // have stopped halfway.
    try {
        return ParseGlbChecked(data, size, out, error);
    } catch (const std::exception& e) {   // out of memory on a file that asks for too much
        out = Model{};
        error = fmt::format("cannot be read ({})", e.what());
        return false;
    }
}

namespace {
// Never destroyed: its meshes must not outlive the mesh registry during exit.
std::unordered_map<std::string, std::shared_ptr<const Model>>& SharedModels() {
    static auto* models = new std::unordered_map<std::string, std::shared_ptr<const Model>>();
    return *models;
}
}  // namespace

// The cache key is the path as given, so a relative and an absolute path to the same file are two
// entries. Returns null when the file cannot be opened or read.
std::shared_ptr<const Model> LoadModel(const std::string& path) {
    auto& sharedModels = SharedModels();
    auto it = sharedModels.find(path);
    if (it != sharedModels.end()) return it->second;
    const std::string full = !path.empty() && path[0] == '/' ? path : Application::assetsPath() + path;
    std::shared_ptr<Model> model;
    std::ifstream f(full, std::ios::binary);
    if (!f) {
        Log::ErrorF("[Renderer]: Cannot open model {}", path);
    } else {
        // The extra parentheses around the first argument keep the line from being parsed as a
        // function declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        auto m = std::make_shared<Model>();
        std::string error;
        if (ParseGlb(bytes.data(), bytes.size(), *m, error)) {
            m->path = path;
            model = std::move(m);
        } else {
            Log::ErrorF("[Renderer]: Cannot read model {}: {}", path, error);
        }
    }
    // Because a null is found again like any other entry, a file repaired while the program runs
    // is not read until ReleaseSharedModels empties the map.
    sharedModels[path] = model;   // failures too: one message per file, not per instance
    return model;
}

// Drops only the map's references: a model that someone still holds lives on, and the next
// LoadModel of its path reads the file again into a separate object.
void ReleaseSharedModels() { SharedModels().clear(); }

}  // namespace engine
