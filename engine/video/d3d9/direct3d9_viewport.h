#pragma once

#include <d3d9.h>

#include "video/viewport.h"

namespace quorbel::video {

class IRenderer;

// An additional swap chain presenting into another window.
class cDirect3D9Viewport : public IViewport
{
public:
    // Throws cException when the swap chain cannot be made.
    cDirect3D9Viewport(IRenderer* renderer, IDirect3DDevice9* device, HWND window);
    ~cDirect3D9Viewport() override;
    cDirect3D9Viewport(const cDirect3D9Viewport&) = delete;
    cDirect3D9Viewport& operator=(const cDirect3D9Viewport&) = delete;

    void Release() override;

    IDirect3DSwapChain9* GetSwapChain() const { return m_swapChain; }
    HWND GetWindow() const { return m_window; }

private:
    IRenderer* m_renderer;
    IDirect3DSwapChain9* m_swapChain = nullptr;
    HWND m_window;
};

} // namespace quorbel::video
