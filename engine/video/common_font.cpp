/*
 * Loads a bitmap font from a file and draws text with it through the renderer. Create reads a
 * 24-byte header, then a run-length-packed coverage image of one byte per pixel, which it widens
 * to four bytes per pixel. It then reads a fixed table of kFontGlyphCount glyph records, and only
 * after that asks the renderer for a texture. Printing walks character codes below 128 and moves a
 * pen by each glyph's advance. The Printf variants first format into a bounded buffer.
 */
#include "video/common_font.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/engine.h"
#include "core/exception.h"
#include "core/file.h"
#include "core/file_system.h"
#include "core/log.h"
#include "core/run_length_encoder.h"
#include "video/renderer.h"
#include "video/texture.h"

namespace quorbel::video {

namespace {

// Six little-endian u32 values (6 × 4 = 24): width, height and font height, then the marker word
// and the unpacked and packed sizes that ReadImage reads.
constexpr u32 kHeaderBytes = 24;

u32 ReadU32(IFile& file, const char* what)
{
    u8 bytes[4];
    if (file.Read(bytes, 1, 4) != 4)
        ThrowException("cCommonFont::Create : file too short for the %s", what);
    // Little-endian: bytes 00 02 00 00 give 0x200 = 512.
    return u32(bytes[0]) | u32(bytes[1]) << 8 | u32(bytes[2]) << 16 | u32(bytes[3]) << 24;
}

// Bytes left after the current position.
u32 Remaining(IFile& file)
{
    const s32 position = file.Tell();
    const u32 size = file.GetSize();
    // A negative Tell or a position past the size both count as nothing left, so the subtraction
    // never wraps to a huge value.
    return position < 0 || static_cast<u32>(position) > size ? 0 : size - static_cast<u32>(position);
}

// Formats into a bounded buffer; longer texts are cut.
std::string Format(const char* format, va_list args)
{
    char buffer[kFontPrintfLimit + 1];
    // vsnprintf cuts longer output at kFontPrintfLimit characters and always ends the text with a
    // terminator.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    return buffer;
}

} // namespace

cCommonFont::cCommonFont(const std::string& name, IRenderer* renderer)
    : m_renderer(renderer), m_name(name), m_glyphs(kFontGlyphCount)
{
}

cCommonFont::~cCommonFont()
{
    if (m_texture)
        m_texture->Release();
}

void cCommonFont::Release()
{
    if (--m_references > 0)
        return;
    Log("cCommonFont::Release : font '%s' released\n", m_name.c_str());
    delete this;
}

void cCommonFont::Create(const std::string& file)
{
    if (!g_pFileSystem || !g_pFileSystem->FileExists(file.c_str()))
        ThrowException("cCommonFont::Create : '%s' not found", file.c_str());
    tFilePtr opened(g_pFileSystem->OpenFile(file.c_str()));
    if (!opened)
        ThrowException("cCommonFont::Create : '%s' not found", file.c_str());
    Create(opened.get());
}

void cCommonFont::Create(IFile* file)
{
    if (!file)
        ThrowException("cCommonFont::Create : NULL pointer to file");
    // Rewinds so that a file handed over at any position is read from the start of its header.
    file->Seek(0, SEEK_ORIGIN_BEGIN);
    if (file->GetSize() < kHeaderBytes)
        ThrowException("cCommonFont::Create : '%s' is too short", m_name.c_str());
    const u32 width = ReadU32(*file, "header");
    const u32 height = ReadU32(*file, "header");
    m_height = ReadU32(*file, "header");
    // The glyph records follow the packed image in the file, so the image must be read first.
    std::unique_ptr<u8[]> pixels = ReadImage(*file, width, height);
    ReadGlyphs(*file);
    // The renderer is checked only after parsing, so a broken file is reported before a missing
    // renderer.
    if (!m_renderer)
        ThrowException("cCommonFont::Create : no renderer");
    m_texture = m_renderer->CreateTexture(pixels.get(), width, height, 4);
    if (!m_texture)
        ThrowException("cCommonFont::Create : failed to create the texture of '%s'", m_name.c_str());
}

std::unique_ptr<u8[]> cCommonFont::ReadImage(IFile& file, u32 width, u32 height)
{
    sRLEInfo info;
    u8 marker[4];
    if (file.Read(marker, 1, 4) != 4)
        ThrowException("cCommonFont::Create : file too short for the header");
    info.marker = marker[0];
    info.unpackedSize = ReadU32(file, "header");
    info.packedSize = ReadU32(file, "header");
    // The product is taken in 64 bits so it cannot overflow; for example, 256 × 128 requires an
    // unpacked size of exactly 32768.
    if (width == 0 || height == 0 || u64(width) * height != info.unpackedSize)
        ThrowException("cCommonFont::Create : image of %u x %u does not match its unpacked size %u", width, height,
                       info.unpackedSize);
    // The packed size must fit in what is left of the file before it is used to size an
    // allocation.
    if (info.packedSize > Remaining(file))
        ThrowException("cCommonFont::Create : packed image of %u bytes reaches past the end of the file",
                       info.packedSize);

    std::unique_ptr<u8[]> packed(new (std::nothrow) u8[info.packedSize]);
    if (!packed)
        ThrowException("cCommonFont::Create : failed to allocate memory for compressed buffer");
    if (file.Read(packed.get(), 1, info.packedSize) != info.packedSize)
        ThrowException("cCommonFont::Create : failed to read the packed image");
    std::unique_ptr<u8[]> coverage;
    try {
        // Decompression errors are rethrown with the font's name added.
        cRunLengthEncoder::Decompress(coverage, packed.get(), info);
    } catch (const cException& e) {
        ThrowException("cCommonFont::Create : '%s' has a broken image: %s", m_name.c_str(), e.GetMessage());
    }
    // The packed data is freed before the four-times-larger pixel buffer is allocated, which
    // lowers peak memory.
    packed.reset();

    std::unique_ptr<u8[]> pixels(new (std::nothrow) u8[u64(info.unpackedSize) * 4]);
    if (!pixels)
        ThrowException("cCommonFont::Create : failed to allocate memory for texture\n");
    // White glyphs whose alpha is the coverage.
    for (u32 i = 0; i < info.unpackedSize; ++i)
        std::memset(&pixels[u64(i) * 4], coverage[i], 4);
    return pixels;
}

void cCommonFont::ReadGlyphs(IFile& file)
{
    const u32 bytes = kFontGlyphCount * sizeof(sFontGlyph);
    // The records are copied raw into m_glyphs, which the constructor sized to kFontGlyphCount
    // entries.
    if (Remaining(file) < bytes || file.Read(m_glyphs.data(), 1, bytes) != bytes)
        ThrowException("cCommonFont::Create : '%s' ends inside its glyph records", m_name.c_str());
}

float cCommonFont::GetTextWidth(const std::string& text)
{
    float width = 0.0f;
    for (const char c : text) {
        const u8 code = static_cast<u8>(c);
        // Codes of 128 and above add nothing, which includes both bytes of a UTF-8 "é".
        if (code < 128)
            width += m_glyphs[code].advance;
    }
    return width;
}

void cCommonFont::GetTextRect(float out[4], const std::string& text)
{
    out[0] = 0.0f;
    out[1] = 0.0f;
    out[2] = GetTextWidth(text);
    // The rectangle starts at the origin; its height is the font height from the header.
    out[3] = static_cast<float>(m_height);
}

void cCommonFont::SetBlendMode(eBlendFactor src, eBlendFactor dst)
{
    m_srcBlend = src;
    m_dstBlend = dst;
}

void cCommonFont::Print3D(float x, float y, float z, const char* text)
{
    if (!m_renderer)
        return;
    sVector3 screen;
    // Projects the point to screen coordinates, then prints in 2D there.
    m_renderer->Project(screen, sVector3(x, y, z));
    Print(screen.x, screen.y, text);
}

void cCommonFont::Print(float x, float y, const char* text)
{
    if (!text || !m_renderer)
        return;
    // Flooring snaps the start to whole pixels.
    const float startX = std::floor(x);
    float penX = startX, penY = std::floor(y);
    // Line height and tab width come from the space glyph; a tab is three spaces' advance.
    const float lineHeight = m_glyphs[' '].height;
    const float tabWidth = 3.0f * m_glyphs[' '].advance;

    // The blend mode is overridden only when both factors are set, and the previous mode is
    // restored after drawing.
    const bool setBlend = m_srcBlend != BLEND_NONE && m_dstBlend != BLEND_NONE;
    const eBlendFactor oldSrc = m_renderer->GetSrcBlend(), oldDst = m_renderer->GetDstBlend();
    if (setBlend)
        m_renderer->SetBlendMode(m_srcBlend, m_dstBlend);
    m_renderer->SetTexture(m_texture, 0);

    for (const char* p = text; *p; ++p) {
        const u8 code = static_cast<u8>(*p);
        if (code >= 128)
            continue;
        if (code == '\n') {
            penX = startX;
            // A newline returns to the starting column and moves the pen down by one line height.
            penY -= lineHeight;
        } else if (code == '\t') {
            penX += tabWidth;
        }
        RenderGlyph(static_cast<char>(code), penX, penY);
        penX += m_glyphs[code].advance;
    }

    // Unbinds the font texture so later draws do not inherit it.
    m_renderer->SetTexture(nullptr, 0);
    if (setBlend)
        m_renderer->SetBlendMode(oldSrc, oldDst);
}

void cCommonFont::Printf3D(float x, float y, float z, const char* format, ...)
{
    // A null format prints nothing.
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    const std::string text = Format(format, args);
    va_end(args);
    Print3D(x, y, z, text.c_str());
}

void cCommonFont::Printf(float x, float y, const char* format, ...)
{
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    const std::string text = Format(format, args);
    va_end(args);
    Print(x, y, text.c_str());
}

void cCommonFont::RenderGlyph(char, float, float) {}

} // namespace quorbel::video
