// Stand-ins used while no renderer library defines these.
#include "core/engine_subsystems.h"

namespace quorbel::video {

__attribute__((weak)) IRenderer* CreateDirect3D9Renderer(const sEngineDesc*, HWND, int, int, bool)
{
    return nullptr;
}

__attribute__((weak)) void DestroyRenderer(IRenderer*) {}

} // namespace quorbel::video
