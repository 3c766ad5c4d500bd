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
    return MakeTGA(2, 2, 2, 24, Bytes(12, '\x40'));
}

cDirect3D9Texture2D* D3D(ITexture2D* texture)
{
    return dynamic_cast<cDirect3D9Texture2D*>(texture);
}

int References(ITexture2D* texture)
{
    return dynamic_cast<cCommonTexture2D*>(texture)->GetReferenceCount();
}

D3DSURFACE_DESC LevelDesc(ITexture2D* texture, UINT level = 0)
{
    D3DSURFACE_DESC desc{};
    EXPECT_EQ(D3D(texture)->GetD3DTexture()->GetLevelDesc(level, &desc), D3D_OK);
    return desc;
}

// DXT blocks whose bytes all differ; block b of the level starts with b.
Bytes DistinctBlocks(u32 blocks, u32 blockBytes)
{
    Bytes out;
    for (u32 b = 0; b < blocks; ++b)
        for (u32 i = 0; i < blockBytes; ++i)
            out += static_cast<char>(b * 32 + i);
    return out;
}

// A block flipped upside down the way the upload does it.
Bytes FlippedBlock(Bytes block)
{
    const size_t colour = block.size() == 16 ? 8 : 0;
    if (colour) {
        std::swap(block[0], block[6]);
        std::swap(block[1], block[7]);
        std::swap(block[2], block[4]);
        std::swap(block[3], block[5]);
    }
    std::swap(block[colour + 4], block[colour + 7]);
    std::swap(block[colour + 5], block[colour + 6]);
    return block;
}

using TextureRegistryTest = TextureTest;

TEST_F(TextureRegistryTest, NamesWithoutExtensionTakeTheFirstLoaderExtensionThatExists)
{
    Write("a.jpg", MakeJPEG(4, 4, 3, JCS_RGB, std::vector<u8>(48, 90)));
    Write("a.tga", SmallTGA());
    Write("b.tga", SmallTGA());
    EXPECT_EQ(Registry().ResolveName("a"), "a.jpg");
    EXPECT_EQ(Registry().ResolveName("b"), "b.tga");
    EXPECT_EQ(Registry().ResolveName("c"), "c");
    EXPECT_EQ(Registry().ResolveName("a.tga"), "a.tga");

    ITexture2D* texture = m_renderer->CreateTexture(std::string("a"));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetName(), "a.jpg");
    EXPECT_EQ(m_renderer->CreateTexture(std::string("a.jpg")), texture);
    texture->Release();
    texture->Release();

    // Extensions are compared as they are written: ".TGA" has no loader.
    Write("d.TGA", SmallTGA());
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
    texture->Release();
    const std::string log = Logged([&] { texture->Release(); });
    EXPECT_EQ(log, "cCommonTexture2D::Release : texture 'wall.tga' released\n");
    EXPECT_EQ(m_renderer->CreateTexture(std::string("wall")), texture);
    EXPECT_EQ(References(texture), 1);
    texture->Release();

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

    Write("gray.tga", MakeTGA(3, 2, 2, 8, Bytes(4, '\x10')));
    const std::string log = Logged([&] { EXPECT_EQ(m_renderer->CreateTexture(std::string("gray")), nullptr); });
    EXPECT_EQ(log, "Creating texture( gray )... failed\n"
                   "cCommonRenderer::CreateTexture : cTGATexture2DLoader::LoadTexture : invalid color depth 8\n");
    EXPECT_EQ(m_renderer->GetTexture2DMemoryUsage(), 0u);

    Write("gray.tga", SmallTGA());
    ITexture2D* texture = m_renderer->CreateTexture(std::string("gray"));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), 2u);
    texture->Release();

    const std::string memoryLog = Logged([&] { EXPECT_EQ(m_renderer->CreateTexture(nullptr, 2, 2, 2), nullptr); });
    EXPECT_THAT(memoryLog, HasSubstr("unsupported bytes per pixel 2"));
}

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
    EXPECT_THROW(Registry().RegisterTexture2DLoader(nullptr), cException);
}

TEST_F(TextureRegistryTest, CubeTexturesAreNotMade)
{
    sDDSDesc cube{"DXT1", 4, 4, 1};
    cube.caps = 0x1008;
    cube.caps2 = 0xFE00;
    Write("sky.dds", MakeDDS(cube, Bytes(48, '\0')));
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

    EXPECT_EQ(LevelDesc(rgb).Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(LevelDesc(rgba).Format, D3DFMT_A8R8G8B8);
    EXPECT_TRUE(LevelDesc(rgb).Usage & D3DUSAGE_AUTOGENMIPMAP); // chain made by the device
    EXPECT_EQ(DeviceLevel(D3D(rgb)->GetD3DTexture(), 0, 8, 1), (std::vector<u8>{1, 2, 3, 255, 4, 5, 6, 255}));
    EXPECT_EQ(DeviceLevel(D3D(rgba)->GetD3DTexture(), 0, 8, 1),
              (std::vector<u8>{1, 2, 3, 0x80, 4, 5, 6, 0x90}));

    std::vector<u8> read;
    ASSERT_TRUE(rgb->ReadData(read));
    EXPECT_EQ(read, (std::vector<u8>{3, 2, 1, 6, 5, 4}));
    ASSERT_TRUE(rgba->ReadData(read));
    EXPECT_EQ(read, (std::vector<u8>{3, 2, 1, 0x80, 6, 5, 4, 0x90}));
    EXPECT_EQ(rgb->GetMemoryUsage(), 6u);
    EXPECT_EQ(m_renderer->GetTextureMemoryUsage(), 6u + 8u);
    rgb->Release();
    rgba->Release();
}

TEST_F(TextureRegistryTest, QualityLevelLeavesOutTopLevelsOfCompressedTexturesOnly)
{
    m_renderer->SetTextureQuality(2);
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
    EXPECT_EQ(big->GetMemoryUsage(), 2048u + 512 + 128 + 32 + 8 + 8 + 8);
    EXPECT_EQ(LevelDesc(one).Width, 8u);
    EXPECT_EQ(D3D(one)->GetD3DTexture()->GetLevelCount(), 1u);
    EXPECT_EQ(LevelDesc(tga).Width, 256u);
    EXPECT_EQ(big->GetWidth(), 256u);
    big->Release();
    one->Release();
    tga->Release();
}

TEST_F(TextureRegistryTest, DXT1AndDXT3LevelsAreFlippedUpsideDown)
{
    m_renderer->SetTextureQuality(0);
    struct sCase
    {
        const char* fourCC;
        u32 width, height;
        bool flipped;
    };
    const sCase cases[] = {
        {"DXT1", 8, 8, true}, {"DXT3", 8, 8, true},  {"DXT5", 8, 8, false},
        {"DXT1", 8, 4, false}, // one block row stays as stored
        {"DXT1", 8, 6, true},  // two block rows, the second one partly used
    };
    int n = 0;
    for (const sCase& c : cases) {
        SCOPED_TRACE(std::string(c.fourCC) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        const u32 blockBytes = std::string(c.fourCC) == "DXT1" ? 8 : 16;
        const u32 columns = (c.width + 3) / 4, rows = (c.height + 3) / 4;
        const Bytes data = DistinctBlocks(columns * rows, blockBytes);
        const std::string name = "flip" + std::to_string(n++) + ".dds";
        Write(name, MakeDDS({c.fourCC, c.width, c.height, 1}, data));
        ITexture2D* texture = m_renderer->CreateTexture(name);
        ASSERT_NE(texture, nullptr);

        Bytes expected;
        for (u32 row = 0; row < rows; ++row) {
            const u32 source = c.flipped ? rows - 1 - row : row;
            for (u32 column = 0; column < columns; ++column) {
                const Bytes block = data.substr((source * columns + column) * blockBytes, blockBytes);
                expected += c.flipped ? FlippedBlock(block) : block;
            }
        }
        const std::vector<u8> device = DeviceLevel(D3D(texture)->GetD3DTexture(), 0, columns * blockBytes, rows);
        EXPECT_EQ(Bytes(device.begin(), device.end()), expected);

        std::vector<u8> read;
        ASSERT_TRUE(texture->ReadData(read));
        EXPECT_EQ(Bytes(read.begin(), read.end()), data);
        texture->Release();
    }
}

TEST_F(TextureRegistryTest, BindSendsSamplerStatesOnlyWhenTheStageCacheDiffers)
{
    ITexture2D* texture = m_renderer->CreateTexture(nullptr, 2, 2, 4);
    ASSERT_NE(texture, nullptr);
    auto sampler = [&](DWORD stage, D3DSAMPLERSTATETYPE type) {
        DWORD value = 0xDEAD;
        Device()->GetSamplerState(stage, type, &value);
        return value;
    };
    auto stageState = [&](DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
        DWORD value = 0xDEAD;
        Device()->GetTextureStageState(stage, type, &value);
        return value;
    };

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
    if (bound)
        bound->Release();

    // The cache believes the stage is set up: nothing is sent again.
    Device()->SetSamplerState(2, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    Device()->SetSamplerState(2, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    texture->Bind(2);
    EXPECT_EQ(sampler(2, D3DSAMP_MINFILTER), DWORD(D3DTEXF_POINT));
    EXPECT_EQ(sampler(2, D3DSAMP_ADDRESSU), DWORD(D3DTADDRESS_WRAP));

    texture->SetAnisotropy(64);
    texture->Bind(2);
    EXPECT_EQ(sampler(2, D3DSAMP_MINFILTER), DWORD(D3DTEXF_ANISOTROPIC));
    EXPECT_EQ(sampler(2, D3DSAMP_MAXANISOTROPY), DWORD(m_renderer->GetMaxAnisotropy()));
    EXPECT_EQ(g_TextureStageCache[2].minMag, 4u);

    texture->SetAnisotropy(0);
    texture->SetFiltration(0);
    texture->Bind(2);
    EXPECT_EQ(sampler(2, D3DSAMP_MINFILTER), DWORD(D3DTEXF_POINT));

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
    EXPECT_TRUE(rgb->UpdateData(1, 1, 2, 1, two));
    ASSERT_TRUE(rgb->ReadData(read));
    EXPECT_EQ(read, (std::vector<u8>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(rgb->UpdateData(2, 0, 2, 1, two));
    EXPECT_FALSE(rgb->UpdateData(0, 2, 1, 1, two));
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
    const u8 red[3 * 4] = {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0};
    ITexture2D* texture = m_renderer->CreateTexture(red, 2, 2, 3);
    ASSERT_NE(texture, nullptr);
    m_renderer->BeginFrame(sColor(u8(0), u8(0), u8(0), u8(255)));
    const float rect[4] = {0, 0, float(kWidth), float(kHeight)};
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
    EXPECT_EQ(read, std::vector<u8>(bgra, bgra + 4));
    three->Release();
    four->Release();
}

} // namespace
} // namespace videotest
