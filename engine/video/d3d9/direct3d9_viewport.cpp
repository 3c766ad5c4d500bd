/*
 * Wraps an additional Direct3D 9 swap chain that presents into another window on the same device.
 * The constructor builds it windowed, with a 16-bit depth buffer and no wait for vertical sync,
 * and throws when creation fails. Release deletes the object, and its destructor tells the
 * renderer to forget it and releases the swap chain.
 */
#include "video/d3d9/direct3d9_viewport.h"

#include "core/exception.h"
#include "video/d3d9/direct3d9_error.h"
#include "video/renderer.h"

namespace quorbel::video {

cDirect3D9Viewport::cDirect3D9Viewport(IRenderer* renderer, IDirect3DDevice9* device, HWND window)
    : m_renderer(renderer), m_window(window)
{
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    // D3DFMT_UNKNOWN lets a windowed swap chain take the current display format.
    pp.BackBufferFormat = D3DFMT_UNKNOWN;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    pp.hDeviceWindow = window;
    const HRESULT hr = device->CreateAdditionalSwapChain(&pp, &m_swapChain);
    if (FAILED(hr) || !m_swapChain)
        ThrowException("cDirect3D9Viewport::Create : failed to create viewport, %s\n", GetDirect3D9ErrorText(hr));
}

cDirect3D9Viewport::~cDirect3D9Viewport()
{
    if (m_renderer)
        m_renderer->ForgetResource(this);
    if (m_swapChain)
        m_swapChain->Release();
}

void cDirect3D9Viewport::Release()
{
    delete this;
}

} // namespace quorbel::video
