#pragma once

#include <d3d9.h>

#include <string>
#include <vector>

#include "video/render_target.h"
#include "video/renderer_types.h"
#include "video/common_texture.h"

namespace quorbel::video {

class IRenderer;

// The device format of a render-target format; D3DFMT_UNKNOWN for an
// unknown one.
D3DFORMAT GetRenderTargetFormat(eRenderTargetFormat format);

// The colour texture of a render target: a "__memory" texture whose device
// texture lives in the default pool. Its target holds one reference.
class cDirect3D9RenderTargetTexture final : public cCommonTexture2D
{
public:
    // Throws cException when the device texture cannot be made.
    cDirect3D9RenderTargetTexture(IRenderer* renderer, IDirect3DDevice9* device, u32 width, u32 height,
                                  D3DFORMAT format);
    ~cDirect3D9RenderTargetTexture() override;

    // What is drawn into the target replaces the pixels.
    bool UpdateData(u32, u32, u32, u32, const u8*) override { return false; }
    // 8-bit formats: R, G, B, A bytes, rows as on the device (the top of what
    // was drawn first); R32F: the floats' bytes.
    bool ReadData(std::vector<u8>& pixels) override;
    void Create() override {}
    void Bind(int stage) override;

    IDirect3DTexture9* GetD3DTexture() const { return m_texture; }
    D3DFORMAT GetFormat() const { return m_format; }

private:
    IRenderer* m_renderer;
    IDirect3DDevice9* m_device;
    IDirect3DTexture9* m_texture = nullptr;
    D3DFORMAT m_format;
};

// Redirects drawing into its colour texture (with its own depth-stencil
// surface and viewport) between Bind and Unbind.
class cDirect3D9RenderTarget final : public IRenderTarget
{
public:
    cDirect3D9RenderTarget(IRenderer* renderer, IDirect3DDevice9* device);
    ~cDirect3D9RenderTarget() override;
    cDirect3D9RenderTarget(const cDirect3D9RenderTarget&) = delete;
    cDirect3D9RenderTarget& operator=(const cDirect3D9RenderTarget&) = delete;

    // Makes the texture, its surface and the depth-stencil surface; logs the
    // reason and returns false when one of them cannot be made.
    bool Create(int width, int height, eRenderTargetFormat format);

    void Release() override { delete this; }
    void SetClearColor(const sColor& color) override { m_clearColor = color; }
    ITexture2D* GetTexture() override { return m_texture; }
    ITexture2D* GetDepthTexture() override { return nullptr; }
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    const sColor& GetClearColor() override { return m_clearColor; }
    void Bind() override;
    void Unbind() override;

private:
    void ReleaseSaved();

    IRenderer* m_renderer;
    IDirect3DDevice9* m_device;
    cDirect3D9RenderTargetTexture* m_texture = nullptr;
    int m_width = 0;
    int m_height = 0;
    sColor m_clearColor{u8(0), u8(0), u8(0), u8(0)};
    IDirect3DSurface9* m_surface = nullptr;
    IDirect3DSurface9* m_depthSurface = nullptr;
    D3DVIEWPORT9 m_viewport{};
    IDirect3DSurface9* m_savedSurface = nullptr;
    IDirect3DSurface9* m_savedDepthSurface = nullptr;
    D3DVIEWPORT9 m_savedViewport{};
    bool m_bound = false;
};

} // namespace quorbel::video
