/*
 * Declares the texture classes. cTextureBinding is the one interface the device uses to reach a
 * texture's GL storage. tTexture supplies the parts shared by both Direct3D texture interfaces,
 * and cTexture and cCubeTexture add per-level or per-face access and locking. Each class takes
 * ownership of the storage passed to its constructor and is reference counted through tRefCounted.
 */
#pragma once
// 2D and cube textures.

#include "d3d9.h"
#include "d3d9_object.h"
#include "surface.h"
#include "texture_storage.h"

#include <memory>
#include <vector>

namespace quorbel::d3d {

class cDevice;

// The GL side that the device needs from any texture it binds.
class cTextureBinding
{
public:
    // Virtual so an object can be destroyed through a cTextureBinding pointer.
    virtual ~cTextureBinding() = default;
    virtual cTextureStorage& Storage() = 0;
};

template <class tInterface>
class tTexture : public tRefCounted<tInterface>, public cTextureBinding
{
public:
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    DWORD SetLOD(DWORD lodNew) override;
    DWORD GetLOD() override { return m_lod; }
    // An auto-mip texture reports one level even though its storage holds the full chain; the
    // other levels are generated, not addressable.
    DWORD GetLevelCount() override { return m_storage->AutoGenMips() ? 1 : m_storage->Levels(); }
    HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filterType) override;
    D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override { return m_autoGenFilter; }
    void GenerateMipSubLevels() override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;

    cTextureStorage& Storage() override { return *m_storage; }

protected:
    // Protected: only cTexture and cCubeTexture construct this.
    tTexture(cDevice* device, std::unique_ptr<cTextureStorage> storage, DWORD usage, D3DPOOL pool);
    ~tTexture() override;
    // The surface of a face level, made on first use; null when out of range.
    cSurface* SurfaceOf(uint32_t face, uint32_t level);

    // Protected so the subclasses' LockRect and UnlockRect can make the context current and reach
    // the storage.
    cDevice* m_device;
    std::unique_ptr<cTextureStorage> m_storage;

private:
    DWORD m_usage;
    D3DPOOL m_pool;
    DWORD m_lod = 0;
    D3DTEXTUREFILTERTYPE m_autoGenFilter = D3DTEXF_LINEAR;
    // Face-major, Faces() * Levels() entries, each null until SurfaceOf creates it.
    std::vector<std::unique_ptr<cSurface>> m_surfaces;
};

class cTexture final : public tTexture<IDirect3DTexture9>
{
public:
    cTexture(cDevice* device, std::unique_ptr<cTextureStorage> storage, DWORD usage, D3DPOOL pool)
        : tTexture(device, std::move(storage), usage, pool)
    {
    }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surfaceLevel) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;
};

class cCubeTexture final : public tTexture<IDirect3DCubeTexture9>
{
public:
    cCubeTexture(cDevice* device, std::unique_ptr<cTextureStorage> storage, DWORD usage, D3DPOOL pool)
        : tTexture(device, std::move(storage), usage, pool)
    {
    }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES faceType, UINT level, IDirect3DSurface9** cubeMapSurface) override;
    HRESULT LockRect(D3DCUBEMAP_FACES faceType, UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect,
                     DWORD flags) override;
    HRESULT UnlockRect(D3DCUBEMAP_FACES faceType, UINT level) override;
};

// The GL side of a texture handed to the device, null for foreign objects.
cTextureBinding* TextureBindingOf(IDirect3DBaseTexture9* texture);

} // namespace quorbel::d3d
