/*
 * Turns one mesh file into drawable subsets, one per node, each with its own vertex and index
 * buffers and an optional texture. Load records the flags and name and passes the mesh to the
 * parser; AddSubset takes one finished node at a time. AddSubset validates the node and computes
 * tangents when asked, then SetupBuffers packs, rebases and uploads the data. After parsing, the
 * subset boxes are merged into the mesh box. The mesh is reference-counted; the last Release
 * removes it from its owner's cache and deletes it.
 */
#include "scene/static_mesh.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/engine.h"
#include "core/exception.h"
#include "core/log.h"
#include "scene/mesh_parser.h"
#include "scene/resource_manager.h"
#include "scene/static_mesh_impl.h"
#include "video/renderer.h"

namespace quorbel::scene {

namespace {

constexpr int kMeshAnisotropy = 16;

// Why a node cannot be drawn, or null when it can.
const char* RefusalOf(u32 vertexCount, u32 indexCount, const sMeshVertex* vertices, const u16* indices)
{
    // The checks run in this order, so the first rule that fails is the one logged; the loop makes
    // sure every index names an existing vertex.
    if (vertexCount == 0 || !vertices)
        return "has no vertices";
    if (indexCount == 0 || !indices)
        return "has no indices";
    if (vertexCount > kMaxMeshNodeVertices)
        return "has more than 65536 vertices";
    if (indexCount > kMaxMeshNodeIndices)
        return "has too many indices";
    for (u32 i = 0; i < indexCount; ++i) {
        if (indices[i] >= vertexCount)
            return "has an index beyond its vertices";
    }
    return nullptr;
}

// Widens box to also enclose other, axis by axis.
void Grow(sAABB& box, const sAABB& other)
{
    box.min = {std::min(box.min.x, other.min.x), std::min(box.min.y, other.min.y), std::min(box.min.z, other.min.z)};
    box.max = {std::max(box.max.x, other.max.x), std::max(box.max.y, other.max.y), std::max(box.max.z, other.max.z)};
}

// Copies the bytes into the locked buffer; a failed lock throws.
template <class Buffer>
void Upload(Buffer* buffer, u32 offset, const void* data, u32 bytes, const char* what, const std::string& node)
{
    // A null lock throws before anything is written; otherwise the bytes go in at the byte offset
    // and the buffer is unlocked.
    auto* target = static_cast<u8*>(buffer->Lock(true));
    if (!target)
        ThrowException("cStaticMesh::AddSubset : failed to lock the %s buffer of node '%s'", what, node.c_str());
    std::memcpy(target + offset, data, bytes);
    buffer->Unlock();
}

} // namespace

cStaticMesh::cStaticMesh(cResourceManager* owner) : m_owner(owner)
{
}

cStaticMesh::~cStaticMesh()
{
    while (!m_subsets.empty())
        m_subsets.pop_back();
}

bool cStaticMesh::Load(const std::string& fileName, u16 flags)
{
    Log("Loading static mesh( %s )... ", fileName.c_str());
    // Flags and name are set before parsing because AddSubset and the buffer layout read the
    // flags.
    m_flags = flags;
    m_name = fileName;
    try {
        cMeshParser parser;
        parser.ParseFile(fileName, this);
        ComputeBoundingBox();
    } catch (const cException& e) {
        LogError("%s\n", e.GetMessage());
        return false;
    } catch (const std::bad_alloc&) {
        LogError("cStaticMesh::Load : out of memory\n");
        return false;
    }
    Log("succeeded\n");
    return true;
}

bool cStaticMesh::AddSubset(const std::string& name, const std::string& material, u32 vertexCount, u32 indexCount,
                            sMeshVertex* vertices, u16* indices)
{
    if (const char* refusal = RefusalOf(vertexCount, indexCount, vertices, indices)) {
        LogError("cStaticMesh::AddSubset : node '%s' %s, skipped\n", name.c_str(), refusal);
        return false;
    }
    // An allocation failure returns false without a log line. If a later step throws, the
    // unique_ptr frees the node, so only finished nodes reach m_subsets.
    std::unique_ptr<cMeshNode> node(new (std::nothrow) cMeshNode(name));
    if (!node)
        return false;

    // Tangents need both flags. Indices are taken in whole triangles, so 7 indices give triangles
    // at 0 and 3 and skip the last index. Vertices change in place before packing, so the packed
    // data carries the tangents.
    if (m_flags & MESH_LOAD_NORMALS && m_flags & MESH_LOAD_TANGENTS) {
        for (u32 t = 0; t + 2 < indexCount; t += 3)
            ComputeTriangleTangents(vertices[indices[t]], vertices[indices[t + 1]], vertices[indices[t + 2]]);
    }
    sAABB box;
    ComputeAABB(vertexCount, box, vertices);
    node->SetBoundingBox(box);
    node->SetCounts(vertexCount, indexCount);
    SetupBuffers(*node, vertices, vertexCount, indices, indexCount);

    if (!material.empty()) {
        // g_pRenderer is non-null here because SetupBuffers throws without it. A texture that
        // fails to load is stored as null, and Render then skips it.
        video::ITexture* texture = g_pRenderer->CreateTexture(material);
        if (texture)
            texture->SetAnisotropy(kMeshAnisotropy);
        node->SetTexture(texture);
    }
    m_subsets.push_back(std::move(node));
    return true;
}

void cStaticMesh::SetupBuffers(cMeshNode& node, const sMeshVertex* vertices, u32 vertexCount, u16* indices,
                               u32 indexCount) const
{
    if (!g_pRenderer)
        ThrowException("cStaticMesh::AddSubset : no renderer for node '%s'", node.GetName().c_str());
    const sMeshLayout layout = BuildMeshLayout(m_flags);
    const std::vector<u8> packed = PackMeshVertices(m_flags, vertices, vertexCount);
    // Example: a 24-byte stride and 100 vertices give 2400 vertex bytes, and 300 indices give 600
    // index bytes.
    const u32 vertexBytes = layout.stride * vertexCount;
    const u32 indexBytes = indexCount * static_cast<u32>(sizeof(u16));

    node.SetVertexBuffer(
        g_pRenderer->CreateVertexBuffer(video::BUFFER_STATIC, layout.elements.data(), layout.stride, vertexBytes));
    if (!node.GetVertexBuffer())
        ThrowException("cStaticMesh::AddSubset : failed to create the vertex buffer of node '%s'",
                       node.GetName().c_str());
    node.SetIndexBuffer(g_pRenderer->CreateIndexBuffer(video::BUFFER_STATIC, video::T_USHORT, indexBytes));
    if (!node.GetIndexBuffer())
        ThrowException("cStaticMesh::AddSubset : failed to create the index buffer of node '%s'",
                       node.GetName().c_str());

    Upload(node.GetVertexBuffer(), node.GetFirstVertex() * layout.stride, packed.data(), vertexBytes, "vertex",
           node.GetName());
    // Indices are rebased in place, which changes the caller's array, so they address the vertices
    // where the upload above placed them.
    for (u32 i = 0; i < indexCount; ++i)
        indices[i] = static_cast<u16>(indices[i] + node.GetFirstVertex());
    Upload(node.GetIndexBuffer(), node.GetFirstIndex() * static_cast<u32>(sizeof(u16)), indices, indexBytes, "index",
           node.GetName());
}

void cStaticMesh::ComputeBoundingBox()
{
    // With no subsets the box is reset; otherwise it grows from its current value.
    if (m_subsets.empty()) {
        m_box = sAABB();
        return;
    }
    for (const auto& subset : m_subsets)
        Grow(m_box, subset->GetBoundingBox());
}

void cStaticMesh::Release()
{
    // Only the last reference unregisters the mesh under its name and deletes it; the object must
    // not be used after that.
    if (--m_references > 0)
        return;
    if (m_owner)
        m_owner->RemoveMesh(m_name, this);
    delete this;
}

IStaticMesh* cStaticMesh::AddRef()
{
    ++m_references;
    return this;
}

void cStaticMesh::Render()
{
    video::IRenderer* renderer = g_pRenderer;
    if (!renderer)
        return;
    // For each subset: bind its texture on stage 0 if it has one, bind its buffers and draw its
    // index range. Then everything is unbound, so no state carries over to the next subset or
    // later draws.
    for (const auto& subset : m_subsets) {
        video::ITexture* texture = subset->GetTexture();
        if (texture)
            renderer->SetTexture(texture, 0);
        renderer->SetVertexBuffer(subset->GetVertexBuffer());
        renderer->SetIndexBuffer(subset->GetIndexBuffer());
        renderer->RenderIndexedPrimitivesRange(video::PRIM_TRIANGLES, 0, static_cast<int>(subset->GetFirstIndex()),
                                               static_cast<int>(subset->GetVertexCount()),
                                               static_cast<int>(subset->GetIndexCount()));
        renderer->SetIndexBuffer(nullptr);
        renderer->SetVertexBuffer(nullptr);
        if (texture)
            renderer->SetTexture(nullptr, 0);
    }
}

int cStaticMesh::FindSubset(const std::string& name)
{
    // Counts down so the last subset with a duplicated name wins; the `i-- > 0` form also handles
    // an empty list.
    for (std::size_t i = m_subsets.size(); i-- > 0;) {
        if (m_subsets[i]->GetName() == name)
            return static_cast<int>(i);
    }
    return -1;
}

IMeshNode* cStaticMesh::GetSubsetByName(const std::string& name)
{
    const int index = FindSubset(name);
    return index < 0 ? nullptr : GetSubset(static_cast<u32>(index));
}

IMeshNode* cStaticMesh::GetSubset(u32 index)
{
    return index < m_subsets.size() ? m_subsets[index].get() : nullptr;
}

IStaticMesh* NewStaticMesh(cResourceManager* owner, const std::string& fileName, u16 flags)
{
    auto mesh = std::make_unique<cStaticMesh>(owner);
    // On failure the unique_ptr deletes the mesh directly rather than through Release, so
    // RemoveMesh is not called.
    if (!mesh->Load(fileName, flags))
        return nullptr;
    return mesh.release();
}

} // namespace quorbel::scene
