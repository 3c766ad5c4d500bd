/*
 * IFile helpers built only on Read, Write, Seek, Tell and GetSize. Strings are stored as a 4-byte
 * little-endian length followed by that many bytes. Integers are read little-endian byte by byte,
 * so the result does not depend on the host's byte order.
 */
#include "core/common_file.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/exception.h"

namespace quorbel {

namespace {

constexpr int kMaxText = 4096;

} // namespace

u32 cCommonFile::Remaining()
{
    const s32 position = Tell();
    const u32 size = GetSize();
    // A negative Tell or a position at or past the end gives 0.
    if (position < 0 || static_cast<u32>(position) >= size)
        return 0;
    return size - static_cast<u32>(position);
}

bool cCommonFile::ReadString(std::string& text)
{
    if (!IsOpen())
        return false;
    u8 bytes[4] = {};
    if (Read(bytes, 1, 4) != 4)
        ThrowException("%s::ReadString : unexpected end of file in '%s'", m_className, GetName());
    // Bytes 05 00 00 00 give a length of 5. The top byte is widened to u32 before the shift, so it
    // never shifts into an int's sign bit.
    const u32 length = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<u32>(bytes[3]) << 24);
    // The length is checked against what is left in the file before anything is allocated, so a
    // damaged length fails here instead of asking for a huge buffer.
    if (length > Remaining())
        ThrowException("%s::ReadString : string length %u is beyond the end of '%s'", m_className, length, GetName());

    std::string value;
    try {
        value.resize(length);
    } catch (const std::bad_alloc&) {
        ThrowException("%s::ReadString : failed to allocate memory", m_className);
    }
    if (length > 0 && Read(value.data(), 1, length) != length)
        ThrowException("%s::ReadString : unexpected end of file in '%s'", m_className, GetName());
    // The caller's string changes only after the whole read has succeeded.
    text = std::move(value);
    return true;
}

bool cCommonFile::WriteString(const std::string& text)
{
    if (!IsOpen())
        return false;
    const u32 length = static_cast<u32>(text.size());
    const u8 bytes[4] = {static_cast<u8>(length), static_cast<u8>(length >> 8), static_cast<u8>(length >> 16),
                         static_cast<u8>(length >> 24)};
    if (Write(bytes, 4, 1) != 1)
        return false;
    // An empty string writes only its zero length.
    return length == 0 || Write(text.data(), length, 1) == 1;
}

u32 cCommonFile::Printf(const char* format, ...)
{
    if (!IsOpen() || !format)
        return 0;
    char text[kMaxText];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (length < 0)
        return 0;
    // vsnprintf cuts the text to 4095 characters plus the terminator, so strlen gives the written
    // length even when length reports more.
    return WriteText(text, static_cast<u32>(std::strlen(text)));
}

u32 cCommonFile::WriteText(const char* text, u32 length)
{
    return Write(text, 1, length);
}

s32 cCommonFile::ReadInt()
{
    if (!IsOpen())
        return -1;
    u8 bytes[4] = {};
    Read(bytes, 1, 4);
    return static_cast<s32>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<u32>(bytes[3]) << 24));
}

s16 cCommonFile::ReadShort()
{
    if (!IsOpen())
        return -1;
    u8 bytes[2] = {};
    Read(bytes, 1, 2);
    // Bytes FE FF read as -2.
    return static_cast<s16>(bytes[0] | (bytes[1] << 8));
}

std::unique_ptr<u8[]> cCommonFile::ReadAll()
{
    if (!IsOpen())
        return nullptr;
    const s32 position = Tell();
    const u32 size = GetSize();
    // Allocating at least one zeroed byte gives an empty file a non-null buffer; the size itself
    // comes from GetSize.
    std::unique_ptr<u8[]> buffer(new (std::nothrow) u8[size > 0 ? size : 1]());
    if (!buffer)
        ThrowException("%s::ReadAll : failed to allocate memory", m_className);
    Seek(0, SEEK_ORIGIN_BEGIN);
    Read(buffer.get(), 1, size);
    // The caller's position is restored after the whole-file read.
    Seek(position, SEEK_ORIGIN_BEGIN);
    return buffer;
}

} // namespace quorbel
