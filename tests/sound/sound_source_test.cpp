/*
 * Tests how cOpenALSoundSource loads wave and Ogg Vorbis files from the fixture's in-memory file
 * system and feeds them to OpenAL. Wave cases check format mapping, chunk walking, truncated or
 * oversized data chunks and the exact loader messages. Ogg cases check whole decoding into one
 * buffer, streaming through three queued buffers, damaged input, looping, starvation and restart.
 * Byte-level checks take a mark in Buffered() before a load and compare what BytesFilled reports
 * after it against the file's samples as a whole decode produces them.
 */
#include <string>

#include <gtest/gtest.h>

#include "core/exception.h"
#include "sound/openal_test_fixture.h"

namespace {

using namespace quorbel::sound;
using quorbel::cException;
using quorbel::sVector3;
using quorbel::u32;
using soundtest::OpenALEngineTest;
using soundtest::sWaveSpec;

class SoundSourceTest : public OpenALEngineTest
{
protected:
    // The message of the exception that loading the file throws.
    std::string LoadError(const char* name, u32 mode = 0)
    {
        // Stdout is captured so the loader's log lines stay out of the test output, and it is read
        // back on both paths so the capture always ends. A failed load must also leave no entry
        // under the name in the engine's source lookup.
        try
        {
            testing::internal::CaptureStdout();
            m_engine->CreateSoundSource(name, mode);
            testing::internal::GetCapturedStdout();
        }
        catch (const cException& e)
        {
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(static_cast<cCommonSoundEngine*>(m_engine.get())->FindSource(name), nullptr);
            return e.GetMessage();
        }
        // Reaching here means the load succeeded, and this text matches none of the expected
        // messages.
        return "(no exception)";
    }

    static ALint QueuedBytes(cOpenALSoundSource* source)
    {
        // Sums AL_SIZE over every buffer the source owns; for a whole-decoded file this is its
        // full sample byte count.
        ALint total = 0;
        for (ALuint buffer : source->GetALBuffers())
            total += BufferInt(buffer, AL_SIZE);
        return total;
    }

    // The samples of the whole file, as a source that decodes it whole gets them.
    std::string Decoded(const char* name)
    {
        // Marking Buffered() before the load makes BytesFilled return only what this load writes.
        const size_t first = Buffered().size();
        cOpenALSoundSource* whole = Load(name, SOUND_LOAD_WHOLE);
        const std::string bytes = BytesFilled(whole, first);
        // Released at once because sources are shared by name: if this one stayed alive, the
        // test's later Load of the same name would get back this whole-decoded source instead of a
        // new one.
        whole->Release();
        return bytes;
    }

    // Where the bytes stop being the file's samples played over and over
    // from the start; npos when they never do.
    static size_t LoopBreak(const std::string& bytes, const std::string& file)
    {
        // For file "abc", the bytes "abcab" give npos and "abcb" give 3; an empty file breaks at 0
        // for any non-empty bytes, and empty bytes always give npos.
        for (size_t i = 0; i < bytes.size(); ++i)
            if (file.empty() || bytes[i] != file[i % file.size()])
                return i;
        return std::string::npos;
    }

    // The pipelines' frame: the engine's update, then Play when not playing.
    void SceneFrames(ISoundSource* source, double seconds)
    {
        PumpUntil(
            [&] {
                // The predicate never returns true, so the pump runs the whole duration and Play
                // is retried on every frame in which the source is not playing.
                if (!source->IsPlaying())
                    source->Play();
                return false;
            },
            seconds);
    }
};

TEST_F(SoundSourceTest, WaveFormatsMapToOpenALFormats)
{
    struct sCase
    {
        quorbel::u16 channels, bits;
        ALenum format;
    };
    // Each case pairs a channel count and sample width with the OpenAL format value the loader
    // must choose; the format value also gives each file a distinct name.
    for (const sCase& c : {sCase{1, 8, 0x1100}, sCase{1, 16, 0x1101}, sCase{2, 8, 0x1102}, sCase{2, 16, 0x1103}})
    {
        sWaveSpec spec;
        spec.channels = c.channels;
        spec.bits = c.bits;
        spec.sampleRate = 11025;
        spec.frames = 1000;
        const std::string name = "tone" + std::to_string(c.format) + ".wav";
        m_fileSystem.Add(name, soundtest::MakeWave(spec));

        cOpenALSoundSource* source = Load(name.c_str());
        EXPECT_EQ(source->GetFormat(), c.format);
        EXPECT_FALSE(source->IsStreamed());
        ASSERT_EQ(source->GetALBuffers().size(), 1u);
        const ALuint buffer = source->GetALBuffers()[0];
        // A single buffer holds every frame, so 1000 frames of 2 channels at 16 bits is 4000
        // bytes.
        EXPECT_EQ(BufferInt(buffer, AL_SIZE), 1000 * c.channels * c.bits / 8);
        EXPECT_EQ(BufferInt(buffer, AL_FREQUENCY), 11025);
        EXPECT_EQ(BufferInt(buffer, AL_CHANNELS), c.channels);
        EXPECT_EQ(BufferInt(buffer, AL_BITS), c.bits);
        // The lone buffer is attached directly through AL_BUFFER rather than queued.
        EXPECT_EQ(SourceInt(source, AL_BUFFER), static_cast<ALint>(buffer));
    }
}

TEST_F(SoundSourceTest, WaveChunksAreWalkedAndDataCutToWholeFrames)
{
    sWaveSpec spec;
    spec.channels = 2;
    spec.frames = 500;
    // The extra chunk makes the loader skip a LIST chunk, padded to even length, before it reaches
    // the data.
    spec.extraChunk = "INFOsome text";
    std::string bytes = soundtest::MakeWave(spec);
    // The data chunk's size, and the file with it, end inside the last frame.
    const size_t sizeAt = bytes.find("data") + 4;
    bytes.replace(sizeAt, 4, std::string("\xCE\x07\0\0", 4)); // 1998 bytes
    bytes.resize(bytes.size() - 2);
    m_fileSystem.Add("odd.wav", bytes);

    cOpenALSoundSource* source = Load("odd.wav");
    EXPECT_EQ(source->GetFormat(), AL_FORMAT_STEREO16);
    // 500 stereo 16-bit frames are 2000 bytes; the claimed 1998 bytes and the file cut by 2 leave
    // 499 whole frames, which is 1996 bytes, and the partial frame is dropped.
    EXPECT_EQ(QueuedBytes(source), (500 - 1) * 4); // whole frames only
}

TEST_F(SoundSourceTest, WavesPlayTheWholeFramesTheyHold)
{
    sWaveSpec mono;
    const std::string monoFile = soundtest::MakeWave(mono);
    // In a plain PCM wave, 44 bytes of header come before the samples: 12 for RIFF, 24 for the fmt
    // chunk and 8 for the data chunk header.
    const std::string monoData = monoFile.substr(44);
    sWaveSpec stereo;
    stereo.channels = 2;
    const std::string stereoFile = soundtest::MakeWave(stereo);
    const std::string stereoData = stereoFile.substr(44);
    // Rewrites the 4-byte size after the data tag and leaves the samples untouched.
    auto dataSize = [](std::string file, quorbel::u32 size) {
        std::string bytes;
        soundtest::PutU32(bytes, size);
        return file.replace(file.find("data") + 4, 4, bytes);
    };
    auto extensible = [](quorbel::u16 channels, quorbel::u16 bits) {
        sWaveSpec spec;
        spec.channels = channels;
        spec.bits = bits;
        spec.extensibleSubFormat = 1;
        return soundtest::MakeWave(spec);
    };
    const std::string extensibleStereo = extensible(2, 16);
    const std::string extensibleMono8 = extensible(1, 8);

    struct sCase
    {
        std::string name, bytes;
        ALenum format;
        std::string samples, log;
    };
    // Extensible files have a 40-byte fmt chunk, so their samples start at 68. cut.wav loses 7 of
    // its 4410 data bytes, leaving 2201 whole mono frames (4402 bytes). claims.wav keeps 10 data
    // bytes, of which 8 make whole stereo frames.
    const sCase cases[] = {
        // The data size is larger than the file: the whole frames present play.
        {"cut.wav", monoFile.substr(0, monoFile.size() - 7), AL_FORMAT_MONO16,
         monoData.substr(0, monoData.size() - 8),
         "cOpenALSoundSource::LoadWaveFile : 'cut.wav', data chunk of 4410 bytes holds only 4403\n"},
        {"claims.wav", dataSize(stereoFile, 100000).substr(0, 54), AL_FORMAT_STEREO16, stereoData.substr(0, 8),
         "cOpenALSoundSource::LoadWaveFile : 'claims.wav', data chunk of 100000 bytes holds only 10\n"},
        // A recorder that never came back to write the size.
        {"unfixed.wav", dataSize(stereoFile, 0xFFFFFFFF), AL_FORMAT_STEREO16, stereoData,
         "cOpenALSoundSource::LoadWaveFile : 'unfixed.wav', data chunk of 4294967295 bytes holds only 8820\n"},
        {"extensible.wav", extensibleStereo, AL_FORMAT_STEREO16, extensibleStereo.substr(68), ""},
        {"extensible8.wav", extensibleMono8, AL_FORMAT_MONO8, extensibleMono8.substr(68), ""},
    };
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_fileSystem.Add(c.name, c.bytes);
        // The mark lets BytesFilled pick out only what this case's load writes.
        const size_t mark = Buffered().size();
        cOpenALSoundSource* source = nullptr;
        std::string error;
        testing::internal::CaptureStdout();
        try
        {
            source = Load(c.name.c_str());
        }
        catch (const cException& e)
        {
            error = e.GetMessage();
        }
        // Only files whose data chunk is larger than the file log a line; the extensible files
        // must log nothing.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.log);
        // A throw is reported with the loader's message and that case is skipped, so the loop goes
        // on to the next case.
        if (!source)
        {
            ADD_FAILURE() << error;
            continue;
        }
        EXPECT_EQ(source->GetFormat(), c.format);
        EXPECT_EQ(source->GetSampleRate(), 22050);
        EXPECT_EQ(BytesFilled(source, mark), c.samples);
    }
}

TEST_F(SoundSourceTest, BadFilesThrowTheLoaderErrors)
{
    const std::string good = soundtest::MakeWave(sWaveSpec());
    // Copies the good file with bytes overwritten at offset; in MakeWave's layout, offsets 0, 8,
    // 20, 22 and 34 hold the RIFF tag, the WAVE tag, the format tag, the channel count and the bit
    // width.
    auto patched = [&](size_t offset, const std::string& bytes) {
        std::string copy = good;
        copy.replace(offset, bytes.size(), bytes);
        return copy;
    };
    auto u16 = [](quorbel::u16 v) {
        std::string s;
        soundtest::PutU16(s, v);
        return s;
    };
    // The first 36 bytes end with the fmt chunk, so this file has a format but no data chunk; its
    // RIFF size field is rewritten as well.
    std::string noData = good.substr(0, 36);
    noData.replace(4, 4, std::string("\x1c\0\0\0", 4));
    sWaveSpec floatSpec;
    floatSpec.extensibleSubFormat = 3;
    const std::string floatExtensible = soundtest::MakeWave(floatSpec);
    // A RIFF header followed directly by an empty data chunk, with no fmt chunk before it.
    std::string noFormat = "RIFF";
    soundtest::PutU32(noFormat, 12);
    noFormat += "WAVEdata";
    soundtest::PutU32(noFormat, 0);

    struct sCase
    {
        std::string name, bytes, message;
    };
    // mono.ogg holds wave bytes, so the loader goes by the extension and the Vorbis open fails.
    // extshort.wav claims the extensible tag inside a 16-byte fmt chunk and gets the same refusal
    // as the extensible float.
    const sCase cases[] = {
        {"riff.wav", patched(0, "RIFX"), "cOpenALSoundSource::LoadWaveFile : 'riff.wav', not RIFF"},
        {"short.wav", "RIF", "cOpenALSoundSource::LoadWaveFile : 'short.wav', not RIFF"},
        {"wave.wav", patched(8, "AVI "), "cOpenALSoundSource::LoadWaveFile : 'wave.wav', not WAVE"},
        {"float.wav", patched(20, u16(3)),
         "cOpenALSoundSource::LoadWaveFile : 'float.wav', unsupported format( tag 3, 1 channels, 16 bits, 22050 Hz )"},
        {"six.wav", patched(22, u16(6)),
         "cOpenALSoundSource::LoadWaveFile : 'six.wav', unsupported format( tag 1, 6 channels, 16 bits, 22050 Hz )"},
        {"bits.wav", patched(34, u16(24)),
         "cOpenALSoundSource::LoadWaveFile : 'bits.wav', unsupported format( tag 1, 1 channels, 24 bits, 22050 Hz )"},
        {"nodata.wav", noData, "cOpenALSoundSource::LoadWaveFile : 'nodata.wav', no data chunk"},
        {"nofmt.wav", noFormat, "cOpenALSoundSource::LoadWaveFile : 'nofmt.wav', no format chunk"},
        {"extfloat.wav", floatExtensible,
         "cOpenALSoundSource::LoadWaveFile : 'extfloat.wav', unsupported format( tag 65534, 1 channels, 16 bits, 22050 Hz )"},
        {"extshort.wav", patched(20, u16(0xFFFE)),
         "cOpenALSoundSource::LoadWaveFile : 'extshort.wav', unsupported format( tag 65534, 1 channels, 16 bits, 22050 Hz )"},
        {"junk.ogg", "OggS but not really", "failed to load 'junk.ogg'; ov_open_callbacks failed"},
        {"mono.ogg", good, "failed to load 'mono.ogg'; ov_open_callbacks failed"},
    };
    for (const sCase& c : cases)
    {
        m_fileSystem.Add(c.name, c.bytes);
        EXPECT_EQ(LoadError(c.name.c_str()), c.message) << c.name;
    }
    // A name the file system lacks fails when opened, and each loader gives its own message.
    EXPECT_EQ(LoadError("missing.wav"), "cOpenALSoundSource::LoadWaveFile : failed to oped wave file");
    EXPECT_EQ(LoadError("missing.ogg"), "cOpenALSoundSource::LoadOggFile : failed to open file");
    // Every memory file opened during the failed loads must have been released.
    EXPECT_EQ(m_fileSystem.OpenMemoryFiles(), 0);
}

TEST_F(SoundSourceTest, OggDecodedWholeIntoOneBuffer)
{
    m_fileSystem.Add("mono.ogg", soundtest::EncodeOgg(1, 22050, 0.5f));
    m_fileSystem.Add("stereo.ogg", soundtest::EncodeOgg(2, 44100, 0.25f));

    cOpenALSoundSource* mono = Load("mono.ogg", SOUND_LOAD_WHOLE);
    EXPECT_FALSE(mono->IsStreamed());
    EXPECT_EQ(mono->GetFormat(), AL_FORMAT_MONO16);
    ASSERT_EQ(mono->GetALBuffers().size(), 1u);
    // 0.5 s at 22050 Hz is 11025 mono frames of 2 bytes each; the stereo file's 0.25 s at 44100 Hz
    // is also 11025 frames, but of 4 bytes each.
    EXPECT_EQ(QueuedBytes(mono), 11025 * 2);
    EXPECT_EQ(BufferInt(mono->GetALBuffers()[0], AL_FREQUENCY), 22050);

    cOpenALSoundSource* stereo = Load("stereo.ogg", 7);
    EXPECT_EQ(stereo->GetFormat(), AL_FORMAT_STEREO16);
    EXPECT_EQ(QueuedBytes(stereo), 11025 * 4);
    // Decoded whole: the decoder and its copy of the file are gone.
    EXPECT_EQ(m_fileSystem.OpenMemoryFiles(), 0);
}

TEST_F(SoundSourceTest, OggStreamsThroughThreeQueuedBuffers)
{
    m_fileSystem.Add("long.ogg", soundtest::EncodeOgg(2, 44100, 1.0f));
    m_fileSystem.Add("short.ogg", soundtest::EncodeOgg(1, 22050, 0.2f));
    // Modes 0 and 1 both stream a file that is longer than the queue.
    for (u32 mode : {0u, 1u})
    {
        cOpenALSoundSource* source = Load("long.ogg", mode);
        EXPECT_TRUE(source->IsStreamed());
        EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 3);
        // OpenAL looping stays off for streamed sources; LoopedStreamKeepsPlaying shows this still
        // holds after SetLooped(true).
        EXPECT_EQ(SourceInt(source, AL_LOOPING), AL_FALSE);
        ASSERT_EQ(source->GetALBuffers().size(), 3u);
        for (ALuint buffer : source->GetALBuffers())
            EXPECT_EQ(BufferInt(buffer, AL_SIZE), 10024);
        source->Release();
    }

    // Shorter than one buffer: only the buffer that got data is queued.
    cOpenALSoundSource* shortSource = Load("short.ogg", 0);
    EXPECT_EQ(SourceInt(shortSource, AL_BUFFERS_QUEUED), 1);
    // 0.2 s at 22050 Hz is 4410 mono frames, or 8820 bytes, which is less than one stream buffer.
    EXPECT_EQ(BufferInt(shortSource->GetALBuffers()[0], AL_SIZE), 4410 * 2);
}

TEST_F(SoundSourceTest, DamagedOggDecodesWhatItCan)
{
    std::string bytes = soundtest::EncodeOgg(1, 22050, 3.0f, 3000.0f);
    // XORs 16 bytes near the end of a 3 s stream, so decoding runs into a bad region well after
    // the headers at the start.
    for (size_t i = bytes.size() - 1000; i < bytes.size() - 984; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    m_fileSystem.Add("damaged.ogg", bytes);

    cOpenALSoundSource* whole = Load("damaged.ogg", SOUND_LOAD_WHOLE);
    // The result can be at most the 66150 frames of 3 s at 22050 Hz, 2 bytes each; the damaged
    // region may lose some of them.
    EXPECT_LE(QueuedBytes(whole), 66150 * 2);
    whole->Release();

    cOpenALSoundSource* streamed = Load("damaged.ogg", 0);
    streamed->Play();
    // The streamed copy must still reach its end and stop within 4 s instead of stalling.
    PumpUntil([&] { return streamed->IsStopped(); }, 4.0);
    EXPECT_TRUE(streamed->IsStopped());
}

TEST_F(SoundSourceTest, LoopedStreamKeepsPlaying)
{
    // Mono at 22050 Hz: each buffer holds about 0.23 s, so a slow machine keeps up.
    m_fileSystem.Add("loop.ogg", soundtest::EncodeOgg(1, 22050, 0.5f));
    cOpenALSoundSource* source = Load("loop.ogg");
    source->SetLooped(true);
    // A looped stream repeats by refilling its buffers rather than through OpenAL, so AL_LOOPING
    // stays false.
    EXPECT_EQ(SourceInt(source, AL_LOOPING), AL_FALSE);
    source->Play();
    // Runs for 2 s, four times the file's length, and stops early only if playback ends; the queue
    // must still hold all three buffers afterwards.
    PumpUntil([&] { return !source->IsPlaying(); }, 2.0);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 3);
}

TEST_F(SoundSourceTest, StreamNotLoopedPlaysOutStopsAndPlaysAgain)
{
    m_fileSystem.Add("once.ogg", soundtest::EncodeOgg(1, 22050, 0.8f));
    cOpenALSoundSource* source = Load("once.ogg");
    source->Play();
    // PumpUntil returns how long it ran before the source stopped.
    const double played = PumpUntil([&] { return source->IsStopped(); }, 4.0);
    EXPECT_TRUE(source->IsStopped());
    // 0.8 s of audio: the queue played out rather than being cut short.
    EXPECT_GT(played, 0.7);

    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    // Playing again after the stream ran out refills and queues all three buffers.
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 3);
}

TEST_F(SoundSourceTest, StarvedStreamGoesOnFromWhereItWas)
{
    m_fileSystem.Add("wind.ogg", soundtest::EncodeOgg(2, 44100, 3.0f, 523.0f));
    // The reference samples: 3 s of stereo at 44100 Hz is 132300 frames of 4 bytes each.
    const std::string file = Decoded("wind.ogg");
    ASSERT_EQ(file.size(), 132300u * 4);

    struct sCase
    {
        const char* what;
        bool looped, playAfterStall;
    };
    for (const sCase& c : {sCase{"looped, the scene plays it again", true, true},
                           sCase{"looped, the engine's update alone", true, false},
                           sCase{"not looped, the scene plays it again", false, true}})
    {
        SCOPED_TRACE(c.what);
        const size_t loaded = Buffered().size();
        cOpenALSoundSource* source = Load("wind.ogg");
        source->SetLooped(c.looped);
        source->Play();
        // Half a second of normal frames gets the stream running before the stall.
        PumpUntil([] { return false; }, 0.5);
        // A long frame: the three queued buffers (170 ms) run dry.
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        // The stalled stream must recover either when the scene calls Play on the stopped source
        // or, when looped, from the engine's update alone.
        if (c.playAfterStall)
            SceneFrames(source, 0.3);
        else
            PumpUntil([] { return false; }, 0.3);

        EXPECT_TRUE(source->IsPlaying());
        EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 3);
        const std::string filled = BytesFilled(source, loaded);
        // More than the first three buffers were filled, so refilling resumed after the stall.
        EXPECT_GT(filled.size(), 3u * cOpenALSoundSource::kStreamBufferSize);
        // The filled bytes must follow the file with no jump, so the stream went on from where it
        // stopped instead of restarting or skipping ahead.
        EXPECT_EQ(LoopBreak(filled, file), std::string::npos) << "of " << filled.size() << " bytes filled";

        // Stopped and played again, it starts over.
        const size_t mark = Buffered().size();
        source->Stop();
        source->Play();
        const std::string restarted = BytesFilled(source, mark);
        // Play after Stop fills exactly three fresh buffers, and matching them from the file's
        // start shows they begin at frame 0.
        EXPECT_EQ(restarted.size(), 3u * cOpenALSoundSource::kStreamBufferSize);
        EXPECT_EQ(LoopBreak(restarted, file), std::string::npos);
        source->Release();
    }
}

TEST_F(SoundSourceTest, LoopedStreamsShorterThanTheQueueKeepEveryBufferQueued)
{
    // Under one buffer, and one and a half buffers (mono 22050 Hz: 0.227 s a buffer).
    for (float seconds : {0.1f, 0.34f})
    {
        SCOPED_TRACE(seconds);
        const std::string name = "loop" + std::to_string(static_cast<int>(seconds * 100)) + ".ogg";
        m_fileSystem.Add(name, soundtest::EncodeOgg(1, 22050, seconds, 700.0f));
        const std::string file = Decoded(name.c_str());
        const size_t loaded = Buffered().size();
        cOpenALSoundSource* source = Load(name.c_str());
        source->SetLooped(true);
        // Even a file shorter than one buffer fills all three, by wrapping back to its start while
        // filling.
        EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 3);

        source->Play();
        PumpUntil([&] { return !source->IsPlaying(); }, 1.0);
        EXPECT_TRUE(source->IsPlaying());
        EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 3);
        const std::string filled = BytesFilled(source, loaded);
        // More than three copies of the file were filled, so the loop wrapped several times with
        // no gap.
        EXPECT_GT(filled.size(), 3 * file.size());
        EXPECT_EQ(LoopBreak(filled, file), std::string::npos) << "of " << filled.size() << " bytes filled";
        source->Release();
    }
}

TEST_F(SoundSourceTest, SettingsReachOpenAL)
{
    m_fileSystem.Add("tone.wav", soundtest::MakeWave(sWaveSpec()));
    cOpenALSoundSource* source = Load("tone.wav");
    const ALuint id = source->GetALSource();
    auto position = [&] {
        ALfloat v[3] = {};
        g_OpenAL.alGetSourcefv(id, AL_POSITION, v);
        return sVector3(v[0], v[1], v[2]);
    };
    auto sourceFloat = [&](ALenum name) {
        ALfloat value = 0.0f;
        g_OpenAL.alGetSourcef(id, name, &value);
        return value;
    };

    source->SetPitch(2.5f);
    // 2.5 is above the source pitch limit, so it reads back as 2.0.
    EXPECT_FLOAT_EQ(source->GetPitch(), 2.0f);
    source->SetVolume(0.5f);
    EXPECT_FLOAT_EQ(sourceFloat(AL_GAIN), 0.5f);
    source->SetMaxDistance(50.0f);
    EXPECT_FLOAT_EQ(sourceFloat(AL_MAX_DISTANCE), 50.0f);
    source->SetRolloffFactor(0.5f);
    EXPECT_FLOAT_EQ(sourceFloat(AL_ROLLOFF_FACTOR), 0.5f);
    source->SetLooped(true);
    EXPECT_EQ(SourceInt(source, AL_LOOPING), AL_TRUE);

    source->SetPosition(sVector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(position(), sVector3(1.0f, 2.0f, 3.0f));
    source->SetRelative(true);
    EXPECT_EQ(SourceInt(source, AL_SOURCE_RELATIVE), AL_TRUE);
    // In relative mode the OpenAL position reads as the origin, and later SetPosition calls are
    // only stored; GetPosition still returns the stored value.
    EXPECT_EQ(position(), sVector3());
    source->SetPosition(sVector3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(position(), sVector3());
    EXPECT_EQ(source->GetPosition(), sVector3(4.0f, 5.0f, 6.0f));
    source->SetRelative(false);
    EXPECT_EQ(SourceInt(source, AL_SOURCE_RELATIVE), AL_FALSE);
    // Leaving relative mode pushes the stored position back to OpenAL.
    EXPECT_EQ(position(), sVector3(4.0f, 5.0f, 6.0f));

    source->Play();
    source->Pause();
    EXPECT_TRUE(source->IsPaused());
    source->Stop();
    EXPECT_TRUE(source->IsStopped());
}

} // namespace
