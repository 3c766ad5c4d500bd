/*
 * Shares one source among callers of the same file: AddRef adds a holder, and the Release that
 * drops the count to zero makes the engine erase and destroy the source.
 */
#include "sound/common_sound_source.h"

#include "sound/common_sound_engine.h"

namespace quorbel::sound {

cCommonSoundSource::cCommonSoundSource(const char* fileName, cCommonSoundEngine* engine)
    : m_fileName(fileName ? fileName : ""), m_engine(engine)
{
}

void cCommonSoundSource::Release()
{
    if (--m_referenceCount > 0)
        return;
    // Destroys this object: nothing may touch it afterwards.
    m_engine->RemoveSource(m_fileName);
}

ISoundSource* cCommonSoundSource::AddRef()
{
    ++m_referenceCount;
    return this;
}

} // namespace quorbel::sound
