#pragma once

#include <map>
#include <memory>
#include <string>

#include "sound/sound_engine.h"

namespace quorbel::sound {

// Platform-independent part of a sound engine: the listener's stored state
// and the sources kept by file name.
class cCommonSoundEngine : public ISoundEngine
{
public:
    explicit cCommonSoundEngine(IFileSystem* fileSystem);
    ~cCommonSoundEngine() override;
    cCommonSoundEngine(const cCommonSoundEngine&) = delete;
    cCommonSoundEngine& operator=(const cCommonSoundEngine&) = delete;

    void SetVolume(f32 volume) override;
    void SetPitch(f32 pitch) override;
    void SetListenerPosition(const sVector3& position) override;
    f32 GetVolume() const override { return m_volume; }
    f32 GetPitch() const override { return m_pitch; }
    const sVector3& GetListenerPosition() const override { return m_listenerPosition; }
    void Update() override;

    // The source loaded from that file, or null.
    ISoundSource* FindSource(const std::string& fileName) const;
    // Destroys the named source and forgets it (a source's last Release).
    void RemoveSource(const std::string& fileName);

    IFileSystem* GetFileSystem() const { return m_fileSystem; }
    const sVector3& GetListenerDirection() const { return m_listenerDirection; }
    const sVector3& GetListenerUp() const { return m_listenerUp; }

protected:
    // Takes over a loaded source and returns it.
    ISoundSource* AddSource(const std::string& fileName, std::unique_ptr<ISoundSource> source);
    void DestroySources();
    void StoreListenerOrientation(const sVector3& at, const sVector3& up);

private:
    IFileSystem* m_fileSystem;
    std::map<std::string, std::unique_ptr<ISoundSource>> m_sources;
    f32 m_volume = 1.0f;
    f32 m_pitch = 1.0f;
    sVector3 m_listenerPosition;
    sVector3 m_listenerDirection{0.0f, 0.0f, -1.0f};
    sVector3 m_listenerUp{0.0f, 1.0f, 0.0f};
};

} // namespace quorbel::sound
