#pragma once

// The operations the engine object needs from the subsystem libraries it
// owns; each library defines its own group.

#include "core/key_code.h"
#include "core/math.h"
#include "platform/windows/windows.h"

namespace quorbel {

struct sEngineDesc;

namespace video {
class IRenderer;
// Null when the device cannot be made.
IRenderer* CreateDirect3D9Renderer(const sEngineDesc* desc, HWND window, int width, int height, bool fullscreen);
void DestroyRenderer(IRenderer* renderer);
} // namespace video

namespace sound {
class ISoundEngine;
// Null when the sound library cannot be loaded; may throw cException.
ISoundEngine* CreateOpenALSoundEngine();
void DestroySoundEngine(ISoundEngine* engine);
void UpdateSoundEngine(ISoundEngine* engine);
} // namespace sound

namespace scene {
class ISceneManager;
class IResourceManager;
ISceneManager* CreateSceneManager();
// Releases the scene's content (entities, meshes, terrain, paths).
void ClearSceneManager(ISceneManager* manager);
void DestroySceneManager(ISceneManager* manager);
// A new resource manager the caller owns.
IResourceManager* CreateResourceManager();
} // namespace scene

namespace gui {
class IGUIManager;
IGUIManager* CreateGUIManager();
void DestroyGUIManager(IGUIManager* manager);
void UpdateGUIManager(IGUIManager* manager);
void GUIManagerOnKeyDown(IGUIManager* manager, eKeyCode key);
void GUIManagerOnChar(IGUIManager* manager, int code);
void GUIManagerOnMouseDown(IGUIManager* manager, const sVector2& cursor);
void GUIManagerOnMouseUp(IGUIManager* manager, const sVector2& cursor);
void GUIManagerOnRightMouseDown(IGUIManager* manager, const sVector2& cursor);
void GUIManagerOnRightMouseUp(IGUIManager* manager, const sVector2& cursor);
} // namespace gui

namespace script {
class IScriptEnv;
// A new script environment the caller owns.
IScriptEnv* CreateScriptEnvironment();
} // namespace script

} // namespace quorbel
