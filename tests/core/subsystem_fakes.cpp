/*
 * Replaces the engine's subsystem factories and hooks with fakes that record into the global
 * g_fakes, so tests can check what the engine created, with which arguments, how often it updated
 * and in what order it tore things down. Each fake object is an sFakeObject holding a name, cast
 * to the requested interface pointer type. The matching destroy function casts it back, logs
 * "<name> destroyed" to g_fakes.events and frees it. Flags in g_fakes let a test make the renderer
 * or sound engine fail, and the GUI input hooks append readable lines to g_fakes.guiInput.
 */
#include "subsystem_fakes.h"

#include <cstdio>

#include "core/engine_subsystems.h"
#include "core/exception.h"

using namespace quorbel;

sFakeSubsystems g_fakes;

namespace {

// The engine sees these only through opaque pointers.
struct sFakeObject
{
    std::string name;
};

template <class T>
T* MakeFake(const char* name)
{
    // The returned pointer is not used as the interface type in this file; it is only handed back
    // to DestroyFake or ReleaseFake, which turn it back into an sFakeObject.
    return reinterpret_cast<T*>(new sFakeObject{name});
}

template <class T>
void DestroyFake(T* object)
{
    auto* fake = reinterpret_cast<sFakeObject*>(object);
    // A null object logs nothing, and deleting null does nothing, so destroying an absent
    // subsystem leaves events unchanged.
    if (fake)
        g_fakes.events.push_back(fake->name + " destroyed");
    delete fake;
}

std::string Point(const char* event, const sVector2& p)
{
    char text[64];
    // For example, event "down" at (3, 4.5) gives "down 3 4.5", because %g drops trailing zeros.
    std::snprintf(text, sizeof(text), "%s %g %g", event, p.x, p.y);
    return text;
}

} // namespace

// Unlike DestroyFake, this writes nothing to g_fakes.events; CreateResourceManager has no destroy
// function in this file.
void ReleaseFake(void* object)
{
    delete static_cast<sFakeObject*>(object);
}

namespace quorbel::video {
IRenderer* CreateDirect3D9Renderer(const sEngineDesc* desc, HWND window, int width, int height, bool)
{
    // The descriptor is copied by value, so it stays readable whatever later happens to the
    // caller's descriptor.
    g_fakes.rendererDesc = *desc;
    g_fakes.rendererWindow = window;
    g_fakes.rendererWidth = width;
    g_fakes.rendererHeight = height;
    // The arguments are recorded before the failure check, so they are kept even when creation is
    // made to fail.
    return g_fakes.rendererFails ? nullptr : MakeFake<IRenderer>("renderer");
}
void DestroyRenderer(IRenderer* renderer) { DestroyFake(renderer); }
} // namespace quorbel::video

namespace quorbel::sound {
ISoundEngine* CreateOpenALSoundEngine()
{
    // The call is counted before the mode is checked, so failed attempts are counted too.
    ++g_fakes.soundCreations;
    if (g_fakes.soundMode == sFakeSubsystems::SOUND_THROWS)
        ThrowException("cOpenALSoundEngine::Create : failed to open default sound device");
    if (g_fakes.soundMode == sFakeSubsystems::SOUND_NULL)
        return nullptr;
    return MakeFake<ISoundEngine>("sound");
}
void DestroySoundEngine(ISoundEngine* engine) { DestroyFake(engine); }
void UpdateSoundEngine(ISoundEngine*) { ++g_fakes.soundUpdates; }
} // namespace quorbel::sound

namespace quorbel::scene {
ISceneManager* CreateSceneManager() { return MakeFake<ISceneManager>("scene"); }
void ClearSceneManager(ISceneManager*) { g_fakes.events.push_back("scene cleared"); }
void DestroySceneManager(ISceneManager* manager) { DestroyFake(manager); }
IResourceManager* CreateResourceManager() { return MakeFake<IResourceManager>("resources"); }
} // namespace quorbel::scene

namespace quorbel::gui {
IGUIManager* CreateGUIManager() { return MakeFake<IGUIManager>("gui"); }
void DestroyGUIManager(IGUIManager* manager) { DestroyFake(manager); }
void UpdateGUIManager(IGUIManager*) { ++g_fakes.guiUpdates; }
void GUIManagerOnKeyDown(IGUIManager*, eKeyCode key) { g_fakes.guiInput.push_back("key " + std::to_string(key)); }
void GUIManagerOnChar(IGUIManager*, int code) { g_fakes.guiInput.push_back("char " + std::to_string(code)); }
void GUIManagerOnMouseDown(IGUIManager*, const sVector2& p) { g_fakes.guiInput.push_back(Point("down", p)); }
void GUIManagerOnMouseUp(IGUIManager*, const sVector2& p) { g_fakes.guiInput.push_back(Point("up", p)); }
void GUIManagerOnRightMouseDown(IGUIManager*, const sVector2& p) { g_fakes.guiInput.push_back(Point("rdown", p)); }
void GUIManagerOnRightMouseUp(IGUIManager*, const sVector2& p) { g_fakes.guiInput.push_back(Point("rup", p)); }
} // namespace quorbel::gui

namespace quorbel::script {
// The script environment is always absent, so the engine runs here without one.
IScriptEnv* CreateScriptEnvironment() { return nullptr; }
} // namespace quorbel::script
