#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/types.h"
#include "video/font.h"

namespace quorbel {
class IFile;
}

namespace quorbel::video {

class IRenderer;
class ITexture2D;

// One glyph of a font file: its cell in the texture and its size in pixels.
struct sFontGlyph
{
    f32 u = 0.0f;       // left
    f32 v = 0.0f;       // top
    f32 du = 0.0f;      // width in texture coordinates
    f32 dv = 0.0f;      // height in texture coordinates
    f32 advance = 0.0f; // width in pixels, also the step to the next glyph
    f32 height = 0.0f;  // quad height in pixels
};
static_assert(sizeof(sFontGlyph) == 24);

constexpr int kFontGlyphCount = 256;
// Formatted text is cut to this many characters.
constexpr size_t kFontPrintfLimit = 4095;

// A bitmap font: a coverage texture and 256 glyph cells, printed in screen
// space through the renderer. Not cached: Release to 0 destroys it.
class cCommonFont : public IFont
{
public:
    cCommonFont(const std::string& name, IRenderer* renderer);
    ~cCommonFont() override;
    cCommonFont(const cCommonFont&) = delete;
    cCommonFont& operator=(const cCommonFont&) = delete;

    // Reads the font file through the engine's file system; throws cException.
    void Create(const std::string& file);
    // Reads an opened font file; throws cException.
    void Create(IFile* file);

    void Release() override;
    void AddRef() override { ++m_references; }
    const std::string& GetName() override { return m_name; }
    u32 GetHeight() override { return m_height; }
    const sColor& GetColor() override { return m_color; }
    eBlendFactor GetSrcBlend() override { return m_srcBlend; }
    eBlendFactor GetDstBlend() override { return m_dstBlend; }
    float GetTextWidth(const std::string& text) override;
    void GetTextRect(float out[4], const std::string& text) override;
    void Reserved(int) override {}
    void SetColor(float r, float g, float b, float a) override { m_color = sColor(r, g, b, a); }
    void SetColor(const sColor& color) override { m_color = color; }
    void SetBlendMode(eBlendFactor src, eBlendFactor dst) override;
    void Print3D(float x, float y, float z, const char* text) override;
    void Print(float x, float y, const char* text) override;
    void Printf3D(float x, float y, float z, const char* format, ...) override;
    void Printf(float x, float y, const char* format, ...) override;

    // Draws one glyph with its bottom-left corner at (x, y).
    virtual void RenderGlyph(char code, float x, float y);

    const sFontGlyph& GetGlyph(u8 code) const { return m_glyphs[code]; }
    ITexture2D* GetTexture() const { return m_texture; }
    int GetReferenceCount() const { return m_references; }

protected:
    IRenderer* GetRenderer() const { return m_renderer; }

private:
    // The RGBA pixels of the unpacked coverage image.
    std::unique_ptr<u8[]> ReadImage(IFile& file, u32 width, u32 height);
    void ReadGlyphs(IFile& file);

    IRenderer* m_renderer;
    int m_references = 1;
    std::string m_name;
    sColor m_color{u8(255), u8(255), u8(255), u8(255)};
    eBlendFactor m_dstBlend = BLEND_ONE_MINUS_SRC_ALPHA;
    eBlendFactor m_srcBlend = BLEND_SRC_ALPHA;
    u32 m_height = 0;
    ITexture2D* m_texture = nullptr;
    std::vector<sFontGlyph> m_glyphs;
};

} // namespace quorbel::video
