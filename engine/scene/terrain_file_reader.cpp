/*
 * Reads a terrain file through an IFile as checked little-endian values, strings and raw byte
 * runs, independent of the host's byte order. Every read first calls Require, which compares the
 * request with Remaining (size minus Tell). A read that cannot fit, a short Read or an
 * out-of-range side throws through Fail or ThrowException with the file name and the caller's
 * label.
 */
#include "scene/terrain_file_reader.h"

#include <cstring>

#include "core/exception.h"
#include "core/file.h"

namespace quorbel::scene {

cTerrainFileReader::cTerrainFileReader(IFile* file) : m_file(file)
{
}

const char* cTerrainFileReader::GetName() const
{
    const char* name = m_file->GetName();
    // A null name becomes "", so the error format never receives a null string.
    return name ? name : "";
}

void cTerrainFileReader::Fail(const char* format, const char* what) const
{
    ThrowException(format, GetName(), what);
}

u64 cTerrainFileReader::Remaining() const
{
    const s32 position = m_file->Tell();
    const u64 size = m_file->GetSize();
    // A negative Tell or a position past the end counts as nothing left, so any nonzero Require
    // then fails.
    if (position < 0 || static_cast<u64>(position) > size)
        return 0;
    return size - static_cast<u64>(position);
}

void cTerrainFileReader::Require(u64 count, u64 size, const char* what) const
{
    // Both factors are below 2^32, so the product cannot overflow.
    if (count * size > Remaining())
        Fail("'%s' : the file ends inside the %s", what);
}

void cTerrainFileReader::ReadBytes(void* buffer, u64 count, u64 size, const char* what)
{
    Require(count, size, what);
    const u64 bytes = count * size;
    // Read is asked for single bytes, so a short read shows up as a count below `bytes`; a
    // zero-byte request skips the call.
    if (bytes > 0 && m_file->Read(buffer, 1, static_cast<u32>(bytes)) != bytes)
        Fail("'%s' : failed to read the %s", what);
}

s32 cTerrainFileReader::ReadInt(const char* what)
{
    u8 bytes[4];
    ReadBytes(bytes, 1, 4, what);
    // Byte 0 is the lowest, so 01 00 00 80 gives 0x80000001, a negative s32.
    return static_cast<s32>(static_cast<u32>(bytes[0]) | static_cast<u32>(bytes[1]) << 8 |
                            static_cast<u32>(bytes[2]) << 16 | static_cast<u32>(bytes[3]) << 24);
}

f32 cTerrainFileReader::ReadFloat(const char* what)
{
    const u32 bits = static_cast<u32>(ReadInt(what));
    f32 value;
    // memcpy reinterprets the 32 bits as a float without breaking aliasing rules.
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

u8 cTerrainFileReader::ReadByte(const char* what)
{
    u8 value = 0;
    ReadBytes(&value, 1, 1, what);
    return value;
}

std::string cTerrainFileReader::ReadString(const char* what)
{
    const u32 length = static_cast<u32>(ReadInt(what));
    // Checked before the string is allocated, so a huge length in a short file throws instead of
    // reserving memory.
    Require(length, 1, what);
    std::string text(length, '\0');
    ReadBytes(text.data(), length, 1, what);
    return text;
}

u32 cTerrainFileReader::ReadSide(const char* what, u32 low, u32 high, bool powerOfTwo)
{
    const s32 value = ReadInt(what);
    const u32 side = static_cast<u32>(value);
    // Testing the signed value first rejects negatives. `side & (side - 1)` is 0 only for powers
    // of two and 0, so 64 passes and 48 (48 & 47 = 32) fails.
    if (value < 0 || side < low || side > high || (powerOfTwo && (side & (side - 1)) != 0))
        ThrowException("'%s' : invalid %s %d", GetName(), what, value);
    return side;
}

} // namespace quorbel::scene
