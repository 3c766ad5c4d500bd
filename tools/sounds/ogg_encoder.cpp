/*
 * Turns interleaved float samples into Ogg Vorbis bytes with libvorbis and libogg. cVorbisStream
 * owns all encoder state for one stream. EncodeOggVorbis calls Headers first, then Write for each
 * chunk of audio, then one empty Write to end the stream, and last Finish. Each step appends
 * completed Ogg pages to the same output vector. Write emits only full pages, and Finish flushes
 * whatever remains.
 */
#include "sounds/ogg_encoder.h"

#include <vorbis/vorbisenc.h>

#include <stdexcept>

namespace quorbel::tools {

namespace {

// Owns the encoder state for one stream.
class cVorbisStream {
public:
    cVorbisStream(u32 channels, u32 sampleRate, f32 quality)
    {
        vorbis_info_init(&m_Info);
        // A nonzero result means the channel count, rate or quality is refused; the info is
        // cleared here because a constructor that throws never reaches the destructor.
        if (vorbis_encode_init_vbr(&m_Info, static_cast<long>(channels), static_cast<long>(sampleRate), quality) != 0) {
            vorbis_info_clear(&m_Info);
            throw std::runtime_error("vorbis encoder refuses the format");
        }
        vorbis_comment_init(&m_Comment);
        vorbis_analysis_init(&m_State, &m_Info);
        vorbis_block_init(&m_State, &m_Block);
        ogg_stream_init(&m_Stream, 0x51756f72);
    }
    ~cVorbisStream()
    {
        ogg_stream_clear(&m_Stream);
        vorbis_block_clear(&m_Block);
        vorbis_dsp_clear(&m_State);
        vorbis_comment_clear(&m_Comment);
        vorbis_info_clear(&m_Info);
    }
    // A copy would leave two objects clearing the same library state.
    cVorbisStream(const cVorbisStream&) = delete;
    cVorbisStream& operator=(const cVorbisStream&) = delete;

    void Headers(std::vector<u8>& out)
    {
        ogg_packet header, comments, codebooks;
        vorbis_analysis_headerout(&m_State, &m_Comment, &header, &comments, &codebooks);
        ogg_stream_packetin(&m_Stream, &header);
        ogg_stream_packetin(&m_Stream, &comments);
        ogg_stream_packetin(&m_Stream, &codebooks);
        ogg_page page;
        // Flushing puts the headers on their own pages, so the first audio packet starts a new
        // page, as Ogg Vorbis requires.
        while (ogg_stream_flush(&m_Stream, &page) != 0)
            Append(out, page);
    }

    // Frames of interleaved samples; an empty call ends the stream.
    void Write(const f32* samples, size_t frames, u32 channels, std::vector<u8>& out)
    {
        if (frames > 0) {
            // libvorbis takes one array per channel, so the interleaved frames are split here.
            float** buffer = vorbis_analysis_buffer(&m_State, static_cast<int>(frames));
            for (size_t i = 0; i < frames; ++i)
                for (u32 c = 0; c < channels; ++c)
                    buffer[c][i] = samples[i * channels + c];
        }
        // A count of 0 tells the encoder that the stream has ended, so it emits its final blocks.
        vorbis_analysis_wrote(&m_State, static_cast<int>(frames));
        while (vorbis_analysis_blockout(&m_State, &m_Block) == 1) {
            vorbis_analysis(&m_Block, nullptr);
            vorbis_bitrate_addblock(&m_Block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&m_State, &packet) == 1) {
                ogg_stream_packetin(&m_Stream, &packet);
                ogg_page page;
                // pageout returns only full pages; the rest waits for Finish.
                while (ogg_stream_pageout(&m_Stream, &page) != 0)
                    Append(out, page);
            }
        }
    }

    void Finish(std::vector<u8>& out)
    {
        ogg_page page;
        while (ogg_stream_flush(&m_Stream, &page) != 0)
            Append(out, page);
    }

private:
    static void Append(std::vector<u8>& out, const ogg_page& page)
    {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    }

    vorbis_info m_Info;
    vorbis_comment m_Comment;
    vorbis_dsp_state m_State;
    vorbis_block m_Block;
    ogg_stream_state m_Stream;
};

} // namespace

std::vector<u8> EncodeOggVorbis(const std::vector<f32>& samples, u32 channels, u32 sampleRate, f32 quality)
{
    if (channels == 0 || samples.size() % channels != 0)
        throw std::invalid_argument("ogg: sample count does not fit the channels");
    std::vector<u8> out;
    cVorbisStream stream(channels, sampleRate, quality);
    stream.Headers(out);
    const size_t frames = samples.size() / channels;
    // For 9 s of mono wind, 176400 frames remain after looping: 43 chunks of 4096 and a last one
    // of 272.
    constexpr size_t kChunk = 4096;
    for (size_t start = 0; start < frames; start += kChunk)
        stream.Write(samples.data() + start * channels, std::min(kChunk, frames - start), channels, out);
    stream.Write(nullptr, 0, channels, out);
    stream.Finish(out);
    return out;
}

} // namespace quorbel::tools
