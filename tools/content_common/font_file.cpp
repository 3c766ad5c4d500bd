/*
 * Checks the coverage image, run-length packs it, then writes the header, packed data and glyph
 * table through cByteWriter. The reader learns both sizes from the header: the unpacked count
 * tells it how many bytes unpacking must produce.
 */
#include "content_common/font_file.h"

#include <stdexcept>

#include "content_common/byte_writer.h"
#include "content_common/run_length.h"

namespace quorbel::tools {

std::vector<u8> EncodeFontFile(const sFontImage& image, u32 fontHeight, const std::array<sFontGlyph, 256>& glyphs)
{
    // An empty image is refused, and so is a pixel count that differs from width * height.
    if (image.coverage.size() != static_cast<size_t>(image.width) * image.height || image.coverage.empty())
        throw std::invalid_argument("font image size does not match its pixels");
    const sRunLengthData packed = RunLengthPack(image.coverage);
    cByteWriter out;
    out.U32(image.width);
    out.U32(image.height);
    out.U32(fontHeight);
    // The marker byte chosen by RunLengthPack, followed by three zero bytes that keep the next u32
    // fields 4-byte aligned.
    out.U8(packed.marker);
    out.U8(0);
    out.U8(0);
    out.U8(0);
    out.U32(static_cast<u32>(image.coverage.size()));
    out.U32(static_cast<u32>(packed.packed.size()));
    out.Bytes(packed.packed.data(), packed.packed.size());
    // All 256 records are always written, at 24 bytes each, so the table is 6144 bytes.
    for (const sFontGlyph& glyph : glyphs) {
        out.F32(glyph.u);
        out.F32(glyph.v);
        out.F32(glyph.du);
        out.F32(glyph.dv);
        out.F32(glyph.advance);
        out.F32(glyph.height);
    }
    return out.GetBytes();
}

void WriteFontFile(const std::string& path, const sFontImage& image, u32 fontHeight,
                   const std::array<sFontGlyph, 256>& glyphs)
{
    WriteFileBytes(path, EncodeFontFile(image, fontHeight, glyphs));
}

} // namespace quorbel::tools
