/*
 * Loads generated WAV and Ogg files through the OpenAL engine over the real Win32 file system,
 * with its working directory set to a temporary folder, and checks the byte sizes of the resulting
 * OpenAL buffers. The wave is loaded once, the Ogg file once whole and once streamed.
 */
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "core/win32_file_system.h"
#include "sound/openal/openal_functions.h"
#include "sound/openal/openal_sound_source.h"
#include "sound/sound_engine.h"
#include "sound/sound_test_support.h"
#include "support/temp_dir.h"

namespace {

using namespace quorbel::sound;

ALint BufferSize(ALuint buffer)
{
    ALint size = -1;
    g_OpenAL.alGetBufferi(buffer, AL_SIZE, &size);
    return size;
}

// Sound files read from disk through the engine's own file system and its
// memory files (the decoder seeks to the end of the copy to find its length).
TEST(SoundDiskFilesTest, SoundsLoadThroughTheEngineFileSystem)
{
    // Set before the engine loads the library, so no sound card is needed.
    setenv("ALSOFT_DRIVERS", "null", 1);
    testsupport::TempDir folder;
    std::filesystem::create_directories(folder.Path() / "sounds");
    soundtest::sWaveSpec spec;
    spec.frames = 3000;
    testsupport::WriteFileBytes(folder.Path() / "sounds/tone.wav", soundtest::MakeWave(spec));
    testsupport::WriteFileBytes(folder.Path() / "sounds/music.ogg", soundtest::EncodeOgg(2, 44100, 0.75f));

    quorbel::cWin32FileSystem fileSystem;
    fileSystem.SetWorkingDirectory(folder.Path().c_str());
    // The engine's creation log is captured and discarded.
    testing::internal::CaptureStdout();
    std::unique_ptr<ISoundEngine> engine(CreateOpenALSoundEngine(&fileSystem));
    testing::internal::GetCapturedStdout();
    ASSERT_NE(engine, nullptr);

    auto* wave = static_cast<cOpenALSoundSource*>(engine->CreateSoundSource("sounds/tone.wav", 0));
    // 3000 frames give 6000 bytes, 2 bytes per frame for the default wave spec.
    EXPECT_EQ(BufferSize(wave->GetALBuffers()[0]), 3000 * 2);

    auto* whole = static_cast<cOpenALSoundSource*>(engine->CreateSoundSource("sounds/music.ogg", SOUND_LOAD_WHOLE));
    // Loaded whole, all 33075 frames go into a single buffer at 4 bytes per frame.
    EXPECT_EQ(BufferSize(whole->GetALBuffers()[0]), 33075 * 4);
    whole->Release();

    auto* streamed = static_cast<cOpenALSoundSource*>(engine->CreateSoundSource("sounds/music.ogg", 0));
    EXPECT_TRUE(streamed->IsStreamed());
    // A streamed source splits the data over several buffers, each filled with 10024 bytes.
    for (ALuint buffer : streamed->GetALBuffers())
        EXPECT_EQ(BufferSize(buffer), 10024);
}

} // namespace
