/*
 * Checks that the TGA texture loader turns uncompressed and run-length true-colour files into RGB
 * or RGBA pixels, and that bad files throw with the loader's own message. Each test builds a file
 * in memory with MakeTGA from the fixture and passes it through the loader's shared instance,
 * using LoadFromBytes for good files and LoadError for bad ones. Pixels copies the decoded buffer
 * into a vector so that whole images compare in one check. Files store pixels as B, G, R, so every
 * expected result reverses the first three bytes of each pixel.
 */
#include <gtest/gtest.h>

#include "texture_fixture.h"
#include "video/tga_texture_loader.h"

using namespace quorbel;
using namespace quorbel::video;

namespace videotest {
namespace {

// Copies width * height * bytesPerPixel bytes. The size_t cast makes the product wide before the
// multiplications happen.
std::vector<u8> Pixels(const sLoaded& loaded)
{
    return std::vector<u8>(loaded.pixels.get(),
                           loaded.pixels.get() + size_t(loaded.width) * loaded.height * loaded.bytesPerPixel);
}

cTGATexture2DLoader& Loader()
{
    return cTGATexture2DLoader::Instance();
}

TEST(TGALoaderTest, RawPixelsBecomeRGBInFileRowOrder)
{
    struct sCase
    {
        const char* name;
        u8 depth;
        Bytes data;
        u32 bytesPerPixel;
        std::vector<u8> expected;
    };
    // The 24-bit file bytes 01 02 03 come back as 3 2 1. In the 32-bit case the fourth byte is
    // kept as alpha. A 16-bit pixel is read little-endian and widened to 3 bytes: 0x7C00 has red
    // 31, which becomes 31 << 3 = 248.
    const sCase cases[] = {
        {"24-bit", 24, Bytes("\x01\x02\x03\x04\x05\x06", 6), 3, {3, 2, 1, 6, 5, 4}},
        {"32-bit", 32, Bytes("\x01\x02\x03\x80\x04\x05\x06\xFF", 8), 4, {3, 2, 1, 0x80, 6, 5, 4, 0xFF}},
        // 5-5-5: 0x7C00 is pure red, 0x03E0 green, 0x001F blue
        {"16-bit", 16, Bytes("\x00\x7C\xE0\x03", 4), 3, {248, 0, 0, 0, 248, 0}},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.name);
        const sLoaded loaded = LoadFromBytes(Loader(), MakeTGA(2, 2, 1, c.depth, c.data, "id!"));
        EXPECT_EQ(loaded.width, 2u);
        EXPECT_EQ(loaded.height, 1u);
        EXPECT_EQ(loaded.bytesPerPixel, c.bytesPerPixel);
        // Loaded TGA images report no mip levels and no compression.
        EXPECT_EQ(loaded.mipCount, 0u);
        EXPECT_EQ(loaded.compression, 0u);
        EXPECT_EQ(Pixels(loaded), c.expected);
    }
    // The cases above only cover red and green, so this one checks that 0x001F yields blue 248.
    const sLoaded blue = LoadFromBytes(Loader(), MakeTGA(2, 1, 1, 16, Bytes("\x1F\x00", 2)));
    EXPECT_EQ(Pixels(blue), (std::vector<u8>{0, 0, 248}));
}

TEST(TGALoaderTest, RunLengthPacketsRepeatAndCopyPixels)
{
    // 24-bit, 3 x 2: a run of 4 of (B1 G2 R3), then 2 literal pixels
    const Bytes data24 = Bytes("\x83\x01\x02\x03", 4) + Bytes("\x01\x0A\x0B\x0C\x0D\x0E\x0F", 7);
    // A packet header with the top bit set is a run: 0x83 repeats the next pixel 3 + 1 = 4 times.
    // Header 0x01 copies the 2 literal pixels that follow it.
    const sLoaded rgb = LoadFromBytes(Loader(), MakeTGA(10, 3, 2, 24, data24));
    EXPECT_EQ(Pixels(rgb), (std::vector<u8>{3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1, 0x0C, 0x0B, 0x0A, 0x0F, 0x0E, 0x0D}));

    // 32-bit, 2 x 1: one literal then a run cut at the image's end
    const Bytes data32 = Bytes("\x00\x01\x02\x03\x04", 5) + Bytes("\xFF\x05\x06\x07\x08", 5);
    // Header 0xFF asks for a run of 128 pixels, but only 1 pixel is left in the image. Decoding
    // must stop at the image's end rather than fail.
    const sLoaded rgba = LoadFromBytes(Loader(), MakeTGA(10, 2, 1, 32, data32));
    EXPECT_EQ(rgba.bytesPerPixel, 4u);
    // Literal B G R A bytes 01 02 03 04 come back as 3 2 1 4.
    EXPECT_EQ(Pixels(rgba), (std::vector<u8>{3, 2, 1, 4, 7, 6, 5, 8}));
}

TEST(TGALoaderTest, BadFilesThrowWithTheLoadersText)
{
    const Bytes pixel = Bytes("\x01\x02\x03", 3);
    struct sCase
    {
        const char* name;
        Bytes file;
        const char* message;
    };
    // Type 3 (grayscale) is refused, and 16 bits is allowed only uncompressed. The raw case gives
    // 2 of the 4 pixels a 2 x 2 image needs. The run-length case gives a run of 4 of the 16 pixels
    // needed. The header case keeps 10 bytes, which is less than the 18-byte TGA header.
    const sCase cases[] = {
        {"8-bit grayscale", MakeTGA(3, 1, 1, 8, "\x10"),
         "cTGATexture2DLoader::LoadTexture : invalid color depth 8"},
        {"16-bit run length", MakeTGA(10, 1, 1, 16, Bytes("\x80\x00\x7C", 3)),
         "cTGATexture2DLoader::LoadTexture : invalid color depth 16"},
        {"raw data cut short", MakeTGA(2, 2, 2, 24, pixel + pixel),
         "cTGATexture2DLoader::LoadTexture : unexpected end of file"},
        {"run length data cut short", MakeTGA(10, 4, 4, 24, Bytes("\x83", 1) + pixel),
         "cTGATexture2DLoader::LoadTexture : unexpected end of file"},
        {"header cut short", MakeTGA(2, 1, 1, 24, pixel).substr(0, 10),
         "cTGATexture2DLoader::LoadTexture : unexpected end of file"},
        {"zero width", MakeTGA(2, 0, 1, 24, pixel), "cTGATexture2DLoader::LoadTexture : invalid image size 0x1"},
    };
    // LoadError yields the text of the thrown error, so the whole message is compared.
    for (const sCase& c : cases)
        EXPECT_EQ(LoadError(Loader(), c.file), c.message) << c.name;
}

TEST(TGALoaderTest, ColourMapIsSkipped)
{
    // The last MakeTGA argument puts colour-map data before the pixels. The loader must step over
    // it, or the pixel bytes would be off.
    const sLoaded loaded = LoadFromBytes(Loader(), MakeTGA(2, 1, 1, 24, Bytes("\x01\x02\x03", 3), "", 4));
    EXPECT_EQ(Pixels(loaded), (std::vector<u8>{3, 2, 1}));
}

} // namespace
} // namespace videotest
