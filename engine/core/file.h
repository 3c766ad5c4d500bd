#pragma once

#include <memory>
#include <string>

#include "core/types.h"

namespace quorbel {

// Seek origins (same values as SEEK_SET, SEEK_CUR, SEEK_END).
enum eSeekOrigin : s32
{
    SEEK_ORIGIN_BEGIN = 0,
    SEEK_ORIGIN_CURRENT = 1,
    SEEK_ORIGIN_END = 2,
};

// A disk file, a memory block or an archive member. Strings are stored as a
// u32 little-endian length followed by the bytes, without terminator.
// Every operation on a closed file returns 0 (or -1 where noted) and does nothing.
class IFile
{
public:
    virtual ~IFile() = default;

    // Destroys the object.
    virtual void Release() = 0;
    virtual const char* GetName() = 0;

    // Throws cException where the file cannot seek that way (archive members).
    virtual void Seek(s32 offset, s32 origin) = 0;
    // Returns the number of whole items read (0 on error or a null buffer).
    virtual u32 Read(void* buffer, u32 size, u32 count) = 0;
    // False when closed; throws cException on a length beyond the file's end.
    virtual bool ReadString(std::string& text) = 0;

    // Returns the number of whole items written.
    virtual u32 Write(const void* buffer, u32 size, u32 count) = 0;
    virtual bool WriteString(const std::string& text) = 0;
    // Formats (4096 characters at most) and writes; returns the bytes written.
    virtual u32 Printf(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
    // Writes the text (a memory file also writes its terminator); returns the bytes written.
    virtual u32 Print(const char* text) = 0;

    // Little-endian values; missing bytes at the end read as 0; -1 when closed.
    virtual s32 ReadInt() = 0;
    virtual s16 ReadShort() = 0;

    // Position, -1 when closed.
    virtual s32 Tell() = 0;
    virtual bool IsOpen() = 0;
    virtual u32 GetSize() = 0;
    virtual void Flush() = 0;
    // The stream, archive handle or data pointer behind the file.
    virtual void* GetHandle() = 0;

    // The whole content (GetSize() bytes from the start); the position is
    // kept. Null when the file is closed.
    virtual std::unique_ptr<u8[]> ReadAll() = 0;

    // Closes the file: 0 when everything written reached it, else the system
    // error number (errno) of the first write, flush or close that failed.
    // Memory blocks and archive members give 0.
    virtual s32 Close() = 0;
};

// Owning pointer that calls Release.
struct sFileReleaser
{
    void operator()(IFile* file) const
    {
        if (file)
            file->Release();
    }
};
using tFilePtr = std::unique_ptr<IFile, sFileReleaser>;

} // namespace quorbel
