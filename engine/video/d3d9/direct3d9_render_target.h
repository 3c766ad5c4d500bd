#pragma once

#include <d3d9.h>

#include <string>
#include <vector>

#include "video/render_target.h"
#include "video/renderer_types.h"
#include "video/texture.h"

namespace quorbel::video {

class IRenderer;

// The device format of a render-target format; D3DFMT_UNKNOWN for an
// unknown one.
D3DFORMAT GetRenderTargetFormat(eRenderTargetFormat format);

// The colour texture of a render target: a device texture in the default
// pool, owned by its target (Release never destroys it).
class cDirect3D9RenderTargetTexture final : public ITexture2D
{
public:
    // Throws cException when the device texture cannot be made.
    cDirect3D9RenderTargetTexture(IRenderer* renderer, IDirect3DDevice9* device, u32 width, u32 height,
                                  D3DFORMAT format);
    ~cDirect3D9RenderTargetTexture() override;
    cDirect3D9RenderTargetTexture(const cDirect3D9RenderTargetTexture&) = delete;
    cDirect3D9RenderTargetTexture& operator=(const cDirect3D9RenderTargetTexture&) = delete;

    ITexture* AddRef() override { return this; }
    void Release() override {}
    void SetFiltration(int filtration) override { m_filtration = filtration; }
    void SetAnisotropy(int anisotropy) override { m_anisotropy = anisotropy; }
    void SetReserved(int value) override { m_reserved = value; }
    void SetClamp(int clamp) override { m_clamp = clamp; }
    int GetType() override { return 1; }
    int GetFiltration() override { return m_filtration; }
    int GetAnisotropy() override { return m_anisotropy; }
    int GetReserved() override { return m_reserved; }
    int GetClamp() override { return m_clamp; }
    int GetReservedQuery() override { return 0; }
    const std::string& GetName() override { return m_name; }
    u32 GetWidth() override { return m_width; }
    u32 GetHeight() override { return m_height; }
    // What is drawn into the target replaces the pixels.
    bool UpdateData(u32, u32, u32, u32, const u8*) override { return false; }
    // 8-bit formats: R, G, B, A bytes, rows as on the device (the top of what
    // was drawn first); R32F: the floats' bytes.
    bool ReadData(std::vector<u8>& pixels) override;
    void Create() override {}
    void Bind(int stage) override;
    u32 GetMemoryUsage() override;

    IDirect3DTexture9* GetD3DTexture() const { return m_texture; }
    D3DFORMAT GetFormat() const { return m_format; }

private:
    IRenderer* m_renderer;
    IDirect3DDevice9* m_device;
    IDirect3DTexture9* m_texture = nullptr;
    std::string m_name = "__memory";
    u32 m_width;
    u32 m_height;
    D3DFORMAT m_format;
    int m_filtration = 0;
    int m_anisotropy = 0;
    int m_reserved = 0;
    int m_clamp = 0;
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
