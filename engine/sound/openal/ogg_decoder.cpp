/*
 * Decodes an Ogg Vorbis file held wholly in memory. Open copies the file into m_data, wraps it in
 * a memory IFile and hands that to vorbisfile through four static callbacks. Read then pulls
 * 16-bit PCM until the buffer is full, the stream ends or an error occurs, and Rewind seeks back
 * to the first sample. The copy and its memory file must outlive the OggVorbis_File, which the
 * destructor releases only after a successful open.
 */
#include "sound/openal/ogg_decoder.h"

#include <algorithm>
#include <limits>

#include "core/exception.h"
#include "core/file_system.h"
#include "core/log.h"

namespace quorbel::sound {

namespace {

// Consecutive holes after which a stream is taken as broken.
constexpr int kMaxHoles = 64;

IFile* AsFile(void* source)
{
    return static_cast<IFile*>(source);
}

} // namespace

cOggDecoder::~cOggDecoder()
{
    if (m_open)
        ov_clear(&m_vorbis);
}

void cOggDecoder::Open(IFileSystem* fileSystem, const char* fileName)
{
    m_fileName = fileName ? fileName : "";
    ReadWhole(fileSystem, fileName);

    const ov_callbacks callbacks = {&ReadCallback, &SeekCallback, &CloseCallback, &TellCallback};
    if (ov_open_callbacks(m_memoryFile.get(), &m_vorbis, nullptr, 0, callbacks) < 0)
        ThrowException("failed to load '%s'; ov_open_callbacks failed", m_fileName.c_str());
    // Set before the format check, so a throw below still leaves ov_clear to the destructor.
    m_open = true;

    const vorbis_info* info = ov_info(&m_vorbis, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0)
        ThrowException("cOpenALSoundSource::LoadOggFile : '%s', unsupported format( %d channels, %ld Hz )",
                       m_fileName.c_str(), info ? info->channels : 0, info ? info->rate : 0L);
    m_channels = info->channels;
    m_sampleRate = info->rate;
}

void cOggDecoder::ReadWhole(IFileSystem* fileSystem, const char* fileName)
{
    tFilePtr file(fileSystem && fileName ? fileSystem->OpenFile(fileName) : nullptr);
    if (!file)
        ThrowException("cOpenALSoundSource::LoadOggFile : failed to open file");

    m_data.resize(file->GetSize());
    // An empty file skips Read; a short read trims the copy to the bytes obtained.
    const u32 read = m_data.empty() ? 0 : file->Read(m_data.data(), 1, static_cast<u32>(m_data.size()));
    m_data.resize(read);
    file.reset();

    m_memoryFile.reset(fileSystem->OpenFile(m_data.data(), static_cast<u32>(m_data.size())));
    if (!m_memoryFile)
        ThrowException("cOpenALSoundSource::LoadOggFile : failed to open file");
}

s64 cOggDecoder::GetTotalBytes()
{
    const ogg_int64_t samples = ov_pcm_total(&m_vorbis, -1);
    if (samples < 0)
        return -1;
    // ov_pcm_total counts samples per channel at two bytes each: 1000 stereo samples give 1000 * 2
    // * 2 = 4000 bytes.
    return static_cast<s64>(samples) * m_channels * 2;
}

sOggReadResult cOggDecoder::Read(u8* buffer, u32 size)
{
    sOggReadResult result;
    int holes = 0;
    while (result.bytes < size)
    {
        // ov_read takes an int length, so each call asks for at most INT_MAX bytes.
        const u32 wanted = std::min<u32>(size - result.bytes, std::numeric_limits<int>::max());
        int section = 0;
        // The arguments 0, 2 and 1 select little-endian, 16-bit, signed output.
        const long got = ov_read(&m_vorbis, reinterpret_cast<char*>(buffer + result.bytes),
                                 static_cast<int>(wanted), 0, 2, 1, &section);
        if (got == 0)
        {
            result.endOfStream = true;
            break;
        }
        // Up to kMaxHoles holes in a row are skipped; the next one falls through as an error.
        if (got == OV_HOLE && ++holes <= kMaxHoles)
            continue;
        if (got < 0 || static_cast<unsigned long>(got) > wanted)
        {
            LogError("cOpenALSoundSource::Fill : '%s', decoder error %ld\n", m_fileName.c_str(), got);
            result.endOfStream = true;
            result.failed = true;
            break;
        }
        // Any data resets the run, so only consecutive holes count toward the limit.
        holes = 0;
        result.bytes += static_cast<u32>(got);
    }
    return result;
}

bool cOggDecoder::Rewind()
{
    return ov_pcm_seek(&m_vorbis, 0) == 0;
}

size_t cOggDecoder::ReadCallback(void* buffer, size_t size, size_t count, void* source)
{
    if (size == 0 || count == 0)
        return 0;
    // Caps the item count so that size * count fits a u32: with size 4, at most 1073741823 items
    // are read.
    const size_t limit = std::numeric_limits<u32>::max() / size;
    const size_t bytes = size * std::min(count, limit);
    // Whole items, whatever count the file kind reports.
    const u32 got = AsFile(source)->Read(buffer, 1, static_cast<u32>(bytes));
    return got / size;
}

// Standard meanings over the memory copy: from the start, the current
// position or the end; a target outside the file fails.
int cOggDecoder::SeekCallback(void* source, ogg_int64_t offset, int origin)
{
    IFile* file = AsFile(source);
    s64 base = 0;
    switch (origin)
    {
    case SEEK_ORIGIN_BEGIN: base = 0; break;
    case SEEK_ORIGIN_CURRENT: base = file->Tell(); break;
    case SEEK_ORIGIN_END: base = file->GetSize(); break;
    default: return -1;
    }
    // The target must lie from 0 to the file size inclusive and must fit the s32 that Seek takes.
    const s64 target = base + offset;
    if (base < 0 || target < 0 || target > static_cast<s64>(file->GetSize()) ||
        target > std::numeric_limits<s32>::max())
        return -1;
    // Relative to the position: a memory file reaches every place from 0 to
    // its size that way (from the start it stops before the last byte).
    file->Seek(static_cast<s32>(target - file->Tell()), SEEK_ORIGIN_CURRENT);
    // Succeeds only if the file landed exactly on the target.
    return file->Tell() == target ? 0 : -1;
}

long cOggDecoder::TellCallback(void* source)
{
    return AsFile(source)->Tell();
}

int cOggDecoder::CloseCallback(void*)
{
    // Closing does nothing: the memory file belongs to m_memoryFile.
    return 0;
}

} // namespace quorbel::sound
