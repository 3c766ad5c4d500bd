#include "core/engine.h"

namespace quorbel {

// Set by the engine object while it lives; every subsystem reads them.
IEngine* g_pEngine = nullptr;
IInput* g_pInput = nullptr;
IFileSystem* g_pFileSystem = nullptr;
video::IRenderer* g_pRenderer = nullptr;

} // namespace quorbel
