#pragma once

#include <string>
#include <vector>

#include <vorbis/vorbisfile.h>

#include "core/file.h"
#include "core/types.h"

namespace quorbel {
class IFileSystem;
}

namespace quorbel::sound {

// What one Read produced: the bytes decoded, whether the stream ended (or
// failed) before the request was filled.
struct sOggReadResult
{
    u32 bytes = 0;
    bool endOfStream = false;
    bool failed = false;
};

// An Ogg Vorbis file decoded from an in-memory copy to 16-bit signed
// little-endian samples. The decoder reads the copy through an IFile.
class cOggDecoder
{
public:
    cOggDecoder() = default;
    ~cOggDecoder();
    cOggDecoder(const cOggDecoder&) = delete;
    cOggDecoder& operator=(const cOggDecoder&) = delete;

    // Reads the file whole through the file system and opens the decoder on
    // the copy. Throws cException with the loader's texts.
    void Open(IFileSystem* fileSystem, const char* fileName);

    int GetChannels() const { return m_channels; }
    long GetSampleRate() const { return m_sampleRate; }
    // Decoded size of the whole stream in bytes; negative when unknown.
    s64 GetTotalBytes();

    // Decodes into the buffer until it is full or the stream ends; never
    // writes past `size` bytes. Holes in the stream are skipped; any other
    // decoder error ends the read with a log line.
    sOggReadResult Read(u8* buffer, u32 size);
    // Back to the first sample.
    bool Rewind();

private:
    static size_t ReadCallback(void* buffer, size_t size, size_t count, void* source);
    static int SeekCallback(void* source, ogg_int64_t offset, int origin);
    static long TellCallback(void* source);
    static int CloseCallback(void* source);

    void ReadWhole(IFileSystem* fileSystem, const char* fileName);

    std::string m_fileName;
    std::vector<u8> m_data;
    tFilePtr m_memoryFile;
    OggVorbis_File m_vorbis{};
    bool m_open = false;
    int m_channels = 0;
    long m_sampleRate = 0;
};

} // namespace quorbel::sound
