#include "video/d3d9/direct3d9_font.h"

#include "video/renderer.h"

namespace quorbel::video {

namespace {

struct sGlyphVertex
{
    f32 x, y, z;
    D3DCOLOR color;
    f32 u, v;
};
static_assert(sizeof(sGlyphVertex) == 24);

constexpr DWORD kGlyphFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

} // namespace

cDirect3D9Font::cDirect3D9Font(const std::string& name, IRenderer* renderer, IDirect3DDevice9* device)
    : cCommonFont(name, renderer), m_device(device)
{
}

void cDirect3D9Font::RenderGlyph(char code, float x, float y)
{
    if (!m_device)
        return;
    const sFontGlyph& glyph = GetGlyph(static_cast<u8>(code));
    const sColor& c = GetColor();
    const D3DCOLOR color = D3DCOLOR_ARGB(c.a, c.r, c.g, c.b);
    const f32 left = x + 0.5f, bottom = y + 0.5f;
    const f32 right = left + glyph.advance, top = bottom + glyph.height;
    // Bottom-left, bottom-right, top-left, top-right; the glyph's top row (v)
    // at the top of the quad, since screen y grows upwards.
    const sGlyphVertex quad[4] = {
        {left, bottom, 0.0f, color, glyph.u, glyph.v + glyph.dv},
        {right, bottom, 0.0f, color, glyph.u + glyph.du, glyph.v + glyph.dv},
        {left, top, 0.0f, color, glyph.u, glyph.v},
        {right, top, 0.0f, color, glyph.u + glyph.du, glyph.v},
    };
    // Drawing from memory drops the device's stream: the renderer must bind again.
    if (IRenderer* renderer = GetRenderer()) {
        renderer->SetVertexBuffer(nullptr);
        renderer->SetIndexBuffer(nullptr);
    }
    m_device->SetFVF(kGlyphFVF);
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(sGlyphVertex));
}

} // namespace quorbel::video
