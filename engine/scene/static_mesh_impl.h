#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/math.h"
#include "core/types.h"
#include "scene/mesh_node.h"
#include "scene/mesh_vertex.h"
#include "scene/static_mesh.h"

namespace quorbel::scene {

class cResourceManager;

// The drawable form of one ".mesh" file: one subset per node, in file order.
class cStaticMesh : public IStaticMesh
{
public:
    // Empty, one reference.
    explicit cStaticMesh(cResourceManager* owner);
    // Deletes the subsets from the last to the first.
    ~cStaticMesh() override;
    cStaticMesh(const cStaticMesh&) = delete;
    cStaticMesh& operator=(const cStaticMesh&) = delete;

    // Parses the file and adds its nodes. False (with one error line) when the
    // file is missing, malformed or a node's buffers cannot be made; subsets
    // added before the failure stay until the mesh is deleted.
    bool Load(const std::string& fileName, u16 flags);

    // One finished node: computes tangents (in place), packs the vertices,
    // adds the first vertex to the indices (in place) and uploads both. A node
    // without vertices or indices, with more than 65536 vertices or with an
    // index not below its vertex count is refused (false, logged). Throws
    // cException when a buffer cannot be made, locked or filled.
    bool AddSubset(const std::string& name, const std::string& material, u32 vertexCount, u32 indexCount,
                   sMeshVertex* vertices, u16* indices);

    void Release() override;
    IStaticMesh* AddRef() override;
    void Render() override;
    int FindSubset(const std::string& name) override;
    u32 GetSubsetCount() const override { return static_cast<u32>(m_subsets.size()); }
    IMeshNode* GetSubsetByName(const std::string& name) override;
    IMeshNode* GetSubset(u32 index) override;
    const std::string& GetName() const override { return m_name; }
    const sAABB& GetBoundingBox() const override { return m_box; }

    u16 GetLoadFlags() const { return m_flags; }
    u32 GetReferenceCount() const { return m_references; }

private:
    // Grows the box (zero at construction) by every subset's box.
    void ComputeBoundingBox();
    void SetupBuffers(cMeshNode& node, const sMeshVertex* vertices, u32 vertexCount, u16* indices,
                      u32 indexCount) const;

    cResourceManager* m_owner;
    std::vector<std::unique_ptr<cMeshNode>> m_subsets;
    std::string m_name;
    sAABB m_box;
    u16 m_flags = 0;
    u32 m_references = 1;
};

// Largest number of vertices one node can address with 16-bit indices.
constexpr u32 kMaxMeshNodeVertices = 65536;
// Largest index count of one node (a whole number of triangles whose count
// and byte size fit the renderer's int and u32 arguments).
constexpr u32 kMaxMeshNodeIndices = 0x7FFFFFFEu;

} // namespace quorbel::scene
