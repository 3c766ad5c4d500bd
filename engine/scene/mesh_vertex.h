#pragma once

#include <cstddef>
#include <vector>

#include "core/color.h"
#include "core/math.h"
#include "core/types.h"
#include "video/buffer.h"

namespace quorbel::scene {

// The full source vertex the mesh parser fills; the static mesh packs the
// elements its load flags select. Every field starts at zero.
struct sMeshVertex
{
    sVector3 position;
    sColor color;
    sVector3 normal;
    sVector3 tangent;
    sVector3 binormal;
    sVector2 texCoord;
};

static_assert(sizeof(sMeshVertex) == 60);
static_assert(offsetof(sMeshVertex, color) == 12);
static_assert(offsetof(sMeshVertex, normal) == 16);
static_assert(offsetof(sMeshVertex, tangent) == 28);
static_assert(offsetof(sMeshVertex, binormal) == 40);
static_assert(offsetof(sMeshVertex, texCoord) == 52);

// Position, colour, normal, tangent and binormal, texture coordinates, end.
constexpr std::size_t kMaxMeshVertexElements = 7;

// The packed vertex a set of load flags gives.
struct sMeshLayout
{
    // Ends with the VERTEX_END element.
    std::vector<video::sVertexElement> elements;
    u32 stride = 0;
};

// Position always; colour (0x20), normal (0x04), tangent and binormal (0x10),
// texture coordinates (0x02) in that order; other bits are ignored.
sMeshLayout BuildMeshLayout(u16 flags);

// The vertices in the layout of the flags, `stride` bytes each. Throws
// cException when the memory cannot be had.
std::vector<u8> PackMeshVertices(u16 flags, const sMeshVertex* vertices, u32 count);

// Tangent and binormal of the triangle p, q, r from its positions and
// texture coordinates, written into all three vertices; a triangle whose
// texture coordinates are degenerate writes zeros.
void ComputeTriangleTangents(sMeshVertex& p, sMeshVertex& q, sMeshVertex& r);

} // namespace quorbel::scene
