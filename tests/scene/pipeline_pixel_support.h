/*
 * Gives pixel tests a real Direct3D 9 renderer on a popup window and reads its back buffer into
 * memory. The constructor installs the renderer as the engine's global renderer only when both the
 * window and the device were made. The destructor restores the earlier renderer before freeing the
 * device and the window. ReadBackBuffer needs Get() to be non-null.
 */
#pragma once

#include <d3d9.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/engine.h"
#include "video/d3d9/direct3d9_renderer.h"

namespace scenetest {

// A Direct3D 9 renderer on a small headless window, installed as the
// engine's renderer while it lives.
class cPixelRenderer
{
public:
    // multisample: the engine's selector (0 none, 3 four samples).
    cPixelRenderer(const char* name, int width, int height, quorbel::u32 multisample = 0)
    {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = name;
        RegisterClass(&wc);
        // A WS_POPUP window of exactly width by height, so the client area and the back buffer
        // have the requested size.
        m_window = CreateWindowEx(0, name, name, WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
        if (!m_window)
            return;
        auto renderer = std::make_unique<quorbel::video::cDirect3D9Renderer>();
        quorbel::sEngineDesc desc;
        desc.multisample = multisample;
        // Captures and discards whatever renderer creation prints to stdout.
        testing::internal::CaptureStdout();
        const bool created = renderer->Create(&desc, m_window, width, height, false);
        testing::internal::GetCapturedStdout();
        if (!created)
            return;
        m_renderer = std::move(renderer);
        // Saved so the destructor can restore whichever renderer was installed before.
        m_previous = quorbel::g_pRenderer;
        quorbel::g_pRenderer = m_renderer.get();
    }
    ~cPixelRenderer()
    {
        // Restores the global only if this object replaced it.
        if (m_renderer)
            quorbel::g_pRenderer = m_previous;
        // The device goes before the window it was created on.
        m_renderer.reset();
        if (m_window)
            DestroyWindow(m_window);
    }
    cPixelRenderer(const cPixelRenderer&) = delete;
    cPixelRenderer& operator=(const cPixelRenderer&) = delete;

    // Null when the window or the device could not be made.
    quorbel::video::cDirect3D9Renderer* Get() const { return m_renderer.get(); }

    // The back buffer as A8R8G8B8 words, rows top first; empty on failure.
    std::vector<quorbel::u32> ReadBackBuffer() const
    {
        std::vector<quorbel::u32> pixels;
        IDirect3DDevice9* device = m_renderer->GetDevice();
        IDirect3DSurface9* back = nullptr;
        if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)))
            return pixels;
        D3DSURFACE_DESC desc{};
        back->GetDesc(&desc);
        IDirect3DSurface9* copy = nullptr;
        // Back-buffer pixels are copied into a system-memory surface of the same size and format,
        // and that copy is what gets locked.
        if (SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                          &copy, nullptr)) &&
            SUCCEEDED(device->GetRenderTargetData(back, copy))) {
            D3DLOCKED_RECT locked{};
            if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
                pixels.resize(static_cast<std::size_t>(desc.Width) * desc.Height);
                // Rows are stepped by the locked Pitch, which can exceed the row width. Only Width
                // * 4 bytes are copied per row, so the format must use four bytes per pixel.
                for (UINT y = 0; y < desc.Height; ++y)
                    std::memcpy(&pixels[y * desc.Width], static_cast<quorbel::u8*>(locked.pBits) + y * locked.Pitch,
                                desc.Width * 4);
                copy->UnlockRect();
            }
        }
        // Released on every path, including when the copy or the lock fails and pixels stays
        // empty.
        if (copy)
            copy->Release();
        back->Release();
        return pixels;
    }

private:
    HWND m_window = nullptr;
    std::unique_ptr<quorbel::video::cDirect3D9Renderer> m_renderer;
    quorbel::video::IRenderer* m_previous = nullptr;
};

} // namespace scenetest
