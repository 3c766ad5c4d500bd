// Stand-ins used while no sound library defines these.
#include "core/engine_subsystems.h"

namespace quorbel::sound {

__attribute__((weak)) ISoundEngine* CreateOpenALSoundEngine()
{
    return nullptr;
}

__attribute__((weak)) void DestroySoundEngine(ISoundEngine*) {}
__attribute__((weak)) void UpdateSoundEngine(ISoundEngine*) {}

} // namespace quorbel::sound
