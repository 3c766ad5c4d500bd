/*
 * Thin free functions the engine calls: build the OpenAL sound engine over g_pFileSystem, delete
 * it, and update it only when non-null.
 */
#include "sound/sound_engine.h"

#include "core/engine.h"

namespace quorbel::sound {

ISoundEngine* CreateOpenALSoundEngine()
{
    return CreateOpenALSoundEngine(g_pFileSystem);
}

void DestroySoundEngine(ISoundEngine* engine)
{
    delete engine;
}

void UpdateSoundEngine(ISoundEngine* engine)
{
    if (engine)
        engine->Update();
}

} // namespace quorbel::sound
