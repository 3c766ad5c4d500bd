#pragma once
// Surfaces: a level (or cube face level) of a texture, a standalone render
// target, depth-stencil surface or back buffer, or a system-memory surface.

#include "d3d9.h"
#include "texture_storage.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace quorbel::d3d {

class cDevice;

class cSurface final : public IDirect3DSurface9
{
public:
    // A level of a texture or swap chain: reference counts go to the container,
    // which owns the surface.
    cSurface(cDevice* device, IUnknown* container, cTextureStorage* storage, uint32_t face, uint32_t level,
             DWORD usage, D3DPOOL pool);
    // A standalone surface with its own storage (count 1); holds the device.
    static cSurface* CreateStandalone(cDevice* device, std::unique_ptr<cTextureStorage> storage, DWORD usage,
                                      D3DPOOL pool);
    // A surface in system memory (count 1); holds the device.
    static cSurface* CreateSystem(cDevice* device, const sFormatInfo& format, uint32_t width, uint32_t height,
                                  D3DPOOL pool);
    ~cSurface() override;
    cSurface(const cSurface&) = delete;
    cSurface& operator=(const cSurface&) = delete;

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    // Null for system-memory surfaces.
    cTextureStorage* Storage() const { return m_storage; }
    uint32_t Face() const { return m_face; }
    uint32_t Level() const { return m_level; }
    uint32_t Width() const { return m_width; }
    uint32_t Height() const { return m_height; }
    const sFormatInfo& Format() const { return m_format; }
    bool IsDepth() const { return m_format.kind == eFormatKind::Depth; }
    // System-memory contents (rows top first, tightly packed); empty otherwise.
    std::vector<uint8_t>& SystemData() { return m_system; }
    // Drops the GL storage while the context still exists (implicit surfaces
    // that outlive their device).
    void DetachFromDevice();
    // A surface owned by the device that does not keep the device alive (nor
    // stands in the way of Reset).
    void MarkImplicit();
    // The multisample type asked for a multisampled surface (GetDesc).
    void SetMultiSampleType(D3DMULTISAMPLE_TYPE type) { m_multiSample = type; }

private:
    cSurface(cDevice* device, const sFormatInfo& format, uint32_t width, uint32_t height, DWORD usage, D3DPOOL pool);

    cDevice* m_device;
    IUnknown* m_container = nullptr;
    std::unique_ptr<cTextureStorage> m_ownStorage;
    cTextureStorage* m_storage = nullptr;
    const sFormatInfo& m_format;
    uint32_t m_face = 0;
    uint32_t m_level = 0;
    uint32_t m_width;
    uint32_t m_height;
    DWORD m_usage;
    D3DPOOL m_pool;
    D3DMULTISAMPLE_TYPE m_multiSample = D3DMULTISAMPLE_NONE;
    ULONG m_refCount = 1;
    bool m_holdsDevice = false;
    bool m_defaultPool = false; // counted as a default-pool resource of the device
    bool m_systemLocked = false;
    std::vector<uint8_t> m_system;
};

} // namespace quorbel::d3d
