/*
 * Implements IDirect3DSurface9 in three forms. The first is one face level of a texture or swap
 * chain storage, whose reference counting goes to the container. The second is a standalone
 * surface that owns its storage. The third is a system-memory surface backed by a byte vector.
 * Lock and unlock go to the texture storage when there is one, otherwise they hand out a pointer
 * into the byte vector. Standalone and system surfaces hold a device reference, and default-pool
 * standalone ones are also counted by the device. MarkImplicit drops both, and the destructor
 * undoes whichever remain; DetachFromDevice nulls the device so destruction makes no device calls.
 */
#include "surface.h"

#include "d3d9_object.h"
#include "device.h"

namespace quorbel::d3d {

cSurface::cSurface(cDevice* device, const sFormatInfo& format, uint32_t width, uint32_t height, DWORD usage,
                   D3DPOOL pool)
    : m_device(device), m_format(format), m_width(width), m_height(height), m_usage(usage), m_pool(pool)
{
}

// Size and format come from the storage at this level. No device reference or default-pool count
// is taken, since the container manages lifetime.
cSurface::cSurface(cDevice* device, IUnknown* container, cTextureStorage* storage, uint32_t face, uint32_t level,
                   DWORD usage, D3DPOOL pool)
    : cSurface(device, storage->Format(), storage->Width(level), storage->Height(level), usage, pool)
{
    m_container = container;
    m_storage = storage;
    m_face = face;
    m_level = level;
}

cSurface* cSurface::CreateStandalone(cDevice* device, std::unique_ptr<cTextureStorage> storage, DWORD usage,
                                     D3DPOOL pool)
{
    // The private constructor reads the storage before the unique_ptr moves into m_ownStorage;
    // m_storage keeps a raw pointer to the same object.
    auto* surface = new cSurface(device, storage->Format(), storage->Width(0), storage->Height(0), usage, pool);
    surface->m_storage = storage.get();
    surface->m_ownStorage = std::move(storage);
    surface->m_holdsDevice = true;
    // Matched by the Release in the destructor while m_holdsDevice stays set.
    device->AddRef();
    if (pool == D3DPOOL_DEFAULT)
    {
        surface->m_defaultPool = true;
        device->CountDefaultPoolResource(1);
    }
    return surface;
}

cSurface* cSurface::CreateSystem(cDevice* device, const sFormatInfo& format, uint32_t width, uint32_t height,
                                 D3DPOOL pool)
{
    auto* surface = new cSurface(device, format, width, height, 0, pool);
    // Zero-filled, LevelSize bytes for the whole surface; an empty vector is how LockRect tells
    // that this is not a system surface.
    surface->m_system.assign(LevelSize(format, width, height), 0);
    surface->m_holdsDevice = true;
    device->AddRef();
    return surface;
}

cSurface::~cSurface()
{
    // After DetachFromDevice there is no device to notify and the storage is already gone.
    if (!m_device)
        return;
    // The context is made current before the storage is freed so its GL objects are deleted in the
    // device's context.
    m_device->MakeCurrent();
    m_device->OnSurfaceDestroyed(this);
    m_ownStorage.reset();
    if (m_defaultPool)
        m_device->CountDefaultPoolResource(-1);
    if (m_holdsDevice)
        m_device->Release();
}

// Each flag is cleared as it is undone, so a second call or the destructor does not repeat the
// count change or the Release.
void cSurface::MarkImplicit()
{
    if (m_defaultPool)
    {
        m_defaultPool = false;
        m_device->CountDefaultPoolResource(-1);
    }
    if (m_holdsDevice)
    {
        m_holdsDevice = false;
        m_device->Release();
    }
}

void cSurface::DetachFromDevice()
{
    m_ownStorage.reset();
    m_storage = nullptr;
    m_device = nullptr;
}

// A contained surface shares its container's count, so handing out a surface keeps the whole
// texture or swap chain alive.
ULONG cSurface::AddRef()
{
    if (m_container)
        return m_container->AddRef();
    return ++m_refCount;
}

ULONG cSurface::Release()
{
    if (m_container)
        return m_container->Release();
    // Only surfaces without a container delete themselves; contained ones are owned and freed by
    // the container.
    const ULONG count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

HRESULT cSurface::GetDevice(IDirect3DDevice9** device)
{
    return ReturnReference<IDirect3DDevice9>(m_device, device);
}

HRESULT cSurface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    desc->Format = m_format.format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = m_usage;
    desc->Pool = m_pool;
    desc->MultiSampleType = m_multiSample;
    desc->MultiSampleQuality = 0;
    desc->Width = m_width;
    desc->Height = m_height;
    return D3D_OK;
}

HRESULT cSurface::LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags)
{
    if (m_storage)
    {
        m_device->MakeCurrent();
        return m_storage->Lock(m_face, m_level, lockedRect, rect, flags);
    }
    // Fails for a surface with neither storage nor system bytes, on a null output, and while
    // already locked, since only one lock is allowed at a time.
    if (m_system.empty() || !lockedRect || m_systemLocked)
        return D3DERR_INVALIDCALL;
    const uint32_t pitch = RowPitch(m_format, m_width);
    uint32_t offset = 0;
    if (rect)
    {
        // Rectangles must lie inside the surface and be non-empty; left == right is rejected.
        if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<LONG>(m_width) ||
            rect->bottom > static_cast<LONG>(m_height) || rect->left >= rect->right || rect->top >= rect->bottom)
            return D3DERR_INVALIDCALL;
        // For block-compressed formats the row index counts 4-pixel block rows. For example, top 8
        // and left 16 give row 2 and column 4 * bytesPerPixel.
        const uint32_t row = m_format.kind == eFormatKind::Compressed ? static_cast<uint32_t>(rect->top) / 4
                                                                       : static_cast<uint32_t>(rect->top);
        const uint32_t column = m_format.kind == eFormatKind::Compressed
                                    ? static_cast<uint32_t>(rect->left) / 4 * m_format.bytesPerPixel
                                    : static_cast<uint32_t>(rect->left) * m_format.bytesPerPixel;
        offset = row * pitch + column;
    }
    // Flags are not used for system surfaces; the whole buffer is always writable.
    m_systemLocked = true;
    lockedRect->Pitch = static_cast<INT>(pitch);
    lockedRect->pBits = m_system.data() + offset;
    return D3D_OK;
}

HRESULT cSurface::UnlockRect()
{
    if (m_storage)
    {
        m_device->MakeCurrent();
        return m_storage->Unlock(m_face, m_level);
    }
    // Unlocking a surface that is not locked fails instead of being ignored.
    if (!m_systemLocked)
        return D3DERR_INVALIDCALL;
    m_systemLocked = false;
    return D3D_OK;
}

} // namespace quorbel::d3d
