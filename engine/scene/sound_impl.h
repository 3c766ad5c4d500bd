#pragma once

#include "core/math.h"
#include "scene/sound.h"

namespace quorbel::scene {

// A positional sound source at the matrix's translation.
class cSound : public ISound
{
public:
    cSound() = default;
    ~cSound() override;
    cSound(const cSound&) = delete;
    cSound& operator=(const cSound&) = delete;

    void Release() override;
    u32 GetType() const override { return ENTITY_SOUND; }
    sMatrix4* GetTransform() override { return &m_world; }
    // Moves the source along.
    void SetTransform(const f32* matrix) override;
    // Without a sound engine, or when the file cannot be loaded (logged), the
    // entity stays silent.
    void SetSource(const char* file) override;
    const char* GetSourceFile() override;
    sound::ISoundSource* GetSource() override { return m_source; }

private:
    void ReleaseSource();

    sound::ISoundSource* m_source = nullptr;
    sMatrix4 m_world = sMatrix4::Identity();
};

} // namespace quorbel::scene
