/*
 * Writes 16-bit PCM WAV bytes into memory: the RIFF header, a 16-byte fmt chunk, then a data chunk
 * holding the samples.
 */
#include "content_common/wave_file.h"

#include <stdexcept>

#include "content_common/byte_writer.h"

namespace quorbel::tools {

std::vector<u8> EncodeWave(const std::vector<s16>& samples, u32 channels, u32 sampleRate)
{
    if (channels == 0 || samples.size() % channels != 0)
        throw std::invalid_argument("wave: sample count does not fit the channels");
    const u32 dataBytes = static_cast<u32>(samples.size() * 2);
    cByteWriter out;
    out.Text("RIFF");
    // The RIFF size counts everything after this field: 4 bytes of "WAVE", 24 of the fmt chunk and
    // 8 of the data header, hence 36 plus the sample bytes.
    out.U32(36 + dataBytes);
    out.Text("WAVE");
    out.Text("fmt ");
    out.U32(16);
    out.U16(1); // PCM
    out.U16(static_cast<u16>(channels));
    out.U32(sampleRate);
    // Byte rate and block align follow from two bytes per sample; stereo at 44100 Hz gives 176400
    // and 4.
    out.U32(sampleRate * channels * 2);
    out.U16(static_cast<u16>(channels * 2));
    out.U16(16);
    out.Text("data");
    out.U32(dataBytes);
    for (s16 sample : samples)
        out.U16(static_cast<u16>(sample));
    return out.GetBytes();
}

void WriteWave(const std::string& path, const std::vector<s16>& samples, u32 channels, u32 sampleRate)
{
    WriteFileBytes(path, EncodeWave(samples, channels, sampleRate));
}

} // namespace quorbel::tools
