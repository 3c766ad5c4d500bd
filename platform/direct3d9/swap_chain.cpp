/*
 * Creates the back buffer for a window from the present parameters after filling in defaults: the
 * window size for a zero width or height, X8R8G8B8 for any format other than A8R8G8B8, and a
 * buffer count of 1. Storage is multisampled when SamplesFor gives a nonzero sample count,
 * otherwise it is a single-level 2D texture. The back buffer surface views that storage with the
 * swap chain as its container. A non-implicit chain holds a device reference and a default-pool
 * count, and the destructor returns both. Detach frees the GL objects and clears the device
 * pointer, after which Present fails and destruction touches nothing.
 */
#include "swap_chain.h"

#include "d3d9_object.h"
#include "device.h"
#include "gl_context.h"
#include "multisample.h"

namespace quorbel::d3d {

cSwapChain::cSwapChain(cDevice* device, SDL_Window* window, const D3DPRESENT_PARAMETERS& parameters, bool implicit)
    : m_device(device), m_window(window), m_windowId(SDL_GetWindowID(window)), m_parameters(parameters),
      m_implicit(implicit)
{
    // A window reporting a zero or negative size still yields a 1-pixel buffer.
    if (m_parameters.BackBufferWidth == 0 || m_parameters.BackBufferHeight == 0)
    {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        if (m_parameters.BackBufferWidth == 0)
            m_parameters.BackBufferWidth = w > 0 ? static_cast<UINT>(w) : 1;
        if (m_parameters.BackBufferHeight == 0)
            m_parameters.BackBufferHeight = h > 0 ? static_cast<UINT>(h) : 1;
    }
    if (m_parameters.BackBufferFormat != D3DFMT_A8R8G8B8)
        m_parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    if (m_parameters.BackBufferCount == 0)
        m_parameters.BackBufferCount = 1;
    const sFormatInfo& format = *FindFormat(m_parameters.BackBufferFormat);
    const uint32_t samples = SamplesFor(m_parameters.MultiSampleType, m_parameters.MultiSampleQuality, format);
    // With no samples the parameters are rewritten to no multisampling, so GetPresentParameters
    // and the back buffer's description report what was actually built.
    if (samples)
    {
        m_storage = cTextureStorage::Multisampled(format, m_parameters.BackBufferWidth, m_parameters.BackBufferHeight,
                                                  samples);
    }
    else
    {
        m_parameters.MultiSampleType = D3DMULTISAMPLE_NONE;
        m_parameters.MultiSampleQuality = 0;
        m_storage = std::make_unique<cTextureStorage>(format, GL_TEXTURE_2D, m_parameters.BackBufferWidth,
                                                      m_parameters.BackBufferHeight, 1, false);
    }
    m_backBuffer =
        std::make_unique<cSurface>(device, this, m_storage.get(), 0, 0, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    m_backBuffer->SetMultiSampleType(m_parameters.MultiSampleType);
    // Marks level 0 as holding content, so a later lock reads it back instead of starting from
    // zeros.
    m_storage->MarkDefined(0, 0);
    if (!m_implicit)
    {
        m_device->AddRef();
        m_device->CountDefaultPoolResource(1);
    }
}

cSwapChain::~cSwapChain()
{
    if (!m_device)
        return;
    m_device->MakeCurrent();
    // The back buffer is destroyed before the storage it points into.
    m_backBuffer.reset();
    m_storage.reset();
    // The implicit chain took neither a device reference nor a default-pool count, so it returns
    // neither.
    if (!m_implicit)
    {
        m_device->CountDefaultPoolResource(-1);
        m_device->Release();
    }
}

bool cSwapChain::WindowAlive() const
{
    return cGLContext::IsAlive(m_window, m_windowId);
}

void cSwapChain::Detach()
{
    m_backBuffer.reset();
    m_storage.reset();
    m_device = nullptr;
}

// Only the window override is passed on; the source and destination rectangles, dirty region and
// flags are ignored.
HRESULT cSwapChain::Present(const RECT*, const RECT*, HWND destWindowOverride, const void*, DWORD)
{
    if (!m_device)
        return D3DERR_INVALIDCALL;
    return m_device->PresentSwapChain(*this, destWindowOverride);
}

HRESULT cSwapChain::GetBackBuffer(UINT backBuffer, D3DBACKBUFFER_TYPE, IDirect3DSurface9** surface)
{
    // There is a single back buffer, so any index other than 0 fails.
    if (backBuffer != 0 || !surface || !m_backBuffer)
        return D3DERR_INVALIDCALL;
    return ReturnReference<IDirect3DSurface9>(m_backBuffer.get(), surface);
}

HRESULT cSwapChain::GetDisplayMode(D3DDISPLAYMODE* mode)
{
    if (!mode || !m_device)
        return D3DERR_INVALIDCALL;
    return m_device->GetDisplayMode(0, mode);
}

HRESULT cSwapChain::GetDevice(IDirect3DDevice9** device)
{
    return ReturnReference<IDirect3DDevice9>(m_device, device);
}

HRESULT cSwapChain::GetPresentParameters(D3DPRESENT_PARAMETERS* presentationParameters)
{
    if (!presentationParameters)
        return D3DERR_INVALIDCALL;
    *presentationParameters = m_parameters;
    return D3D_OK;
}

} // namespace quorbel::d3d
