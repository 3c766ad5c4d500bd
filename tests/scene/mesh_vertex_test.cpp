/*
 * Checks how load flags choose the mesh vertex layout and stride, how vertices are packed under
 * those flags, and what the per-triangle tangent pass computes. The layout test compares each
 * element's offset, data type, count and usage against a table of expected values. The packing
 * test reads the bytes back at the expected offsets.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "scene/mesh_vertex.h"

using namespace quorbel;
using namespace quorbel::scene;
using quorbel::video::sVertexElement;

namespace {

// Holds the four element fields the tests compare. The defaulted == lets whole vectors be compared
// in one EXPECT_EQ.
struct sElement
{
    u16 offset;
    u32 dataType;
    u16 count;
    u32 usage;
    bool operator==(const sElement&) const = default;
};

// Copies each layout element, the closing entry included, so a missing or extra terminator shows
// as a mismatch.
std::vector<sElement> Elements(const sMeshLayout& layout)
{
    std::vector<sElement> out;
    for (const sVertexElement& e : layout.elements)
        out.push_back({e.offset, e.dataType, e.count, e.usage});
    return out;
}

constexpr sElement kPosition{0, 8, 3, 0};
// The closing element every layout ends with. It sits at offset 0 with usage 7.
constexpr sElement kEnd{0, 0, 0, 7};

} // namespace

TEST(MeshVertex, LayoutAndStrideFollowTheLoadFlags)
{
    struct sCase
    {
        u16 flags;
        u32 stride;
        std::vector<sElement> elements;
    };
    // Each stride is 12 bytes of position plus the widths of the added elements. For 0x26 that is
    // 12 + 4 (four one-byte values) + 12 + 8 = 36. 0xFFC9 sets none of 0x02, 0x04, 0x10 or 0x20,
    // so only the position remains.
    const sCase cases[] = {
        {0x00, 12, {kPosition, kEnd}},
        {0x02, 20, {kPosition, {12, 8, 2, 3}, kEnd}},
        {0x04, 24, {kPosition, {12, 8, 3, 1}, kEnd}},
        {0x20, 16, {kPosition, {12, 1, 4, 2}, kEnd}},
        {0x10, 36, {kPosition, {12, 8, 3, 4}, {24, 8, 3, 5}, kEnd}},
        {0x26, 36, {kPosition, {12, 1, 4, 2}, {16, 8, 3, 1}, {28, 8, 2, 3}, kEnd}},
        {0x36, 60, {kPosition, {12, 1, 4, 2}, {16, 8, 3, 1}, {28, 8, 3, 4}, {40, 8, 3, 5}, {52, 8, 2, 3}, kEnd}},
        // Other bits are ignored.
        {0xFFC9, 12, {kPosition, kEnd}},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.flags);
        const sMeshLayout layout = BuildMeshLayout(c.flags);
        EXPECT_EQ(c.stride, layout.stride);
        EXPECT_EQ(c.elements, Elements(layout));
    }
}

TEST(MeshVertex, PackingCopiesTheSelectedFieldsInLayoutOrder)
{
    sMeshVertex vertex;
    vertex.position = {1, 2, 3};
    vertex.color = sColor(u8{10}, u8{20}, u8{30}, u8{40});
    vertex.normal = {4, 5, 6};
    vertex.tangent = {7, 8, 9};
    vertex.binormal = {11, 12, 13};
    vertex.texCoord = {14, 15};
    const sMeshVertex vertices[2] = {vertex, sMeshVertex()};

    // Every field in order is the source vertex itself.
    const std::vector<u8> full = PackMeshVertices(0x36, vertices, 2);
    ASSERT_EQ(120u, full.size());
    // Under 0x36 the packed record matches the first 60 bytes of sMeshVertex. So the struct's
    // fields must keep that order and have no padding between them.
    EXPECT_EQ(0, std::memcmp(full.data(), &vertex, 60));
    // The default-constructed second vertex packs to all zero bytes.
    EXPECT_EQ(std::vector<u8>(60, 0), std::vector<u8>(full.begin() + 60, full.end()));

    const std::vector<u8> scene = PackMeshVertices(0x26, vertices, 1);
    ASSERT_EQ(36u, scene.size());
    float floats[3];
    std::memcpy(floats, scene.data(), 12);
    EXPECT_EQ((std::vector<float>{1, 2, 3}), std::vector<float>(floats, floats + 3));
    EXPECT_EQ((std::vector<u8>{10, 20, 30, 40}), std::vector<u8>(scene.begin() + 12, scene.begin() + 16));
    std::memcpy(floats, scene.data() + 16, 12);
    EXPECT_EQ((std::vector<float>{4, 5, 6}), std::vector<float>(floats, floats + 3));
    std::memcpy(floats, scene.data() + 28, 8);
    EXPECT_EQ((std::vector<float>{14, 15}), std::vector<float>(floats, floats + 2));

    // A null array with zero count yields no bytes.
    EXPECT_TRUE(PackMeshVertices(0x26, nullptr, 0).empty());
}

TEST(MeshVertex, TangentPassOnAKnownTriangle)
{
    sMeshVertex p, q, r;
    p.position = {0, 0, 0};
    q.position = {2, 0, 0};
    r.position = {0, 3, 0};
    p.texCoord = {0, 0};
    q.texCoord = {1, 0};
    r.texCoord = {0, 1};
    // Here e1 = q - p = (2,0,0) and e2 = r - p = (0,3,0), with du1 = 1, dv1 = 0, du2 = 0, dv2 = 1.
    // So T = e1 = (2,0,0) and B = -e2 = (0,-3,0). The expected unit vectors show that both are
    // normalised.
    ComputeTriangleTangents(p, q, r);
    // det = du2 dv1 - du1 dv2 = -1: T = -(dv1 e2 - dv2 e1), B = -(du1 e2 - du2 e1).
    for (const sMeshVertex* v : {&p, &q, &r}) {
        EXPECT_EQ(sVector3(1, 0, 0), v->tangent);
        EXPECT_EQ(sVector3(0, -1, 0), v->binormal);
    }

    // Equal texture coordinates leave zeros, also over earlier values.
    q.texCoord = r.texCoord = p.texCoord;
    // The tangent and binormal set by the first call must be overwritten with zeros, not kept.
    ComputeTriangleTangents(p, q, r);
    for (const sMeshVertex* v : {&p, &q, &r}) {
        EXPECT_EQ(sVector3(), v->tangent);
        EXPECT_EQ(sVector3(), v->binormal);
    }
}
