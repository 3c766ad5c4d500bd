/*
 * Keeps the listener's volume, pitch, position and orientation as plain values and owns every
 * loaded source in a map keyed by file name. Derived engines add sources through AddSource and
 * send settings to their backend after calling these setters. The map frees each source when its
 * entry is erased or cleared.
 */
#include "sound/common_sound_engine.h"

#include <utility>

namespace quorbel::sound {

cCommonSoundEngine::cCommonSoundEngine(IFileSystem* fileSystem) : m_fileSystem(fileSystem) {}

cCommonSoundEngine::~cCommonSoundEngine()
{
    DestroySources();
}

void cCommonSoundEngine::SetVolume(f32 volume)
{
    m_volume = volume;
}

void cCommonSoundEngine::SetPitch(f32 pitch)
{
    m_pitch = pitch;
    // Pitch, unlike volume, is forwarded to each existing source.
    for (auto& entry : m_sources)
        entry.second->SetPitch(pitch);
}

void cCommonSoundEngine::SetListenerPosition(const sVector3& position)
{
    m_listenerPosition = position;
}

void cCommonSoundEngine::Update()
{
    for (auto& entry : m_sources)
        entry.second->Update();
}

ISoundSource* cCommonSoundEngine::FindSource(const std::string& fileName) const
{
    auto found = m_sources.find(fileName);
    return found == m_sources.end() ? nullptr : found->second.get();
}

void cCommonSoundEngine::RemoveSource(const std::string& fileName)
{
    auto found = m_sources.find(fileName);
    if (found == m_sources.end())
        return;
    // The name may belong to the source itself: destroy it after erasing.
    std::unique_ptr<ISoundSource> source = std::move(found->second);
    m_sources.erase(found);
}

ISoundSource* cCommonSoundEngine::AddSource(const std::string& fileName, std::unique_ptr<ISoundSource> source)
{
    ISoundSource* added = source.get();
    // Assigning under a name already present destroys the source stored there before.
    m_sources[fileName] = std::move(source);
    return added;
}

void cCommonSoundEngine::DestroySources()
{
    m_sources.clear();
}

void cCommonSoundEngine::StoreListenerOrientation(const sVector3& at, const sVector3& up)
{
    m_listenerDirection = at;
    m_listenerUp = up;
}

} // namespace quorbel::sound
