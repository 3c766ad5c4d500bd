#pragma once

#include <string>

#include "core/types.h"

namespace quorbel {
class IFile;
}

namespace quorbel::scene {

// Checked little-endian reads of a terrain file: every read must fit in the
// bytes left, else cException naming the file and what was being read.
class cTerrainFileReader
{
public:
    explicit cTerrainFileReader(IFile* file);

    s32 ReadInt(const char* what);
    f32 ReadFloat(const char* what);
    u8 ReadByte(const char* what);
    // count x size bytes into the buffer.
    void ReadBytes(void* buffer, u64 count, u64 size, const char* what);
    // A u32 length and that many bytes.
    std::string ReadString(const char* what);
    // A side read as an i32, checked to lie in [low, high] and to be a power
    // of two when asked; 0 is allowed when `low` is 0.
    u32 ReadSide(const char* what, u32 low, u32 high, bool powerOfTwo);
    // Throws unless count x size bytes are left.
    void Require(u64 count, u64 size, const char* what) const;
    u64 Remaining() const;
    [[noreturn]] void Fail(const char* format, const char* what) const;
    const char* GetName() const;

private:
    IFile* m_file;
};

} // namespace quorbel::scene
