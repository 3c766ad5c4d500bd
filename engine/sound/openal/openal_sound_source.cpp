/*
 * Loads a WAV or Ogg file into an OpenAL source and plays it. WAV files are parsed here and
 * uploaded as one buffer. Ogg files go through cOggDecoder: either decoded whole into one buffer,
 * or streamed through a ring of kStreamBufferCount buffers that Update and Play refill as OpenAL
 * marks them processed. m_request records what the caller last asked for, so a stream that stopped
 * because its queue ran dry can be told apart from one that was stopped or reached its end.
 */
#include "sound/openal/openal_sound_source.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <strings.h>

#include "core/exception.h"
#include "core/file_system.h"
#include "core/log.h"
#include "sound/common_sound_engine.h"

namespace quorbel::sound {

namespace {

// SetPitch clamps only from above: 3.0 becomes 2.0, and lower values pass unchanged.
constexpr f32 kMaxPitch = 2.0f;
// Whole-file decoding refuses streams larger than this many bytes.
constexpr s64 kMaxWholeBytes = 256 * 1024 * 1024;

// The match ignores case, so "Boom.WAV" counts as ".wav".
bool EndsWith(const char* name, const char* suffix)
{
    const size_t length = std::strlen(name);
    const size_t suffixLength = std::strlen(suffix);
    return length >= suffixLength && strcasecmp(name + length - suffixLength, suffix) == 0;
}

// The samples of a PCM WAV file, pointing into the file's bytes.
struct sWaveSamples
{
    ALenum format = 0;
    ALsizei sampleRate = 0;
    // Points into the byte vector that ParseWave was given, so it is valid only while that vector
    // lives.
    const u8* data = nullptr;
    u32 size = 0;
};

struct sWaveFormat
{
    u16 tag = 0;
    u16 channels = 0;
    u32 sampleRate = 0;
    u16 bitsPerSample = 0;
    // Set from the tag or, for the extensible header, from its sub-format.
    bool pcm = false;
};

u16 ReadU16(const u8* bytes)
{
    // Little-endian: the bytes 0x01, 0x02 give 0x0201, that is 513.
    return static_cast<u16>(bytes[0] | bytes[1] << 8);
}

u32 ReadU32(const u8* bytes)
{
    return static_cast<u32>(bytes[0]) | static_cast<u32>(bytes[1]) << 8 | static_cast<u32>(bytes[2]) << 16 |
           static_cast<u32>(bytes[3]) << 24;
}

std::vector<u8> ReadWholeFile(IFileSystem* fileSystem, const char* fileName)
{
    tFilePtr file(fileSystem ? fileSystem->OpenFile(fileName) : nullptr);
    if (!file)
        ThrowException("cOpenALSoundSource::LoadWaveFile : failed to oped wave file");
    std::vector<u8> bytes(file->GetSize());
    const u32 read = bytes.empty() ? 0 : file->Read(bytes.data(), 1, static_cast<u32>(bytes.size()));
    bytes.resize(read);
    return bytes;
}

constexpr u16 kWaveFormatPCM = 1;
constexpr u16 kWaveFormatExtensible = 0xFFFE;
// The sub-format GUID of extensible PCM after its leading tag word.
constexpr u8 kPCMSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                      0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

sWaveFormat ReadFormatChunk(const char* fileName, const u8* body, u64 size)
{
    // Offsets from the chunk body are: tag 0, channels 2, sample rate 4, bits per sample 14, so 16
    // bytes cover them. The extensible header needs 40 bytes, because its sub-format GUID occupies
    // offsets 24 to 39, and the first word of that GUID is compared with the PCM tag.
    if (size < 16)
        ThrowException("cOpenALSoundSource::LoadWaveFile : '%s', format chunk too short", fileName);
    sWaveFormat format;
    format.tag = ReadU16(body);
    format.channels = ReadU16(body + 2);
    format.sampleRate = ReadU32(body + 4);
    format.bitsPerSample = ReadU16(body + 14);
    // The extensible header names its sample format in a sub-format GUID.
    if (format.tag == kWaveFormatExtensible && size >= 40 && ReadU16(body + 24) == kWaveFormatPCM &&
        std::memcmp(body + 26, kPCMSubFormatTail, sizeof(kPCMSubFormatTail)) == 0)
        format.pcm = true;
    else
        format.pcm = format.tag == kWaveFormatPCM;
    return format;
}

ALenum ChooseWaveFormat(const char* fileName, const sWaveFormat& format)
{
    // The rate must also fit ALsizei, the type that alBufferData takes.
    const bool pcm = format.pcm && format.sampleRate > 0 &&
                     format.sampleRate <= static_cast<u32>(std::numeric_limits<ALsizei>::max());
    const bool channelsOk = format.channels == 1 || format.channels == 2;
    const bool bitsOk = format.bitsPerSample == 8 || format.bitsPerSample == 16;
    if (!pcm || !channelsOk || !bitsOk)
        ThrowException("cOpenALSoundSource::LoadWaveFile : '%s', unsupported format( tag %u, %u channels, %u bits, %u Hz )",
                       fileName, format.tag, format.channels, format.bitsPerSample, format.sampleRate);
    const ALenum base = format.channels == 1 ? AL_FORMAT_MONO8 : AL_FORMAT_STEREO8;
    // Relies on each 16-bit format constant being one above its 8-bit one: stereo at 16 bits gives
    // AL_FORMAT_STEREO8 + 1, which is AL_FORMAT_STEREO16.
    return format.bitsPerSample == 16 ? base + 1 : base;
}

// Walks the RIFF chunks for "fmt " and "data"; other chunks are skipped.
sWaveSamples ParseWave(const char* fileName, const std::vector<u8>& bytes)
{
    // The first 12 bytes hold "RIFF", the four-byte overall size and "WAVE".
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0)
        ThrowException("cOpenALSoundSource::LoadWaveFile : '%s', not RIFF", fileName);
    if (std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        ThrowException("cOpenALSoundSource::LoadWaveFile : '%s', not WAVE", fileName);

    bool haveFormat = false;
    sWaveFormat format;
    sWaveSamples samples;
    bool haveData = false;
    u64 position = 12;
    // Stops when fewer than 8 bytes remain for a chunk header; any trailing bytes are ignored.
    while (position + 8 <= bytes.size())
    {
        const u8* header = bytes.data() + position;
        const u64 chunkSize = ReadU32(header + 4);
        const u64 body = position + 8;
        // A chunk running past the end is cut to the bytes present.
        const u64 available = std::min<u64>(chunkSize, bytes.size() - body);
        if (std::memcmp(header, "fmt ", 4) == 0)
        {
            // A later "fmt " chunk replaces an earlier one, while only the first "data" chunk is
            // used.
            format = ReadFormatChunk(fileName, bytes.data() + body, available);
            haveFormat = true;
        }
        else if (std::memcmp(header, "data", 4) == 0 && !haveData)
        {
            // Recorders that never came back to write the size leave it too large.
            if (available < chunkSize)
                LogError("cOpenALSoundSource::LoadWaveFile : '%s', data chunk of %llu bytes holds only %llu\n",
                         fileName, static_cast<unsigned long long>(chunkSize),
                         static_cast<unsigned long long>(available));
            samples.data = bytes.data() + body;
            samples.size = static_cast<u32>(available);
            haveData = true;
        }
        // Chunks are padded to even length: a 17-byte chunk at 12 puts the next header at 12 + 8 +
        // 17 + 1 = 38.
        position = body + chunkSize + (chunkSize & 1);
    }
    if (!haveFormat)
        ThrowException("cOpenALSoundSource::LoadWaveFile : '%s', no format chunk", fileName);
    if (!haveData)
        ThrowException("cOpenALSoundSource::LoadWaveFile : '%s', no data chunk", fileName);

    samples.format = ChooseWaveFormat(fileName, format);
    samples.sampleRate = static_cast<ALsizei>(format.sampleRate);
    const u32 frameSize = format.channels * format.bitsPerSample / 8;
    // Drops a trailing partial frame: stereo 16-bit frames are 4 bytes, so 10 bytes become 8.
    // frameSize is at least 1 because ChooseWaveFormat has accepted the format.
    samples.size -= samples.size % frameSize;
    return samples;
}

} // namespace

cOpenALSoundSource::cOpenALSoundSource(const char* fileName, cCommonSoundEngine* engine)
    : cCommonSoundSource(fileName, engine)
{
}

cOpenALSoundSource::~cOpenALSoundSource()
{
    // With the table cleared there is no library to call, so the OpenAL names are left alone.
    if (!g_OpenAL.alDeleteSources)
        return;
    // The source goes first: buffers still attached to it cannot be deleted.
    if (m_source)
    {
        g_OpenAL.alSourceStop(m_source);
        g_OpenAL.alDeleteSources(1, &m_source);
    }
    if (m_waveBuffer)
        g_OpenAL.alDeleteBuffers(1, &m_waveBuffer);
    if (!m_oggBuffers.empty())
        g_OpenAL.alDeleteBuffers(static_cast<ALsizei>(m_oggBuffers.size()), m_oggBuffers.data());
}

void cOpenALSoundSource::Load(const char* fileName, u32 mode)
{
    // The source is generated before any file is read, so a load that throws still leaves it for
    // the destructor to delete.
    g_OpenAL.alGenSources(1, &m_source);
    g_OpenAL.alSourcef(m_source, AL_PITCH, 1.0f);
    g_OpenAL.alSourcef(m_source, AL_GAIN, 5.0f);
    g_OpenAL.alSource3f(m_source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    g_OpenAL.alSourcei(m_source, AL_SOURCE_RELATIVE, AL_FALSE);
    g_OpenAL.alSourcef(m_source, AL_ROLLOFF_FACTOR, m_rolloffFactor);

    // A null name, or one ending in neither extension, leaves a source with no buffer and raises
    // no error.
    if (!fileName)
        return;
    if (EndsWith(fileName, ".wav"))
    {
        m_streamed = false;
        LoadWaveFile(fileName);
    }
    else if (EndsWith(fileName, ".ogg"))
    {
        // Streaming is chosen by mode only for Ogg; WAV files always load whole.
        LoadOggFile(fileName, mode == SOUND_LOAD_STREAM || mode == SOUND_LOAD_STREAM_ALT);
    }
}

std::vector<ALuint> cOpenALSoundSource::GetALBuffers() const
{
    // A WAV source has one buffer; an Ogg source has either its whole-decode buffer or its stream
    // ring.
    if (m_waveBuffer)
        return {m_waveBuffer};
    return m_oggBuffers;
}

ALuint cOpenALSoundSource::AttachNewBuffer(const void* data, ALsizei size)
{
    ALuint buffer = 0;
    g_OpenAL.alGenBuffers(1, &buffer);
    // With size zero the buffer is generated but gets no data. Attaching it replaces whatever
    // buffer the source had.
    if (size > 0)
        g_OpenAL.alBufferData(buffer, m_format, data, size, m_sampleRate);
    g_OpenAL.alSourcei(m_source, AL_BUFFER, static_cast<ALint>(buffer));
    return buffer;
}

void cOpenALSoundSource::LoadWaveFile(const char* fileName)
{
    const std::vector<u8> bytes = ReadWholeFile(GetEngine()->GetFileSystem(), fileName);
    const sWaveSamples samples = ParseWave(fileName, bytes);
    m_format = samples.format;
    m_sampleRate = samples.sampleRate;
    // samples.data points into bytes, which stays alive until this function returns.
    m_waveBuffer = AttachNewBuffer(samples.data, static_cast<ALsizei>(samples.size));
}

void cOpenALSoundSource::LoadOggFile(const char* fileName, bool streamed)
{
    m_ogg = std::make_unique<cOggDecoder>();
    m_ogg->Open(GetEngine()->GetFileSystem(), fileName);
    m_sampleRate = static_cast<ALsizei>(m_ogg->GetSampleRate());
    // The decoder always yields 16-bit samples, so only the channel count chooses the format.
    m_format = m_ogg->GetChannels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    m_streamed = streamed;
    if (streamed)
        LoadOggStreamed();
    else
        LoadOggWhole();
}

void cOpenALSoundSource::LoadOggWhole()
{
    const s64 total = m_ogg->GetTotalBytes();
    // The cap bounds the allocation: three minutes of 44100 Hz stereo is 180 * 44100 * 4 =
    // 31752000 bytes, well under 256 MiB.
    if (total < 0 || total > kMaxWholeBytes)
        ThrowException("cOpenALSoundSource::LoadOggFile : '%s', cannot decode %lld bytes whole", m_fileName.c_str(),
                       static_cast<long long>(total));
    std::vector<u8> decoded(static_cast<size_t>(total));
    const sOggReadResult result = m_ogg->Read(decoded.data(), static_cast<u32>(decoded.size()));
    // Uploads result.bytes, which is less than total when decoding ended early.
    m_oggBuffers.push_back(AttachNewBuffer(decoded.data(), static_cast<ALsizei>(result.bytes)));
    // Everything is in the buffer: the decoder and the file copy can go.
    m_ogg.reset();
}

void cOpenALSoundSource::LoadOggStreamed()
{
    // Streams loop by rewinding the decoder in StreamInto, so OpenAL looping must stay off.
    g_OpenAL.alSourcei(m_source, AL_LOOPING, AL_FALSE);
    m_decodeBuffer.resize(kStreamBufferSize);
    m_oggBuffers.resize(kStreamBufferCount);
    g_OpenAL.alGenBuffers(kStreamBufferCount, m_oggBuffers.data());
    // Buffers left without data, when the file is shorter than the ring, go to m_idleBuffers.
    for (ALuint buffer : m_oggBuffers)
        QueueNext(buffer);
}

bool cOpenALSoundSource::StreamInto(ALuint buffer)
{
    u32 filled = 0;
    bool rewound = false;
    // One buffer can span the loop point: after a rewind, decoding goes on into the same buffer.
    while (filled < kStreamBufferSize && !m_streamEnded)
    {
        const sOggReadResult result = m_ogg->Read(m_decodeBuffer.data() + filled, kStreamBufferSize - filled);
        filled += result.bytes;
        if (!result.endOfStream)
            continue;
        // A rewind followed by an empty read means the stream holds nothing, which would otherwise
        // loop forever.
        const bool emptyLoop = rewound && result.bytes == 0;
        if (m_looped && !result.failed && !emptyLoop && m_ogg->Rewind())
        {
            rewound = true;
            continue;
        }
        // Ready to play again from the start once the queue has played out.
        m_streamEnded = true;
        m_ogg->Rewind();
    }
    // An empty buffer is never queued; QueueNext parks it as idle.
    if (filled == 0)
        return false;
    g_OpenAL.alBufferData(buffer, m_format, m_decodeBuffer.data(), static_cast<ALsizei>(filled), m_sampleRate);
    return true;
}

void cOpenALSoundSource::QueueNext(ALuint buffer)
{
    if (StreamInto(buffer))
        g_OpenAL.alSourceQueueBuffers(m_source, 1, &buffer);
    else
        m_idleBuffers.push_back(buffer);
}

void cOpenALSoundSource::RefillProcessed()
{
    ALint processed = 0;
    g_OpenAL.alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    // Each processed buffer is taken off the front of the queue and is either refilled at the back
    // or parked.
    for (; processed > 0; --processed)
    {
        ALuint buffer = 0;
        g_OpenAL.alSourceUnqueueBuffers(m_source, 1, &buffer);
        if (buffer)
            QueueNext(buffer);
    }
}

void cOpenALSoundSource::QueueIdle()
{
    std::vector<ALuint> idle;
    // Swapping first lets QueueNext park buffers again without changing the list being walked.
    idle.swap(m_idleBuffers);
    for (ALuint buffer : idle)
        QueueNext(buffer);
}

bool cOpenALSoundSource::IsFinished(ALint state) const
{
    // A stopped stream counts as finished only when Stop was asked for or its end was decoded;
    // otherwise its queue ran dry.
    return state == AL_STOPPED && (m_request == eRequest::Stop || m_streamEnded);
}

void cOpenALSoundSource::Update()
{
    if (!m_streamed || !m_ogg)
        return;
    const ALint state = GetState();
    // Nothing is refilled after a finish; Play restarts the stream.
    if (IsFinished(state))
        return;
    RefillProcessed();
    // Ran dry in a long frame: it goes on from where it was.
    if (state == AL_STOPPED && m_request == eRequest::Play)
        g_OpenAL.alSourcePlay(m_source);
}

void cOpenALSoundSource::RestartStream()
{
    // A stopped source gives up its whole queue.
    g_OpenAL.alSourcei(m_source, AL_BUFFER, 0);
    m_ogg->Rewind();
    m_streamEnded = false;
    // Every buffer is queued again below, so none stays idle.
    m_idleBuffers.clear();
    for (ALuint buffer : m_oggBuffers)
        QueueNext(buffer);
}

ALint cOpenALSoundSource::GetState() const
{
    ALint state = AL_INITIAL;
    g_OpenAL.alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    return state;
}

void cOpenALSoundSource::Play()
{
    if (m_streamed && m_ogg)
    {
        const ALint state = GetState();
        // A finished stream starts over from the rewound decoder; a stream that ran dry first gets
        // its processed buffers refilled.
        if (IsFinished(state))
            RestartStream();
        else if (state == AL_STOPPED)
            RefillProcessed();
    }
    // Set before playing, so Update resumes the source if it runs dry.
    m_request = eRequest::Play;
    g_OpenAL.alSourcePlay(m_source);
}

void cOpenALSoundSource::Pause()
{
    // Pausing a stopped source leaves it stopped.
    if (m_request == eRequest::Play)
        m_request = eRequest::Pause;
    g_OpenAL.alSourcePause(m_source);
}

void cOpenALSoundSource::Stop()
{
    m_request = eRequest::Stop;
    g_OpenAL.alSourceStop(m_source);
}

void cOpenALSoundSource::SetPitch(f32 pitch)
{
    m_pitch = std::min(pitch, kMaxPitch);
    g_OpenAL.alSourcef(m_source, AL_PITCH, m_pitch);
}

void cOpenALSoundSource::SetLooped(bool looped)
{
    m_looped = looped;
    // Sources holding whole data loop in OpenAL itself.
    if (!m_streamed)
    {
        g_OpenAL.alSourcei(m_source, AL_LOOPING, looped ? AL_TRUE : AL_FALSE);
        return;
    }
    // A stream whose end was decoded goes on from its (rewound) start, with
    // every buffer queued; a finished one starts over at the next Play.
    if (looped && m_ogg && !IsFinished(GetState()))
    {
        m_streamEnded = false;
        QueueIdle();
    }
}

void cOpenALSoundSource::SetVolume(f32 volume)
{
    m_volume = volume;
    g_OpenAL.alSourcef(m_source, AL_GAIN, volume);
}

void cOpenALSoundSource::SetPosition(const sVector3& position)
{
    m_position = position;
    // A relative source keeps its stored position, but its OpenAL position stays at the origin.
    if (!m_relative)
        g_OpenAL.alSource3f(m_source, AL_POSITION, position.x, position.y, position.z);
}

void cOpenALSoundSource::SetRelative(bool relative)
{
    m_relative = relative;
    g_OpenAL.alSourcei(m_source, AL_SOURCE_RELATIVE, relative ? AL_TRUE : AL_FALSE);
    // Switching to relative puts the source on the listener; switching back restores the stored
    // world position.
    const sVector3 position = relative ? sVector3() : m_position;
    g_OpenAL.alSource3f(m_source, AL_POSITION, position.x, position.y, position.z);
}

void cOpenALSoundSource::SetMaxDistance(f32 distance)
{
    m_maxDistance = distance;
    g_OpenAL.alSourcef(m_source, AL_MAX_DISTANCE, distance);
}

void cOpenALSoundSource::SetRolloffFactor(f32 factor)
{
    m_rolloffFactor = factor;
    g_OpenAL.alSourcef(m_source, AL_ROLLOFF_FACTOR, factor);
}

bool cOpenALSoundSource::IsPlaying()
{
    // Queries OpenAL each time rather than m_request, so a source that ran dry reads as stopped.
    return GetState() == AL_PLAYING;
}

bool cOpenALSoundSource::IsPaused()
{
    return GetState() == AL_PAUSED;
}

bool cOpenALSoundSource::IsStopped()
{
    return GetState() == AL_STOPPED;
}

} // namespace quorbel::sound
