/*
 * Declares cBufferStorage, which pairs a GL buffer object with its CPU copy and tracks the one
 * open lock. It also declares tBuffer, which puts that storage behind the Direct3D 9 buffer
 * interfaces. The vertex and index classes only add the data their descriptors report.
 */
#pragma once
// Vertex and index buffers: a GL buffer with a CPU copy, so that a lock for
// reading returns the contents.

#include "d3d9.h"
#include "d3d9_object.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace quorbel::d3d {

class cDevice;

class cBufferStorage
{
public:
    cBufferStorage(uint32_t size, bool dynamic);
    ~cBufferStorage();
    cBufferStorage(const cBufferStorage&) = delete;
    cBufferStorage& operator=(const cBufferStorage&) = delete;

    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
    HRESULT Unlock();
    GLuint Name() const { return m_name; }
    uint32_t Size() const { return static_cast<uint32_t>(m_data.size()); }
    const uint8_t* Data() const { return m_data.data(); }

private:
    GLuint m_name = 0;
    // Chooses the dynamic or static GL usage hint at creation and whenever the whole buffer is
    // specified again.
    bool m_dynamic;
    // The contents as last written through a lock; its size is the buffer size and never changes.
    std::vector<uint8_t> m_data;
    // Set while a lock is open. The flags, offset and size below are recorded by Lock and decide
    // how much Unlock uploads, and how.
    bool m_locked = false;
    DWORD m_lockFlags = 0;
    uint32_t m_lockOffset = 0;
    uint32_t m_lockSize = 0;
};

template <class tInterface>
class tBuffer : public tRefCounted<tInterface>
{
public:
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    // Works on the CPU copy only, so unlike Unlock it does not make the context current.
    HRESULT Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags) override
    {
        return m_storage.Lock(offsetToLock, sizeToLock, data, flags);
    }
    HRESULT Unlock() override;

    GLuint Name() const { return m_storage.Name(); }
    uint32_t Size() const { return m_storage.Size(); }

protected:
    // Protected: only the vertex and index buffer classes construct it.
    tBuffer(cDevice* device, uint32_t size, DWORD usage, D3DPOOL pool);
    ~tBuffer() override;

    // Referenced for the buffer's whole life; the destructor releases it.
    cDevice* m_device;
    cBufferStorage m_storage;
    DWORD m_usage;
    D3DPOOL m_pool;
};

class cVertexBuffer final : public tBuffer<IDirect3DVertexBuffer9>
{
public:
    cVertexBuffer(cDevice* device, uint32_t size, DWORD usage, DWORD fvf, D3DPOOL pool)
        : tBuffer(device, size, usage, pool), m_fvf(fvf)
    {
    }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

private:
    // Kept only to be reported by GetDesc.
    DWORD m_fvf;
};

class cIndexBuffer final : public tBuffer<IDirect3DIndexBuffer9>
{
public:
    cIndexBuffer(cDevice* device, uint32_t size, DWORD usage, D3DFORMAT format, D3DPOOL pool)
        : tBuffer(device, size, usage, pool), m_format(format)
    {
    }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;
    D3DFORMAT Format() const { return m_format; }

private:
    D3DFORMAT m_format;
};

} // namespace quorbel::d3d
