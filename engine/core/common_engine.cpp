/*
 * The engine's platform-independent half: it owns the file system, input, scene manager, renderer,
 * sound and GUI managers, drives them once per frame through Update, and hands out configs, logs,
 * script environments, files and scene resource managers. The scene manager exists from
 * construction, while sound and GUI managers are made on first request. The renderer, file system
 * and input are handed in through the setters, which take ownership. Teardown runs through
 * ReleaseSubsystems and then the destructor, which also clears each global pointer that still
 * names one of this engine's objects.
 */
#include "core/common_engine.h"

#include <ctime>
#include <new>

#include "core/config.h"
#include "core/engine_subsystems.h"
#include "core/exception.h"
#include "core/file_system.h"
#include "core/hdd_file.h"
#include "core/log.h"

namespace quorbel {

// Each deleter sends its object back to that subsystem's own Destroy function instead of deleting
// it directly.
void cCommonEngine::sRendererDeleter::operator()(video::IRenderer* renderer) const
{
    video::DestroyRenderer(renderer);
}

void cCommonEngine::sSoundDeleter::operator()(sound::ISoundEngine* engine) const
{
    sound::DestroySoundEngine(engine);
}

void cCommonEngine::sGUIDeleter::operator()(gui::IGUIManager* manager) const
{
    gui::DestroyGUIManager(manager);
}

void cCommonEngine::sSceneDeleter::operator()(scene::ISceneManager* manager) const
{
    scene::DestroySceneManager(manager);
}

cCommonEngine::cCommonEngine() : m_sceneManager(scene::CreateSceneManager())
{
}

cCommonEngine::~cCommonEngine()
{
    // Globals are cleared only when they still point at this engine's objects, so a global set by
    // another engine is left alone.
    ReleaseSubsystems();
    if (g_pEngine == this)
        g_pEngine = nullptr;
    if (m_input && g_pInput == m_input.get())
        g_pInput = nullptr;
    if (m_fileSystem && g_pFileSystem == m_fileSystem.get())
        g_pFileSystem = nullptr;
    m_frameCallback = tFrameCallback();
    m_input.reset();
    m_fileSystem.reset();
}

void cCommonEngine::ReleaseSubsystems()
{
    // The manager is emptied of its content before it is destroyed; afterwards GetSceneManager
    // returns null, because nothing here creates a new one.
    if (m_sceneManager)
        scene::ClearSceneManager(m_sceneManager.get());
    m_guiManager.reset();
    m_sceneManager.reset();
    m_soundEngine.reset();
    DestroyRenderer();
}

void cCommonEngine::SetRenderer(video::IRenderer* renderer)
{
    // The old renderer goes first, which also clears the global if it named the old one; then the
    // global is pointed at the new renderer.
    DestroyRenderer();
    m_renderer.reset(renderer);
    g_pRenderer = renderer;
}

void cCommonEngine::DestroyRenderer()
{
    if (m_renderer && g_pRenderer == m_renderer.get())
        g_pRenderer = nullptr;
    m_renderer.reset();
}

void cCommonEngine::SetFileSystem(IFileSystem* fileSystem)
{
    m_fileSystem.reset(fileSystem);
}

void cCommonEngine::SetInput(cCommonInput* input)
{
    m_input.reset(input);
}

void cCommonEngine::UpdateTiming()
{
    // Times are in milliseconds, so elapsed 16 gives a frame time of 0.016 s. FPS comes from that
    // single frame (1000 / 16 = 62.5) and is refreshed only once 750 ms have passed since the last
    // sample.
    const f64 now = GetPreciseTime();
    const f64 elapsed = now - m_previousFrame;
    if (now - m_lastFpsSample >= 750.0 && elapsed > 0.0) {
        m_fps = static_cast<f32>(1000.0 / elapsed);
        m_lastFpsSample = now;
    }
    m_frameTime = static_cast<f32>(elapsed * 0.001);
    m_previousFrame = now;
}

void cCommonEngine::Update()
{
    UpdateTiming();
    if (m_soundEngine)
        sound::UpdateSoundEngine(m_soundEngine.get());
    if (m_guiManager)
        gui::UpdateGUIManager(m_guiManager.get());
    if (m_input)
        m_input->Update();
}

void cCommonEngine::SetGamma(f32 gamma, f32 aux)
{
    m_gamma = gamma;
    m_gammaAux = aux;
}

bool cCommonEngine::SetFrameCallback(const tFrameCallback& callback)
{
    // An empty callback is refused and the current one is kept.
    if (callback.IsEmpty())
        return false;
    m_frameCallback = callback;
    return true;
}

void cCommonEngine::SetRandomSeed(u32 seed)
{
    m_random.SetSeed(seed);
}

void cCommonEngine::RandomizeSeed()
{
    m_random.SetSeed(static_cast<u32>(std::time(nullptr)));
}

int cCommonEngine::RandomInt(int min, int max)
{
    if (max == min)
        return min;
    // A reversed range keeps the plain formula: the remainder takes the
    // sign of the generator's value, so the result lies above min.
    const s64 range = static_cast<s64>(max) - min;
    return static_cast<int>(m_random.Next() % range + min);
}

f32 cCommonEngine::RandomFloat(f32 min, f32 max)
{
    if (min == max)
        return min;
    // The generator's value over kMax becomes a fraction that places the result between the
    // bounds: a fraction of 0.5 with min 2 and max 6 gives 4. The sum is done in f64.
    const f64 unit = static_cast<f64>(m_random.Next()) / cRandomGenerator::kMax;
    return static_cast<f32>(min + (static_cast<f64>(max) - min) * unit);
}

sVector2 cCommonEngine::RandomVector2(const sVector2& min, const sVector2& max)
{
    // Two statements fix the order of the draws, x before y, so a given seed always yields the
    // same vector.
    const f32 x = RandomFloat(min.x, max.x);
    const f32 y = RandomFloat(min.y, max.y);
    return {x, y};
}

sound::ISoundEngine* cCommonEngine::GetSoundEngine()
{
    // Creation is tried once: after a failure the flag makes every later call return null without
    // retrying or logging again.
    if (m_soundEngine || m_soundEngineFailed)
        return m_soundEngine.get();
    Log("Creating sound engine... ");
    sound::ISoundEngine* engine = nullptr;
    try {
        engine = sound::CreateOpenALSoundEngine();
        if (!engine)
            LogError("failed\n");
    } catch (const cException& e) {
        // A thrown creation error is logged and handled like a null result.
        LogError("%s\n", e.GetMessage());
    }
    if (!engine) {
        m_soundEngineFailed = true;
        return nullptr;
    }
    m_soundEngine.reset(engine);
    Log("succeeded\n");
    return engine;
}

gui::IGUIManager* cCommonEngine::GetGUIManager(bool create)
{
    // With create false this is only a lookup, returning the existing manager or null.
    if (m_guiManager || !create)
        return m_guiManager.get();
    Log("Crating GUI manager... ");
    m_guiManager.reset(gui::CreateGUIManager());
    if (!m_guiManager)
        LogError("failed to allocate memory\n");
    return m_guiManager.get();
}

IConfig* cCommonEngine::OpenConfig(const char* fileName)
{
    if (!fileName) {
        LogError("invalid file name\n");
        return nullptr;
    }
    Log("Opening config '%s'... ", fileName);
    // On any failure the unique_ptr frees the config. On success the caller owns it.
    std::unique_ptr<cConfig> config(new (std::nothrow) cConfig);
    if (!config) {
        LogError("failed to allocate memory\n");
        return nullptr;
    }
    try {
        config->Load(fileName);
    } catch (const cException& e) {
        LogError("%s\n", e.GetMessage());
        return nullptr;
    }
    Log("succeeded\n");
    return config.release();
}

cLog* cCommonEngine::OpenLog(const char* fileName)
{
    cLog* log = new (std::nothrow) cLog;
    if (!log) {
        LogError("cCommonEngine::OpenLog : failed to allocate memory\n");
        return nullptr;
    }
    log->Open(fileName);
    return log;
}

script::IScriptEnv* cCommonEngine::CreateScriptEnvironment()
{
    Log("Creating script environment... ");
    script::IScriptEnv* environment = script::CreateScriptEnvironment();
    if (!environment) {
        LogError("failed to allocate memory\n");
        return nullptr;
    }
    Log("succeeded\n");
    return environment;
}

IFile* cCommonEngine::OpenFile(void* data, u32 size)
{
    // Null until a file system has been set.
    return m_fileSystem ? m_fileSystem->OpenFile(data, size) : nullptr;
}

IFile* cCommonEngine::OpenFile(const char* path, const char* mode)
{
    // The path goes to the disk file as given, without resolving it against the file system's
    // working directory.
    std::unique_ptr<cHDDFile> file(new (std::nothrow) cHDDFile);
    if (!file) {
        LogError("cCommonEngine::OpenFile : failed to allocate memory\n");
        return nullptr;
    }
    try {
        file->Open(path, mode);
    } catch (const cException& e) {
        LogError("%s\n", e.GetMessage());
        return nullptr;
    }
    return file.release();
}

scene::IResourceManager* cCommonEngine::CreateScene()
{
    Log("Creating scene... ");
    scene::IResourceManager* manager = scene::CreateResourceManager();
    if (!manager) {
        LogError("failed to allocate memory\n");
        return nullptr;
    }
    Log("succeeded\n");
    return manager;
}

} // namespace quorbel
