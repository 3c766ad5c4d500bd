#pragma once

#include <memory>
#include <string>

#include "core/math.h"
#include "core/types.h"
#include "scene/static_mesh.h"
#include "video/buffer.h"
#include "video/texture.h"

namespace quorbel::scene {

// Calls Release on the renderer object it owns.
struct sVideoReleaser
{
    template <class T>
    void operator()(T* object) const
    {
        if (object)
            object->Release();
    }
};

// One subset of a static mesh: its own vertex and 16-bit index buffers,
// texture and box. Owns one reference to each.
class cMeshNode : public IMeshNode
{
public:
    explicit cMeshNode(std::string name) : m_name(std::move(name)) {}
    ~cMeshNode() override;
    cMeshNode(const cMeshNode&) = delete;
    cMeshNode& operator=(const cMeshNode&) = delete;

    const std::string& GetName() const override { return m_name; }
    u32 GetVertexCount() const override { return m_vertexCount; }
    u32 GetIndexCount() const override { return m_indexCount; }
    const sAABB& GetBoundingBox() const override { return m_box; }
    video::IVertexBuffer* GetVertexBuffer() override { return m_vertexBuffer.get(); }
    video::IIndexBuffer* GetIndexBuffer() override { return m_indexBuffer.get(); }
    u32 GetFirstVertex() const override { return m_firstVertex; }
    u32 GetFirstIndex() const override { return m_firstIndex; }
    video::ITexture* GetTexture() override { return m_texture.get(); }

    // Whole buffers are drawn: the range is the buffers' content.
    void SetCounts(u32 vertexCount, u32 indexCount);
    void SetBoundingBox(const sAABB& box) { m_box = box; }
    // Takes over the references.
    void SetVertexBuffer(video::IVertexBuffer* buffer) { m_vertexBuffer.reset(buffer); }
    void SetIndexBuffer(video::IIndexBuffer* buffer) { m_indexBuffer.reset(buffer); }
    void SetTexture(video::ITexture* texture) { m_texture.reset(texture); }

    u32 GetBufferVertexCount() const { return m_bufferVertices; }
    u32 GetBufferIndexCount() const { return m_bufferIndices; }

private:
    std::string m_name;
    u32 m_bufferVertices = 0;
    u32 m_bufferIndices = 0;
    std::unique_ptr<video::IVertexBuffer, sVideoReleaser> m_vertexBuffer;
    std::unique_ptr<video::IIndexBuffer, sVideoReleaser> m_indexBuffer;
    u32 m_vertexCount = 0;
    u32 m_indexCount = 0;
    u32 m_firstVertex = 0;
    u32 m_firstIndex = 0;
    std::unique_ptr<video::ITexture, sVideoReleaser> m_texture;
    sAABB m_box;
};

} // namespace quorbel::scene
