/*
 * Tests that the OpenAL sound engine, built by the OpenALEngineTest fixture, logs device and
 * context creation, resets and forwards listener state, shares sources by file name with reference
 * counts, pushes its pitch to every source, and unloads the library when destroyed. Each test
 * drives the engine through m_engine and then reads OpenAL state back through g_OpenAL to check
 * that the calls arrived.
 */
#include <gtest/gtest.h>

#include "sound/openal_test_fixture.h"

namespace {

using namespace quorbel::sound;
using quorbel::sVector3;
using soundtest::OpenALEngineTest;

class SoundEngineTest : public OpenALEngineTest
{
protected:
    // Registers a generated wave under name in the fixture's file system; the default of 22050
    // frames at the spec's default 22050 Hz gives a one-second tone.
    void AddTone(const char* name, quorbel::u32 frames = 22050)
    {
        soundtest::sWaveSpec spec;
        spec.frames = frames;
        m_fileSystem.Add(name, soundtest::MakeWave(spec));
    }
};

TEST_F(SoundEngineTest, CreationIsLoggedAndResetsTheListener)
{
    // Each fragment must appear somewhere in the creation log; the version fragment is only a
    // prefix, so longer version text still matches.
    for (const char* line : {"Creating OpenAL device... succeeded\n", "Creating OpenAL context... succeeded\n",
                             "AL_VERSION:    1.1", "\nAL_RENDERER:   ", "\nAL_VENDOR:     ", "\nAL_EXTENSIONS: "})
        EXPECT_NE(m_creationLog.find(line), std::string::npos) << line << " in " << m_creationLog;

    ALfloat orientation[6] = {};
    g_OpenAL.alGetListenerfv(AL_ORIENTATION, orientation);
    // A freshly created engine must leave the listener looking down negative Z with Y up.
    const ALfloat expected[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(orientation[i], expected[i]) << i;
    // Pre-filled with ones so that a query which writes nothing cannot pass as the origin.
    ALfloat position[3] = {1.0f, 1.0f, 1.0f};
    g_OpenAL.alGetListenerfv(AL_POSITION, position);
    EXPECT_EQ(sVector3(position[0], position[1], position[2]), sVector3());
}

TEST_F(SoundEngineTest, ListenerSettingsReachOpenAL)
{
    m_engine->SetVolume(0.25f);
    m_engine->SetListenerPosition(sVector3(1.0f, 2.0f, 3.0f));
    m_engine->SetListenerOrientation(sVector3(1.0f, 0.0f, 0.0f), sVector3(0.0f, 0.0f, 1.0f));

    EXPECT_FLOAT_EQ(m_engine->GetVolume(), 0.25f);
    EXPECT_EQ(m_engine->GetListenerPosition(), sVector3(1.0f, 2.0f, 3.0f));
    ALfloat gain = 0.0f;
    g_OpenAL.alGetListenerf(AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.25f);
    ALfloat position[3] = {};
    g_OpenAL.alGetListenerfv(AL_POSITION, position);
    EXPECT_EQ(sVector3(position[0], position[1], position[2]), sVector3(1.0f, 2.0f, 3.0f));
    ALfloat orientation[6] = {};
    g_OpenAL.alGetListenerfv(AL_ORIENTATION, orientation);
    // OpenAL stores the at vector and then the up vector, so the six floats are the two arguments
    // in call order.
    const ALfloat expected[6] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(orientation[i], expected[i]) << i;
}

TEST_F(SoundEngineTest, SourcesAreSharedByNameUntilTheLastRelease)
{
    AddTone("tone.wav");
    ISoundSource* first = m_engine->CreateSoundSource("tone.wav", 0);
    ISoundSource* second = m_engine->CreateSoundSource("tone.wav", 0);
    ASSERT_EQ(first, second);
    // Creating the same name twice returns one object with its count raised to 2, instead of
    // loading the file again.
    EXPECT_EQ(static_cast<cCommonSoundSource*>(first)->GetReferenceCount(), 2u);
    EXPECT_EQ(first->GetFileName(), "tone.wav");

    const ALuint id = static_cast<cOpenALSoundSource*>(first)->GetALSource();
    first->Play();
    second->Release();
    // Releasing one of two references leaves playback running.
    EXPECT_TRUE(first->IsPlaying());

    auto* common = static_cast<cCommonSoundEngine*>(m_engine.get());
    EXPECT_EQ(common->FindSource("tone.wav"), first);
    // The last release removes the name from the engine's lookup and deletes the OpenAL source,
    // which is why id was read beforehand.
    first->Release();
    EXPECT_EQ(common->FindSource("tone.wav"), nullptr);
    EXPECT_FALSE(g_OpenAL.alIsSource(id));
}

TEST_F(SoundEngineTest, EnginePitchReachesEverySourceClamped)
{
    AddTone("a.wav");
    AddTone("b.wav");
    ISoundSource* a = m_engine->CreateSoundSource("a.wav", 0);
    ISoundSource* b = m_engine->CreateSoundSource("b.wav", 0);

    // The engine keeps the requested 3.0, but each source and its OpenAL pitch are limited to 2.0;
    // 0.5 is under the limit and passes through unchanged.
    m_engine->SetPitch(3.0f);
    EXPECT_FLOAT_EQ(m_engine->GetPitch(), 3.0f);
    for (ISoundSource* source : {a, b})
    {
        EXPECT_FLOAT_EQ(source->GetPitch(), 2.0f);
        ALfloat pitch = 0.0f;
        g_OpenAL.alGetSourcef(static_cast<cOpenALSoundSource*>(source)->GetALSource(), AL_PITCH, &pitch);
        EXPECT_FLOAT_EQ(pitch, 2.0f);
    }
    m_engine->SetPitch(0.5f);
    EXPECT_FLOAT_EQ(a->GetPitch(), 0.5f);
}

TEST_F(SoundEngineTest, DestroyingTheEngineDestroysSourcesAndUnloadsTheLibrary)
{
    AddTone("tone.wav");
    m_engine->CreateSoundSource("tone.wav", 0)->Play();
    // Dropping the engine while a source still plays must free it and unload the library, leaving
    // the module handle and the loaded function pointers null.
    m_engine.reset();
    EXPECT_EQ(g_hOpenALModule, nullptr);
    EXPECT_EQ(g_OpenAL.alGenSources, nullptr);
}

} // namespace
