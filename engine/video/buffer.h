/*
 * Renderer-neutral interfaces for vertex and index buffers and the layout records that describe
 * vertex data. A vertex buffer is created from a usage, an array of sVertexElement ended by an
 * element whose usage is VERTEX_END, a stride and a byte size. An index buffer is created from a
 * usage, an index data type and a byte size. Both share reference counting, SetData, Lock/Unlock
 * access, Bind/Unbind and a memory-usage query.
 */
#pragma once

#include "core/types.h"
#include "video/renderer_types.h"

namespace quorbel::video {

// Vertex element usages; a layout ends with VERTEX_END.
enum eVertexUsage : u32
{
    VERTEX_POSITION = 0,
    VERTEX_NORMAL = 1,
    VERTEX_COLOR = 2,
    VERTEX_TEXCOORD0 = 3,
    VERTEX_TEXCOORD1 = 4,
    VERTEX_TEXCOORD2 = 5,
    VERTEX_END = 7,
};

// One attribute of a vertex layout: its offset, its component type and count, and the usage it
// feeds.
struct sVertexElement
{
    u16 offset;
    u32 dataType; // eDataType
    u16 count;
    u32 usage;    // eVertexUsage
};

class IVertexBuffer
{
public:
    virtual ~IVertexBuffer() = default;
    virtual void Release() = 0;
    virtual void AddRef() = 0;
    virtual bool SetData(const void* data, u32 bytes) = 0;
    virtual void* Lock(bool write) = 0;
    virtual void Unlock() = 0;
    virtual eBufferUsage GetUsage() = 0;
    virtual bool IsCreated() = 0;
    virtual void Bind() = 0;
    virtual void Unbind() = 0;
    // The layout array is read up to its VERTEX_END element.
    virtual void Create(eBufferUsage usage, const sVertexElement* layout, u32 stride, u32 bytes) = 0;
    virtual u32 GetMemoryUsage() = 0;
};

class IIndexBuffer
{
public:
    virtual ~IIndexBuffer() = default;
    virtual void Release() = 0;
    virtual void AddRef() = 0;
    virtual bool SetData(const void* data, u32 bytes) = 0;
    virtual void* Lock(bool write) = 0;
    virtual void Unlock() = 0;
    virtual eDataType GetDataType() = 0;
    virtual eBufferUsage GetUsage() = 0;
    virtual bool IsCreated() = 0;
    virtual void Bind() = 0;
    virtual void Unbind() = 0;
    virtual void Create(eBufferUsage usage, eDataType type, u32 bytes) = 0;
    virtual u32 GetMemoryUsage() = 0;
};

} // namespace quorbel::video
