/*
 * Turns vertex layouts into Direct3D 9 declarations and keeps vertex and index data in
 * managed-pool device buffers. For vertices, Create builds the declaration first and then the
 * buffer. SetData copies a block from the start, Lock and Unlock expose the whole buffer, and Bind
 * sets stream 0 or the index source. On release, both classes take their buffer off the device if
 * it is still set there, so a destroyed buffer is not left bound.
 */
#include "video/d3d9/direct3d9_buffer.h"
#include "video/d3d9/direct3d9_release.h"

#include <cstring>

#include "core/exception.h"
#include "video/d3d9/direct3d9_error.h"

namespace quorbel::video {

namespace {

// More elements than a declaration can take means the end is missing.
constexpr int kMaxLayoutElements = 64;

// Position and texture coordinates take 1 to 4 floats, and the type counts up from FLOAT1, so
// count 3 gives FLOAT3; normals are three floats and colours a packed D3DCOLOR.
BYTE DeclTypeOf(const sVertexElement& element)
{
    switch (element.usage) {
    case VERTEX_POSITION:
    case VERTEX_TEXCOORD0:
    case VERTEX_TEXCOORD1:
    case VERTEX_TEXCOORD2:
        if (element.count < 1 || element.count > 4)
            ThrowException("cDirect3D9VertexBuffer::GetDeclType : invalid component count %u", element.count);
        return static_cast<BYTE>(D3DDECLTYPE_FLOAT1 + element.count - 1);
    case VERTEX_NORMAL:
        return D3DDECLTYPE_FLOAT3;
    case VERTEX_COLOR:
        return D3DDECLTYPE_D3DCOLOR;
    default:
        ThrowException("cDirect3D9VertexBuffer::GetDeclType : unhandled usage");
    }
}

DWORD BufferUsageFlags(eBufferUsage usage)
{
    // Buffers are write-only for the application, and dynamic usage adds D3DUSAGE_DYNAMIC.
    return D3DUSAGE_WRITEONLY | (usage == BUFFER_DYNAMIC ? D3DUSAGE_DYNAMIC : 0);
}

template <class tBuffer>
bool CopyInto(tBuffer* buffer, u32 size, const void* data, u32 bytes)
{
    // A copy larger than the created size fails without locking, and an empty copy succeeds
    // without touching the buffer.
    if (!buffer || bytes > size)
        return false;
    if (bytes == 0)
        return true;
    void* target = nullptr;
    // Only the first bytes are locked, so the copy starts at offset 0.
    if (FAILED(buffer->Lock(0, bytes, &target, 0)) || !target)
        return false;
    std::memcpy(target, data, bytes);
    return SUCCEEDED(buffer->Unlock());
}

template <class tBuffer>
void* LockWhole(tBuffer* buffer, bool write)
{
    void* data = nullptr;
    // A lock size of 0 locks the whole buffer, and read access uses D3DLOCK_READONLY.
    if (!buffer || FAILED(buffer->Lock(0, 0, &data, write ? 0 : D3DLOCK_READONLY)))
        return nullptr;
    return data;
}

} // namespace

std::vector<D3DVERTEXELEMENT9> BuildVertexDeclaration(const sVertexElement* layout)
{
    // Both tables are indexed by the usage value and are reached only after DeclTypeOf has
    // accepted it; the three texture coordinate usages share TEXCOORD with indices 0, 1 and 2.
    static constexpr BYTE kUsage[] = {D3DDECLUSAGE_POSITION, D3DDECLUSAGE_NORMAL,   D3DDECLUSAGE_COLOR,
                                      D3DDECLUSAGE_TEXCOORD, D3DDECLUSAGE_TEXCOORD, D3DDECLUSAGE_TEXCOORD};
    static constexpr BYTE kUsageIndex[] = {0, 0, 0, 0, 1, 2};
    if (!layout)
        ThrowException("cDirect3D9VertexBuffer::InitializeVertexFormat : NULL vertex layout");
    std::vector<D3DVERTEXELEMENT9> elements;
    for (int i = 0; layout[i].usage != VERTEX_END; ++i) {
        // Reaching the 64th element without VERTEX_END throws, because the layout is taken to lack
        // its end.
        if (i == kMaxLayoutElements)
            ThrowException("cDirect3D9VertexBuffer::InitializeVertexFormat : vertex layout without end element");
        const sVertexElement& element = layout[i];
        const BYTE type = DeclTypeOf(element);
        // Every element uses stream 0 and the default method.
        elements.push_back({0, element.offset, type, D3DDECLMETHOD_DEFAULT, kUsage[element.usage],
                            kUsageIndex[element.usage]});
    }
    elements.push_back(D3DDECL_END());
    return elements;
}

cDirect3D9VertexBuffer::cDirect3D9VertexBuffer(IDirect3DDevice9* device, IRenderer* renderer)
    : cCommonVertexBuffer(renderer), m_device(device)
{
}

cDirect3D9VertexBuffer::~cDirect3D9VertexBuffer()
{
    ReleaseDeviceObjects();
}

void cDirect3D9VertexBuffer::ReleaseDeviceObjects()
{
    if (m_buffer) {
        // A buffer still on the stream leaves it.
        IDirect3DVertexBuffer9* current = nullptr;
        UINT offset = 0, stride = 0;
        // GetStreamSource adds a reference to the buffer it returns, which is released here
        // whether or not it is this one.
        if (SUCCEEDED(m_device->GetStreamSource(0, &current, &offset, &stride)) && current) {
            if (current == m_buffer)
                m_device->SetStreamSource(0, nullptr, 0, 0);
            current->Release();
        }
    }
    ReleaseObject(m_buffer);
    ReleaseObject(m_declaration);
}

void cDirect3D9VertexBuffer::Create(eBufferUsage usage, const sVertexElement* layout, u32 stride, u32 bytes)
{
    if (!m_device)
        ThrowException("cDirect3D9VertexBuffer::Create : no device");
    if (stride == 0)
        ThrowException("cDirect3D9VertexBuffer::Create : invalid stride 0");
    // Recreating drops the old buffer and declaration first.
    ReleaseDeviceObjects();
    SetUsage(usage);
    m_stride = stride;
    m_size = bytes;
    // Trailing bytes short of a whole vertex are not counted: 100 bytes at stride 24 give 4
    // vertices.
    m_vertexCount = bytes / stride;

    const std::vector<D3DVERTEXELEMENT9> elements = BuildVertexDeclaration(layout);
    HRESULT result = m_device->CreateVertexDeclaration(elements.data(), &m_declaration);
    if (FAILED(result)) {
        // The pointer is cleared so a later release skips it.
        m_declaration = nullptr;
        ThrowException("cDirect3D9VertexBuffer::InitializeVertexFormat : failed to create vertex declaration, %s",
                       GetDirect3D9ErrorText(result));
    }
    result = m_device->CreateVertexBuffer(bytes, BufferUsageFlags(usage), 0, D3DPOOL_MANAGED, &m_buffer, nullptr);
    if (FAILED(result)) {
        // The pointer is cleared so IsCreated reports false.
        m_buffer = nullptr;
        ThrowException("cDirect3D9VertexBuffer::Create : failed to create vertex buffer, %s",
                       GetDirect3D9ErrorText(result));
    }
}

bool cDirect3D9VertexBuffer::SetData(const void* data, u32 bytes)
{
    if (!data && bytes != 0)
        return true;
    return CopyInto(m_buffer, m_size, data, bytes);
}

void* cDirect3D9VertexBuffer::Lock(bool write)
{
    return LockWhole(m_buffer, write);
}

void cDirect3D9VertexBuffer::Unlock()
{
    if (m_buffer)
        m_buffer->Unlock();
}

void cDirect3D9VertexBuffer::Bind()
{
    if (!m_buffer)
        return;
    // Uses offset 0 on stream 0, and the declaration is set with the stream so draws read this
    // layout.
    m_device->SetStreamSource(0, m_buffer, 0, m_stride);
    m_device->SetVertexDeclaration(m_declaration);
}

void cDirect3D9VertexBuffer::Unbind()
{
    if (m_device)
        m_device->SetStreamSource(0, nullptr, 0, 0);
}

cDirect3D9IndexBuffer::cDirect3D9IndexBuffer(IDirect3DDevice9* device, IRenderer* renderer)
    : cCommonIndexBuffer(renderer), m_device(device)
{
}

cDirect3D9IndexBuffer::~cDirect3D9IndexBuffer()
{
    if (m_buffer) {
        IDirect3DIndexBuffer9* current = nullptr;
        // GetIndices also adds a reference to what it returns.
        if (SUCCEEDED(m_device->GetIndices(&current)) && current) {
            if (current == m_buffer)
                m_device->SetIndices(nullptr);
            current->Release();
        }
    }
    ReleaseObject(m_buffer);
}

void cDirect3D9IndexBuffer::Create(eBufferUsage usage, eDataType type, u32 bytes)
{
    if (!m_device)
        ThrowException("cDirect3D9IndexBuffer::Create : no device");
    SetUsage(usage);
    m_type = type;
    m_size = bytes;
    // The usage, type and size are stored before this check.
    if (type != T_USHORT && type != T_UINT)
        ThrowException("cDirect3D9IndexBuffer::Create : invalid data type, only T_USHORT or T_UINT are accepted");
    ReleaseObject(m_buffer);
    // T_USHORT maps to 16-bit indices and T_UINT to 32-bit.
    const D3DFORMAT format = type == T_USHORT ? D3DFMT_INDEX16 : D3DFMT_INDEX32;
    const HRESULT result =
        m_device->CreateIndexBuffer(bytes, BufferUsageFlags(usage), format, D3DPOOL_MANAGED, &m_buffer, nullptr);
    if (FAILED(result)) {
        m_buffer = nullptr;
        ThrowException("cDirect3D9IndexBuffer::Create : failed to create index buffer, %s",
                       GetDirect3D9ErrorText(result));
    }
}

bool cDirect3D9IndexBuffer::SetData(const void* data, u32 bytes)
{
    if (!data)
        return false;
    return CopyInto(m_buffer, m_size, data, bytes);
}

void* cDirect3D9IndexBuffer::Lock(bool write)
{
    return LockWhole(m_buffer, write);
}

void cDirect3D9IndexBuffer::Unlock()
{
    if (m_buffer)
        m_buffer->Unlock();
}

void cDirect3D9IndexBuffer::Bind()
{
    if (m_buffer)
        m_device->SetIndices(m_buffer);
}

void cDirect3D9IndexBuffer::Unbind()
{
    if (m_device)
        m_device->SetIndices(nullptr);
}

} // namespace quorbel::video
