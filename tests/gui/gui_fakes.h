#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/engine.h"
#include "core/input.h"
#include "gui/window.h"
#include "video/texture.h"

namespace testgui {

using namespace quorbel;

// An engine whose clock and screen size the test sets.
class cFakeEngine : public IEngine
{
public:
    f32 time = 0.0f;
    int width = 800;
    int height = 600;

    bool CreateWindow(const sEngineDesc&, int, int, bool, int, int) override { return false; }
    bool CreateWindow(u32, int, int, bool, int, int) override { return false; }
    void DestroyWindow() override {}
    bool Restart() override { return false; }
    void Close() override {}
    void Release() override {}
    void Run() override {}
    void Update() override {}
    void ProcessMessages() override {}
    int GetWidth() override { return width; }
    int GetHeight() override { return height; }
    const f32* GetClientRect() override { return m_rect; }
    bool IsFullscreen() override { return false; }
    bool IsRendererSupported(u32) override { return false; }
    u32 GetRendererId() override { return 0; }
    f32 GetTime() override { return time; }
    f32 GetFPS() override { return 0.0f; }
    f32 GetFrameTime() override { return 0.0f; }
    void SetGamma(f32, f32) override {}
    f32 GetGamma() override { return 1.0f; }
    f32 GetGammaAux() override { return 0.0f; }
    void SetWindowCaption(const char*) override {}
    const char* GetWindowCaption() override { return ""; }
    sVector2 GetWindowPosition() override { return {}; }
    const f32* GetWindowRect() override { return m_rect; }
    void SetMaxFPS(int) override {}
    bool SetFrameCallback(const tFrameCallback&) override { return false; }
    void SetRandomSeed(u32) override {}
    void RandomizeSeed() override {}
    int RandomInt(int min, int) override { return min; }
    f32 RandomFloat(f32 min, f32) override { return min; }
    sVector2 RandomVector2(const sVector2& min, const sVector2&) override { return min; }
    void ShowCursor(bool) override {}
    video::IRenderer* GetRenderer() override { return nullptr; }
    sound::ISoundEngine* GetSoundEngine() override { return nullptr; }
    gui::IGUIManager* GetGUIManager(bool) override { return nullptr; }
    scene::ISceneManager* GetSceneManager() override { return nullptr; }
    IFileSystem* GetFileSystem() override { return nullptr; }
    IInput* GetInput() override { return nullptr; }
    const char* GetVersionString() override { return ""; }
    IConfig* OpenConfig(const char*) override { return nullptr; }
    cLog* OpenLog(const char*) override { return nullptr; }
    script::IScriptEnv* CreateScriptEnvironment() override { return nullptr; }

private:
    f32 m_rect[4] = {};
};

// Input whose mouse position the test moves.
class cFakeInput : public IInput
{
public:
    sVector2 mouse;

    bool IsKeyPressed(eKeyCode) override { return false; }
    bool IsKeyDown(eKeyCode) override { return false; }
    eKeyCode GetLastKey() override { return KEY_NONE; }
    const sVector2& GetMousePosition() override { return mouse; }
    void SetMousePosition(int x, int y) override { mouse = sVector2(static_cast<f32>(x), static_cast<f32>(y)); }
    void SetMousePosition(const sVector2& position) override { mouse = position; }
    bool AddKeyBinding(const char*, eKeyCode, const tKeyAction&, bool) override { return false; }
    bool SetBindingKey(const char*, eKeyCode) override { return false; }
    void RemoveKeyBinding(const char*) override {}
};

// Counts its references.
class cFakeTexture : public video::ITexture2D
{
public:
    int references = 1;

    video::ITexture* AddRef() override
    {
        ++references;
        return this;
    }
    void Release() override { --references; }
    void SetFiltration(int) override {}
    void SetAnisotropy(int) override {}
    void SetReserved(int) override {}
    void SetClamp(int) override {}
    int GetType() override { return 1; }
    int GetFiltration() override { return 0; }
    int GetAnisotropy() override { return 0; }
    int GetReserved() override { return 0; }
    int GetClamp() override { return 0; }
    int GetReservedQuery() override { return 0; }
    const std::string& GetName() override { return m_name; }
    u32 GetWidth() override { return 1; }
    u32 GetHeight() override { return 1; }
    bool UpdateData(u32, u32, u32, u32, const u8*) override { return false; }
    bool ReadData(std::vector<u8>&) override { return false; }
    void Create() override {}
    void Bind(int) override {}
    u32 GetMemoryUsage() override { return 0; }

private:
    std::string m_name = "fake";
};

// Records the windows that asked to come to the top.
class cRecordingOwner : public gui::IWindowOwner
{
public:
    std::vector<gui::cWindow*> raised;

    void SetFocusedWindow(gui::cWindow* window) override { raised.push_back(window); }
};

// Installs a fake engine and input as the engine globals for each test.
class cGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedEngine = g_pEngine;
        m_savedInput = g_pInput;
        g_pEngine = &engine;
        g_pInput = &input;
    }
    void TearDown() override
    {
        g_pEngine = m_savedEngine;
        g_pInput = m_savedInput;
    }

    void MoveMouse(f32 x, f32 y) { input.mouse = sVector2(x, y); }

    cFakeEngine engine;
    cFakeInput input;

private:
    IEngine* m_savedEngine = nullptr;
    IInput* m_savedInput = nullptr;
};

// A window named "main" with a recording owner, destroyed quietly after
// the test.
class cWindowTest : public cGuiTest
{
protected:
    void TearDown() override;

    // Runs a create operation without its log lines; the control as T.
    template <class T, class Create>
    T* Make(Create create);

    // One frame of the window with the mouse at (x, y).
    void Frame(f32 x, f32 y)
    {
        MoveMouse(x, y);
        window->Update();
    }
    // The left button pressed or released at (x, y); true when taken.
    bool Press(f32 x, f32 y)
    {
        MoveMouse(x, y);
        return window->OnMouseDown(sVector2(x, y));
    }
    bool Release(f32 x, f32 y)
    {
        MoveMouse(x, y);
        return window->OnMouseUp(sVector2(x, y));
    }

    cRecordingOwner owner;
    std::unique_ptr<gui::cWindow> window = std::make_unique<gui::cWindow>("main", &owner);
};

// What Log and LogError printed while the body ran (also when it throws).
template <class Body>
std::string LoggedBy(Body body)
{
    struct sCapture
    {
        sCapture() { ::testing::internal::CaptureStdout(); }
        ~sCapture()
        {
            if (!taken)
                ::testing::internal::GetCapturedStdout();
        }
        bool taken = false;
    } capture;
    body();
    capture.taken = true;
    return ::testing::internal::GetCapturedStdout();
}

inline void cWindowTest::TearDown()
{
    LoggedBy([&] { window.reset(); });
    cGuiTest::TearDown();
}

template <class T, class Create>
T* cWindowTest::Make(Create create)
{
    T* control = nullptr;
    LoggedBy([&] { control = dynamic_cast<T*>(create()); });
    return control;
}

} // namespace testgui
