#include "scene/mesh_node.h"

namespace quorbel::scene {

cMeshNode::~cMeshNode()
{
    // The texture first, then the vertex and the index buffer.
    m_texture.reset();
    m_vertexBuffer.reset();
    m_indexBuffer.reset();
}

void cMeshNode::SetCounts(u32 vertexCount, u32 indexCount)
{
    m_bufferVertices = m_vertexCount = vertexCount;
    m_bufferIndices = m_indexCount = indexCount;
    m_firstVertex = m_firstIndex = 0;
}

} // namespace quorbel::scene
