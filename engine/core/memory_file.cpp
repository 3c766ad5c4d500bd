/*
 * Implements a file interface over a memory block that the caller owns. Open attaches the block
 * and resets the position, and Read, Write and Print never pass its end, because Copyable bounds
 * each copy and Seek clamps the position. Close only drops the pointer and frees nothing. While no
 * block is attached, most calls return 0, -1 or null, or do nothing.
 */
#include "core/memory_file.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/exception.h"

namespace quorbel {

void cMemoryFile::Open(void* data, u32 size)
{
    if (!data)
        ThrowException("cMemoryFile::Open : NULL pointer");
    m_data = static_cast<u8*>(data);
    m_size = size;
    m_position = 0;
}

s32 cMemoryFile::Close()
{
    m_data = nullptr;
    m_size = 0;
    m_position = 0;
    return 0;
}

void cMemoryFile::Seek(s32 offset, s32 origin)
{
    if (!m_data)
        return;
    s64 target = 0;
    switch (origin) {
    // With size 10, offset 20 gives 9. With size 0, size - 1 is -1, and the clamp below lifts it
    // to 0.
    case SEEK_ORIGIN_BEGIN: target = std::min<s64>(offset, s64(m_size) - 1); break;
    case SEEK_ORIGIN_CURRENT: target = s64(m_position) + offset; break;
    case SEEK_ORIGIN_END: target = s64(m_position) - offset; break;
    default: return;
    }
    m_position = static_cast<u32>(std::clamp<s64>(target, 0, m_size));
}

// Bytes of size x count that fit between the position and the end.
u32 cMemoryFile::Copyable(u32 size, u32 count) const
{
    // The product is taken in 64 bits so size times count cannot wrap. The result is at most
    // m_size - m_position, which cannot underflow because the position stays within [0, size].
    const u64 wanted = static_cast<u64>(size) * count;
    return static_cast<u32>(std::min<u64>(wanted, m_size - m_position));
}

u32 cMemoryFile::Read(void* buffer, u32 size, u32 count)
{
    if (!m_data || !buffer || size == 0)
        return 0;
    const u32 bytes = Copyable(size, count);
    // This can copy part of the last item when fewer bytes remain.
    std::memcpy(buffer, m_data + m_position, bytes);
    m_position += bytes;
    return bytes;
}

u32 cMemoryFile::Write(const void* buffer, u32 size, u32 count)
{
    if (!m_data || !buffer || size == 0)
        return 0;
    const u32 bytes = Copyable(size, count);
    std::memmove(m_data + m_position, buffer, bytes);
    m_position += bytes;
    // Unlike Read, this counts whole items, so 7 bytes written with size 2 report 3.
    return bytes / size;
}

u32 cMemoryFile::Print(const char* text)
{
    if (!m_data || !text)
        return 0;
    return Write(text, 1, static_cast<u32>(std::strlen(text)) + 1);
}

std::unique_ptr<u8[]> cMemoryFile::ReadAll()
{
    if (!m_data)
        return nullptr;
    // At least one byte is allocated, so an empty block still gives a non-null, zeroed buffer.
    std::unique_ptr<u8[]> copy(new (std::nothrow) u8[m_size > 0 ? m_size : 1]());
    if (!copy)
        ThrowException("cMemoryFile::ReadAll : failed to allocate memory");
    std::memcpy(copy.get(), m_data, m_size);
    return copy;
}

s32 cMemoryFile::Tell()
{
    return m_data ? static_cast<s32>(m_position) : -1;
}

} // namespace quorbel
