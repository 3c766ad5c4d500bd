/*
 * Provides Direct3D 9 render-to-texture. A colour texture lives in the default pool, and a target
 * pairs its top surface with a D24S8 depth surface; a helper copies the rendered pixels back to
 * memory. Bind saves the device's target, depth surface, viewport and world and projection
 * transforms, then switches to its own and clears them. Unbind restores them in reverse, so the
 * two calls must be paired.
 */
#include "video/d3d9/direct3d9_render_target.h"
#include "video/d3d9/direct3d9_release.h"

#include <cstring>
#include <new>

#include "core/exception.h"
#include "core/log.h"
#include "video/d3d9/direct3d9_error.h"
#include "video/d3d9/direct3d9_texture.h"
#include "video/renderer.h"

namespace quorbel::video {

namespace {

// Copies the level-0 surface of a default-pool texture into system memory
// and hands the locked rows to `read`.
template <class tRead>
bool ReadSurface(IDirect3DDevice9* device, IDirect3DTexture9* texture, tRead&& read)
{
    // Render-target memory cannot be locked directly, so the level is first copied into a
    // system-memory surface of the same size and format.
    IDirect3DSurface9* surface = nullptr;
    if (FAILED(texture->GetSurfaceLevel(0, &surface)) || !surface)
        return false;
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    bool done = false;
    if (SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                      nullptr)) &&
        SUCCEEDED(device->GetRenderTargetData(surface, copy))) {
        D3DLOCKED_RECT locked{};
        if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            read(static_cast<const u8*>(locked.pBits), locked.Pitch);
            copy->UnlockRect();
            done = true;
        }
    }
    // The copy and the surface reference from GetSurfaceLevel are both released on every path that
    // got the surface.
    ReleaseObject(copy);
    surface->Release();
    return done;
}

} // namespace

// Format values 0 to 5 fall into three device formats; any other value gives D3DFMT_UNKNOWN, which
// Create rejects.
D3DFORMAT GetRenderTargetFormat(eRenderTargetFormat format)
{
    switch (static_cast<int>(format)) {
    case 0:
    case 1:
        return D3DFMT_X8R8G8B8;
    case 2:
        return D3DFMT_A8R8G8B8;
    case 3:
    case 4:
    case 5:
        return D3DFMT_R32F;
    default:
        return D3DFMT_UNKNOWN;
    }
}

// ---------------------------------------------------------------------------
// Colour texture
// ---------------------------------------------------------------------------

cDirect3D9RenderTargetTexture::cDirect3D9RenderTargetTexture(IRenderer* renderer, IDirect3DDevice9* device, u32 width,
                                                             u32 height, D3DFORMAT format)
    : cCommonTexture2D(nullptr), m_renderer(renderer), m_device(device), m_format(format)
{
    // The image record only describes the texture (4 bytes a pixel, one level) so size queries
    // work; no pixels are loaded.
    sImageData& image = GetImageData();
    image.width = width;
    image.height = height;
    image.bytesPerPixel = 4;
    image.mipCount = 1;
    const HRESULT hr =
        device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &m_texture, nullptr);
    if (FAILED(hr) || !m_texture)
        ThrowException("%s", GetDirect3D9ErrorText(FAILED(hr) ? hr : E_FAIL));
    // No levels are skipped, and this also marks the texture created.
    MarkCreated(0);
}

cDirect3D9RenderTargetTexture::~cDirect3D9RenderTargetTexture()
{
    if (m_renderer)
        m_renderer->ForgetResource(this);
    ReleaseObject(m_texture);
}

bool cDirect3D9RenderTargetTexture::ReadData(std::vector<u8>& pixels)
{
    const u32 width = GetWidth(), height = GetHeight();
    if (!m_texture)
        return false;
    // Output is 4 bytes a pixel, tightly packed, so width 3 gives 12-byte rows. The locked pitch
    // may be wider, so rows are copied one by one.
    const u64 rowBytes = u64(width) * 4;
    pixels.assign(rowBytes * height, 0);
    const bool floats = m_format == D3DFMT_R32F;
    return ReadSurface(m_device, m_texture, [&](const u8* bits, INT pitch) {
        for (u32 y = 0; y < height; ++y) {
            const u8* in = bits + u64(y) * pitch;
            u8* out = &pixels[y * rowBytes];
            if (floats) {
                // R32F pixels are single floats and are copied unchanged.
                std::memcpy(out, in, rowBytes);
                continue;
            }
            for (u32 x = 0; x < width; ++x) {
                // Device colour bytes are stored B, G, R, A, so swapping the first and third gives
                // R, G, B, A. An X8R8G8B8 target gets alpha 255 because its fourth byte is unused.
                out[x * 4 + 0] = in[x * 4 + 2];
                out[x * 4 + 1] = in[x * 4 + 1];
                out[x * 4 + 2] = in[x * 4 + 0];
                out[x * 4 + 3] = m_format == D3DFMT_X8R8G8B8 ? 255 : in[x * 4 + 3];
            }
        }
    });
}

void cDirect3D9RenderTargetTexture::Bind(int stage)
{
    // Stages outside 0 to kTextureStages-1 are ignored.
    if (!m_device || stage < 0 || stage >= kTextureStages)
        return;
    // Addressing through the shared sampler cache; filtering stays as the stage has it.
    sTextureStageCache& cache = g_TextureStageCache[stage];
    const int clamp = GetClamp();
    // The shared per-stage cache skips sampler calls when the stage already has this clamp value.
    // Clamp 1 or 2 sets both axes to CLAMP, and any other value sets WRAP.
    if (cache.clamp != static_cast<u32>(clamp)) {
        const DWORD address = clamp == 1 || clamp == 2 ? DWORD(D3DTADDRESS_CLAMP) : DWORD(D3DTADDRESS_WRAP);
        m_device->SetSamplerState(static_cast<DWORD>(stage), D3DSAMP_ADDRESSU, address);
        m_device->SetSamplerState(static_cast<DWORD>(stage), D3DSAMP_ADDRESSV, address);
        cache.clamp = static_cast<u32>(clamp);
    }
    m_device->SetTexture(static_cast<DWORD>(stage), m_texture);
}

// ---------------------------------------------------------------------------
// Target
// ---------------------------------------------------------------------------

cDirect3D9RenderTarget::cDirect3D9RenderTarget(IRenderer* renderer, IDirect3DDevice9* device)
    : m_renderer(renderer), m_device(device)
{
}

cDirect3D9RenderTarget::~cDirect3D9RenderTarget()
{
    if (m_renderer)
        m_renderer->ForgetResource(this);
    // Unbinding first puts the saved surfaces back on the device before they are released.
    if (m_bound)
        Unbind();
    ReleaseSaved();
    ReleaseObject(m_depthSurface);
    ReleaseObject(m_surface);
    // The texture was made with a null name, so it is a memory texture whose count starts at 1,
    // and this Release deletes it.
    if (m_texture)
        m_texture->Release();
}

bool cDirect3D9RenderTarget::Create(int width, int height, eRenderTargetFormat format)
{
    const D3DFORMAT deviceFormat = GetRenderTargetFormat(format);
    if (deviceFormat == D3DFMT_UNKNOWN || width <= 0 || height <= 0 || !m_device) {
        LogError("cDirect3D9RenderTarget::CreateRenderTarget : invalid size %d x %d or format %d\n", width, height,
                 static_cast<int>(format));
        return false;
    }
    try {
        m_texture = new cDirect3D9RenderTargetTexture(m_renderer, m_device, static_cast<u32>(width),
                                                      static_cast<u32>(height), deviceFormat);
    } catch (const std::bad_alloc&) {
        LogError("cDirect3D9RenderTarget::CreateRenderTarget : failed to allocate memory\n");
        return false;
    } catch (const cException& e) {
        LogError("cDirect3D9RenderTarget::CreateRenderTarget : %s\n", e.GetMessage());
        return false;
    }
    // GetSurfaceLevel adds a reference, which the destructor releases.
    HRESULT hr = m_texture->GetD3DTexture()->GetSurfaceLevel(0, &m_surface);
    if (FAILED(hr) || !m_surface) {
        LogError("cDirect3D9RenderTarget::CreateRenderTarget : %s\n", GetDirect3D9ErrorText(hr));
        return false;
    }
    hr = m_device->CreateDepthStencilSurface(static_cast<UINT>(width), static_cast<UINT>(height), D3DFMT_D24S8,
                                             D3DMULTISAMPLE_NONE, 0, FALSE, &m_depthSurface, nullptr);
    if (FAILED(hr) || !m_depthSurface) {
        LogError("cDirect3D9RenderTarget::Create : %s\n", GetDirect3D9ErrorText(hr));
        return false;
    }
    m_width = width;
    m_height = height;
    // The viewport covers the whole target with depth range 0 to 1.
    m_viewport = {0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0.0f, 1.0f};
    return true;
}

void cDirect3D9RenderTarget::ReleaseSaved()
{
    ReleaseObject(m_savedSurface);
    ReleaseObject(m_savedDepthSurface);
}

void cDirect3D9RenderTarget::Bind()
{
    // A second Bind while bound does nothing, so the saved state is not overwritten by this
    // target's own.
    if (!m_device || !m_surface || m_bound)
        return;
    m_renderer->PushTransform(MATRIX_WORLD);
    m_renderer->PushTransform(MATRIX_PROJECTION);
    // The Get calls add references, so any left from an earlier save are dropped first.
    ReleaseSaved();
    m_device->GetRenderTarget(0, &m_savedSurface);
    m_device->GetDepthStencilSurface(&m_savedDepthSurface);
    m_device->GetViewport(&m_savedViewport);
    m_device->SetRenderTarget(0, m_surface);
    m_device->SetDepthStencilSurface(m_depthSurface);
    m_device->SetViewport(&m_viewport);
    const sColor& c = m_clearColor;
    // Colour is cleared to the clear colour and depth to 1.
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_ARGB(c.a, c.r, c.g, c.b), 1.0f, 0);
    m_bound = true;
}

void cDirect3D9RenderTarget::Unbind()
{
    if (!m_device || !m_bound)
        return;
    // The flag is cleared first, so a repeated Unbind returns at the guard.
    m_bound = false;
    m_device->SetRenderTarget(0, m_savedSurface);
    m_device->SetDepthStencilSurface(m_savedDepthSurface);
    m_device->SetViewport(&m_savedViewport);
    ReleaseSaved();
    // Transforms are popped in reverse of Bind's pushes.
    m_renderer->PopTransform(MATRIX_PROJECTION);
    m_renderer->PopTransform(MATRIX_WORLD);
}

} // namespace quorbel::video
