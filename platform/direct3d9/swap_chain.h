#pragma once
// A swap chain: a back buffer (a texture kept in Direct3D's orientation,
// multisampled when the parameters ask for it) that Present copies,
// resolved and flipped, into a window.

#include "d3d9.h"
#include "d3d9_object.h"
#include "surface.h"
#include "texture_storage.h"

#include <SDL.h>

#include <memory>

namespace quorbel::d3d {

class cDevice;

class cSwapChain final : public tRefCounted<IDirect3DSwapChain9>
{
public:
    // implicit: the device's own swap chain, which does not keep it alive.
    cSwapChain(cDevice* device, SDL_Window* window, const D3DPRESENT_PARAMETERS& parameters, bool implicit);
    ~cSwapChain() override;
    cSwapChain(const cSwapChain&) = delete;
    cSwapChain& operator=(const cSwapChain&) = delete;

    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride, const void* dirtyRegion,
                    DWORD flags) override;
    HRESULT GetBackBuffer(UINT backBuffer, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) override;
    HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    HRESULT GetPresentParameters(D3DPRESENT_PARAMETERS* presentationParameters) override;

    cSurface* BackBuffer() const { return m_backBuffer.get(); }
    SDL_Window* Window() const { return m_window; }
    // False once the window has been destroyed.
    bool WindowAlive() const;
    const D3DPRESENT_PARAMETERS& Parameters() const { return m_parameters; }
    // Drops the GL objects (the implicit chain when its device goes).
    void Detach();

private:
    cDevice* m_device;
    SDL_Window* m_window;
    Uint32 m_windowId;
    D3DPRESENT_PARAMETERS m_parameters;
    bool m_implicit;
    std::unique_ptr<cTextureStorage> m_storage;
    std::unique_ptr<cSurface> m_backBuffer;
};

} // namespace quorbel::d3d
