/*
 * Copies a ZIP archive appended to the program file out to a destination file.
 * ExtractAppendedArchive checks the last four bytes for kArchiveMagic and reads the 16-byte
 * trailer for the archive's start offset. It refuses a reparse point at the destination, then
 * streams the bytes through CopyRange into a cReplacementFile, which takes the destination's name
 * only on Commit. cFileHandle closes the program file on every exit, including the exceptions
 * thrown along the way, and DeleteExtractedArchive removes the result later under the same
 * reparse-point rule.
 */
#include "archive_extractor.h"

#include <algorithm>
#include <vector>

#include "core/exception.h"
#include "error_text.h"
#include "platform/windows/win_file_replacement.h"
#include "platform/windows/windows.h"

using quorbel::ThrowException;
using quorbel::u32;
using quorbel::u8;

namespace {

// Size of each read and write in CopyRange; a range of 150 KiB takes three passes of 64, 64 and 22
// KiB.
constexpr u32 kChunkSize = 64 * 1024;

// Closes a file handle when it goes out of scope.
class cFileHandle
{
public:
    explicit cFileHandle(HANDLE handle) : m_handle(handle) {}
    ~cFileHandle() { Close(); }
    cFileHandle(const cFileHandle&) = delete;
    cFileHandle& operator=(const cFileHandle&) = delete;

    // INVALID_HANDLE_VALUE is what a failed CreateFile returns, so a handle from a failed open is
    // never passed to CloseHandle.
    bool IsValid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_handle; }
    void Close()
    {
        if (IsValid())
            ::CloseHandle(m_handle);
        // Resetting the handle lets a second Close, or the destructor after an explicit Close, do
        // nothing.
        m_handle = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE m_handle;
};

// Seeks to an absolute offset and then reads exactly size bytes; a short read, as at the end of
// the file, counts as failure.
bool ReadAt(HANDLE file, u32 offset, void* buffer, u32 size)
{
    if (::SetFilePointer(file, static_cast<LONG>(offset), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
        return false;
    DWORD read = 0;
    return ::ReadFile(file, buffer, size, &read, nullptr) && read == size;
}

// Assembles a little-endian word: the bytes 01 02 03 04 give 0x04030201.
u32 Word(const u8* bytes)
{
    return static_cast<u32>(bytes[0]) | static_cast<u32>(bytes[1]) << 8 | static_cast<u32>(bytes[2]) << 16 |
           static_cast<u32>(bytes[3]) << 24;
}

// Streams the bytes from begin up to end into destination in kChunkSize pieces after a single
// seek, so each read continues from the file pointer the previous one left. Any failure throws,
// naming the program for reads and the destination's target for writes.
void CopyRange(HANDLE source, u32 begin, u32 end, winsub::cReplacementFile& destination,
               const std::string& programPath)
{
    std::vector<u8> chunk(kChunkSize);
    if (::SetFilePointer(source, static_cast<LONG>(begin), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
        ThrowException("cScreensaver::ExtractData : failed to read '%s': %s", ShortenedForMessage(programPath).c_str(),
                       LastErrorText().c_str());
    for (u32 position = begin; position < end;)
    {
        // The last chunk is cut to what remains, for example 10 bytes when position is 10 short of
        // end.
        const u32 size = std::min(kChunkSize, end - position);
        DWORD read = 0;
        const BOOL readOk = ::ReadFile(source, chunk.data(), size, &read, nullptr);
        // A ReadFile that succeeds but returns fewer bytes means the file ended before end, which
        // sets no system error, hence the fixed text.
        if (!readOk || read != size)
            ThrowException("cScreensaver::ExtractData : failed to read '%s': %s",
                           ShortenedForMessage(programPath).c_str(),
                           readOk ? "the file ended early" : LastErrorText().c_str());
        if (!destination.Write(chunk.data(), size))
            ThrowException("cScreensaver::ExtractData : failed to write '%s': %s",
                           ShortenedForMessage(destination.Target()).c_str(),
                           LastErrorText().c_str());
        position += size;
    }
}

} // namespace

bool ExtractAppendedArchive(const std::string& programPath, const std::string& destination)
{
    cFileHandle program(::CreateFile(programPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!program.IsValid())
        ThrowException("cScreensaver::ExtractData : failed to open '%s': %s", ShortenedForMessage(programPath).c_str(),
                       LastErrorText().c_str());

    const DWORD size = ::GetFileSize(program.Get(), nullptr);
    if (size == INVALID_FILE_SIZE)
        ThrowException("cScreensaver::ExtractData : failed to read '%s': %s", ShortenedForMessage(programPath).c_str(),
                       LastErrorText().c_str());
    u8 magic[4] = {};
    // A file too short to hold the magic, or one whose last four bytes differ from it, carries no
    // archive: false, with nothing created.
    if (size < sizeof(magic) || !ReadAt(program.Get(), size - sizeof(magic), magic, sizeof(magic)) ||
        Word(magic) != kArchiveMagic)
        return false;

    u8 trailer[kArchiveTrailerSize] = {};
    // Once the magic matches, a missing or unreadable trailer is an error rather than a plain
    // absence.
    if (size < kArchiveTrailerSize || !ReadAt(program.Get(), size - kArchiveTrailerSize, trailer, sizeof(trailer)))
        ThrowException("cScreensaver::ExtractData : '%s' is too short for its archive trailer",
                       ShortenedForMessage(programPath).c_str());
    // The third word of the trailer, bytes 8 to 11, is the archive's start.
    const u32 offset = Word(trailer + 8);
    // The archive must begin no later than the trailer; at offset size - 16 exactly, the copy is
    // only the trailer's first 12 bytes.
    if (offset > size - kArchiveTrailerSize)
        ThrowException("cScreensaver::ExtractData : invalid archive offset %u in '%s'",
                       offset, ShortenedForMessage(programPath).c_str());

    // A symbolic link at the destination is refused and left as it is.
    const DWORD attributes = ::GetFileAttributes(destination.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        ThrowException("cScreensaver::ExtractData : failed to create '%s': %s",
                       ShortenedForMessage(destination).c_str(),
                       ErrorText(ERROR_STOPPED_ON_SYMLINK).c_str());
    // The copy takes the destination's name only once it is whole; a file
    // left there by a run that was killed is replaced, any other name that
    // came in the meantime is not.
    winsub::cReplacementFile output(destination);
    if (!output.IsOpen())
        ThrowException("cScreensaver::ExtractData : failed to create '%s': %s",
                       ShortenedForMessage(destination).c_str(),
                       LastErrorText().c_str());
    // Copies from the offset up to, but not including, the magic, so the two reserved words and
    // the offset word go along with the archive.
    CopyRange(program.Get(), offset, size - sizeof(magic), output, programPath);
    // The flag tells Commit whether something already stood at the destination when this run
    // looked.
    if (!output.Commit(attributes != INVALID_FILE_ATTRIBUTES))
    {
        // Taken at once, before DeleteFile can overwrite the last error.
        const std::string reason = LastErrorText();
        // Renamed, but the folder could not be synced: the run has no archive.
        if (output.IsCommitted())
            ::DeleteFile(destination.c_str());
        ThrowException("cScreensaver::ExtractData : failed to write '%s': %s", ShortenedForMessage(destination).c_str(),
                       reason.c_str());
    }
    return true;
}

// Checks the attributes first so a reparse point at the path is reported rather than deleted; the
// last error is set by hand so callers reading it see why.
bool DeleteExtractedArchive(const std::string& path)
{
    const DWORD attributes = ::GetFileAttributes(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    {
        ::SetLastError(ERROR_STOPPED_ON_SYMLINK);
        return false;
    }
    // On failure DeleteFile leaves its own last error for the caller.
    return ::DeleteFile(path.c_str()) != FALSE;
}
