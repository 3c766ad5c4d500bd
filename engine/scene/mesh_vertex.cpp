/*
 * Builds the packed vertex format that a set of mesh load flags selects, copies full source
 * vertices into it, and computes per-triangle tangents. BuildMeshLayout and PackMeshVertices test
 * the flags in the same order, so the offsets the layout records match the bytes the packer
 * writes, and changing one order means changing the other. With every flag set the stride is
 * 12+4+12+12+12+8 = 60, the size of sMeshVertex.
 */
#include "scene/mesh_vertex.h"

#include <cstring>
#include <new>

#include "core/exception.h"
#include "scene/static_mesh.h"

namespace quorbel::scene {

namespace {

using video::sVertexElement;

void Append(sMeshLayout& layout, u32 dataType, u16 count, u32 usage, u32 bytes)
{
    // Each element's offset is the stride so far, so elements sit back to back; for example,
    // position then colour gives offsets 0 and 12 and a stride of 16.
    layout.elements.push_back({static_cast<u16>(layout.stride), dataType, count, usage});
    layout.stride += bytes;
}

// Copies `bytes` from the source and moves the destination on.
void Put(u8*& out, const void* source, std::size_t bytes)
{
    std::memcpy(out, source, bytes);
    out += bytes;
}

} // namespace

sMeshLayout BuildMeshLayout(u16 flags)
{
    sMeshLayout layout;
    layout.elements.reserve(kMaxMeshVertexElements);
    Append(layout, video::T_FLOAT, 3, video::VERTEX_POSITION, 12);
    if (flags & MESH_LOAD_COLORS)
        Append(layout, video::T_UBYTE, 4, video::VERTEX_COLOR, 4);
    if (flags & MESH_LOAD_NORMALS)
        Append(layout, video::T_FLOAT, 3, video::VERTEX_NORMAL, 12);
    if (flags & MESH_LOAD_TANGENTS) {
        Append(layout, video::T_FLOAT, 3, video::VERTEX_TEXCOORD1, 12);
        Append(layout, video::T_FLOAT, 3, video::VERTEX_TEXCOORD2, 12);
    }
    if (flags & MESH_LOAD_TEXCOORDS)
        Append(layout, video::T_FLOAT, 2, video::VERTEX_TEXCOORD0, 8);
    // The end marker adds no bytes to the stride.
    layout.elements.push_back({0, 0, 0, video::VERTEX_END});
    return layout;
}

std::vector<u8> PackMeshVertices(u16 flags, const sMeshVertex* vertices, u32 count)
{
    const u32 stride = BuildMeshLayout(flags).stride;
    std::vector<u8> packed;
    try {
        // The size is computed in std::size_t, so stride times count is not limited to 32 bits.
        packed.resize(std::size_t(stride) * count);
    } catch (const std::bad_alloc&) {
        ThrowException("cStaticMesh::SetupVertexBuffer : out of memory");
    }
    u8* out = packed.data();
    for (u32 i = 0; i < count; ++i) {
        const sMeshVertex& v = vertices[i];
        Put(out, &v.position, 12);
        if (flags & MESH_LOAD_COLORS)
            Put(out, &v.color, 4);
        if (flags & MESH_LOAD_NORMALS)
            Put(out, &v.normal, 12);
        if (flags & MESH_LOAD_TANGENTS) {
            Put(out, &v.tangent, 12);
            Put(out, &v.binormal, 12);
        }
        if (flags & MESH_LOAD_TEXCOORDS)
            Put(out, &v.texCoord, 8);
    }
    return packed;
}

void ComputeTriangleTangents(sMeshVertex& p, sMeshVertex& q, sMeshVertex& r)
{
    sVector3 tangent;
    sVector3 binormal;
    const sVector3 e1 = q.position - p.position;
    const sVector3 e2 = r.position - p.position;
    const sVector2 d1 = q.texCoord - p.texCoord;
    const sVector2 d2 = r.texCoord - p.texCoord;
    // det is the cross product of the two texture-coordinate edges; when it is zero the texture
    // coordinates do not span a plane, and tangent and binormal keep their zero defaults.
    const f32 det = d2.x * d1.y - d1.x * d2.y;
    if (det != 0.0f) {
        const f32 inverse = 1.0f / det;
        tangent = (d1.y * e2 - d2.y * e1) * inverse;
        binormal = (d1.x * e2 - d2.x * e1) * inverse;
        tangent.Normalize();
        binormal.Normalize();
    }
    // A vertex shared between triangles keeps only the values of the last triangle passed for it.
    for (sMeshVertex* v : {&r, &q, &p}) {
        v->tangent = tangent;
        v->binormal = binormal;
    }
}

} // namespace quorbel::scene
