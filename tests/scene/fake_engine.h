#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/engine.h"
#include "sound/sound_engine.h"
#include "sound/sound_source.h"

// An engine with a settable clock, window size and random numbers, and a
// sound engine that records what it is told; both install themselves as the
// engine's globals for their lifetime.
namespace scenetest {

using namespace quorbel;

class cRecordingSoundSource : public sound::ISoundSource
{
public:
    explicit cRecordingSoundSource(std::string file) : m_file(std::move(file)) {}
    void Release() override { --references; }
    sound::ISoundSource* AddRef() override
    {
        ++references;
        return this;
    }
    void Play() override { playing = true; ++plays; }
    void Pause() override { playing = false; }
    void Stop() override { playing = false; }
    void SetPitch(f32 value) override { pitch = value; }
    void SetLooped(bool value) override { looped = value; }
    void SetVolume(f32 value) override { volume = value; }
    void SetPosition(const sVector3& value) override { position = value; }
    void SetRelative(bool value) override { relative = value; }
    void SetMaxDistance(f32 value) override { maxDistance = value; }
    void SetRolloffFactor(f32 value) override { rolloff = value; }
    const std::string& GetFileName() const override { return m_file; }
    f32 GetVolume() const override { return volume; }
    f32 GetPitch() const override { return pitch; }
    const sVector3& GetPosition() const override { return position; }
    f32 GetMaxDistance() const override { return maxDistance; }
    f32 GetRolloffFactor() const override { return rolloff; }
    bool IsPlaying() override { return playing; }
    bool IsPaused() override { return false; }
    bool IsLooped() const override { return looped; }
    bool IsStreamed() const override { return true; }
    bool IsStopped() override { return !playing; }
    bool IsRelative() const override { return relative; }
    void Update() override {}

    int references = 1;
    int plays = 0;
    bool playing = false, looped = false, relative = false;
    f32 volume = 1, pitch = 1, rolloff = 1, maxDistance = 1000;
    sVector3 position;

private:
    std::string m_file;
};

class cRecordingSoundEngine : public sound::ISoundEngine
{
public:
    // The source of a file, made on the first request; files listed in
    // missingFiles throw like a file that cannot be loaded.
    sound::ISoundSource* CreateSoundSource(const char* fileName, u32 mode) override;
    void SetVolume(f32 value) override { volume = value; }
    void SetPitch(f32 value) override { pitch = value; }
    void SetListenerPosition(const sVector3& position) override { listenerPosition = position; }
    f32 GetVolume() const override { return volume; }
    f32 GetPitch() const override { return pitch; }
    const sVector3& GetListenerPosition() const override { return listenerPosition; }
    void Update() override {}
    void SetListenerOrientation(const sVector3& at, const sVector3& up) override
    {
        listenerAt = at;
        listenerUp = up;
    }

    f32 volume = 1, pitch = 1;
    sVector3 listenerPosition, listenerAt, listenerUp;
    std::vector<std::string> missingFiles;
    std::vector<std::unique_ptr<cRecordingSoundSource>> sources;
};

class cFakeEngine : public IEngine
{
public:
    cFakeEngine();
    ~cFakeEngine() override;
    cFakeEngine(const cFakeEngine&) = delete;
    cFakeEngine& operator=(const cFakeEngine&) = delete;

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
    bool IsRendererSupported(u32) override { return true; }
    u32 GetRendererId() override { return RENDERER_DIRECT3D9; }
    f32 GetTime() override { return time; }
    f32 GetFPS() override { return 60.0f; }
    f32 GetFrameTime() override { return frameTime; }
    void SetGamma(f32, f32) override {}
    f32 GetGamma() override { return 1.0f; }
    f32 GetGammaAux() override { return 1.0f; }
    void SetWindowCaption(const char*) override {}
    const char* GetWindowCaption() override { return ""; }
    sVector2 GetWindowPosition() override { return {}; }
    const f32* GetWindowRect() override { return m_rect; }
    void SetMaxFPS(int) override {}
    bool SetFrameCallback(const tFrameCallback&) override { return false; }
    void SetRandomSeed(u32) override {}
    void RandomizeSeed() override {}
    // The next of randomFractions (cycling; 0.5 when empty) placed in the range.
    int RandomInt(int min, int max) override;
    f32 RandomFloat(f32 min, f32 max) override;
    sVector2 RandomVector2(const sVector2& min, const sVector2& max) override;
    void ShowCursor(bool) override {}
    video::IRenderer* GetRenderer() override { return g_pRenderer; }
    sound::ISoundEngine* GetSoundEngine() override { return soundEngine; }
    gui::IGUIManager* GetGUIManager(bool) override { return nullptr; }
    scene::ISceneManager* GetSceneManager() override { return nullptr; }
    IFileSystem* GetFileSystem() override { return g_pFileSystem; }
    IInput* GetInput() override { return nullptr; }
    const char* GetVersionString() override { return "test"; }
    IConfig* OpenConfig(const char*) override { return nullptr; }
    cLog* OpenLog(const char*) override { return nullptr; }
    script::IScriptEnv* CreateScriptEnvironment() override { return nullptr; }

    int width = 1024, height = 768;
    f32 time = 0.0f, frameTime = 0.02f;
    std::vector<f32> randomFractions;
    // Null: no sound engine.
    sound::ISoundEngine* soundEngine = nullptr;

private:
    f32 NextFraction();

    IEngine* m_previous;
    std::size_t m_nextFraction = 0;
    f32 m_rect[4] = {0, 0, 1024, 768};
};

} // namespace scenetest
