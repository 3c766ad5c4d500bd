// Multisampled devices: blended triangle edges, what reads the picture back,
// render-target textures beside them, and the forced setting.

#include "d3d9_fixture.h"

#include "support/temp_dir.h"

#include <png.h>

#include <filesystem>

namespace {

// Adds a second device, m_multisampled, on the fixture's window. ReadBack and several tests swap
// it into m_device for a moment so the fixture's read-back helpers act on it.
class D3D9MultisampleTest : public cD3D9Fixture
{
protected:
    void TearDown() override
    {
        // Its count must reach zero before the base TearDown releases the Direct3D object it came
        // from.
        if (m_multisampled)
        {
            EXPECT_EQ(m_multisampled->Release(), 0u);
        }
        // Clears the forced sample setting so it cannot affect later tests.
        unsetenv("QUORBEL_MULTISAMPLE");
        cD3D9Fixture::TearDown();
    }

    static D3DPRESENT_PARAMETERS Parameters(D3DMULTISAMPLE_TYPE type)
    {
        D3DPRESENT_PARAMETERS pp{};
        pp.Windowed = TRUE;
        // COPY is asked only without samples; the later test shows that COPY with samples is
        // refused.
        pp.SwapEffect = type == D3DMULTISAMPLE_NONE ? D3DSWAPEFFECT_COPY : D3DSWAPEFFECT_DISCARD;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.MultiSampleType = type;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        return pp;
    }

    // A second device on the fixture's window (m_device swaps to it).
    HRESULT CreateWith(D3DPRESENT_PARAMETERS pp)
    {
        // Any earlier extra device is released first, so loops can recreate it and only one extra
        // device exists at a time.
        if (m_multisampled)
            m_multisampled->Release();
        m_multisampled = nullptr;
        const HRESULT hr = m_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_window,
                                               D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &m_multisampled);
        if (SUCCEEDED(hr))
        {
            // Lighting off lets the vertex colour through unchanged; no culling makes winding
            // irrelevant.
            m_multisampled->SetRenderState(D3DRS_LIGHTING, FALSE);
            m_multisampled->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        }
        return hr;
    }

    // A white triangle on black whose long edge crosses the picture slantwise.
    static void DrawTriangle(IDirect3DDevice9* device)
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.f, 0);
        const sColorVertex triangle[3] = {
            {-0.9f, 0.9f, 0.5f, 0xFFFFFFFF}, {0.9f, 0.3f, 0.5f, 0xFFFFFFFF}, {-0.9f, -0.9f, 0.5f, 0xFFFFFFFF}};
        device->SetFVF(kColorFVF);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(sColorVertex)), D3D_OK);
    }

    // Pixels that are neither background nor triangle.
    static int Blended(const std::vector<uint32_t>& pixels)
    {
        // The triangle is white on black, so fully covered or uncovered pixels fall outside the
        // green band 17..239; a half-covered pixel, about 0x80, counts.
        int blended = 0;
        for (uint32_t p : pixels)
        {
            const uint32_t green = (p >> 8) & 0xFF;
            blended += green > 16 && green < 240;
        }
        return blended;
    }

    std::vector<uint32_t> ReadBack(IDirect3DDevice9* device)
    {
        // ReadBackBuffer works on m_device. Nothing between the two swaps returns early, so
        // m_device is always restored for TearDown.
        std::swap(device, m_device);
        std::vector<uint32_t> pixels = ReadBackBuffer();
        std::swap(device, m_device);
        return pixels;
    }

    IDirect3DDevice9* m_multisampled = nullptr;
};

TEST_F(D3D9MultisampleTest, TriangleEdgesBlendWithTheirSamples)
{
    // Blending appears only when the device has samples and MULTISAMPLEANTIALIAS is on; either one
    // alone gives hard edges.
    struct sCase
    {
        D3DMULTISAMPLE_TYPE type;
        BOOL antialias;
        bool blended;
    } cases[] = {{D3DMULTISAMPLE_NONE, TRUE, false},
                 {D3DMULTISAMPLE_2_SAMPLES, TRUE, true},
                 {D3DMULTISAMPLE_4_SAMPLES, TRUE, true},
                 {D3DMULTISAMPLE_4_SAMPLES, FALSE, false}};
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " antialias " << c.antialias);
        ASSERT_EQ(CreateWith(Parameters(c.type)), D3D_OK);
        m_multisampled->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, c.antialias);
        DrawTriangle(m_multisampled);
        const std::vector<uint32_t> pixels = ReadBack(m_multisampled);
        // The slanted edge is about 60 pixels long; its pixels are partly covered.
        if (c.blended)
            EXPECT_GT(Blended(pixels), 40);
        else
            EXPECT_EQ(Blended(pixels), 0);
        // Pixel (12, 32) is clip (−0.61, −0.02), inside the triangle; (60, 60) is clip (0.89,
        // −0.89), below the edge running to (0.9, 0.3).
        EXPECT_TRUE(Near(At(pixels, 12, 32), 0xFFFFFF));
        EXPECT_TRUE(Near(At(pixels, 60, 60), 0x000000));

        IDirect3DSurface9* back = nullptr;
        ASSERT_EQ(m_multisampled->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        D3DSURFACE_DESC desc{};
        back->GetDesc(&desc);
        EXPECT_EQ(desc.MultiSampleType, c.type);
        // A multisampled surface cannot be locked, as on Direct3D 9.
        D3DLOCKED_RECT locked{};
        // The lock must succeed exactly when the buffer has no samples, and only then is it
        // unlocked.
        EXPECT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK, c.type == D3DMULTISAMPLE_NONE);
        if (c.type == D3DMULTISAMPLE_NONE)
            back->UnlockRect();
        back->Release();
    }
}

TEST_F(D3D9MultisampleTest, CheckDeviceMultiSampleTypeAnswersWhatDevicesMake)
{
    int supported = 0;
    // The enum values run from 2 to 16 samples, so 15 types are tried.
    for (int type = D3DMULTISAMPLE_2_SAMPLES; type <= D3DMULTISAMPLE_16_SAMPLES; ++type)
    {
        SCOPED_TRACE(type);
        const auto t = static_cast<D3DMULTISAMPLE_TYPE>(type);
        // Preset to 99 so the test can see the call write either 1 (supported) or 0.
        DWORD levels = 99;
        const HRESULT check =
            m_d3d->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, t, &levels);
        EXPECT_EQ(levels, check == D3D_OK ? 1u : 0u);
        const HRESULT created = CreateWith(Parameters(t));
        // Device creation must agree with the check: it succeeds for every supported type and
        // gives INVALIDCALL for the rest.
        EXPECT_EQ(created, check == D3D_OK ? D3D_OK : D3DERR_INVALIDCALL);
        supported += check == D3D_OK;
    }
    // Mesa's software rasterizer makes 4 samples, not 16.
    EXPECT_GE(supported, 3);
    // A null levels pointer is accepted.
    EXPECT_EQ(m_d3d->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                                                D3DMULTISAMPLE_16_SAMPLES, nullptr),
              D3DERR_NOTAVAILABLE);
    // Compressed surfaces take no samples.
    EXPECT_EQ(m_d3d->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_DXT1, TRUE,
                                                D3DMULTISAMPLE_2_SAMPLES, nullptr),
              D3DERR_NOTAVAILABLE);

    // Multisampling needs DISCARD and quality 0.
    D3DPRESENT_PARAMETERS copy = Parameters(D3DMULTISAMPLE_2_SAMPLES);
    // Multisampling with the COPY swap effect is refused.
    copy.SwapEffect = D3DSWAPEFFECT_COPY;
    EXPECT_EQ(CreateWith(copy), D3DERR_INVALIDCALL);
    D3DPRESENT_PARAMETERS quality = Parameters(D3DMULTISAMPLE_2_SAMPLES);
    // Only one quality level is reported, so the valid qualities are just 0, and 1 is refused.
    quality.MultiSampleQuality = 1;
    EXPECT_EQ(CreateWith(quality), D3DERR_INVALIDCALL);
}

TEST_F(D3D9MultisampleTest, RenderTargetTexturesAndCapturesBesideIt)
{
    testsupport::TempDir temp;
    // The variable is set only around device creation. A capture still appears later, so the
    // device reads it when it is created.
    setenv("QUORBEL_CAPTURE", temp.Path().c_str(), 1);
    const HRESULT hr = CreateWith(Parameters(D3DMULTISAMPLE_4_SAMPLES));
    unsetenv("QUORBEL_CAPTURE");
    ASSERT_EQ(hr, D3D_OK);
    IDirect3DDevice9* device = m_multisampled;

    // A render-target texture is not multisampled; with a depth buffer of its
    // own it draws as on any device.
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device->CreateTexture(kSize, kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                    nullptr),
              D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    target->GetSurfaceLevel(0, &surface);
    IDirect3DSurface9* depth = nullptr;
    // A depth buffer without samples, the same size as the texture.
    ASSERT_EQ(device->CreateDepthStencilSurface(kSize, kSize, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE, &depth,
                                                nullptr),
              D3D_OK);
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* autoDepth = nullptr;
    // Both Get calls add references, which are released at the end of the test.
    device->GetRenderTarget(0, &back);
    device->GetDepthStencilSurface(&autoDepth);
    device->SetRenderTarget(0, surface);
    device->SetDepthStencilSurface(depth);
    DrawTriangle(device);
    // The swap makes the surface copy run on the device that created the surface.
    std::swap(device, m_device);
    EXPECT_EQ(Blended(ReadSurface(surface)), 0);
    std::swap(device, m_device);
    // The multisampled depth buffer does not fit the texture: the texture is
    // still drawn into.
    device->SetDepthStencilSurface(autoDepth);
    // The clear reaches the texture even though the depth buffer's samples do not match it; (60,
    // 60) is outside the triangle, so blue there comes from this clear.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.f, 0);
    std::swap(device, m_device);
    EXPECT_TRUE(Near(At(ReadSurface(surface), 60, 60), 0x0000FF));
    std::swap(device, m_device);

    // The texture drawn over the multisampled back buffer.
    device->SetRenderTarget(0, back);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.f, 0);
    // The whole texture is now blue. Modulated with the white vertex colour, it shows blue at both
    // sampled corners.
    device->SetTexture(0, target);
    const sTexturedVertex quad[4] = {{-1, 1, 0.5f, 0xFFFFFFFF, 0, 0},
                                     {1, 1, 0.5f, 0xFFFFFFFF, 1, 0},
                                     {-1, -1, 0.5f, 0xFFFFFFFF, 0, 1},
                                     {1, -1, 0.5f, 0xFFFFFFFF, 1, 1}};
    device->SetFVF(kTexturedFVF);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(sTexturedVertex));
    // Unbinding drops the device's hold on the texture before the texture is released.
    device->SetTexture(0, nullptr);
    const std::vector<uint32_t> pixels = ReadBack(device);
    EXPECT_TRUE(Near(At(pixels, 60, 60), 0x0000FF));
    EXPECT_TRUE(Near(At(pixels, 2, 2), 0x0000FF));

    // StretchRect reads the resolved picture; ColorFill fills every sample.
    DrawTriangle(device);
    // Copying the multisampled back buffer into the plain texture resolves it, so the edge pixels
    // arrive blended.
    ASSERT_EQ(device->StretchRect(back, nullptr, surface, nullptr, D3DTEXF_POINT), D3D_OK);
    std::swap(device, m_device);
    EXPECT_GT(Blended(ReadSurface(surface)), 40);
    std::swap(device, m_device);
    // ColorFill sets every sample, so even (12, 32), inside the triangle just drawn, reads back
    // green.
    ASSERT_EQ(device->ColorFill(back, nullptr, 0xFF00FF00), D3D_OK);
    EXPECT_TRUE(Near(At(ReadBack(device), 12, 32), 0x00FF00));
    // Into a multisampled surface only copies of the same size go.
    const RECT half{0, 0, kSize / 2, kSize / 2};
    // A half-size source into a full-size multisampled target is a size change, so the call is
    // refused.
    EXPECT_EQ(device->StretchRect(surface, &half, back, nullptr, D3DTEXF_POINT), D3DERR_INVALIDCALL);

    // A captured frame is the resolved picture.
    DrawTriangle(device);
    // The first Present writes frame_000001.png into the capture directory.
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const std::string file = (temp.Path() / "frame_000001.png").string();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, file.c_str()), 0) << file;
    // BGRA byte order in memory is a little-endian A8R8G8B8 word, so Blended and Near work on the
    // decoded rows unchanged.
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> captured(static_cast<size_t>(kSize) * kSize);
    ASSERT_NE(png_image_finish_read(&image, nullptr, captured.data(), 0, nullptr), 0);
    EXPECT_GT(Blended(captured), 40);
    EXPECT_TRUE(Near(At(captured, 12, 32), 0xFFFFFF));

    // Every reference taken in this test is dropped so both devices can reach zero in TearDown.
    autoDepth->Release();
    back->Release();
    depth->Release();
    surface->Release();
    target->Release();
}

TEST_F(D3D9MultisampleTest, TheEnvironmentForcesTheBackBufferType)
{
    // "4" and "2" force samples on a request for none, and "0" removes them from a 4-sample
    // request. With "64" and "four" the result matches what was asked.
    struct sCase
    {
        const char* value;
        D3DMULTISAMPLE_TYPE asked;
        bool blended;
    } cases[] = {{"4", D3DMULTISAMPLE_NONE, true},     {"2", D3DMULTISAMPLE_NONE, true},
                 {"0", D3DMULTISAMPLE_4_SAMPLES, false}, {"64", D3DMULTISAMPLE_NONE, false},
                 {"four", D3DMULTISAMPLE_4_SAMPLES, true}};
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.value);
        // Overwrite flag 1 replaces the previous case's value.
        setenv("QUORBEL_MULTISAMPLE", c.value, 1);
        // Parameters(NONE) asks for COPY, yet creation succeeds when samples are forced.
        ASSERT_EQ(CreateWith(Parameters(c.asked)), D3D_OK);
        DrawTriangle(m_multisampled);
        const int blended = Blended(ReadBack(m_multisampled));
        if (c.blended)
            EXPECT_GT(blended, 40);
        else
            EXPECT_EQ(blended, 0);
    }
}

} // namespace
