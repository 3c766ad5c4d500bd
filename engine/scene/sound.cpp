/*
 * A sound entity holding at most one streamed sound source: SetSource swaps the source, and
 * SetTransform keeps its position on the entity's translation.
 */
#include "scene/sound_impl.h"

#include <cstring>

#include "core/engine.h"
#include "core/exception.h"
#include "core/log.h"
#include "sound/sound_engine.h"
#include "sound/sound_source.h"

namespace quorbel::scene {

cSound::~cSound()
{
    ReleaseSource();
}

void cSound::Release()
{
    delete this;
}

void cSound::ReleaseSource()
{
    if (m_source)
        m_source->Release();
    m_source = nullptr;
}

void cSound::SetTransform(const f32* matrix)
{
    if (!matrix)
        return;
    std::memcpy(m_world.m, matrix, sizeof(m_world.m));
    // Elements 12 to 14 hold the translation; without a source, only the matrix is kept.
    if (m_source)
        m_source->SetPosition({m_world.m[12], m_world.m[13], m_world.m[14]});
}

void cSound::SetSource(const char* file)
{
    // Drops the old source first, so a null or empty name or a failed load leaves the sound
    // without a source.
    ReleaseSource();
    if (!file || !*file || !g_pEngine)
        return;
    sound::ISoundEngine* engine = g_pEngine->GetSoundEngine();
    if (!engine)
        return;
    try {
        m_source = engine->CreateSoundSource(file, sound::SOUND_LOAD_STREAM);
    } catch (const cException& e) {
        LogError("cSound::SetSource : %s\n", e.GetMessage());
        m_source = nullptr;
    }
}

const char* cSound::GetSourceFile()
{
    // The returned text lives in the source and goes away when SetSource or the destructor
    // releases it.
    return m_source ? m_source->GetFileName().c_str() : "";
}

ISound* NewSoundEntity()
{
    return new cSound();
}

} // namespace quorbel::scene
