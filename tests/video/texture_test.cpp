/*
 * Tests the renderer's texture registry and its Direct3D 9 textures. They cover how names resolve
 * through loader extensions, how cached file textures are reference counted, how failed loads are
 * logged, how the quality level drops mip levels, how samplers are set on Bind, and the byte
 * orders of UpdateData and ReadData. Test files are written into the fixture's temporary folder,
 * and the textures are created through m_renderer and released at the end of each test. A software
 * DXT1/DXT3 decoder turns both the file blocks and the locked device levels into 0xAABBGGRR
 * pixels, so the uploaded picture and its row order can be compared with a tolerance of one step
 * per channel.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "core/exception.h"
#include "texture_fixture.h"
#include "video/common_texture.h"
#include "video/d3d9/direct3d9_texture.h"
#include "video/resource_manager.h"

using namespace quorbel;
using namespace quorbel::video;
using ::testing::HasSubstr;

namespace videotest {
namespace {

Bytes SmallTGA()
{
    // An uncompressed (type 2) 2x2 24-bit TGA: 2 * 2 * 3 = 12 bytes of pixels.
    return MakeTGA(2, 2, 2, 24, Bytes(12, '\x40'));
}

cDirect3D9Texture2D* D3D(ITexture2D* texture)
{
    // dynamic_cast gives null for a texture of another class; the callers dereference the result
    // directly.
    return dynamic_cast<cDirect3D9Texture2D*>(texture);
}

int References(ITexture2D* texture)
{
    return dynamic_cast<cCommonTexture2D*>(texture)->GetReferenceCount();
}

D3DSURFACE_DESC LevelDesc(ITexture2D* texture, UINT level = 0)
{
    // If GetLevelDesc fails, the failure is recorded and the zeroed description is returned.
    D3DSURFACE_DESC desc{};
    EXPECT_EQ(D3D(texture)->GetD3DTexture()->GetLevelDesc(level, &desc), D3D_OK);
    return desc;
}

// Bytes that look random, the same for the same seed.
Bytes NoisyBytes(u32 size, u32 seed)
{
    Bytes out;
    // The seed picks the starting state, and each step is a linear congruential update. Only the
    // top byte is emitted, because the low bits of such a generator repeat in short cycles.
    u32 state = 0x9E3779B9u * (seed + 1);
    for (u32 i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        out += static_cast<char>(state >> 24);
    }
    return out;
}

// 0xAABBGGRR from a 5:6:5 colour word.
u32 Expand565(u32 c)
{
    // Each channel is widened by shifting left and repeating its top bits, so 5-bit 31 gives 248 |
    // 7 = 255 and 6-bit 63 gives 252 | 3 = 255. Red goes to the low byte and blue to bits 16 to
    // 23.
    const u32 r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return (r << 3 | r >> 2) | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2) << 16 | 0xFF000000u;
}

u32 MixColour(u32 a, u32 b, u32 weightA, u32 weightB)
{
    // Takes a weighted average of each RGB channel with truncating division, and forces alpha to
    // 255. For example 255 and 0 with weights 2 and 1 give 510 / 3 = 170.
    u32 out = 0xFF000000u;
    for (u32 shift = 0; shift < 24; shift += 8)
        out |= (((a >> shift & 255) * weightA + (b >> shift & 255) * weightB) / (weightA + weightB)) << shift;
    return out;
}

// The picture of one DXT1 or DXT3 level, 0xAABBGGRR pixels, rows top first
// as the file stores them.
std::vector<u32> DecodeDXT(const u8* data, u32 width, u32 height, bool dxt3)
{
    std::vector<u32> pixels(size_t(width) * height);
    // Blocks are stored row by row, (width + 3) / 4 to a row. With width 8 there are 2 per row, so
    // pixel (5, 6) is in block 1 * 2 + 1 = 3, at byte 24 for DXT1.
    const u32 columns = (width + 3) / 4, blockBytes = dxt3 ? 16 : 8;
    for (u32 y = 0; y < height; ++y) {
        for (u32 x = 0; x < width; ++x) {
            const u8* block = data + (size_t(y / 4) * columns + x / 4) * blockBytes;
            const u32 row = y % 4, column = x % 4;
            u32 alpha = 255;
            if (dxt3) {
                // DXT3 keeps 4 alpha bits per pixel, two bytes per block row, with the even column
                // in the low nibble; multiplying by 17 maps 15 to 255. The pointer then skips
                // these 8 alpha bytes to the colour half.
                alpha = (block[row * 2 + column / 2] >> (column % 2 * 4) & 15) * 17;
                block += 8;
            }
            const u32 c0 = block[0] | block[1] << 8, c1 = block[2] | block[3] << 8;
            const u32 e0 = Expand565(c0), e1 = Expand565(c1);
            // DXT3 always uses four colours. DXT1 uses four only when c0 > c1; otherwise index 2
            // is the midpoint and index 3 is transparent black, with the whole word zero.
            const bool fourColours = dxt3 || c0 > c1;
            const u32 palette[4] = {e0, e1, fourColours ? MixColour(e0, e1, 2, 1) : MixColour(e0, e1, 1, 1),
                                    fourColours ? MixColour(e0, e1, 1, 2) : 0};
            // There is one byte of 2-bit indices per block row, and column 0 sits in the lowest
            // two bits.
            const u32 index = block[4 + row] >> (column * 2) & 3;
            const u32 colour = palette[index];
            pixels[size_t(y) * width + x] = index == 3 && !fourColours ? 0 : (colour & 0xFFFFFFu) | alpha << 24;
        }
    }
    return pixels;
}

bool NearColour(u32 a, u32 b)
{
    // Each of the four bytes, alpha included, may differ by 1, so a different rounding of the
    // blended palette entries still matches.
    for (u32 shift = 0; shift < 32; shift += 8)
        if (std::abs(int(a >> shift & 255) - int(b >> shift & 255)) > 1)
            return false;
    return true;
}

class TextureRegistryTest : public TextureTest
{
protected:
    // A level of the device texture as 0xAABBGGRR pixels in the device's row order.
    static std::vector<u32> DevicePicture(IDirect3DTexture9* texture, u32 level)
    {
        D3DSURFACE_DESC desc{};
        // Returns empty for a failed lookup or for any format other than DXT1, DXT3 and A8R8G8B8,
        // so a comparison against a non-empty expectation fails on size.
        if (FAILED(texture->GetLevelDesc(level, &desc)))
            return {};
        if (desc.Format == D3DFMT_DXT1 || desc.Format == D3DFMT_DXT3) {
            const bool dxt3 = desc.Format == D3DFMT_DXT3;
            // One device row here is a row of blocks; for example a 40-wide DXT3 level gives 10 *
            // 16 = 160 bytes per row and (height + 3) / 4 rows.
            const u32 rowBytes = (desc.Width + 3) / 4 * (dxt3 ? 16 : 8);
            const std::vector<u8> blocks = DeviceLevel(texture, level, rowBytes, (desc.Height + 3) / 4);
            return blocks.empty() ? std::vector<u32>{} : DecodeDXT(blocks.data(), desc.Width, desc.Height, dxt3);
        }
        if (desc.Format != D3DFMT_A8R8G8B8)
            return {};
        const std::vector<u8> bgra = DeviceLevel(texture, level, desc.Width * 4, desc.Height);
        std::vector<u32> pixels;
        for (size_t i = 0; i + 3 < bgra.size(); i += 4)
            pixels.push_back(bgra[i + 2] | bgra[i + 1] << 8 | bgra[i] << 16 | u32(bgra[i + 3]) << 24);
        return pixels;
    }
};

TEST_F(TextureRegistryTest, NamesWithoutExtensionTakeTheFirstLoaderExtensionThatExists)
{
    Write("a.jpg", MakeJPEG(4, 4, 3, JCS_RGB, std::vector<u8>(48, 90)));
    Write("a.tga", SmallTGA());
    Write("b.tga", SmallTGA());
    // "a" exists as both a.jpg and a.tga, and the test expects a.jpg. A name with no matching file
    // ("c"), or a name that already has an extension, comes back unchanged.
    EXPECT_EQ(Registry().ResolveName("a"), "a.jpg");
    EXPECT_EQ(Registry().ResolveName("b"), "b.tga");
    EXPECT_EQ(Registry().ResolveName("c"), "c");
    EXPECT_EQ(Registry().ResolveName("a.tga"), "a.tga");

    ITexture2D* texture = m_renderer->CreateTexture(std::string("a"));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetName(), "a.jpg");
    // The short name and the resolved name find the same cached object, so that object now holds
    // two references and is released twice.
    EXPECT_EQ(m_renderer->CreateTexture(std::string("a.jpg")), texture);
    texture->Release();
    texture->Release();

    // Extensions are compared as they are written: ".TGA" has no loader.
    Write("d.TGA", SmallTGA());
    // Logged returns what the lambda caused to be written to the log.
    const std::string log = Logged([&] { EXPECT_EQ(m_renderer->CreateTexture(std::string("d.TGA")), nullptr); });
    EXPECT_THAT(log, HasSubstr("cCommonRenderer::CreateTexture : unsupported image format\n"));
}

TEST_F(TextureRegistryTest, FileTexturesStayCachedAtZeroAndMemoryTexturesAreDestroyed)
{
    Write("wall.tga", SmallTGA());
    ITexture2D* texture = m_renderer->CreateTexture(std::string("wall"));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(References(texture), 1);
    EXPECT_EQ(m_renderer->CreateTexture(std::string("wall.tga")), texture);
    EXPECT_EQ(References(texture), 2);
    // Reaching zero logs the release, but the file texture stays in the cache. Creating it again
    // returns the same pointer with the count back at 1.
    texture->Release();
    const std::string log = Logged([&] { texture->Release(); });
    EXPECT_EQ(log, "cCommonTexture2D::Release : texture 'wall.tga' released\n");
    EXPECT_EQ(m_renderer->CreateTexture(std::string("wall")), texture);
    EXPECT_EQ(References(texture), 1);
    texture->Release();

    // The memory texture, unlike the file texture, is destroyed at zero and unbound from stage 0.
    // wall.tga's 2 * 2 * 3 = 12 bytes stay counted while it sits cached at zero references.
    const u8 pixels[12] = {};
    ITexture2D* memory = m_renderer->CreateTexture(pixels, 2, 2, 3);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->GetName(), "__memory");
    m_renderer->SetTexture(memory, 0);
    EXPECT_EQ(Logged([&] { memory->Release(); }), "cCommonTexture2D::Release : texture '__memory' released\n");
    EXPECT_EQ(m_renderer->GetBoundTexture(0), nullptr);
    // Only file textures count in the registry.
    EXPECT_EQ(m_renderer->GetTexture2DMemoryUsage(), 12u);
}

TEST_F(TextureRegistryTest, FailedLoadsLeaveNothingInTheCache)
{
    EXPECT_EQ(m_renderer->CreateTexture(std::string("missing.tga")), nullptr);

    // A type 3 TGA at depth 8 is refused by the TGA loader. The log shows the progress line and
    // then the loader's message wrapped by CreateTexture.
    Write("gray.tga", MakeTGA(3, 2, 2, 8, Bytes(4, '\x10')));
    const std::string log = Logged([&] { EXPECT_EQ(m_renderer->CreateTexture(std::string("gray")), nullptr); });
    EXPECT_EQ(log, "Creating texture( gray )... failed\n"
                   "cCommonRenderer::CreateTexture : cTGATexture2DLoader::LoadTexture : invalid color depth 8\n");
    EXPECT_EQ(m_renderer->GetTexture2DMemoryUsage(), 0u);

    // Rewriting the same name now loads, which shows that the refused load was not cached.
    Write("gray.tga", SmallTGA());
    ITexture2D* texture = m_renderer->CreateTexture(std::string("gray"));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), 2u);
    texture->Release();

    // A memory texture with 2 bytes per pixel is refused.
    const std::string memoryLog = Logged([&] { EXPECT_EQ(m_renderer->CreateTexture(nullptr, 2, 2, 2), nullptr); });
    EXPECT_THAT(memoryLog, HasSubstr("unsupported bytes per pixel 2"));
}

// Claims .tga and throws on every load. CreateTexture succeeding on first.tga shows that this
// second registration did not replace the first .tga loader.
class cRefusingLoader final : public ITexture2DLoader
{
public:
    int GetType() override { return 1; }
    std::string GetExtension() override { return ".tga"; }
    void LoadTexture(IFile*, u8**, u32*, u32*, u32*, u32*, u32*) override { ThrowException("second loader"); }
};

TEST_F(TextureRegistryTest, FirstLoaderOfAnExtensionStays)
{
    cRefusingLoader second;
    m_renderer->RegisterTexture2DLoader(&second);
    Write("first.tga", SmallTGA());
    ITexture2D* texture = m_renderer->CreateTexture(std::string("first.tga"));
    ASSERT_NE(texture, nullptr);
    texture->Release();
    // Registering a null loader throws.
    EXPECT_THROW(Registry().RegisterTexture2DLoader(nullptr), cException);
}

TEST_F(TextureRegistryTest, CubeTexturesAreNotMade)
{
    sDDSDesc cube{"DXT1", 4, 4, 1};
    cube.caps = 0x1008;
    cube.caps2 = 0xFE00;
    Write("sky.dds", MakeDDS(cube, Bytes(48, '\0')));
    // CreateTextureCube returns null for the DDS file, and for a .tga name it logs the
    // unsupported-format message.
    EXPECT_EQ(m_renderer->CreateTextureCube("sky"), nullptr);
    EXPECT_THAT(Logged([&] { m_renderer->CreateTextureCube("sky.tga"); }),
                HasSubstr("cCommonRenderer::CreateTexture : unsupported image format"));
}

TEST_F(TextureRegistryTest, UncompressedPixelsReachTheDeviceAsBGRA)
{
    // 2 x 1 pixels: the file holds B, G, R (, A)
    Write("rgb.tga", MakeTGA(2, 2, 1, 24, Bytes("\x01\x02\x03\x04\x05\x06", 6)));
    Write("rgba.tga", MakeTGA(2, 2, 1, 32, Bytes("\x01\x02\x03\x80\x04\x05\x06\x90", 8)));
    ITexture2D* rgb = m_renderer->CreateTexture(std::string("rgb"));
    ITexture2D* rgba = m_renderer->CreateTexture(std::string("rgba"));
    ASSERT_TRUE(rgb && rgba);

    // The tests expect 24-bit files to become X8R8G8B8 with the unused byte reading 255, and
    // 32-bit files to keep their alpha. The device builds the mip chain itself.
    EXPECT_EQ(LevelDesc(rgb).Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(LevelDesc(rgba).Format, D3DFMT_A8R8G8B8);
    EXPECT_TRUE(LevelDesc(rgb).Usage & D3DUSAGE_AUTOGENMIPMAP); // chain made by the device
    EXPECT_EQ(DeviceLevel(D3D(rgb)->GetD3DTexture(), 0, 8, 1), (std::vector<u8>{1, 2, 3, 255, 4, 5, 6, 255}));
    EXPECT_EQ(DeviceLevel(D3D(rgba)->GetD3DTexture(), 0, 8, 1),
              (std::vector<u8>{1, 2, 3, 0x80, 4, 5, 6, 0x90}));

    std::vector<u8> read;
    ASSERT_TRUE(rgb->ReadData(read));
    // ReadData returns R, G, B(, A) order, the reverse of the file's B, G, R.
    EXPECT_EQ(read, (std::vector<u8>{3, 2, 1, 6, 5, 4}));
    ASSERT_TRUE(rgba->ReadData(read));
    EXPECT_EQ(read, (std::vector<u8>{3, 2, 1, 0x80, 6, 5, 4, 0x90}));
    // Only level 0 bytes are counted, not the device-made chain: 2 * 1 * 3 = 6 and 2 * 1 * 4 = 8.
    EXPECT_EQ(rgb->GetMemoryUsage(), 6u);
    EXPECT_EQ(m_renderer->GetTextureMemoryUsage(), 6u + 8u);
    rgb->Release();
    rgba->Release();
}

TEST_F(TextureRegistryTest, QualityLevelLeavesOutTopLevelsOfCompressedTexturesOnly)
{
    // Quality 2 drops the two top levels of a compressed chain. 256x256 with 9 levels becomes
    // 64x64 with 7 levels.
    m_renderer->SetTextureQuality(2);
    // The data is the full DXT1 chain: 32768 + 8192 + 2048 + 512 + 128 + 32 + 8 + 8 + 8 = 43704
    // bytes, with at least one 8-byte block per level.
    Write("big.dds", MakeDDS({"DXT1", 256, 256, 9}, Bytes(43704, '\x11')));
    Write("one.dds", MakeDDS({"DXT1", 8, 8, 1}, Bytes(32, '\x22')));
    Write("big.tga", MakeTGA(2, 256, 256, 24, Bytes(256 * 256 * 3, '\x33')));
    ITexture2D* big = m_renderer->CreateTexture(std::string("big.dds"));
    ITexture2D* one = m_renderer->CreateTexture(std::string("one.dds"));
    ITexture2D* tga = m_renderer->CreateTexture(std::string("big.tga"));
    ASSERT_TRUE(big && one && tga);

    EXPECT_EQ(LevelDesc(big).Width, 64u);
    EXPECT_EQ(LevelDesc(big).Height, 64u);
    EXPECT_EQ(D3D(big)->GetD3DTexture()->GetLevelCount(), 7u);
    // These are the sizes of the kept levels, 64x64 down to 1x1: 16 * 16 * 8 = 2048 bytes at the
    // top and 8 bytes each for 4x4, 2x2 and 1x1.
    EXPECT_EQ(big->GetMemoryUsage(), 2048u + 512 + 128 + 32 + 8 + 8 + 8);
    // The single-level DDS and the TGA keep their full size. GetWidth still reports the file's 256
    // for the reduced texture.
    EXPECT_EQ(LevelDesc(one).Width, 8u);
    EXPECT_EQ(D3D(one)->GetD3DTexture()->GetLevelCount(), 1u);
    EXPECT_EQ(LevelDesc(tga).Width, 256u);
    EXPECT_EQ(big->GetWidth(), 256u);
    big->Release();
    one->Release();
    tga->Release();
}

TEST_F(TextureRegistryTest, DXT1AndDXT3LevelsShowTheirPictureUpright)
{
    struct sCase
    {
        const char* fourCC;
        u32 width, height, levels;
        int quality = 0; // top levels left out
    };
    const sCase cases[] = {
        {"DXT1", 8, 8, 1},   {"DXT3", 8, 8, 1},   // whole block rows
        {"DXT1", 8, 12, 1},  {"DXT3", 8, 12, 1},  // a middle block row
        {"DXT1", 8, 4, 1},   {"DXT1", 8, 3, 1},   {"DXT3", 8, 2, 1}, // one block row
        {"DXT1", 16, 12, 2}, {"DXT3", 40, 20, 2}, // second levels 6 and 10 high
        {"DXT1", 80, 60, 7}, // heights 60, 30, 15, 7, 3, 1, 1
        {"DXT1", 80, 60, 7, 2},
    };
    int n = 0;
    for (const sCase& c : cases) {
        SCOPED_TRACE(std::string(c.fourCC) + " " + std::to_string(c.width) + "x" + std::to_string(c.height) +
                     " quality " + std::to_string(c.quality));
        const bool dxt3 = std::string(c.fourCC) == "DXT3";
        struct sLevel
        {
            u32 width, height, offset, size;
        };
        std::vector<sLevel> levels;
        u32 total = 0;
        // Level sizes follow NextLevelSize, and each level's byte size is its block count times
        // the block bytes. For example, 16x12 DXT1 has level 0 at 4 * 3 * 8 = 96 bytes and level 1
        // (8x6) at 2 * 2 * 8 = 32 bytes, starting at offset 96.
        for (u32 w = c.width, h = c.height; levels.size() < c.levels; w = NextLevelSize(w), h = NextLevelSize(h)) {
            levels.push_back({w, h, total, (w + 3) / 4 * ((h + 3) / 4) * (dxt3 ? 16 : 8)});
            total += levels.back().size;
        }
        const Bytes file = NoisyBytes(total, n);
        const std::string name = "upright" + std::to_string(n++) + ".dds";
        Write(name, MakeDDS({c.fourCC, c.width, c.height, c.levels}, file));
        m_renderer->SetTextureQuality(c.quality);
        ITexture2D* texture = m_renderer->CreateTexture(name);
        ASSERT_NE(texture, nullptr);
        IDirect3DTexture9* device = D3D(texture)->GetD3DTexture();
        // Device level i holds file level i + quality, so the device has c.levels - c.quality
        // levels.
        ASSERT_EQ(device->GetLevelCount(), c.levels - c.quality);

        for (u32 level = c.quality; level < c.levels; ++level) {
            const sLevel& l = levels[level];
            // The device's rows run from the bottom of the picture up.
            const std::vector<u32> picture =
                DecodeDXT(reinterpret_cast<const u8*>(file.data()) + l.offset, l.width, l.height, dxt3);
            std::vector<u32> expected;
            // Expected rows are taken bottom row first, matching the device's order.
            for (u32 y = l.height; y-- > 0;)
                expected.insert(expected.end(), picture.begin() + y * l.width, picture.begin() + (y + 1) * l.width);
            const std::vector<u32> shown = DevicePicture(device, level - c.quality);
            ASSERT_EQ(shown.size(), expected.size()) << "level " << level;
            u32 wrong = 0;
            for (size_t i = 0; i < shown.size(); ++i)
                wrong += NearColour(shown[i], expected[i]) ? 0 : 1;
            EXPECT_EQ(wrong, 0u) << "of " << shown.size() << " pixels at level " << level;
        }

        // Kept compressed, the top level reads back as the file stores it.
        std::vector<u8> read;
        const D3DFORMAT format = LevelDesc(texture).Format;
        if (c.quality == 0 && (format == D3DFMT_DXT1 || format == D3DFMT_DXT3)) {
            ASSERT_TRUE(texture->ReadData(read));
            EXPECT_EQ(Bytes(read.begin(), read.end()), file.substr(0, levels[0].size));
        } else if (c.quality == 0) {
            EXPECT_FALSE(texture->ReadData(read));
        }
        texture->Release();
    }
}

TEST_F(TextureRegistryTest, DXT5LevelsAreUploadedAsStored)
{
    m_renderer->SetTextureQuality(0);
    const Bytes data = NoisyBytes(4 * 16, 7);
    Write("five.dds", MakeDDS({"DXT5", 8, 8, 1}, data));
    ITexture2D* texture = m_renderer->CreateTexture(std::string("five.dds"));
    ASSERT_NE(texture, nullptr);
    // 8x8 DXT5 is 2x2 blocks of 16 bytes. Unlike DXT1 and DXT3, the expectation here is the file's
    // bytes in the file's order, with no flipping of rows.
    const std::vector<u8> device = DeviceLevel(D3D(texture)->GetD3DTexture(), 0, 2 * 16, 2);
    EXPECT_EQ(Bytes(device.begin(), device.end()), data);
    texture->Release();
}

TEST_F(TextureRegistryTest, BindSendsSamplerStatesOnlyWhenTheStageCacheDiffers)
{
    ITexture2D* texture = m_renderer->CreateTexture(nullptr, 2, 2, 4);
    ASSERT_NE(texture, nullptr);
    auto sampler = [&](DWORD stage, D3DSAMPLERSTATETYPE type) {
        // The sentinel makes a failed Get show up as a mismatch instead of passing with a zero.
        DWORD value = 0xDEAD;
        Device()->GetSamplerState(stage, type, &value);
        return value;
    };
    auto stageState = [&](DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
        DWORD value = 0xDEAD;
        Device()->GetTextureStageState(stage, type, &value);
        return value;
    };

    // The tests expect filtration 3 to give linear min, mag and mip filters, and clamp 1 to clamp
    // both U and V.
    texture->SetFiltration(3);
    texture->SetAnisotropy(0);
    texture->SetClamp(1);
    texture->Bind(2);
    EXPECT_EQ(sampler(2, D3DSAMP_MINFILTER), DWORD(D3DTEXF_LINEAR));
    EXPECT_EQ(sampler(2, D3DSAMP_MAGFILTER), DWORD(D3DTEXF_LINEAR));
    EXPECT_EQ(sampler(2, D3DSAMP_MIPFILTER), DWORD(D3DTEXF_LINEAR));
    EXPECT_EQ(sampler(2, D3DSAMP_ADDRESSU), DWORD(D3DTADDRESS_CLAMP));
    EXPECT_EQ(sampler(2, D3DSAMP_ADDRESSV), DWORD(D3DTADDRESS_CLAMP));
    EXPECT_EQ(stageState(2, D3DTSS_COLOROP), DWORD(D3DTOP_MODULATE));
    EXPECT_EQ(stageState(2, D3DTSS_TEXCOORDINDEX), 0u);
    IDirect3DBaseTexture9* bound = nullptr;
    Device()->GetTexture(2, &bound);
    EXPECT_EQ(bound, D3D(texture)->GetD3DTexture());
    // GetTexture adds a reference, which is dropped here.
    if (bound)
        bound->Release();

    // The cache believes the stage is set up: nothing is sent again.
    Device()->SetSamplerState(2, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    Device()->SetSamplerState(2, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    texture->Bind(2);
    EXPECT_EQ(sampler(2, D3DSAMP_MINFILTER), DWORD(D3DTEXF_POINT));
    EXPECT_EQ(sampler(2, D3DSAMP_ADDRESSU), DWORD(D3DTADDRESS_WRAP));

    // A new anisotropy makes the cached state differ, so the samplers are sent again and the cache
    // records the new min/mag value.
    texture->SetAnisotropy(64);
    texture->Bind(2);
    EXPECT_EQ(sampler(2, D3DSAMP_MINFILTER), DWORD(D3DTEXF_ANISOTROPIC));
    EXPECT_EQ(sampler(2, D3DSAMP_MAXANISOTROPY), DWORD(m_renderer->GetMaxAnisotropy()));
    EXPECT_EQ(g_TextureStageCache[2].minMag, 4u);

    texture->SetAnisotropy(0);
    texture->SetFiltration(0);
    texture->Bind(2);
    EXPECT_EQ(sampler(2, D3DSAMP_MINFILTER), DWORD(D3DTEXF_POINT));

    // The expected stage operations differ by stage index: stage 1 expects add-signed colour, and
    // stage 0 expects modulated alpha with diffuse as its second argument.
    texture->Bind(1);
    EXPECT_EQ(stageState(1, D3DTSS_COLOROP), DWORD(D3DTOP_ADDSIGNED));
    texture->Bind(0);
    EXPECT_EQ(stageState(0, D3DTSS_ALPHAOP), DWORD(D3DTOP_MODULATE));
    EXPECT_EQ(stageState(0, D3DTSS_ALPHAARG2), DWORD(D3DTA_DIFFUSE));
    texture->Release();
}

TEST_F(TextureRegistryTest, UpdateDataReplacesARectangleInsideTheTexture)
{
    ITexture2D* rgb = m_renderer->CreateTexture(nullptr, 3, 2, 3);
    ASSERT_NE(rgb, nullptr);
    std::vector<u8> read;
    ASSERT_TRUE(rgb->ReadData(read));
    EXPECT_EQ(read, std::vector<u8>(18, 0)); // null pixels give a black texture

    const u8 two[6] = {1, 2, 3, 4, 5, 6};
    // ReadData is top row first in R, G, B, so pixel (1, 1) of a 3-wide texture starts at (1 * 3 +
    // 1) * 3 = 12.
    EXPECT_TRUE(rgb->UpdateData(1, 1, 2, 1, two));
    ASSERT_TRUE(rgb->ReadData(read));
    EXPECT_EQ(read, (std::vector<u8>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6}));
    // x + width = 4 is past width 3, and y = 2 is past height 2.
    EXPECT_FALSE(rgb->UpdateData(2, 0, 2, 1, two));
    EXPECT_FALSE(rgb->UpdateData(0, 2, 1, 1, two));
    // In u32 arithmetic 0xFFFFFFFF + 2 wraps to 1, and the call is still expected to be refused.
    EXPECT_FALSE(rgb->UpdateData(0xFFFFFFFF, 0, 2, 1, two));
    rgb->Release();

    ITexture2D* rgba = m_renderer->CreateTexture(nullptr, 1, 1, 4);
    ASSERT_NE(rgba, nullptr);
    const u8 pixel[4] = {10, 20, 30, 40};
    EXPECT_TRUE(rgba->UpdateData(0, 0, 1, 1, pixel));
    ASSERT_TRUE(rgba->ReadData(read));
    EXPECT_EQ(read, (std::vector<u8>{10, 20, 30, 40}));
    rgba->Release();
}

TEST_F(TextureRegistryTest, RedTexelsDrawRed)
{
    // Four red pixels, given as R, G, B for a 3-byte memory texture.
    const u8 red[3 * 4] = {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0};
    ITexture2D* texture = m_renderer->CreateTexture(red, 2, 2, 3);
    ASSERT_NE(texture, nullptr);
    m_renderer->BeginFrame(sColor(u8(0), u8(0), u8(0), u8(255)));
    const float rect[4] = {0, 0, float(kWidth), float(kHeight)};
    // The UV pair maps the rectangle over the whole texture. The back buffer is read before
    // EndFrame, and its centre is compared as 0xAARRGGBB.
    const float uv[4] = {0, 1, 1, 0};
    m_renderer->RenderRect2D(texture, rect, uv, sColor(u8(255), u8(255), u8(255), u8(255)));
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    m_renderer->EndFrame();
    ASSERT_FALSE(pixels.empty());
    EXPECT_TRUE(Near(At(pixels, kWidth / 2, kHeight / 2), 0xFFFF0000));
    texture->Release();
}

// Memory textures of 4 bytes per pixel take UpdateData's bytes as stored
// words (blue, green, red, alpha); 3-byte pixels are red, green, blue.
TEST_F(TextureRegistryTest, UpdateDataByteOrderDependsOnPixelSize)
{
    const u8 rgb[3] = {255, 0, 0};
    // Opaque red written in B, G, R, A order. Both textures must draw red even though their input
    // byte orders differ.
    const u8 bgra[4] = {0, 0, 255, 255};
    ITexture2D* three = m_renderer->CreateTexture(nullptr, 1, 1, 3);
    ITexture2D* four = m_renderer->CreateTexture(nullptr, 1, 1, 4);
    ASSERT_NE(three, nullptr);
    ASSERT_NE(four, nullptr);
    ASSERT_TRUE(three->UpdateData(0, 0, 1, 1, rgb));
    ASSERT_TRUE(four->UpdateData(0, 0, 1, 1, bgra));
    for (ITexture2D* texture : {three, four}) {
        m_renderer->BeginFrame(sColor(u8(0), u8(0), u8(0), u8(255)));
        const float rect[4] = {0, 0, float(kWidth), float(kHeight)};
        const float uv[4] = {0, 1, 1, 0};
        m_renderer->RenderRect2D(texture, rect, uv, sColor(u8(255), u8(255), u8(255), u8(255)));
        const std::vector<uint32_t> pixels = ReadBackBuffer();
        m_renderer->EndFrame();
        ASSERT_FALSE(pixels.empty());
        EXPECT_TRUE(Near(At(pixels, kWidth / 2, kHeight / 2), 0xFFFF0000));
    }
    std::vector<u8> read;
    ASSERT_TRUE(four->ReadData(read));
    // For 4-byte pixels, ReadData gives back the bytes in the same stored order they were written.
    EXPECT_EQ(read, std::vector<u8>(bgra, bgra + 4));
    three->Release();
    four->Release();
}

} // namespace
} // namespace videotest
