/*
 * Test doubles for the engine and input interfaces. cFakeEngine returns public fields for the
 * window size, clock, frame rate, gamma aux, renderer support and id, version text and sound
 * engine, counts Update calls, and draws its random values from a list of fractions that it cycles
 * through. Its other methods return false, null, an empty caption or fixed defaults. cFakeInput
 * keeps only a mouse position, which SetMousePosition writes and GetMousePosition returns.
 */
#pragma once
// An engine and input for tests: the clock, window size, frame rate, random
// numbers and mouse position are fields the test sets; everything else
// answers with a neutral value.

#include <cstddef>
#include <vector>

#include "core/engine.h"
#include "core/input.h"

namespace quorbeltest {

using namespace quorbel;

class cFakeEngine : public IEngine
{
public:
    int width = 800;
    int height = 600;
    f32 time = 0.0f;
    f32 frameTime = 0.0f;
    f32 fps = 0.0f;
    f32 gammaAux = 0.0f;
    bool rendererSupported = false;
    u32 rendererId = 0;
    // Defaults to an empty string, so GetVersionString returns null only when a test sets it to
    // null.
    const char* version = "";
    // Counts the calls to Update.
    int updates = 0;
    // Placed in the range by the Random functions, cycling; emptyFraction
    // when there are none.
    std::vector<f32> randomFractions;
    f32 emptyFraction = 0.0f;
    // Null: no sound engine.
    sound::ISoundEngine* soundEngine = nullptr;
    // Returned as both the client and the window rectangle; all four values stay zero until a test
    // sets them.
    f32 rect[4] = {};

    bool CreateWindow(const sEngineDesc&, int, int, bool, int, int) override { return false; }
    bool CreateWindow(u32, int, int, bool, int, int) override { return false; }
    void DestroyWindow() override {}
    bool Restart() override { return false; }
    void Close() override {}
    void Release() override {}
    void Run() override {}
    void Update() override { ++updates; }
    void ProcessMessages() override {}
    int GetWidth() override { return width; }
    int GetHeight() override { return height; }
    const f32* GetClientRect() override { return rect; }
    bool IsFullscreen() override { return false; }
    bool IsRendererSupported(u32) override { return rendererSupported; }
    u32 GetRendererId() override { return rendererId; }
    f32 GetTime() override { return time; }
    f32 GetFPS() override { return fps; }
    f32 GetFrameTime() override { return frameTime; }
    void SetGamma(f32, f32) override {}
    f32 GetGamma() override { return 1.0f; }
    f32 GetGammaAux() override { return gammaAux; }
    void SetWindowCaption(const char*) override {}
    const char* GetWindowCaption() override { return ""; }
    sVector2 GetWindowPosition() override { return {}; }
    const f32* GetWindowRect() override { return rect; }
    void SetMaxFPS(int) override {}
    bool SetFrameCallback(const tFrameCallback&) override { return false; }
    void SetRandomSeed(u32) override {}
    void RandomizeSeed() override {}
    // With fractions in [0,1) the result falls in [min, max): min 2, max 6 and fraction 0.5 give 2
    // + int(0.5·4) = 4. A fraction of 1 would give max. When max <= min, min is returned without
    // using a fraction.
    int RandomInt(int min, int max) override
    {
        if (max <= min)
            return min;
        return min + static_cast<int>(NextFraction() * static_cast<f32>(max - min));
    }
    // Uses one fraction and has no check on the order of the bounds: fraction 0.25 over min 4, max
    // 0 gives 4 + 0.25·(0−4) = 3.
    f32 RandomFloat(f32 min, f32 max) override { return min + NextFraction() * (max - min); }
    sVector2 RandomVector2(const sVector2& min, const sVector2& max) override
    {
        // x takes the first fraction and y the next: fractions {0, 1} with min (0,0) and max
        // (10,10) give (0,10).
        const f32 x = RandomFloat(min.x, max.x);
        return {x, RandomFloat(min.y, max.y)};
    }
    void ShowCursor(bool) override {}
    video::IRenderer* GetRenderer() override { return nullptr; }
    sound::ISoundEngine* GetSoundEngine() override { return soundEngine; }
    gui::IGUIManager* GetGUIManager(bool) override { return nullptr; }
    scene::ISceneManager* GetSceneManager() override { return nullptr; }
    IFileSystem* GetFileSystem() override { return nullptr; }
    IInput* GetInput() override { return nullptr; }
    const char* GetVersionString() override { return version; }
    IConfig* OpenConfig(const char*) override { return nullptr; }
    cLog* OpenLog(const char*) override { return nullptr; }
    script::IScriptEnv* CreateScriptEnvironment() override { return nullptr; }

private:
    // The counter keeps growing and is taken modulo the list size, so with three fractions, calls
    // 1 to 4 return items 0, 1, 2, 0. Replacing the list does not reset the counter, so a new list
    // starts at the counter modulo its own size.
    f32 NextFraction()
    {
        if (randomFractions.empty())
            return emptyFraction;
        const f32 fraction = randomFractions[m_nextFraction % randomFractions.size()];
        ++m_nextFraction;
        return fraction;
    }

    std::size_t m_nextFraction = 0;
};

// Input whose mouse position the test moves; no key is ever down.
class cFakeInput : public IInput
{
public:
    sVector2 mouse;

    bool IsKeyPressed(eKeyCode) override { return false; }
    bool IsKeyDown(eKeyCode) override { return false; }
    eKeyCode GetLastKey() override { return KEY_NONE; }
    const sVector2& GetMousePosition() override { return mouse; }
    // The integer coordinates are converted to floats, so reading them back gives the same whole
    // numbers.
    void SetMousePosition(int x, int y) override { mouse = sVector2(static_cast<f32>(x), static_cast<f32>(y)); }
    void SetMousePosition(const sVector2& position) override { mouse = position; }
    bool AddKeyBinding(const char*, eKeyCode, const tKeyAction&, bool) override { return false; }
    bool SetBindingKey(const char*, eKeyCode) override { return false; }
    void RemoveKeyBinding(const char*) override {}
};

} // namespace quorbeltest
