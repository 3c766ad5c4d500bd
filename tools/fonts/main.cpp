// Writes the bitmap fonts below <output folder>/data/fonts.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "content_common/font_file.h"
#include "content_common/generator_main.h"

namespace quorbel::tools {

namespace {

// Only codes 32 to 126 get cells; the other table entries keep zero coordinates and advance.
constexpr u32 kFirstCode = 32;
constexpr u32 kLastCode = 126;
constexpr u32 kImageWidth = 512;
constexpr u32 kPadding = 1;

// The deleters let unique_ptr free the library and faces through FreeType, so an exception thrown
// partway through a font still releases them.
struct sLibraryDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct sFaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using tLibrary = std::unique_ptr<FT_LibraryRec_, sLibraryDeleter>;
using tFace = std::unique_ptr<FT_FaceRec_, sFaceDeleter>;

tFace OpenFace(FT_Library library, const std::string& file, u32 pixelSize)
{
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), 0, &face) != 0)
        throw std::runtime_error("cannot open font '" + file + "'");
    // Ownership is taken before sizing, so the face is freed when the sizing call fails and
    // throws.
    tFace owned(face);
    if (FT_Set_Pixel_Sizes(face, 0, pixelSize) != 0)
        throw std::runtime_error("cannot size font '" + file + "'");
    return owned;
}

// Each printable code gets a cell as wide as its advance and as high as the
// line, with the glyph drawn on the baseline; the cell's top row is v.
void WriteFont(FT_Library library, const std::string& fontFile, u32 pixelSize, const std::string& path)
{
    tFace face = OpenFace(library, fontFile, pixelSize);
    // Metrics are 26.6 fixed point; the ascender is rounded up and the negative descender floored.
    // Ascender 14.3 px and descender -3.5 px give 15 and -4, a line of 19.
    const s32 ascender = static_cast<s32>((face->size->metrics.ascender + 63) >> 6);
    const s32 descender = static_cast<s32>(face->size->metrics.descender >> 6);
    const u32 lineHeight = static_cast<u32>(ascender - descender);

    struct sCell {
        u32 code, x, y, width;
    };
    std::vector<sCell> cells;
    u32 x = 0, y = 0;
    // The first pass only lays out cells, moving to a new row when the next cell and its padding
    // would pass the image width.
    for (u32 code = kFirstCode; code <= kLastCode; ++code) {
        if (FT_Load_Char(face.get(), code, FT_LOAD_DEFAULT) != 0)
            throw std::runtime_error("cannot load a glyph of '" + fontFile + "'");
        // Adding 32, half of 64, rounds the advance to the nearest pixel.
        const u32 advance = static_cast<u32>((face->glyph->advance.x + 32) >> 6);
        if (x + advance + kPadding > kImageWidth) {
            x = 0;
            y += lineHeight + kPadding;
        }
        cells.push_back({code, x, y, advance});
        x += advance + kPadding;
    }
    // The smallest power of two from 16 that holds the last row: rows ending at 210 give 256.
    u32 height = 16;
    while (height < y + lineHeight)
        height *= 2;

    sFontImage image{kImageWidth, height, std::vector<u8>(static_cast<size_t>(kImageWidth) * height, 0)};
    std::array<sFontGlyph, 256> glyphs{};
    for (sFontGlyph& glyph : glyphs)
        glyph.height = static_cast<f32>(lineHeight);
    for (const sCell& cell : cells) {
        // The second pass renders each glyph with the pen at the cell's left edge and the baseline
        // ascender rows below the cell's top.
        if (FT_Load_Char(face.get(), cell.code, FT_LOAD_RENDER) != 0)
            throw std::runtime_error("cannot render a glyph of '" + fontFile + "'");
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        const s32 left = face->glyph->bitmap_left, top = ascender - face->glyph->bitmap_top;
        for (u32 row = 0; row < bitmap.rows; ++row)
            for (u32 column = 0; column < bitmap.width; ++column) {
                const s32 px = left + static_cast<s32>(column), py = top + static_cast<s32>(row);
                // Glyph pixels outside the cell are clipped rather than written into a
                // neighbouring cell.
                if (px < 0 || py < 0 || px >= static_cast<s32>(cell.width) || py >= static_cast<s32>(lineHeight))
                    continue;
                u8& target = image.coverage[static_cast<size_t>(cell.y + py) * kImageWidth + cell.x + px];
                target = std::max(target, bitmap.buffer[row * bitmap.pitch + column]);
            }
        sFontGlyph& glyph = glyphs[cell.code];
        glyph.u = static_cast<f32>(cell.x) / kImageWidth;
        glyph.v = static_cast<f32>(cell.y) / height;
        glyph.du = static_cast<f32>(cell.width) / kImageWidth;
        glyph.dv = static_cast<f32>(lineHeight) / height;
        glyph.advance = static_cast<f32>(cell.width);
    }
    WriteFontFile(path, image, lineHeight, glyphs);
}

} // namespace

void MakeFonts(const std::string& root)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        throw std::runtime_error("cannot start FreeType");
    const tLibrary owned(library);
    // A build-time macro giving the folder of the font files.
    const std::string fonts = QUORBEL_DEJAVU_DIR;
    WriteFont(library, fonts + "/DejaVuSans.ttf", 15, root + "/data/fonts/default.fnt");
    WriteFont(library, fonts + "/DejaVuSans.ttf", 44, root + "/data/fonts/Agency FB_54.fnt");
    WriteFont(library, fonts + "/DejaVuSans-Bold.ttf", 18, root + "/data/fonts/default/RadioStars_18.fnt");
    WriteFont(library, fonts + "/DejaVuSerif.ttf", 14, root + "/data/fonts/default/Cambria_14.fnt");
}

} // namespace quorbel::tools

int main(int argc, char** argv)
{
    return quorbel::tools::RunGenerator(argc, argv, "quorbel_fonts", quorbel::tools::MakeFonts);
}
