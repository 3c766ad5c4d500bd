// Writes the sounds below <output folder>/data/sounds: an ambient bed and
// positional birds, wind and water, all synthesised and loopable.
#include <cmath>
#include <cstdio>

#include "content_common/byte_writer.h"
#include "content_common/generator_main.h"
#include "content_common/random.h"
#include "content_common/wave_file.h"
#include "sounds/ogg_encoder.h"

namespace quorbel::tools {

namespace {

// Sample rate of every sound here; filter cutoffs, note lengths and loop overlaps are all turned
// into frame counts with it, and MakeSounds passes it to both writers.
constexpr u32 kRate = 22050;
constexpr f32 kPi = 3.14159265f;

// One-pole low-pass filtered noise.
class cFilteredNoise {
public:
    // Alpha is 1 − exp(−2π·cutoff/rate): about 0.082 for 300 Hz and about 0.00011 for 0.4 Hz, so a
    // lower cutoff makes the output follow the noise more slowly.
    cFilteredNoise(u64 seed, f32 cutoff) : m_Random(seed), m_Alpha(1.0f - std::exp(-2.0f * kPi * cutoff / kRate)) {}
    f32 Next()
    {
        // Each call moves the held value a fraction alpha of the way toward a fresh noise draw;
        // the value starts at 0.
        m_Value += (m_Random.Float(-1.0f, 1.0f) - m_Value) * m_Alpha;
        return m_Value;
    }

private:
    cRandom m_Random;
    f32 m_Alpha;
    f32 m_Value = 0.0f;
};

// Blends the last `overlap` frames into the first ones so the sound loops.
std::vector<f32> MakeLoop(std::vector<f32> samples, u32 channels, size_t overlap)
{
    // Frames kept after the tail is folded into the head: for 13 s of stereo wind, 286650 frames
    // minus an overlap of 22050 leaves 264600.
    const size_t frames = samples.size() / channels - overlap;
    for (size_t i = 0; i < overlap; ++i) {
        // At i = 0 the head frame is entirely the tail frame at `frames`, so after truncation the
        // last kept frame runs on into its own continuation when the sound repeats.
        const f32 t = static_cast<f32>(i) / overlap;
        for (u32 c = 0; c < channels; ++c)
            samples[i * channels + c] = samples[i * channels + c] * t + samples[(frames + i) * channels + c] * (1.0f - t);
    }
    samples.resize(frames * channels);
    return samples;
}

std::vector<f32> Wind(u64 seed, f32 seconds, u32 channels, f32 level)
{
    const size_t frames = static_cast<size_t>(seconds * kRate);
    std::vector<f32> out(frames * channels);
    for (u32 c = 0; c < channels; ++c) {
        cFilteredNoise low(seed + c, 300.0f), gust(seed + 10 + c, 0.4f);
        for (size_t i = 0; i < frames; ++i) {
            // Gain envelope: a 7-second sine, shifted by the channel index in radians so stereo
            // channels differ, plus slow gust noise, held to at least 0.1 below.
            const f32 swell = 0.6f + 0.4f * std::sin(2.0f * kPi * i / kRate / 7.0f + c) + 4.0f * gust.Next();
            out[i * channels + c] = std::tanh(level * low.Next() * 6.0f * std::max(swell, 0.1f));
        }
    }
    // One second of overlap, so the result is a second shorter than asked.
    return MakeLoop(out, channels, kRate);
}

void Chirp(std::vector<f32>& out, size_t start, f32 pitch, f32 length, f32 level)
{
    const size_t frames = static_cast<size_t>(length * kRate);
    f32 phase = 0.0f;
    for (size_t i = 0; i < frames && start + i < out.size(); ++i) {
        const f32 t = static_cast<f32>(i) / frames;
        // The frequency wobbles by ±35% over one and a half sine cycles and rises by 20% across
        // the note.
        const f32 frequency = pitch * (1.0f + 0.35f * std::sin(t * kPi * 3.0f)) * (1.0f + 0.2f * t);
        // The phase is accumulated rather than taken as frequency × time, so the changing
        // frequency does not make the wave jump.
        phase += 2.0f * kPi * frequency / kRate;
        // sin(πt) squared is zero at both ends, so each chirp starts and stops without a click.
        const f32 envelope = std::sin(t * kPi);
        out[start + i] += level * envelope * envelope * std::sin(phase);
    }
}

std::vector<f32> Birds(u64 seed, f32 seconds)
{
    cRandom random(seed);
    std::vector<f32> out(static_cast<size_t>(seconds * kRate), 0.0f);
    f32 time = 0.3f;
    // No phrase starts within 1.5 s of the end; the notes of a phrase vary around one base pitch,
    // and a 0.6–1.8 s pause follows each phrase.
    while (time < seconds - 1.5f) {
        const f32 pitch = random.Float(2200.0f, 4200.0f);
        const s32 notes = random.Int(2, 6);
        for (s32 n = 0; n < notes; ++n) {
            Chirp(out, static_cast<size_t>(time * kRate), pitch * random.Float(0.9f, 1.15f), random.Float(0.05f, 0.14f),
                  random.Float(0.15f, 0.3f));
            time += random.Float(0.08f, 0.2f);
        }
        time += random.Float(0.6f, 1.8f);
    }
    cFilteredNoise leaves(seed + 1, 2000.0f);
    for (f32& sample : out)
        sample += 0.02f * leaves.Next();
    return out;
}

std::vector<f32> Water(u64 seed, f32 seconds)
{
    cFilteredNoise wash(seed, 700.0f);
    cRandom random(seed + 1);
    std::vector<f32> out(static_cast<size_t>(seconds * kRate), 0.0f);
    for (size_t i = 0; i < out.size(); ++i) {
        const f32 t = static_cast<f32>(i) / kRate;
        const f32 lap = 0.5f + 0.5f * std::sin(2.0f * kPi * t / 2.2f);
        out[i] = 1.0f * wash.Next() * (0.25f + 0.75f * lap * lap);
    }
    // Forty drips of kRate/25 = 882 frames (40 ms) each, decaying by exp(−60t) and gliding up in
    // pitch through the (1 + 8t) factor.
    for (s32 n = 0; n < 40; ++n) {
        const size_t start = static_cast<size_t>(random.Float(0.0f, seconds - 0.1f) * kRate);
        const f32 pitch = random.Float(500.0f, 1400.0f);
        for (size_t i = 0; i < kRate / 25 && start + i < out.size(); ++i) {
            const f32 t = static_cast<f32>(i) / kRate;
            out[start + i] += 0.08f * std::exp(-t * 60.0f) * std::sin(2.0f * kPi * pitch * t * (1.0f + 8.0f * t));
        }
    }
    for (f32& sample : out)
        sample = std::tanh(sample);
    // After the tanh soft clip, a half-second crossfade makes the loop, so 5 s becomes 4.5 s.
    return MakeLoop(out, 1, kRate / 2);
}

// Clamps to −1..1, scales by 32767 and rounds half away from zero: 0.5 becomes 16384 and −1
// becomes −32767.
std::vector<s16> ToPcm(const std::vector<f32>& samples)
{
    std::vector<s16> pcm;
    pcm.reserve(samples.size());
    for (f32 s : samples)
        pcm.push_back(static_cast<s16>(std::lround(std::fmax(-1.0f, std::fmin(1.0f, s)) * 32767.0f)));
    return pcm;
}

} // namespace

void MakeSounds(const std::string& root)
{
    const std::string folder = root + "/data/sounds/";
    // Fixed seeds make every run give the same audio; the last EncodeOggVorbis argument is the
    // Vorbis VBR quality.
    WriteFileBytes(folder + "ambient.ogg", EncodeOggVorbis(Wind(601, 13.0f, 2, 0.2f), 2, kRate, 0.2f));
    WriteFileBytes(folder + "wind.ogg", EncodeOggVorbis(Wind(602, 9.0f, 1, 0.3f), 1, kRate, 0.2f));
    WriteFileBytes(folder + "birds.ogg", EncodeOggVorbis(Birds(603, 10.0f), 1, kRate, 0.3f));
    WriteWave(folder + "water.wav", ToPcm(Water(604, 5.0f)), 1, kRate);
}

} // namespace quorbel::tools

int main(int argc, char** argv)
{
    return quorbel::tools::RunGenerator(argc, argv, "quorbel_sounds", quorbel::tools::MakeSounds);
}
