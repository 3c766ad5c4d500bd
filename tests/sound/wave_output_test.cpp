/*
 * Plays a mono tone placed to the listener's right through the OpenAL wave driver and checks the
 * stereo 16-bit file that the driver writes. ConfigureOutput writes a config that names the output
 * path and points the driver at it through the environment. The test pumps the engine until the
 * source stops, then destroys the engine to finish the file, reads the file back, and compares the
 * loudness of each channel.
 */
#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

#include "sound/openal_test_fixture.h"

namespace {

using namespace quorbel::sound;
using quorbel::sVector3;
using soundtest::OpenALEngineTest;

// OpenAL writes its mix into a 16-bit stereo WAV file instead of a sound card.
class WaveOutputTest : public OpenALEngineTest
{
protected:
    void ConfigureOutput() override
    {
        m_output = m_folder.File("mix.wav");
        const std::string config = m_folder.File("alsoft.conf");
        std::ofstream(config) << "[general]\nsample-type = int16\nchannels = stereo\nhrtf = false\n"
                              << "[wave]\nfile = " << m_output << "\n";
        setenv("ALSOFT_DRIVERS", "wave", 1);
        setenv("ALSOFT_CONF", config.c_str(), 1);
    }
    void TearDown() override
    {
        OpenALEngineTest::TearDown();
        // Puts the null driver back so that later tests in the same process do not write to this
        // file.
        setenv("ALSOFT_DRIVERS", "null", 1);
        unsetenv("ALSOFT_CONF");
    }

    std::string m_output;
};

// Channel c's samples sit at indices c, c+channels, c+2·channels and so on; for stereo channel 1
// that is 1, 3, 5. Returns 0 when no samples are present.
double Rms(const soundtest::sPcm16& pcm, int channel)
{
    double sum = 0.0;
    size_t count = 0;
    for (size_t i = channel; i < pcm.samples.size(); i += pcm.channels, ++count)
        sum += static_cast<double>(pcm.samples[i]) * pcm.samples[i];
    return count ? std::sqrt(sum / count) : 0.0;
}

TEST_F(WaveOutputTest, MonoSourceOnTheRightIsHeardOnTheRightOnly)
{
    soundtest::sWaveSpec spec;
    // 11025 frames at the default rate of 22050 Hz is half a second of tone.
    spec.frames = 11025;
    m_fileSystem.Add("right.wav", soundtest::MakeWave(spec));
    ISoundSource* source = m_engine->CreateSoundSource("right.wav", 0);
    source->SetPosition(sVector3(10.0f, 0.0f, 0.0f));
    source->Play();
    PumpUntil([&] { return source->IsStopped(); }, 3.0);
    EXPECT_TRUE(source->IsStopped());
    m_engine.reset(); // closing the device completes the file

    const soundtest::sPcm16 pcm = soundtest::ReadPcm16Wave(testsupport::ReadFileBytes(m_output));
    ASSERT_EQ(pcm.channels, 2);
    const double left = Rms(pcm, 0);
    const double right = Rms(pcm, 1);
    RecordProperty("left_rms", std::to_string(left));
    RecordProperty("right_rms", std::to_string(right));
    // The left channel must stay under 5% of the right: a right RMS of 2000 allows a left RMS
    // below 100.
    EXPECT_GT(right, 300.0);
    EXPECT_LT(left, right * 0.05) << "left " << left << ", right " << right;
}

} // namespace
