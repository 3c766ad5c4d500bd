#pragma once

#include <d3d9.h>

#include <vector>

#include "video/common_buffer.h"

namespace quorbel::video {

// Declaration elements for a layout ended by VERTEX_END (the end element
// included); throws for a usage without a declaration type.
std::vector<D3DVERTEXELEMENT9> BuildVertexDeclaration(const sVertexElement* layout);

// Vertices in the managed pool with the declaration of their layout.
class cDirect3D9VertexBuffer final : public cCommonVertexBuffer
{
public:
    cDirect3D9VertexBuffer(IDirect3DDevice9* device, IRenderer* renderer);
    ~cDirect3D9VertexBuffer() override;

    bool SetData(const void* data, u32 bytes) override;
    void* Lock(bool write) override;
    void Unlock() override;
    bool IsCreated() override { return m_buffer != nullptr; }
    void Bind() override;
    void Unbind() override;
    void Create(eBufferUsage usage, const sVertexElement* layout, u32 stride, u32 bytes) override;
    u32 GetMemoryUsage() override { return m_size; }

    u32 GetStride() const { return m_stride; }
    u32 GetVertexCount() const { return m_vertexCount; }
    IDirect3DVertexDeclaration9* GetDeclaration() const { return m_declaration; }

private:
    void ReleaseDeviceObjects();

    u32 m_stride = 0;
    u32 m_size = 0;
    u32 m_vertexCount = 0;
    IDirect3DDevice9* m_device;
    IDirect3DVertexBuffer9* m_buffer = nullptr;
    IDirect3DVertexDeclaration9* m_declaration = nullptr;
};

// 16 or 32-bit indices in the managed pool.
class cDirect3D9IndexBuffer final : public cCommonIndexBuffer
{
public:
    cDirect3D9IndexBuffer(IDirect3DDevice9* device, IRenderer* renderer);
    ~cDirect3D9IndexBuffer() override;

    bool SetData(const void* data, u32 bytes) override;
    void* Lock(bool write) override;
    void Unlock() override;
    eDataType GetDataType() override { return m_type; }
    bool IsCreated() override { return m_buffer != nullptr; }
    void Bind() override;
    void Unbind() override;
    void Create(eBufferUsage usage, eDataType type, u32 bytes) override;
    u32 GetMemoryUsage() override { return m_size; }

private:
    eDataType m_type = T_USHORT;
    u32 m_size = 0;
    IDirect3DDevice9* m_device;
    IDirect3DIndexBuffer9* m_buffer = nullptr;
};

} // namespace quorbel::video
