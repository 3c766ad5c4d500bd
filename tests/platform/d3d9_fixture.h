/*
 * Test fixture that sets up a 64×64 popup window, a Direct3D 9 object and a hardware device with a
 * D24S8 depth-stencil before each test, and releases them in reverse order afterwards. TearDown
 * expects the device's reference count to reach zero, so a test must release every surface or
 * texture reference it takes. Read-back runs from ReadBackBuffer through ReadSurface, which copies
 * a render target to system memory and unpacks it by row pitch. At and Near then index and compare
 * the unpacked words.
 */
#pragma once
// A Direct3D 9 device on a small window, with helpers that read back what was
// drawn (as A8R8G8B8 words, rows top first).

#include <d3d9.h>
#include <windows.h>

#include "platform/direct3d9/d3d9_test_hooks.h"
#include "platform/windows/win_test_hooks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Field order is the vertex layout kColorFVF declares: position, then diffuse colour.
struct sColorVertex
{
    float x, y, z;
    D3DCOLOR color;
};

// Layout for kTexturedFVF: the same as sColorVertex followed by one two-component texture
// coordinate set.
struct sTexturedVertex
{
    float x, y, z;
    D3DCOLOR color;
    float u, v;
};

inline constexpr DWORD kColorFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// A float render state's value.
inline DWORD FloatBits(float value)
{
    // The float's bits are copied unchanged because SetRenderState takes a DWORD; 1.0f, for
    // example, becomes 0x3F800000.
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
inline constexpr DWORD kTexturedFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

class cD3D9Fixture : public ::testing::Test
{
protected:
    // Size of the window and hence of the back buffer; At's default row width and
    // SetScreenProjection's scale both assume it.
    static constexpr int kSize = 64;

    void SetUp() override
    {
        // Overwrite flag 0 keeps any value already present in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WinTestReset();
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "d3d9test";
        RegisterClass(&wc);
        m_window = CreateWindowEx(0, "d3d9test", "d3d9", WS_POPUP, 0, 0, kSize, kSize, nullptr, nullptr, nullptr,
                                  nullptr);
        // A failed ASSERT only returns from this SetUp, so derived SetUp overrides must check
        // HasFatalFailure before using the device.
        ASSERT_NE(m_window, nullptr);
        m_d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(m_d3d, nullptr);
        ASSERT_EQ(CreateDevice(m_window, &m_device), D3D_OK);
    }

    void TearDown() override
    {
        if (m_device)
        {
            // Release returns the references left; zero shows the test released everything it
            // acquired from the device.
            EXPECT_EQ(m_device->Release(), 0u);
        }
        if (m_d3d)
            m_d3d->Release();
        if (m_window)
            DestroyWindow(m_window);
        D3D9TestResetHooks();
    }

    // Windowed with no multisampling and the back buffer size left at zero, so the buffer takes
    // the window's client size.
    HRESULT CreateDevice(HWND window, IDirect3DDevice9** device)
    {
        D3DPRESENT_PARAMETERS pp{};
        pp.Windowed = TRUE;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        return m_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                   &pp, device);
    }

    // The pixels of a render target surface.
    std::vector<uint32_t> ReadSurface(IDirect3DSurface9* surface)
    {
        D3DSURFACE_DESC desc{};
        surface->GetDesc(&desc);
        IDirect3DSurface9* copy = nullptr;
        // A render target cannot be locked directly, so its data is copied to a system-memory
        // surface of the same size and format first.
        EXPECT_EQ(m_device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                        &copy, nullptr),
                  D3D_OK);
        EXPECT_EQ(m_device->GetRenderTargetData(surface, copy), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        std::vector<uint32_t> pixels(static_cast<size_t>(desc.Width) * desc.Height);
        // Rows are copied one by one because Pitch may be wider than Width × 4 bytes; the code
        // assumes four bytes per pixel.
        for (UINT y = 0; y < desc.Height; ++y)
            std::memcpy(&pixels[y * desc.Width], static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch,
                        desc.Width * 4);
        copy->UnlockRect();
        // The copy is released here, so the device's reference count is unchanged after the call.
        copy->Release();
        return pixels;
    }

    std::vector<uint32_t> ReadBackBuffer()
    {
        IDirect3DSurface9* back = nullptr;
        EXPECT_EQ(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        std::vector<uint32_t> pixels = ReadSurface(back);
        // GetBackBuffer added a reference; dropping it keeps TearDown's zero count.
        back->Release();
        return pixels;
    }

    // Colour channels of a pixel (alpha ignored) within tolerance of expected.
    static ::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance = 2)
    {
        // Shifts 0, 8 and 16 cover blue, green and red; the alpha byte is never compared. With
        // tolerance 2, 0xFFFD0101 is near 0x00FF0000 (differences 2, 1, 1).
        for (int shift = 0; shift < 24; shift += 8)
        {
            const int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
            if (std::abs(a - e) > tolerance)
            {
                char text[64];
                std::snprintf(text, sizeof text, "got %06X, expected %06X", actual & 0xFFFFFF, expected & 0xFFFFFF);
                return ::testing::AssertionFailure() << text;
            }
        }
        return ::testing::AssertionSuccess();
    }

    // Row-major index y × width + x; for example (60, 60) at width 64 gives word 3900.
    static uint32_t At(const std::vector<uint32_t>& pixels, int x, int y, int width = kSize)
    {
        return pixels[static_cast<size_t>(y) * width + x];
    }

    void Clear(D3DCOLOR color)
    {
        // Depth is reset to 1 and stencil to 0 along with the colour.
        ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, color, 1.f, 0),
                  D3D_OK);
    }

    // A screen-covering quad (strip) in clip space with texture coordinates 0..1 from the top-left.
    void DrawQuad(D3DCOLOR color, float z = 0.5f, float x0 = -1.f, float y0 = 1.f, float x1 = 1.f, float y1 = -1.f)
    {
        // Corners run top-left, top-right, bottom-left, bottom-right, so the strip forms two
        // triangles with (u, v) = (0, 0) at (x0, y0).
        const sTexturedVertex quad[4] = {{x0, y0, z, color, 0.f, 0.f},
                                         {x1, y0, z, color, 1.f, 0.f},
                                         {x0, y1, z, color, 0.f, 1.f},
                                         {x1, y1, z, color, 1.f, 1.f}};
        // The textured layout is used even when no texture is bound.
        ASSERT_EQ(m_device->SetFVF(kTexturedFVF), D3D_OK);
        ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(sTexturedVertex)), D3D_OK);
    }

    // A texture filled with A8R8G8B8 pixels (rows top first).
    IDirect3DTexture9* MakeTexture(int width, int height, const std::vector<uint32_t>& pixels,
                                   D3DFORMAT format = D3DFMT_A8R8G8B8)
    {
        IDirect3DTexture9* texture = nullptr;
        // One mip level in the managed pool, so level 0 can be locked. Each row copies width × 4
        // bytes, so pixels must hold width × height words.
        EXPECT_EQ(m_device->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < height; ++y)
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, &pixels[y * width], width * 4);
        EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
        return texture;
    }

    // Projection that maps Direct3D screen pixels (y down) to clip space.
    void SetScreenProjection()
    {
        // Row-vector matrix: x' = x/32 − 1 and y' = 1 − y/32. Pixel (32, 16) maps to clip (0,
        // 0.5).
        D3DMATRIX m{};
        m._11 = 2.f / kSize;
        m._22 = -2.f / kSize;
        m._33 = 1.f;
        m._41 = -1.f;
        m._42 = 1.f;
        m._44 = 1.f;
        m_device->SetTransform(D3DTS_PROJECTION, &m);
    }

    // TearDown releases or destroys each of these only when it is non-null.
    HWND m_window = nullptr;
    IDirect3D9* m_d3d = nullptr;
    IDirect3DDevice9* m_device = nullptr;
};
