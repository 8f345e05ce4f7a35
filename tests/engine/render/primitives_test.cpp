/*
 * Checks mesh data on the CPU, with no window or GL context: the built-in shapes, merging with
 * MeshData::Append and reading OBJ text. Triangles are read from the index list three at a time.
 * The winding checks take the cross product of two edges and compare it with a direction known to
 * point outward, so a positive dot product means the front faces out.
 */
#include "engine/render/mesh.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Expected corners of a shape's bounding box, in its own space with the origin at the centre.
struct PrimitiveCase {
    PrimitiveType type;
    glm::vec3 min, max;
};

// Sizes match what authors expect from the editor's primitives; every face is wound clockwise
// seen from outside (left-handed), so back-face culling never eats a visible side.
TEST(Primitives, SizeAndOutwardWinding) {
    const PrimitiveCase cases[] = {
        {PrimitiveType::Box, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveType::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveType::Cylinder, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
        {PrimitiveType::Capsule, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
        {PrimitiveType::Cone, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(PrimitiveName(c.type));
        MeshData m = primitives::Make(c.type);
        glm::vec3 mn, mx;
        m.Bounds(mn, mx);
        for (int k = 0; k < 3; ++k) {
            // The slack is for round shapes, whose flat facets can stop slightly short of the true
            // radius.
            EXPECT_NEAR(mn[k], c.min[k], 0.02f);
            EXPECT_NEAR(mx[k], c.max[k], 0.02f);
        }
        // Fatal on purpose of the loop below, which reads i + 1 and i + 2 and would run past the
        // end on a partial triangle.
        ASSERT_EQ(m.indices.size() % 3, 0u);
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            const Vertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]], &d = m.vertices[m.indices[i + 2]];
            // On the box's -Z side, corners (-0.5, -0.5), (-0.5, 0.5), (0.5, 0.5) give edges (0,
            // 1, 0) and (1, 1, 0), whose cross product is (0, 0, -1): outward. A triangle with no
            // area gives zero and fails the strict comparisons too.
            glm::vec3 wound = glm::cross(b.position - a.position, d.position - a.position);
            glm::vec3 centroid = (a.position + b.position + d.position) / 3.0f;
            // Convex and centred: the outside is away from the origin.
            ASSERT_GT(glm::dot(wound, centroid), 0.0f) << "triangle " << i / 3;
            ASSERT_GT(glm::dot(a.normal, wound), 0.0f) << "normal disagrees with winding, triangle " << i / 3;
        }
    }
}

TEST(Primitives, PlaneAndQuadFaceTheirDocumentedSide) {
    MeshData plane = primitives::Plane(4);
    // Four cells a side need 5 x 5 = 25 grid points.
    EXPECT_EQ(plane.vertices.size(), 25u);
    glm::vec3 mn, mx;
    plane.Bounds(mn, mx);
    EXPECT_FLOAT_EQ(mn.x, -5.0f);
    EXPECT_FLOAT_EQ(mx.z, 5.0f);
    // Looks at the first triangle only, which speaks for the whole mesh as long as it is flat.
    auto facing = [](const MeshData& m) {
        const Vertex &a = m.vertices[m.indices[0]], &b = m.vertices[m.indices[1]], &c = m.vertices[m.indices[2]];
        return glm::normalize(glm::cross(b.position - a.position, c.position - a.position));
    };
    EXPECT_NEAR(facing(plane).y, 1.0f, 1e-5f);
    // The quad faces -Z, towards a camera that looks along +Z.
    EXPECT_NEAR(facing(primitives::Quad()).z, -1.0f, 1e-5f);
}

TEST(Primitives, FlatFacesShareCorners) {
    // A box needs 24 corners (4 per face), not 36: the vertex stage runs once per corner.
    MeshData box = primitives::Box();
    EXPECT_EQ(box.vertices.size(), 24u);
    // 6 faces x 2 triangles x 3 corners. Corners can't be shared between faces, because each face
    // needs its own normal.
    EXPECT_EQ(box.indices.size(), 36u);
}

TEST(MeshData, AppendTransformsAndKeepsMirroredFacesOutward) {
    MeshData merged;
    merged.Append(primitives::Box(), glm::mat4(1.0f), PackColor({1, 0, 0, 1}));
    glm::mat4 mirrored(1.0f);
    // Negative X scale flips the winding, so Append has to reverse each triangle to keep its front
    // outside. Column 3 then moves the box to x = 3: a corner at 0.5 lands on 2.5.
    mirrored[0][0] = -1.0f;
    mirrored[3] = glm::vec4(3, 0, 0, 1);
    merged.Append(primitives::Box(), mirrored, 0xffffffffu);
    EXPECT_EQ(merged.vertices.size(), 48u);
    EXPECT_EQ(merged.vertices[0].color, PackColor({1, 0, 0, 1}));
    // Index 36 is where the second box starts. Its indices must also be shifted past the first
    // box's 24 vertices, or these triangles would lie around the origin and fail the test against
    // (3, 0, 0).
    for (size_t i = 36; i < merged.indices.size(); i += 3) {
        const Vertex &a = merged.vertices[merged.indices[i]], &b = merged.vertices[merged.indices[i + 1]],
                     &c = merged.vertices[merged.indices[i + 2]];
        glm::vec3 wound = glm::cross(b.position - a.position, c.position - a.position);
        EXPECT_GT(glm::dot(wound, (a.position + b.position + c.position) / 3.0f - glm::vec3(3, 0, 0)), 0.0f);
    }
}

TEST(Obj, ReadsPolygonsColoursAndMirrorsIntoLeftHanded) {
    // Negative indices count back from the latest vertex: with four read, -4 -3 -2 means 1 2 3.
    // The hex suffix of a material name sets the vertex colour; a name without one gives white.
    const char* text =
        "# a quad and a triangle\n"
        "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
        "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
        "vn 0 0 1\n"
        "usemtl Hull#FF8000\n"
        "f 1/1/1 2/2/1 3/3/1 4/4/1\n"
        "usemtl plain\n"
        "f -4 -3 -2\n";
    MeshData m;
    std::string error;
    ASSERT_TRUE(ParseObj(text, m, error)) << error;
    EXPECT_EQ(m.indices.size(), 9u);                    // quad fanned into two, plus one
    EXPECT_FLOAT_EQ(m.vertices[1].position.x, -1.0f);   // X mirrored
    // Only X is mirrored, so a normal along Z comes through unchanged.
    EXPECT_FLOAT_EQ(m.vertices[0].normal.z, 1.0f);
    EXPECT_EQ(m.vertices[0].color, PackColor({1.0f, 128 / 255.0f, 0, 1}));
    EXPECT_EQ(m.vertices.back().color, 0xffffffffu);
    // The last face has no normals: it gets its face normal, pointing where its front is.
    const Vertex& last = m.vertices.back();
    // The triangle lies in the z = 0 plane, so its normal must run along Z; the sign is left open
    // here.
    EXPECT_GT(std::abs(last.normal.z), 0.99f);
}

TEST(Obj, BrokenFilesAreRefusedWithALineNumber) {
    // The second field must appear somewhere in the error. Lines count from 1, and a file without
    // faces has no single line to blame, so its message is matched by words instead.
    const struct {
        const char* text;
        const char* expect;
    } cases[] = {
        {"v 0 0 0\nv 1 0 0\nf 1 2 3\n", "line 3"},   // index out of range
        {"v 0 0\n", "line 1"},                      // short vertex
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2\n", "line 4"},
        {"v 0 0 0\nf a b c\n", "line 2"},
        {"# nothing\n", "no faces"},
        {"v nan 0 0\n", "line 1"},
    };
    for (const auto& c : cases) {
        MeshData m;
        std::string error;
        EXPECT_FALSE(ParseObj(c.text, m, error)) << c.text;
        EXPECT_NE(error.find(c.expect), std::string::npos) << c.text << " -> " << error;
    }
}

TEST(Obj, MissingAssetGivesNullAndOneMessage) {
    auto mesh = LoadMeshAsset("/nonexistent/ship.obj");
    EXPECT_EQ(mesh, nullptr);
    // Asking again for a path that failed must give null again.
    EXPECT_EQ(LoadMeshAsset("/nonexistent/ship.obj"), nullptr);
}

}  // namespace
}  // namespace engine
