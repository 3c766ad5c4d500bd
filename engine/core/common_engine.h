/*
 * Declares the shared engine base. Platform classes supply GetPreciseTime and fill in the
 * protected display fields, and they pass their renderer, file system and input in through the
 * protected setters. Each subsystem is held in a unique_ptr, and the non-file subsystems use
 * deleters that route to their Destroy functions. The timing fields are kept by UpdateTiming,
 * which Update calls each frame.
 */
#pragma once

#include <memory>
#include <string>

#include "core/common_input.h"
#include "core/engine.h"
#include "core/random_generator.h"

namespace quorbel {

class IFileSystem;

// The platform-independent part of the engine.
class cCommonEngine : public IEngine
{
public:
    cCommonEngine();
    ~cCommonEngine() override;
    cCommonEngine(const cCommonEngine&) = delete;
    cCommonEngine& operator=(const cCommonEngine&) = delete;

    void Close() override { DestroyWindow(); }
    // The object must come from new, since Release deletes it.
    void Release() override { delete this; }
    void Update() override;
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    bool IsFullscreen() override { return m_fullscreen; }
    // Direct3D 9 is the only renderer id reported as supported.
    bool IsRendererSupported(u32 rendererId) override { return rendererId == RENDERER_DIRECT3D9; }
    u32 GetRendererId() override { return m_rendererId; }
    // The millisecond clock, narrowed to f32.
    f32 GetTime() override { return static_cast<f32>(GetPreciseTime()); }
    f32 GetFPS() override { return m_fps; }
    f32 GetFrameTime() override { return m_frameTime; }
    void SetGamma(f32 gamma, f32 aux) override;
    f32 GetGamma() override { return m_gamma; }
    f32 GetGammaAux() override { return m_gammaAux; }
    const char* GetWindowCaption() override { return m_caption.c_str(); }
    void SetMaxFPS(int maxFps) override { m_maxFps = maxFps; }
    bool SetFrameCallback(const tFrameCallback& callback) override;
    void SetRandomSeed(u32 seed) override;
    void RandomizeSeed() override;
    int RandomInt(int min, int max) override;
    f32 RandomFloat(f32 min, f32 max) override;
    sVector2 RandomVector2(const sVector2& min, const sVector2& max) override;
    video::IRenderer* GetRenderer() override { return m_renderer.get(); }
    sound::ISoundEngine* GetSoundEngine() override;
    gui::IGUIManager* GetGUIManager(bool create) override;
    scene::ISceneManager* GetSceneManager() override { return m_sceneManager.get(); }
    IFileSystem* GetFileSystem() override { return m_fileSystem.get(); }
    IInput* GetInput() override { return m_input.get(); }
    const char* GetVersionString() override { return g_EngineVersion; }
    IConfig* OpenConfig(const char* fileName) override;
    cLog* OpenLog(const char* fileName) override;
    script::IScriptEnv* CreateScriptEnvironment() override;

    // A memory file over the caller's block; null on failure.
    virtual IFile* OpenFile(void* data, u32 size);
    // A disk file; null on failure.
    virtual IFile* OpenFile(const char* path, const char* mode);
    // A new scene resource manager the caller owns.
    virtual scene::IResourceManager* CreateScene();

protected:
    // Milliseconds since the engine was made, in full precision.
    virtual f64 GetPreciseTime() = 0;

    // Frame time and FPS (FPS sampled at most every 750 ms).
    void UpdateTiming();
    // Takes ownership and also publishes the renderer as the global one.
    void SetRenderer(video::IRenderer* renderer);
    void DestroyRenderer();
    void SetFileSystem(IFileSystem* fileSystem);
    // Takes ownership of a concrete cCommonInput, which GetCommonInput returns without a cast.
    void SetInput(cCommonInput* input);
    // GUI manager, scene content and manager, sound engine, renderer: in
    // that order, so that nothing outlives the engine it was made with.
    void ReleaseSubsystems();
    const tFrameCallback& GetFrameCallback() const { return m_frameCallback; }
    cCommonInput* GetCommonInput() { return m_input.get(); }

    int m_width = 0;
    int m_height = 0;
    int m_bits = 0;
    int m_refresh = 0;
    bool m_fullscreen = false;
    f32 m_gamma = 1.0f;
    f32 m_gammaAux = 1.0f;
    u32 m_rendererId = 0;
    std::string m_caption;
    int m_maxFps = 0;

private:
    struct sRendererDeleter { void operator()(video::IRenderer* renderer) const; };
    struct sSoundDeleter { void operator()(sound::ISoundEngine* engine) const; };
    struct sGUIDeleter { void operator()(gui::IGUIManager* manager) const; };
    struct sSceneDeleter { void operator()(scene::ISceneManager* manager) const; };

    // Seconds between the last two Update calls.
    f32 m_frameTime = 0.0f;
    // Frames per second from one sampled frame, refreshed at most every 750 ms.
    f32 m_fps = 0.0f;
    // Millisecond timestamps from GetPreciseTime; both start at 0, so the first Update measures
    // from the engine's start.
    f64 m_previousFrame = 0.0;
    f64 m_lastFpsSample = 0.0;
    tFrameCallback m_frameCallback;
    cRandomGenerator m_random;
    // Set after a failed sound creation, so GetSoundEngine stops retrying.
    bool m_soundEngineFailed = false;
    std::unique_ptr<IFileSystem> m_fileSystem;
    std::unique_ptr<cCommonInput> m_input;
    // The destructor and ReleaseSubsystems reset these explicitly in a set order, instead of
    // relying on the reverse order of declaration.
    std::unique_ptr<scene::ISceneManager, sSceneDeleter> m_sceneManager;
    std::unique_ptr<video::IRenderer, sRendererDeleter> m_renderer;
    std::unique_ptr<sound::ISoundEngine, sSoundDeleter> m_soundEngine;
    std::unique_ptr<gui::IGUIManager, sGUIDeleter> m_guiManager;
};

} // namespace quorbel
