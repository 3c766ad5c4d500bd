/*
 * Builds the test data and fakes that the sound tests use: little-endian writers, generated PCM
 * wave files, Ogg Vorbis files encoded with libvorbis, and an in-memory file system whose files
 * read from stored byte strings. MakeWave and EncodeOgg both take their samples from the same sine
 * Tone, so decoded output can be compared with a known signal. cFakeFile counts itself in its
 * owner only when it is opened over a memory block, which lets tests check that such copies are
 * released. ReadPcm16Wave walks a wave's chunks back into 16-bit samples.
 */
#include "sound/sound_test_support.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <vorbis/vorbisenc.h>

namespace soundtest {

using quorbel::s32;
using quorbel::u8;

// Writes the low byte first, as RIFF fields need; PutU32 builds on this by writing the low half
// and then the high half.
void PutU16(std::string& out, u16 value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

void PutU32(std::string& out, u32 value)
{
    PutU16(out, static_cast<u16>(value & 0xFFFF));
    PutU16(out, static_cast<u16>(value >> 16));
}

namespace {

f32 Tone(u32 frame, u32 sampleRate, f32 frequency)
{
    // A sine of amplitude 0.5, so the scaled samples stay well inside the 8-bit and 16-bit ranges.
    return 0.5f * std::sin(2.0f * 3.14159265f * frequency * static_cast<f32>(frame) / static_cast<f32>(sampleRate));
}

std::string WaveSamples(const sWaveSpec& spec)
{
    std::string data;
    for (u32 frame = 0; frame < spec.frames; ++frame)
    {
        const f32 value = Tone(frame, spec.sampleRate, spec.frequency);
        for (u16 channel = 0; channel < spec.channels; ++channel)
        {
            // 8-bit wave samples are unsigned around 128, while 16-bit ones are signed; every
            // channel of a frame gets the same value, interleaved.
            if (spec.bits == 8)
                data.push_back(static_cast<char>(128 + static_cast<int>(value * 127.0f)));
            else
                PutU16(data, static_cast<u16>(static_cast<short>(value * 32767.0f)));
        }
    }
    return data;
}

void AppendPage(std::string& out, const ogg_page& page)
{
    out.append(reinterpret_cast<const char*>(page.header), page.header_len);
    out.append(reinterpret_cast<const char*>(page.body), page.body_len);
}

// Moves every finished block of the encoder into pages of the output.
void DrainEncoder(vorbis_dsp_state& dsp, vorbis_block& block, ogg_stream_state& stream, std::string& out)
{
    ogg_packet packet;
    ogg_page page;
    while (vorbis_analysis_blockout(&dsp, &block) == 1)
    {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        while (vorbis_bitrate_flushpacket(&dsp, &packet))
        {
            ogg_stream_packetin(&stream, &packet);
            while (ogg_stream_pageout(&stream, &page))
                AppendPage(out, page);
        }
    }
}

} // namespace

std::string MakeWave(const sWaveSpec& spec)
{
    const std::string samples = WaveSamples(spec);
    std::string chunks;
    const bool extensible = spec.extensibleSubFormat != 0;
    chunks += "fmt ";
    // The extensible fmt chunk is 40 bytes: the 16 common bytes, a 2-byte extension size and 22
    // extension bytes.
    PutU32(chunks, extensible ? 40 : 16);
    PutU16(chunks, extensible ? 0xFFFE : 1);
    PutU16(chunks, spec.channels);
    PutU32(chunks, spec.sampleRate);
    // Byte rate and block align follow from the spec; 22050 Hz mono 16-bit gives 44100 bytes per
    // second and 2 bytes per frame.
    PutU32(chunks, spec.sampleRate * spec.channels * spec.bits / 8);
    PutU16(chunks, static_cast<u16>(spec.channels * spec.bits / 8));
    PutU16(chunks, spec.bits);
    if (extensible)
    {
        PutU16(chunks, 22);        // extension size
        PutU16(chunks, spec.bits); // valid bits
        // After the channel mask, the sub-format tag fills the first two bytes of a 16-byte field
        // whose other 14 bytes are fixed.
        PutU32(chunks, spec.channels == 1 ? 0x4 : 0x3);
        PutU16(chunks, spec.extensibleSubFormat);
        chunks += std::string("\0\0\0\0\x10\0\x80\0\0\xAA\0\x38\x9B\x71", 14);
    }
    if (!spec.extraChunk.empty())
    {
        chunks += "LIST";
        PutU32(chunks, static_cast<u32>(spec.extraChunk.size()));
        chunks += spec.extraChunk;
        // RIFF chunks start at even offsets, so an odd-sized body gets a pad byte that its size
        // does not count.
        if (spec.extraChunk.size() % 2)
            chunks.push_back('\0');
    }
    chunks += "data";
    PutU32(chunks, static_cast<u32>(samples.size()));
    chunks += samples;

    std::string file = "RIFF";
    // The RIFF size counts the WAVE tag and every chunk, but not its own 8-byte header.
    PutU32(file, static_cast<u32>(chunks.size() + 4));
    file += "WAVE";
    return file + chunks;
}

std::string EncodeOgg(int channels, int sampleRate, f32 seconds, f32 frequency)
{
    vorbis_info info;
    vorbis_info_init(&info);
    // Encodes in VBR mode at quality 0.3; the Ogg stream serial is fixed at 1234.
    vorbis_encode_init_vbr(&info, channels, sampleRate, 0.3f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1234);

    std::string out;
    ogg_packet header, commentHeader, codeHeader;
    // The three Vorbis headers are flushed onto their own pages before any audio, since decoders
    // read them first.
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page))
        AppendPage(out, page);

    const u32 frames = static_cast<u32>(seconds * static_cast<f32>(sampleRate));
    // Audio is fed in blocks of up to 1024 frames, with every channel carrying the same tone; for
    // example, 0.2 s at 22050 Hz is 4410 frames, which makes four full blocks and one of 314.
    for (u32 start = 0; start < frames; start += 1024)
    {
        const u32 count = std::min<u32>(1024, frames - start);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
        for (u32 i = 0; i < count; ++i)
            for (int c = 0; c < channels; ++c)
                buffer[c][i] = Tone(start + i, static_cast<u32>(sampleRate), frequency);
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        DrainEncoder(dsp, block, stream, out);
    }
    // Writing zero frames marks the end of the stream so the encoder emits its last packets, and
    // the last partial page is then flushed.
    vorbis_analysis_wrote(&dsp, 0);
    DrainEncoder(dsp, block, stream, out);
    while (ogg_stream_flush(&stream, &page))
        AppendPage(out, page);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// A read-only file over a block of memory with standard seek meanings.
class cFakeFile : public quorbel::IFile
{
public:
    // An owner is passed only for memory blocks; the owner counts open files so tests can check
    // that every such copy was released.
    cFakeFile(cFakeFileSystem* owner, const u8* data, u32 size) : m_owner(owner), m_data(data), m_size(size)
    {
        if (m_owner)
            ++m_owner->m_openMemoryFiles;
    }
    ~cFakeFile() override
    {
        if (m_owner)
            --m_owner->m_openMemoryFiles;
    }

    void Release() override { delete this; }
    const char* GetName() override { return ""; }
    void Seek(s32 offset, s32 origin) override
    {
        // Origin 0 is the start, 1 is the current position and any other value is the end; the
        // result is clamped to the range 0 to size, so a seek past the end lands on the end.
        const long long base = origin == 0 ? 0 : origin == 1 ? m_position : m_size;
        m_position = static_cast<u32>(std::clamp<long long>(base + offset, 0, m_size));
    }
    u32 Read(void* buffer, u32 size, u32 count) override
    {
        if (!buffer || size == 0)
            return 0;
        // Only whole items are read: with 10 bytes left, size 4 and count 3 give 2 items, and the
        // position moves by those 8 bytes.
        const u32 items = std::min<u32>(count, (m_size - m_position) / size);
        std::memcpy(buffer, m_data + m_position, static_cast<size_t>(items) * size);
        m_position += items * size;
        return items;
    }
    // The text, write and typed-read calls do nothing and report false or zero.
    bool ReadString(std::string&) override { return false; }
    u32 Write(const void*, u32, u32) override { return 0; }
    bool WriteString(const std::string&) override { return false; }
    u32 Printf(const char*, ...) override { return 0; }
    u32 Print(const char*) override { return 0; }
    s32 ReadInt() override { return 0; }
    quorbel::s16 ReadShort() override { return 0; }
    s32 Tell() override { return static_cast<s32>(m_position); }
    bool IsOpen() override { return true; }
    u32 GetSize() override { return m_size; }
    void Flush() override {}
    // The handle is the memory block itself.
    void* GetHandle() override { return const_cast<u8*>(m_data); }
    std::unique_ptr<u8[]> ReadAll() override { return nullptr; }
    s32 Close() override { return 0; }

private:
    cFakeFileSystem* m_owner;
    const u8* m_data;
    u32 m_size;
    u32 m_position = 0;
};

quorbel::IFile* cFakeFileSystem::OpenFile(void* data, u32 size)
{
    // A null block gives no file; otherwise the file counts against this file system until it is
    // destroyed.
    return data ? new cFakeFile(this, static_cast<const u8*>(data), size) : nullptr;
}

quorbel::IFile* cFakeFileSystem::OpenFile(const char* path)
{
    // A null path or an unknown name gives null. Named files are not counted and read the stored
    // string in place, so that string must outlive the file.
    auto found = path ? m_files.find(path) : m_files.end();
    if (found == m_files.end())
        return nullptr;
    const std::string& bytes = found->second;
    return new cFakeFile(nullptr, reinterpret_cast<const u8*>(bytes.data()), static_cast<u32>(bytes.size()));
}

sPcm16 ReadPcm16Wave(const std::string& bytes)
{
    sPcm16 pcm;
    // Chunk walking starts after the 12-byte RIFF header; each chunk has a 4-byte id followed by a
    // 4-byte size.
    size_t position = 12;
    int channels = 0;
    while (bytes.size() >= 12 && position + 8 <= bytes.size())
    {
        u32 size = 0;
        std::memcpy(&size, bytes.data() + position + 4, 4);
        const std::string id = bytes.substr(position, 4);
        const size_t body = position + 8;
        if (id == "fmt " && body + 16 <= bytes.size())
        {
            u16 bits = 0;
            std::memcpy(&bits, bytes.data() + body + 14, 2);
            // The channel count comes from the low byte at offset 2 of the fmt body and is set
            // only for 16-bit data, so a data chunk after any other width is skipped.
            channels = bits == 16 ? static_cast<unsigned char>(bytes[body + 2]) : 0;
        }
        else if (id == "data" && channels > 0)
        {
            // The sample count is the claimed size or the bytes left, whichever is smaller,
            // divided by 2; an odd trailing byte is dropped.
            const size_t available = std::min<size_t>(size, bytes.size() - body) / 2;
            pcm.channels = channels;
            pcm.samples.resize(available);
            std::memcpy(pcm.samples.data(), bytes.data() + body, available * 2);
            return pcm;
        }
        // An odd-sized chunk is followed by a pad byte, so the next chunk starts one byte later.
        position = body + size + (size & 1);
    }
    // If no 16-bit fmt chunk comes before a data chunk, the result is left empty.
    return pcm;
}

} // namespace soundtest
