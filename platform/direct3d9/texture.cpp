/*
 * Implements 2D and cube textures through one template that owns a cTextureStorage, holds a device
 * reference for its whole life, and counts itself as a default-pool resource when created in
 * D3DPOOL_DEFAULT. Surfaces for face levels are created on first request into a flat table and
 * owned by the texture. Because the texture is their container, AddRef and Release on a surface
 * reach the texture. Locks go straight to the storage after making the device's context current.
 * The 2D texture always uses face 0, and the cube texture passes the D3DCUBEMAP_FACES value as the
 * face index.
 */
#include "texture.h"

#include "d3d9_object.h"
#include "device.h"

namespace quorbel::d3d {

template <class tInterface>
tTexture<tInterface>::tTexture(cDevice* device, std::unique_ptr<cTextureStorage> storage, DWORD usage,
                               D3DPOOL pool)
    : m_device(device), m_storage(std::move(storage)), m_usage(usage), m_pool(pool)
{
    // One slot per face level, indexed face * Levels() + level; all slots stay null until
    // SurfaceOf fills them.
    m_surfaces.resize(static_cast<size_t>(m_storage->Faces()) * m_storage->Levels());
    m_device->AddRef();
    if (m_pool == D3DPOOL_DEFAULT)
        m_device->CountDefaultPoolResource(1);
}

template <class tInterface>
tTexture<tInterface>::~tTexture()
{
    // The device is notified first, then the surfaces are freed before the storage they point
    // into.
    m_device->MakeCurrent();
    m_device->OnTextureDestroyed(this);
    m_surfaces.clear();
    m_storage.reset();
    if (m_pool == D3DPOOL_DEFAULT)
        m_device->CountDefaultPoolResource(-1);
    m_device->Release();
}

template <class tInterface>
HRESULT tTexture<tInterface>::GetDevice(IDirect3DDevice9** device)
{
    return ReturnReference<IDirect3DDevice9>(m_device, device);
}

template <class tInterface>
void tTexture<tInterface>::GenerateMipSubLevels()
{
    m_device->MakeCurrent();
    m_storage->GenerateMips();
}

template <class tInterface>
DWORD tTexture<tInterface>::SetLOD(DWORD lodNew)
{
    m_device->MakeCurrent();
    const DWORD old = m_lod;
    // Out-of-range requests clamp to the last level: with 5 levels, lodNew 9 sets 4. The previous
    // LOD is returned.
    m_lod = lodNew < m_storage->Levels() ? lodNew : m_storage->Levels() - 1;
    m_storage->SetBaseLevel(m_lod);
    return old;
}

template <class tInterface>
HRESULT tTexture<tInterface>::SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filterType)
{
    // D3DTEXF_NONE is refused; any other value is only stored for the getter.
    if (filterType == D3DTEXF_NONE)
        return D3DERR_INVALIDCALL;
    m_autoGenFilter = filterType;
    return D3D_OK;
}

template <class tInterface>
HRESULT tTexture<tInterface>::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (!desc || level >= GetLevelCount())
        return D3DERR_INVALIDCALL;
    desc->Format = m_storage->Format().format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = m_usage;
    desc->Pool = m_pool;
    desc->MultiSampleType = D3DMULTISAMPLE_NONE;
    desc->MultiSampleQuality = 0;
    desc->Width = m_storage->Width(level);
    desc->Height = m_storage->Height(level);
    return D3D_OK;
}

template <class tInterface>
cSurface* tTexture<tInterface>::SurfaceOf(uint32_t face, uint32_t level)
{
    // Bounded by GetLevelCount rather than the storage's level count, so an auto-mip texture
    // exposes only its level 0 surface.
    if (face >= m_storage->Faces() || level >= GetLevelCount())
        return nullptr;
    auto& slot = m_surfaces[static_cast<size_t>(face) * m_storage->Levels() + level];
    if (!slot)
        slot = std::make_unique<cSurface>(m_device, this, m_storage.get(), face, level, m_usage, m_pool);
    return slot.get();
}

// The template's members are defined in this file, so both instantiations must be emitted here.
template class tTexture<IDirect3DTexture9>;
template class tTexture<IDirect3DCubeTexture9>;

HRESULT cTexture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surfaceLevel)
{
    cSurface* surface = SurfaceOf(0, level);
    if (!surface || !surfaceLevel)
        return D3DERR_INVALIDCALL;
    return ReturnReference<IDirect3DSurface9>(surface, surfaceLevel);
}

HRESULT cTexture::LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags)
{
    // Checked against GetLevelCount; the storage itself only checks its full level count.
    if (level >= GetLevelCount())
        return D3DERR_INVALIDCALL;
    m_device->MakeCurrent();
    return m_storage->Lock(0, level, lockedRect, rect, flags);
}

// No level check here; the storage's slot lookup rejects an out-of-range level.
HRESULT cTexture::UnlockRect(UINT level)
{
    m_device->MakeCurrent();
    return m_storage->Unlock(0, level);
}

HRESULT cCubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES faceType, UINT level, IDirect3DSurface9** cubeMapSurface)
{
    cSurface* surface = SurfaceOf(static_cast<uint32_t>(faceType), level);
    if (!surface || !cubeMapSurface)
        return D3DERR_INVALIDCALL;
    return ReturnReference<IDirect3DSurface9>(surface, cubeMapSurface);
}

HRESULT cCubeTexture::LockRect(D3DCUBEMAP_FACES faceType, UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect,
                               DWORD flags)
{
    if (level >= GetLevelCount())
        return D3DERR_INVALIDCALL;
    m_device->MakeCurrent();
    return m_storage->Lock(static_cast<uint32_t>(faceType), level, lockedRect, rect, flags);
}

HRESULT cCubeTexture::UnlockRect(D3DCUBEMAP_FACES faceType, UINT level)
{
    m_device->MakeCurrent();
    return m_storage->Unlock(static_cast<uint32_t>(faceType), level);
}

// dynamic_cast yields null for any texture object that does not derive from cTextureBinding.
cTextureBinding* TextureBindingOf(IDirect3DBaseTexture9* texture)
{
    return dynamic_cast<cTextureBinding*>(texture);
}

} // namespace quorbel::d3d
