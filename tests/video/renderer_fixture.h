#pragma once
// A Direct3D 9 renderer on a small headless window, created through a
// recording Direct3D object so tests can count what reaches the device.

#include <d3d9.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/exception.h"
#include "recording_d3d9.h"
#include "video/d3d9/direct3d9_renderer.h"

namespace videotest {

class cTestRenderer final : public quorbel::video::cDirect3D9Renderer
{
public:
    cTestRenderer(cDeviceCallLog* log, sRecordingOptions options) : m_log(log), m_options(options) {}

    cRecordingDirect3D9* recording = nullptr;

protected:
    IDirect3D9* CreateDirect3D() override
    {
        IDirect3D9* inner = Direct3DCreate9(D3D_SDK_VERSION);
        if (!inner)
            return nullptr;
        recording = new cRecordingDirect3D9(inner, m_log, m_options);
        return recording;
    }

private:
    cDeviceCallLog* m_log;
    sRecordingOptions m_options;
};

class RendererTest : public ::testing::Test
{
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override;
    void TearDown() override;

    static quorbel::sEngineDesc Desc(quorbel::u8 depthFlags = 0x14, quorbel::u32 multisample = 0);
    // Makes the renderer; the log of Create is kept in createLog.
    bool Create(const quorbel::sEngineDesc& desc, sRecordingOptions options = {});
    void CreateOrFail() { ASSERT_TRUE(Create(Desc())) << createLog; }

    IDirect3DDevice9* Device() const { return m_renderer->GetDevice(); }
    DWORD RenderState(D3DRENDERSTATETYPE state);
    // The back buffer as A8R8G8B8 words, rows top first.
    std::vector<uint32_t> ReadBackBuffer();
    static uint32_t At(const std::vector<uint32_t>& pixels, int x, int yFromTop)
    {
        return pixels[static_cast<size_t>(yFromTop) * kWidth + x];
    }
    static ::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance = 2);

    template <class tAction>
    static std::string Logged(tAction&& action)
    {
        ::testing::internal::CaptureStdout();
        action();
        return ::testing::internal::GetCapturedStdout();
    }

    HWND m_window = nullptr;
    cDeviceCallLog m_log;
    std::unique_ptr<cTestRenderer> m_renderer;
    std::string createLog;
};

} // namespace videotest
