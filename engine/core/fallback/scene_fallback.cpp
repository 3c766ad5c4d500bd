// Stand-ins used while no scene library defines these.
#include "core/engine_subsystems.h"

namespace quorbel::scene {

__attribute__((weak)) ISceneManager* CreateSceneManager()
{
    return nullptr;
}

__attribute__((weak)) void ClearSceneManager(ISceneManager*) {}
__attribute__((weak)) void DestroySceneManager(ISceneManager*) {}

__attribute__((weak)) IResourceManager* CreateResourceManager()
{
    return nullptr;
}

} // namespace quorbel::scene
