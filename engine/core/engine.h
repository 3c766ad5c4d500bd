#pragma once

#include "core/functor.h"
#include "core/math.h"
#include "core/types.h"
#include "core/version.h"
#include "platform/windows/windows.h"

namespace quorbel {

class IConfig;
class IFile;
class IFileSystem;
class IInput;
class cLog;
namespace video { class IRenderer; }
namespace sound { class ISoundEngine; }
namespace scene { class ISceneManager; class IResourceManager; }
namespace gui { class IGUIManager; }
namespace script { class IScriptEnv; }

enum eRendererId : u32
{
    RENDERER_OPENGL = 1, // refused in this build
    RENDERER_DIRECT3D9 = 3,
};

// Depth-buffer flags of sEngineDesc.
enum eDepthFlags : u8
{
    DEPTH_16 = 0x02,
    DEPTH_24 = 0x04,
    DEPTH_32 = 0x08,
    DEPTH_24_STENCIL_8 = 0x14,
};

// The engine creation record.
struct sEngineDesc
{
    u32 rendererId = RENDERER_DIRECT3D9;
    u32 multisample = 0;
    u8 depthFlags = DEPTH_24_STENCIL_8;
    u8 fullscreen = 0;
};

// The frame callback: returning false ends Run.
using tFrameCallback = cFunctor<bool>;

// The root object: window, renderer, file system, input, timing, gamma,
// random numbers, and the subsystems it owns.
class IEngine
{
public:
    virtual ~IEngine() = default;

    virtual bool CreateWindow(const sEngineDesc& desc, int width, int height, bool fullscreen, int refresh,
                              int bits) = 0;
    virtual bool CreateWindow(u32 rendererId, int width, int height, bool fullscreen, int refresh, int bits) = 0;
    virtual void DestroyWindow() = 0;
    virtual bool Restart() = 0;
    virtual void Close() = 0;
    // Destroys the engine.
    virtual void Release() = 0;
    virtual void Run() = 0;
    virtual void Update() = 0;
    virtual void ProcessMessages() = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    // Four floats: left, top, right, bottom.
    virtual const f32* GetClientRect() = 0;
    virtual bool IsFullscreen() = 0;
    virtual bool IsRendererSupported(u32 rendererId) = 0;
    virtual u32 GetRendererId() = 0;
    // Milliseconds since the engine was made.
    virtual f32 GetTime() = 0;
    virtual f32 GetFPS() = 0;
    // Seconds taken by the last frame.
    virtual f32 GetFrameTime() = 0;
    virtual void SetGamma(f32 gamma, f32 aux) = 0;
    virtual f32 GetGamma() = 0;
    virtual f32 GetGammaAux() = 0;
    virtual void SetWindowCaption(const char* caption) = 0;
    virtual const char* GetWindowCaption() = 0;
    virtual sVector2 GetWindowPosition() = 0;
    // Four floats: left, top, right, bottom.
    virtual const f32* GetWindowRect() = 0;
    virtual void SetMaxFPS(int maxFps) = 0;
    // Keeps a copy; an empty delegate is refused (false).
    virtual bool SetFrameCallback(const tFrameCallback& callback) = 0;
    virtual void SetRandomSeed(u32 seed) = 0;
    virtual void RandomizeSeed() = 0;
    // min when max <= min.
    virtual int RandomInt(int min, int max) = 0;
    // Both ends reachable.
    virtual f32 RandomFloat(f32 min, f32 max) = 0;
    virtual sVector2 RandomVector2(const sVector2& min, const sVector2& max) = 0;
    virtual void ShowCursor(bool show) = 0;
    virtual video::IRenderer* GetRenderer() = 0;
    // Created on the first call; null when there is none.
    virtual sound::ISoundEngine* GetSoundEngine() = 0;
    virtual gui::IGUIManager* GetGUIManager(bool create) = 0;
    virtual scene::ISceneManager* GetSceneManager() = 0;
    virtual IFileSystem* GetFileSystem() = 0;
    virtual IInput* GetInput() = 0;
    virtual const char* GetVersionString() = 0;
    // The caller owns the results of the following operations.
    virtual IConfig* OpenConfig(const char* fileName) = 0;
    virtual cLog* OpenLog(const char* fileName) = 0;
    virtual script::IScriptEnv* CreateScriptEnvironment() = 0;
};

// Releases any engine there is, makes a new one and attaches it to the
// window. Null on failure, with every global cleared.
IEngine* CreateEngine(HWND window, const sEngineDesc& desc);

extern IEngine* g_pEngine;
extern IInput* g_pInput;
extern IFileSystem* g_pFileSystem;
extern video::IRenderer* g_pRenderer;

} // namespace quorbel
