/*
 * Emulates Direct3D 9 vertex and index buffers on OpenGL. Each buffer keeps a CPU copy, and Lock
 * hands out a pointer into it without touching GL. Unlock then pushes the locked range to the GL
 * buffer in the cheapest way the lock flags allow. The buffer wrapper holds a device reference for
 * its lifetime, counts default-pool buffers on the device, and makes the device's context current
 * before its GL calls.
 */
#include "buffer.h"

#include "d3d9_object.h"
#include "device.h"

#include <cstring>

namespace quorbel::d3d {

cBufferStorage::cBufferStorage(uint32_t size, bool dynamic) : m_dynamic(dynamic), m_data(size, 0)
{
    glCreateBuffers(1, &m_name);
    glNamedBufferData(m_name, size, nullptr, dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
}

cBufferStorage::~cBufferStorage()
{
    glDeleteBuffers(1, &m_name);
}

HRESULT cBufferStorage::Lock(UINT offset, UINT size, void** data, DWORD flags)
{
    // Only one lock may be open at a time.
    if (!data || m_locked)
        return D3DERR_INVALIDCALL;
    const uint32_t total = Size();
    // Written as size > total - offset so that offset + size cannot overflow. A size of 0 means up
    // to the end: with 1024 bytes and offset 256 it becomes 768.
    if (offset > total || (size != 0 && size > total - offset))
        return D3DERR_INVALIDCALL;
    if (size == 0)
        size = total - offset;
    m_locked = true;
    m_lockFlags = flags;
    m_lockOffset = offset;
    m_lockSize = size;
    *data = m_data.data() + offset;
    return D3D_OK;
}

HRESULT cBufferStorage::Unlock()
{
    if (!m_locked)
        return D3DERR_INVALIDCALL;
    m_locked = false;
    // Read-only locks and empty ranges, such as a lock at the very end, need no upload.
    if (m_lockFlags & D3DLOCK_READONLY || m_lockSize == 0)
        return D3D_OK;
    // A whole or discarding update gets fresh storage, so the driver need not
    // wait for draws that still read the old contents.
    if (m_lockSize == Size() || (m_lockFlags & D3DLOCK_DISCARD))
    {
        glNamedBufferData(m_name, Size(), m_data.data(), m_dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        return D3D_OK;
    }
    // With NOOVERWRITE the caller promises not to touch what pending draws
    // read, so the write need not wait for them.
    if (m_lockFlags & D3DLOCK_NOOVERWRITE)
    {
        void* target = glMapNamedBufferRange(m_name, m_lockOffset, m_lockSize,
                                             GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT |
                                                 GL_MAP_INVALIDATE_RANGE_BIT);
        if (target)
        {
            std::memcpy(target, m_data.data() + m_lockOffset, m_lockSize);
            glUnmapNamedBuffer(m_name);
            return D3D_OK;
        }
    }
    // Plain partial update, also taken when the unsynchronized mapping fails.
    glNamedBufferSubData(m_name, m_lockOffset, m_lockSize, m_data.data() + m_lockOffset);
    return D3D_OK;
}

template <class tInterface>
tBuffer<tInterface>::tBuffer(cDevice* device, uint32_t size, DWORD usage, D3DPOOL pool)
    : m_device(device), m_storage(size, (usage & D3DUSAGE_DYNAMIC) != 0), m_usage(usage), m_pool(pool)
{
    m_device->AddRef();
    if (m_pool == D3DPOOL_DEFAULT)
        m_device->CountDefaultPoolResource(1);
}

template <class tInterface>
tBuffer<tInterface>::~tBuffer()
{
    // The context is made current before the device is told that this GL buffer name is going
    // away.
    m_device->MakeCurrent();
    m_device->OnBufferDestroyed(this, m_storage.Name());
    if (m_pool == D3DPOOL_DEFAULT)
        m_device->CountDefaultPoolResource(-1);
    m_device->Release();
}

template <class tInterface>
HRESULT tBuffer<tInterface>::Unlock()
{
    // Unlock may issue GL calls, so the context is made current; Lock only touches the CPU copy
    // and needs none.
    m_device->MakeCurrent();
    return m_storage.Unlock();
}

template <class tInterface>
HRESULT tBuffer<tInterface>::GetDevice(IDirect3DDevice9** device)
{
    return ReturnReference<IDirect3DDevice9>(m_device, device);
}

// The member definitions live in this file, so only these two instantiations are available
// elsewhere.
template class tBuffer<IDirect3DVertexBuffer9>;
template class tBuffer<IDirect3DIndexBuffer9>;

HRESULT cVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    desc->Format = D3DFMT_VERTEXDATA;
    desc->Type = D3DRTYPE_VERTEXBUFFER;
    desc->Usage = m_usage;
    desc->Pool = m_pool;
    // Size comes from the CPU copy, which is fixed at construction.
    desc->Size = Size();
    desc->FVF = m_fvf;
    return D3D_OK;
}

HRESULT cIndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    desc->Format = m_format;
    desc->Type = D3DRTYPE_INDEXBUFFER;
    desc->Usage = m_usage;
    desc->Pool = m_pool;
    desc->Size = Size();
    return D3D_OK;
}

} // namespace quorbel::d3d
