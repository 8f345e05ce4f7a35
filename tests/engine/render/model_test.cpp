// glTF models: what a .glb file turns into, and what a bad one does (logged, a placeholder).
#include "engine/assets/assets.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/model.h"
#include "engine/render/model_renderer.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/static_batch.h"
#include "tests/engine/render/glb_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace engine {
namespace {

using test::GlbBuilder;

// The names are fixed, so several tests write and reuse the same portivo_model_truck.glb.
std::string TempPath(const std::string& name) { return (std::filesystem::temp_directory_path() / name).string(); }

// The stream is a temporary that closes at the end of the statement, so the bytes are on disk
// before the caller hands the path to the loader.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Channel 0 is the lowest byte and holds red, 2 holds blue: 0xff000080 gives 0x80, or 128, for
// channel 0 and 0 for channel 2.
uint8_t Channel(uint32_t packed, int c) { return uint8_t(packed >> (8 * c)); }

// A truck: a body of two materials (red, blue), two wheels sharing one mesh without normals but
// with vertex colours, and an empty "Pile" node where cargo goes. One name has Blender's suffix;
// that wheel casts no shadow.
GlbBuilder Truck() {
    // Tests edit this file by index. The red material is 0 and the blue one 1; mesh 0 is the body,
    // whose primitive 0 is the red triangle and primitive 1 the blue square.
    GlbBuilder b;
    const int red = b.Material(0.2141f, 0.0f, 0.0f);   // linear for sRGB 0.5
    const int blue = b.Material(0.0f, 0.0f, 1.0f);
    const std::vector<float> up = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    const int body = b.Mesh("Body", nlohmann::json::array(
        {b.Primitive({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, red, up),
         b.Primitive({0, 0, 1, 2, 0, 1, 2, 2, 1, 0, 2, 1}, {0, 1, 2, 0, 2, 3}, blue,
                     {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1})}));
    // The triangle lies in the plane x = 0, so a normal worked out from its corners can only point
    // along +X or -X. It passes no indices, so its three vertices are taken in order.
    nlohmann::json wheelPrim = b.Primitive({0, 0, 0, 0, 1, 0, 0, 0, 1}, {}, -1);
    wheelPrim["attributes"]["COLOR_0"] =
        b.Accessor(std::vector<uint8_t>{0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255}, GlbBuilder::BYTE_U, "VEC4", 4, true);
    const int wheel = b.Mesh("Wheel", nlohmann::json::array({wheelPrim}));
    // A parent needs its children's indices, so children are made first. The file's order is Pile
    // 0, Body 1, Wheel FL 2, Wheel FR 3, Wheels 4, Truck 5, and edits to json["nodes"] use these
    // numbers. The parsed model numbers its nodes differently, from the root down.
    const int pile = b.Node({{"name", "Pile"}, {"translation", {0, 1, -2}}});
    const int bodyNode = b.Node({{"name", "Body"}, {"mesh", body}, {"children", {pile}}});
    // The rotation is a quarter turn about Y, written x, y, z, w.
    const int fl = b.Node({{"name", "Wheel FL"}, {"mesh", wheel}, {"translation", {1, 0, 1}},
                           {"rotation", {0, 0.7071068, 0, 0.7071068}}});
    const int fr = b.Node({{"name", "Wheel FR.001"}, {"mesh", wheel}, {"translation", {1, 0, -1}},
                           {"extras", {{"castShadows", 0}}}});
    const int wheels = b.Node({{"name", "Wheels"}, {"children", {fl, fr}}});
    b.Scene({b.Node({{"name", "Truck"}, {"translation", {1, 2, 3}}, {"children", {bodyNode, wheels}}})});
    return b;
}

bool Parse(const std::vector<uint8_t>& bytes, Model& m, std::string& error) { return ParseGlb(bytes.data(), bytes.size(), m, error); }

TEST(Model, NodesMaterialsAndMeshesOfATruck) {
    Model m;
    std::string error;
    ASSERT_TRUE(Parse(Truck().Bytes(), m, error)) << error;

    // Parsed nodes come depth first from the scene's root, so a parent stands before its children
    // and Pile before Wheels. Body has two primitives but one part, because parts count draws.
    const struct {
        const char* name;
        int parent;
        size_t parts;
    } expected[] = {{"Truck", -1, 0}, {"Body", 0, 1}, {"Pile", 1, 0}, {"Wheels", 0, 0}, {"Wheel FL", 3, 1}, {"Wheel FR", 3, 1}};
    // The loop below indexes the expected table by the model's node count, so a mismatch has to
    // stop the test here.
    ASSERT_EQ(m.nodes.size(), std::size(expected));
    for (size_t i = 0; i < m.nodes.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(m.nodes[i].name, expected[i].name);
        EXPECT_EQ(m.nodes[i].parent, expected[i].parent);
        EXPECT_EQ(m.nodes[i].parts.size(), expected[i].parts);
    }
    EXPECT_EQ(m.nodes[0].position, Vector3(1, 2, -3));   // Z mirrored into our left-handed frame
    // The body has 1 + 2 triangles, and the shared wheel triangle counts once for each node that
    // places it: 3 + 1 + 1 = 5.
    EXPECT_EQ(m.triangles, 5);

    // Both plain materials are one draw; their colours moved into the vertices, as sRGB.
    const MeshData& body = m.nodes[1].parts[0].mesh->data();
    // The red triangle's 3 vertices are followed by the blue square's 4, and their indices add up
    // to 3 + 6 = 9. Vertex 0 is therefore red and vertex 3 is the first blue one.
    ASSERT_EQ(body.vertices.size(), 7u);
    EXPECT_EQ(body.indices.size(), 9u);
    // Linear 0.2141 becomes sRGB 0.5, which is 127.5 of 255, so rounding either way is accepted.
    EXPECT_NEAR(Channel(body.vertices[0].color, 0), 128, 1);
    EXPECT_EQ(Channel(body.vertices[0].color, 2), 0);
    EXPECT_EQ(Channel(body.vertices[3].color, 0), 0);
    EXPECT_EQ(Channel(body.vertices[3].color, 2), 255);
    EXPECT_EQ(m.nodes[1].parts[0].texture, nullptr);

    // One mesh for both wheels; no normals in the file, so flat ones of unit length.
    EXPECT_EQ(m.nodes[4].parts[0].mesh, m.nodes[5].parts[0].mesh);
    // These normals are computed by the loader, and the colour is the file's own green, passed
    // through unchanged.
    for (const Vertex& v : m.nodes[4].parts[0].mesh->data().vertices) {
        EXPECT_NEAR(std::abs(v.normal.x), 1.0f, 1e-5f);
        EXPECT_EQ(v.color, PackColor({0, 1, 0, 1}));
    }

    // Bounds cover every mesh where its node puts it: the body spans x 0..2 from the truck's x 1.
    EXPECT_NEAR(m.boundsMin.x, 1.0f, 1e-5f);
    EXPECT_NEAR(m.boundsMax.x, 3.0f, 1e-5f);
    // The top of the blue square at y 2, plus the truck's own y of 2, gives 4. The wheels only
    // reach 3.
    EXPECT_NEAR(m.boundsMax.y, 4.0f, 1e-5f);
}

// The mirror must keep shapes: a point through the engine's transform lands where glTF's puts
// it, mirrored; and faces keep facing out under our clockwise front-face rule.
TEST(Model, MirrorKeepsRotationsAndFrontFaces) {
    const glm::quat gltfRotation = glm::normalize(glm::quat(0.8f, 0.3f, -0.4f, 0.2f));
    GlbBuilder b = Truck();
    // glTF stores a rotation as x, y, z, w while glm's constructor above takes w first, so the
    // components are written out by name. Node 2 of the file is Wheel FL, which is node 4 of the
    // parsed model.
    b.json["nodes"][2]["rotation"] = {gltfRotation.x, gltfRotation.y, gltfRotation.z, gltfRotation.w};
    Model m;
    std::string error;
    ASSERT_TRUE(Parse(b.Bytes(), m, error)) << error;
    const ModelNode& fl = m.nodes[4];
    ASSERT_EQ(fl.name, "Wheel FL");
    auto mirror = [](Vector3 v) { return Vector3(v.x, v.y, -v.z); };
    // Mirroring a point and turning it by the loaded rotation must equal turning it by glTF's
    // rotation and then mirroring. Two axes already pin a rotation down; the third point is an
    // arbitrary one.
    for (const Vector3 p : {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0.3f, -2, 5)})
        EXPECT_LT(glm::length(fl.rotation * mirror(p) - mirror(gltfRotation * p)), 1e-5f);

    // Tells whether the first triangle's corner order agrees with its stored normal. Mirroring one
    // axis flips this sign, so a loader that mirrored positions and normals but kept the corner
    // order would change it. The engine's own box supplies the reference, so the test need not
    // state which sign means front.
    auto frontSign = [](const MeshData& d) {
        const Vertex &a = d.vertices[d.indices[0]], &b2 = d.vertices[d.indices[1]], &c = d.vertices[d.indices[2]];
        return glm::dot(glm::cross(b2.position - a.position, c.position - a.position), a.normal) > 0.0f;
    };
    EXPECT_EQ(frontSign(m.nodes[1].parts[0].mesh->data()), frontSign(primitives::Box()));
    // The wheel had no normals in the file, so this also checks that the computed ones agree with
    // the final corner order.
    EXPECT_EQ(frontSign(m.nodes[4].parts[0].mesh->data()), frontSign(primitives::Box()));
}

TEST(Model, VertexColourEncodings) {
    const struct {
        const char* name;
        // Adds the colour data to the case's own builder and returns the accessor's index. It is a
        // function because that builder does not exist until the loop makes it.
        std::function<int(GlbBuilder&)> accessor;
        uint32_t expected;
    } cases[] = {
        {"float RGB, linear", [](GlbBuilder& b) { return b.Accessor(std::vector<float>(9, 0.2141f), GlbBuilder::FLOAT, "VEC3", 3); },
         PackColor({0.5f, 0.5f, 0.5f, 1.0f})},
        {"u8 RGBA",
         [](GlbBuilder& b) {
             // 255 and 0 are the same in linear and sRGB, so this case checks scaling and channel
             // order, not the curve. Alpha is no colour and must stay 128 / 255 without
             // conversion.
             return b.Accessor(std::vector<uint8_t>{255, 0, 0, 128, 255, 0, 0, 128, 255, 0, 0, 128}, GlbBuilder::BYTE_U, "VEC4", 4, true);
         },
         PackColor({1.0f, 0.0f, 0.0f, 128 / 255.0f})},
        {"u16 RGB",
         [](GlbBuilder& b) {
             // 65535 scales to 1.0, and a colour of three components gets an alpha of 1.
             return b.Accessor(std::vector<uint16_t>{0, 65535, 0, 0, 65535, 0, 0, 65535, 0}, GlbBuilder::SHORT_U, "VEC3", 3, true);
         },
         PackColor({0.0f, 1.0f, 0.0f, 1.0f})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GlbBuilder b;
        // Without a material of its own, the vertex colour is all that can tint the triangle, so
        // the result can be compared whole.
        nlohmann::json prim = b.Primitive({0, 0, 0, 1, 0, 0, 0, 1, 0}, {}, -1);
        prim["attributes"]["COLOR_0"] = c.accessor(b);
        b.Scene({b.Node({{"name", "Tri"}, {"mesh", b.Mesh("Tri", nlohmann::json::array({prim}))}})});
        Model m;
        std::string error;
        ASSERT_TRUE(Parse(b.Bytes(), m, error)) << error;
        EXPECT_EQ(m.nodes[0].parts[0].mesh->data().vertices[0].color, c.expected);
    }
}

// A glowing material (a lamp) is its own unlit draw, at least as bright as its glow.
TEST(Model, EmissiveMaterialsAreUnlit) {
    const struct {
        const char* name;
        // Merged over the lamp's material, so the base colour stays and only these keys are added.
        nlohmann::json extra;
        ShadingMode shading;
        // Each channel takes the larger of base and glow. The base is sRGB 0.5 throughout and the
        // glow is 1, 0.5, 0, which gives 1, 0.5, 0.5.
        uint32_t color;
    } cases[] = {
        {"plain", nlohmann::json::object(), ShadingMode::Lit, PackColor({0.5f, 0.5f, 0.5f, 1})},
        {"emissive", {{"emissiveFactor", {1.0, 0.2141, 0.0}}}, ShadingMode::Unlit, PackColor({1, 0.5f, 0.5f, 1})},
        {"unlit extension", {{"extensions", {{"KHR_materials_unlit", nlohmann::json::object()}}}}, ShadingMode::Unlit,
         PackColor({0.5f, 0.5f, 0.5f, 1})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GlbBuilder b = Truck();
        const int lamp = b.Material(0.2141f, 0.2141f, 0.2141f);
        b.json["materials"][lamp].update(c.extra);
        // The body's second primitive, the square, changes from blue to the lamp; the red triangle
        // stays as the plain neighbour it may or may not merge with.
        b.json["meshes"][0]["primitives"][1]["material"] = lamp;
        Model m;
        std::string error;
        ASSERT_TRUE(Parse(b.Bytes(), m, error)) << error;
        const auto& parts = m.nodes[1].parts;
        // The lamp is the later primitive, so the last part, and the last vertex in it, belong to
        // the lamp whether or not it was merged with the red triangle.
        const ModelPart& lampPart = parts.back();
        // A lit lamp is just another plain material and joins the red draw; an unlit one needs its
        // own.
        EXPECT_EQ(parts.size(), c.shading == ShadingMode::Lit ? 1u : 2u);
        EXPECT_EQ(lampPart.shading, c.shading);
        EXPECT_EQ(lampPart.mesh->data().vertices.back().color, c.color);
    }
}

// A palette texture embedded in the file makes its own draw beside the plain material; an image
// that cannot be decoded leaves that draw untextured but the model usable.
TEST(Model, EmbeddedTextureIsItsOwnPart) {
    const std::string png = TempPath("portivo_model_palette.png");
    // Two pixels, red and blue. The PNG is written and read back only to get valid encoded bytes
    // to embed.
    ASSERT_TRUE(WritePng(png, 2, 1, {255, 0, 0, 255, 0, 0, 255, 255}));
    std::ifstream f(png, std::ios::binary);
    const std::vector<uint8_t> pngBytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    for (bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "broken image" : "png");
        GlbBuilder b = Truck();
        const std::vector<uint8_t> image = broken ? std::vector<uint8_t>{1, 2, 3, 4} : pngBytes;
        // The image lives in a buffer view of the same file, so no outside path is involved.
        b.json["images"] = nlohmann::json::array({{{"bufferView", b.View(image.data(), image.size())}, {"mimeType", "image/png"}}});
        b.json["textures"] = nlohmann::json::array({{{"source", 0}}});
        // Material 1 is the blue one, used by the square alone, so the red triangle stays plain.
        b.json["materials"][1]["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", 0}};
        b.json["meshes"][0]["primitives"][1]["attributes"]["TEXCOORD_0"] =
            b.Accessor(std::vector<uint16_t>{0, 0, 65535, 0, 65535, 65535, 0, 65535}, GlbBuilder::SHORT_U, "VEC2", 2, true);
        LogCapture log;
        Model m;
        std::string error;
        ASSERT_TRUE(Parse(b.Bytes(), m, error)) << error;
        const auto& parts = m.nodes[1].parts;
        if (broken) {
            // With its texture gone the square is a plain material again and merges with the red
            // triangle into one draw.
            EXPECT_EQ(parts.size(), 1u);
            EXPECT_TRUE(log.Contains(LogLevel::Warning, "image 0"));
            continue;
        }
        ASSERT_EQ(parts.size(), 2u);
        ASSERT_NE(parts[1].texture, nullptr);
        EXPECT_EQ(parts[1].texture->width(), 2);
        // The square's third corner holds 65535, 65535, which scales to 1, 1. V is not flipped on
        // the way; a flip would give 1, 0.
        EXPECT_EQ(parts[1].mesh->data().vertices[2].uv, glm::vec2(1.0f, 1.0f));
    }
}

// Opaque triangles are drawn highest first, so a deck hides the posts under it before they are
// shaded; each triangle keeps its corners and winding, and triangles of one height their order.
TEST(Model, TrianglesAreSortedHighestFirst) {
    MeshData d;
    // Each triangle is flat at one height. Its corners are listed as base, base + 2, base + 1, so
    // a sort that put corners in ascending order would be noticed.
    for (float y : {-3.0f, 0.0f, -1.0f, 0.0f}) {
        const uint32_t base = uint32_t(d.vertices.size());
        for (float x : {0.0f, 1.0f, 0.0f}) d.vertices.push_back(Vertex{{x, y, x * y}, {0, 1, 0}, {0, 0}, 0xffffffffu});
        d.indices.insert(d.indices.end(), {base, base + 2, base + 1});
    }
    SortTrianglesTopDown(d);
    // The bases 0, 3, 6, 9 have heights -3, 0, -1, 0. The two at height 0 come first in their old
    // order, 3 before 9, then 6 at -1 and 0 at -3. Only index triples move; the numbers still
    // refer to the same vertices.
    const std::vector<uint32_t> expected = {3, 5, 4, 9, 11, 10, 6, 8, 7, 0, 2, 1};
    EXPECT_EQ(d.indices, expected);

    // Through the loader: an opaque part is sorted, a blended one keeps the file's order.
    for (bool blended : {false, true}) {
        SCOPED_TRACE(blended ? "blended" : "opaque");
        GlbBuilder b;
        const int mat = b.Material(1, 1, 1);
        // What blended triangles look like depends on the order they are drawn in, so sorting them
        // would change the picture.
        if (blended) b.json["materials"][size_t(mat)]["alphaMode"] = "BLEND";
        const std::vector<float> up = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};
        // The lower triangle, at y -2, comes first in the file and the higher one, at y 0, second,
        // so sorting has to swap them.
        const int mesh = b.Mesh("Pier", nlohmann::json::array({b.Primitive(
                                            {0, -2, 0, 1, -2, 0, 0, -2, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {0, 1, 2, 3, 4, 5}, mat, up)}));
        b.Scene({b.Node({{"name", "Pier"}, {"mesh", mesh}})});
        Model m;
        std::string error;
        ASSERT_TRUE(Parse(b.Bytes(), m, error)) << error;
        const MeshData& got = m.nodes[0].parts[0].mesh->data();
        ASSERT_EQ(got.indices.size(), 6u);
        // Looked up through the first index, because draw order lies in the indices and not in the
        // vertex array. Opaque starts at the triangle at 0, blended at the one at -2.
        EXPECT_EQ(got.vertices[got.indices[0]].position.y, blended ? -2.0f : 0.0f);
    }
}

// Every broken input is refused with a reason, never a crash or a read past the bytes.
TEST(Model, BrokenFilesAreRefusedWithAReason) {
    const std::vector<uint8_t> good = Truck().Bytes();
    // Applies one edit to a fresh truck and serialises afterwards, so the container around the
    // edited JSON is well formed and the edit is the only thing to refuse.
    auto edited = [](const std::function<void(GlbBuilder&)>& edit) {
        GlbBuilder b = Truck();
        edit(b);
        return b.Bytes();
    };
    std::vector<uint8_t> version = good;
    // Byte 4 is the low byte of the version in the 12-byte GLB header.
    version[4] = 1;
    std::vector<uint8_t> garbledJson = good;
    // The JSON text starts at byte 20, after the 12-byte header and the 8-byte chunk header, so
    // this replaces its opening brace.
    garbledJson[20] = '#';
    const std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        // Text that must occur somewhere in the error. The overflow case uses a count of 2^62
        // because, times an element size of 4 bytes or a multiple of it, it wraps to 0 in 64 bits
        // and a plain multiply and compare would let it pass.
        const char* reason;
    } cases[] = {
        {"empty", {}, "not a binary glTF"},
        {"an OBJ file", std::vector<uint8_t>(obj.begin(), obj.end()), "not a binary glTF"},
        {"a PNG file", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 1}, "not a binary glTF"},
        {"version 1", version, "version 1"},
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 40), "truncated"},
        {"broken JSON", garbledJson, ""},
        {"index past the vertices", edited([](GlbBuilder& b) {
             // The triangle has vertices 0 to 2, so index 7 points past them although the accessor
             // itself is sound.
             b.json["meshes"][0]["primitives"][0]["indices"] =
                 b.Accessor(std::vector<uint16_t>{0, 1, 7}, GlbBuilder::SHORT_U, "SCALAR", 1);
         }),
         "past the last vertex"},
        {"accessor past its view", edited([](GlbBuilder& b) { b.json["accessors"][0]["count"] = 1000; }), "past their buffer view"},
        {"count that overflows", edited([](GlbBuilder& b) { b.json["accessors"][0]["count"] = uint64_t(1) << 62; }),
         "past their buffer view"},
        {"nested too deep", edited([](GlbBuilder& b) {
             int child = b.Node({{"name", "Leaf"}, {"mesh", 0}});
             // Each link wraps the chain so far, so the leaf ends up 71 levels down, past the
             // limit of 64.
             for (int i = 0; i < 70; ++i) child = b.Node({{"name", "Link"}, {"children", {child}}});
             b.Scene({child});
         }),
         "deeper than 64"},
        {"cycle", edited([](GlbBuilder& b) { b.json["nodes"][1]["children"] = {5}; }), "reached twice"},
        {"missing mesh", edited([](GlbBuilder& b) { b.json["nodes"][2]["mesh"] = 40; }), "does not exist"},
        {"no triangles", edited([](GlbBuilder& b) { b.json["scenes"][0]["nodes"] = {0}; b.json["nodes"][0] = {{"name", "Empty"}}; }),
         "no triangles"},
        {"external buffer", edited([](GlbBuilder& b) { b.json["buffers"] = nlohmann::json::array({{{"uri", "/etc/passwd"}, {"byteLength", 4}}}); }), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Model m;
        std::string error;
        EXPECT_FALSE(Parse(c.bytes, m, error));
        EXPECT_NE(error, "");
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // Every truncation of a good file.
    for (size_t n = 0; n < good.size(); ++n) {
        Model m;
        std::string error;
        // The cut copy has exactly n bytes of its own, so a read past its end leaves the vector
        // instead of finding the rest of the good file. The full length is left out because it
        // must succeed.
        EXPECT_FALSE(Parse(std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(n)), m, error)) << n;
    }
}

class ModelRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRenderComponents();
        World::SetCurrent(&world);
        // Loaded models are shared by path between instances, and tests rewrite files under the
        // same names, so each test starts without the models of the one before.
        ReleaseSharedModels();
    }
    void TearDown() override { ReleaseSharedModels(); }

    // Builds a template node the way game data would, with CHILDREN as the template's own objects.
    // The size is not a cube, so the placeholder test can tell the axes apart.
    GameObject* Spawn(const std::string& model, const nlohmann::json& children = nlohmann::json::array()) {
        Json node = {{"name", "Truck Root"},
                     {"components", {{{"type", "ModelRenderer"}, {"fields", {{"model", model}, {"size", {2, 3, 4}}}}}}},
                     {"children", children}};
        return InstantiateNode(node, nullptr, "truck.json");
    }
    World world;
};

// The template's own objects keep their components and take the model's placement; animated
// nodes exist only in the model and are found by path; every instance shares the meshes.
TEST_F(ModelRendererTest, NodesMapOntoTheTemplate) {
    const std::string path = TempPath("portivo_model_truck.glb");
    WriteFile(path, Truck().Bytes());
    // Pile's position of 5, 5, 5 differs from the model's on purpose, to show which of the two
    // wins.
    const Json tmpl = Json::parse(R"([{"name": "Truck", "children": [{"name": "Body", "children": [
        {"name": "Pile", "position": [5, 5, 5], "components": [{"type": "SpriteRenderer"}]}]}]}])");
    LogCapture log;
    GameObject* a = Spawn(path, tmpl);
    GameObject* b = Spawn(path, tmpl);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);

    Transform* pile = a->transform().Find("Truck/Body/Pile");
    ASSERT_NE(pile, nullptr);
    EXPECT_NE(pile->gameObject().GetComponent<SpriteRenderer>(), nullptr);
    // The model's 0, 1, -2 with Z mirrored, in place of the template's 5, 5, 5.
    EXPECT_EQ(pile->localPosition(), Vector3(0, 1, 2));
    EXPECT_EQ(a->transform().Find("Truck")->Children().size(), 2u);   // Body and Wheels, no second Truck/Body

    Transform* fl = a->transform().Find("Truck/Wheels/Wheel FL");
    ASSERT_NE(fl, nullptr);
    auto* flMesh = fl->gameObject().GetComponent<MeshRenderer>();
    ASSERT_NE(flMesh, nullptr);
    // The template's Body keeps its own (absent) renderer; the model's mesh sits on a child.
    EXPECT_EQ(a->transform().Find("Truck/Body")->gameObject().GetComponent<MeshRenderer>(), nullptr);
    EXPECT_NE(a->transform().Find("Truck/Body/Mesh"), nullptr);

    auto* ra = a->GetComponent<ModelRenderer>();
    auto* rb = b->GetComponent<ModelRenderer>();
    // One merged part for the body and one for each wheel.
    ASSERT_EQ(ra->Renderers().size(), 3u);
    EXPECT_FALSE(ra->IsPlaceholder());
    EXPECT_EQ(ra->LoadedModel(), rb->LoadedModel());
    // Compares the mesh pointers themselves: two instances must refer to one mesh, not to equal
    // copies.
    EXPECT_EQ(flMesh->ResolvedMesh(), b->transform().Find("Truck/Wheels/Wheel FL")->gameObject().GetComponent<MeshRenderer>()->ResolvedMesh());
    EXPECT_TRUE(flMesh->castShadows);
    EXPECT_FALSE(a->transform().Find("Truck/Wheels/Wheel FR")->gameObject().GetComponent<MeshRenderer>()->castShadows);
}

TEST_F(ModelRendererTest, MissingOrBrokenFileShowsAPlaceholderAndLogsOnce) {
    const std::string broken = TempPath("portivo_model_broken.glb");
    std::vector<uint8_t> bytes = Truck().Bytes();
    // Half the file keeps a valid header, whose stated length no longer fits the bytes.
    bytes.resize(bytes.size() / 2);
    WriteFile(broken, bytes);
    const struct {
        const char* name;
        std::string path;
        const char* message;
    } cases[] = {
        {"missing", "/nonexistent/models/crate.glb", "Cannot open model /nonexistent/models/crate.glb"},
        {"broken", broken, "truncated"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        GameObject* first = Spawn(c.path);
        GameObject* second = Spawn(c.path);
        ASSERT_NE(second, nullptr);
        // The first spawn logs the failure and the second must reuse that result silently, though
        // both still get a box of their own.
        EXPECT_EQ(log.Count(c.message), 1);
        for (GameObject* g : {first, second}) {
            auto* r = g->GetComponent<ModelRenderer>();
            EXPECT_TRUE(r->IsPlaceholder());
            Transform* box = g->transform().Find("Missing Model");
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->localScale(), Vector3(2, 3, 4));
            // The box is scaled by the renderer's size and raised by half its height, 3 / 2 = 1.5,
            // so it stands on the object's origin.
            EXPECT_EQ(box->localPosition(), Vector3(0, 1.5f, 0));
            auto* mr = box->gameObject().GetComponent<MeshRenderer>();
            ASSERT_NE(mr, nullptr);
            EXPECT_EQ(mr->color, Color(1, 0, 1, 1));
            EXPECT_NE(mr->ResolvedMesh(), nullptr);
        }
    }
}

// Scenery made of models merges like procedural scenery: every part, its vertex colours kept.
TEST_F(ModelRendererTest, StaticBatchingMergesAModelsMeshes) {
    const std::string path = TempPath("portivo_model_truck.glb");
    WriteFile(path, Truck().Bytes());
    GameObject* g = Spawn(path);
    auto* r = g->GetComponent<ModelRenderer>();
    size_t vertices = 0;
    // Summed before merging, while the parts still hold their own meshes. The shared wheel counts
    // twice, since each placement needs its own copy once merged: 7 + 3 + 3 = 13.
    for (MeshRenderer* part : r->Renderers()) vertices += part->ResolvedMesh()->data().vertices.size();
    EXPECT_EQ(CombineStatic(*g), int(r->Renderers().size()));
    std::vector<MeshRenderer*> batches;
    g->GetComponentsInChildren(batches);
    size_t merged = 0;
    bool blue = false;
    for (MeshRenderer* b : batches) {
        // Merged parts stay in the tree but disabled; counting them too would double the sum.
        if (!b->enabled()) continue;   // a merged part
        merged += b->ResolvedMesh()->data().vertices.size();
        for (const Vertex& v : b->ResolvedMesh()->data().vertices) blue |= v.color == PackColor({0, 0, 1, 1});
    }
    EXPECT_EQ(merged, vertices);
    EXPECT_TRUE(blue);
}

// A model set from code, after Awake, replaces what the previous one made (a placeholder too)
// and leaves the template's own objects alone.
TEST_F(ModelRendererTest, SetModelReplacesTheObjectsOfTheLastOne) {
    const std::string path = TempPath("portivo_model_truck.glb");
    WriteFile(path, Truck().Bytes());
    LogCapture log;
    GameObject* g = Spawn("", Json::parse(R"([{"name": "Truck", "children": [{"name": "Body"}]}])"));
    auto* r = g->GetComponent<ModelRenderer>();
    EXPECT_TRUE(r->Renderers().empty());
    EXPECT_FALSE(r->IsPlaceholder());
    // Counts what is really in the tree, not what the renderer lists, so an object left over from
    // the last model shows up. No frame runs in between, so SetModel must have removed the old
    // objects by the time it returns.
    auto count = [](GameObject& root) {
        std::vector<MeshRenderer*> all;
        root.GetComponentsInChildren(all, true);
        return all.size();
    };
    // Goes from a model to a placeholder and back, then sets the same path twice running, which
    // must not double the objects.
    const struct {
        std::string path;
        bool placeholder;
        size_t renderers;
    } steps[] = {{path, false, 3}, {"/nonexistent/a.glb", true, 1}, {path, false, 3}, {path, false, 3}, {"", false, 0}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.path);
        r->SetModel(s.path);
        EXPECT_EQ(r->IsPlaceholder(), s.placeholder);
        EXPECT_EQ(r->Renderers().size(), s.renderers);
        EXPECT_EQ(count(*g), s.renderers);
        EXPECT_NE(g->transform().Find("Truck/Body"), nullptr);   // the template's, kept
        // The template has no Wheels, so that node may exist only while the truck is loaded.
        EXPECT_EQ(g->transform().Find("Truck/Wheels") != nullptr, s.renderers == 3);
    }
}

}  // namespace
}  // namespace engine
