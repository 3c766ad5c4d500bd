/*
 * Tests the JPEG texture loader. Colour and grayscale files decode to 3-byte RGB rows stored
 * bottom-up, and a file cut inside its compressed data still loads. Broken, unsupported or
 * oversized files throw a cException whose message names the file. JPEGFileErrorTest writes each
 * case to a temporary folder and opens it through cWin32FileSystem, so the file name can appear in
 * the message. cThrowingFile checks that an exception thrown by the file partway through reading
 * comes out as the loader's own error, with pixels left null.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "core/exception.h"
#include "core/file.h"
#include "core/memory_file.h"
#include "core/win32_file_system.h"
#include "support/temp_dir.h"
#include "texture_fixture.h"
#include "video/jpg_texture_loader.h"

using namespace quorbel;
using namespace quorbel::video;

namespace videotest {
namespace {

constexpr int kW = 16, kH = 16;

// Top half red, bottom half blue (rows top first).
std::vector<u8> RedOverBlue()
{
    // Three bytes per pixel; green is left 0 by the vector's zero fill.
    std::vector<u8> rows(size_t(kW) * kH * 3);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            u8* p = &rows[(size_t(y) * kW + x) * 3];
            // Rows 0..7 (the top half in this top-first order) are red, and rows 8..15 are blue.
            p[0] = y < kH / 2 ? 255 : 0;
            p[2] = y < kH / 2 ? 0 : 255;
        }
    return rows;
}

bool Near(const u8* pixel, int r, int g, int b)
{
    // JPEG is lossy, so each channel may be off by up to 23.
    return std::abs(pixel[0] - r) < 24 && std::abs(pixel[1] - g) < 24 && std::abs(pixel[2] - b) < 24;
}

cJPGTexture2DLoader& Loader()
{
    return cJPGTexture2DLoader::Instance();
}

// The file with the size in its frame header replaced (the data stays).
Bytes WithClaimedSize(Bytes jpeg, u16 width, u16 height)
{
    // The bound keeps bytes i..i+8 readable. Baseline (0xC0) and progressive (0xC2) frame headers
    // hold a 2-byte length and a 1-byte precision, then height and width big-endian. For example,
    // 30000 is written as 0x75 0x30.
    for (size_t i = 0; i + 9 < jpeg.size(); ++i) {
        const u8 marker = static_cast<u8>(jpeg[i + 1]);
        if (static_cast<u8>(jpeg[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
            jpeg[i + 5] = static_cast<char>(height >> 8);
            jpeg[i + 6] = static_cast<char>(height & 0xFF);
            jpeg[i + 7] = static_cast<char>(width >> 8);
            jpeg[i + 8] = static_cast<char>(width & 0xFF);
            return jpeg;
        }
    }
    // No frame header means the test file is not what it should be; the test fails and the bytes
    // are returned unchanged.
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

TEST(JPEGLoaderTest, DecodesColourRowsBottomUp)
{
    const sLoaded loaded = LoadFromBytes(Loader(), MakeJPEG(kW, kH, 3, JCS_RGB, RedOverBlue()));
    EXPECT_EQ(loaded.width, u32(kW));
    EXPECT_EQ(loaded.height, u32(kH));
    EXPECT_EQ(loaded.bytesPerPixel, 3u);
    EXPECT_EQ(loaded.mipCount, 0u);
    EXPECT_EQ(loaded.compression, 0u);
    // The first stored row is the picture's bottom, so it should be blue and the last row red;
    // each is sampled at pixel 3.
    const u8* bottomRow = loaded.pixels.get();
    const u8* topRow = loaded.pixels.get() + size_t(kH - 1) * kW * 3;
    EXPECT_TRUE(Near(bottomRow + 3 * 3, 0, 0, 255));
    EXPECT_TRUE(Near(topRow + 3 * 3, 255, 0, 0));
}

TEST(JPEGLoaderTest, GrayscaleBecomesRGB)
{
    std::vector<u8> gray(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            gray[size_t(y) * kW + x] = y < kH / 2 ? 200 : 40;
    // One channel goes in and three bytes per pixel come out. The first stored pixel is
    // bottom-left (40) and the last is top-right (200).
    const sLoaded loaded = LoadFromBytes(Loader(), MakeJPEG(kW, kH, 1, JCS_GRAYSCALE, gray));
    EXPECT_EQ(loaded.bytesPerPixel, 3u);
    EXPECT_TRUE(Near(loaded.pixels.get(), 40, 40, 40));
    EXPECT_TRUE(Near(loaded.pixels.get() + (size_t(kH) * kW - 1) * 3, 200, 200, 200));
}

TEST(JPEGLoaderTest, FileCutInItsDataStillLoads)
{
    // A 64 x 64 uniform grey file at quality 100; dropping its last 40 bytes cuts into the
    // compressed data, yet the full size is still reported.
    const Bytes whole = MakeJPEG(64, 64, 3, JCS_RGB, std::vector<u8>(64 * 64 * 3, 128), 100);
    const sLoaded loaded = LoadFromBytes(Loader(), whole.substr(0, whole.size() - 40));
    EXPECT_EQ(loaded.width, 64u);
    EXPECT_EQ(loaded.height, 64u);
}

class JPEGFileErrorTest : public ::testing::Test
{
protected:
    // Returns the exception's message, or an empty string if the load succeeded, in which case the
    // pixels are freed with delete[].
    std::string ErrorFor(const std::string& name, const Bytes& bytes)
    {
        testsupport::WriteFileBytes(m_folder.Path() / name, bytes);
        tFilePtr file(m_fileSystem.OpenFile(m_folder.File(name).c_str(), "rb"));
        u8* pixels = nullptr;
        u32 w, h, bpp, mips, compression;
        try {
            Loader().LoadTexture(file.get(), &pixels, &w, &h, &bpp, &mips, &compression);
        } catch (const cException& e) {
            // A throwing load must not hand back a pixel buffer.
            EXPECT_EQ(pixels, nullptr);
            return e.GetMessage();
        }
        delete[] pixels;
        return {};
    }

    testsupport::TempDir m_folder;
    cWin32FileSystem m_fileSystem;
};

TEST_F(JPEGFileErrorTest, BrokenFilesThrowNamingTheFile)
{
    const Bytes good = MakeJPEG(kW, kH, 3, JCS_RGB, RedOverBlue());
    // The last two arguments are quality 95 and progressive encoding.
    const Bytes progressive = MakeJPEG(kW, kH, 3, JCS_RGB, RedOverBlue(), 95, true);
    std::vector<u8> cmyk(size_t(kW) * kH * 4, 100);
    const struct
    {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty.jpg", ""},
        {"text.jpg", "this is not a JPEG file"},
        {"header_only.jpg", good.substr(0, 40)},
        {"cmyk.jpg", MakeJPEG(kW, kH, 4, JCS_CMYK, cmyk)},
        // Refused from the header, before the decoder allocates for the size.
        {"huge.jpg", WithClaimedSize(progressive, 30000, 30000)},
        // Within the side limit, but all its coefficients would need about
        // 430 MB: beyond the decoder's memory limit.
        {"progressive_12000.jpg", WithClaimedSize(progressive, 12000, 12000)},
    };
    for (const auto& c : cases) {
        const std::string message = ErrorFor(c.name, c.bytes);
        EXPECT_THAT(message, ::testing::StartsWith(
                                 "cJPGTexture2DLoader::LoadTexture : an error occured while loading texture from '"))
            << c.name;
        EXPECT_THAT(message, ::testing::HasSubstr(c.name));
    }
    // Good files, baseline and progressive, give no message, so only the broken cases take the
    // error path.
    EXPECT_EQ(ErrorFor("good.jpg", good), "");
    EXPECT_EQ(ErrorFor("progressive.jpg", progressive), "");
}

// A file whose reads throw once the first bytes are given, as a damaged
// archive member does when its end is read.
class cThrowingFile : public cMemoryFile
{
public:
    // The first read, at position 0, gets at most 100 items, so the decoder has to read again;
    // every later read throws the archive error.
    u32 Read(void* buffer, u32 size, u32 count) override
    {
        if (Tell() > 0)
            ThrowException("cZipFile::Read : 'a.jpg' in archive 'b.zip' is damaged (its checksum does not match)");
        return cMemoryFile::Read(buffer, size, std::min<u32>(count, 100));
    }
};

TEST(JPEGLoaderTest, AFileThatThrowsWhileReadIsADecoderError)
{
    Bytes bytes = MakeJPEG(kW, kH, 3, JCS_RGB, RedOverBlue());
    cThrowingFile file;
    file.Open(bytes.data(), static_cast<u32>(bytes.size()));
    u8* pixels = nullptr;
    u32 w, h, bpp, mips, compression;
    try {
        Loader().LoadTexture(&file, &pixels, &w, &h, &bpp, &mips, &compression);
        ADD_FAILURE() << "loaded";
    } catch (const cException& e) {
        // The file's own message is not passed on: the loader reports its generic error, here with
        // an empty name.
        EXPECT_EQ(std::string(e.GetMessage()),
                  "cJPGTexture2DLoader::LoadTexture : an error occured while loading texture from ''");
    }
    // The failed load leaves the output pointer null.
    EXPECT_EQ(pixels, nullptr);
}

} // namespace
} // namespace videotest
