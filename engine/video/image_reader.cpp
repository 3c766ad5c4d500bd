/*
 * Wraps an IFile for the image loaders so that short reads, oversized images and failed
 * allocations end in a thrown exception prefixed with the origin text. Read and Skip check
 * Remaining through Require first, so a file that is too short fails before any bytes are
 * consumed.
 */
#include "video/image_reader.h"

#include <algorithm>
#include <new>

#include "core/exception.h"
#include "core/file.h"

namespace quorbel::video {

cImageReader::cImageReader(IFile* file, const char* origin) : m_file(file), m_origin(origin)
{
    if (!file || !file->IsOpen())
        Fail("file is not open");
}

void cImageReader::Fail(const char* text)
{
    ThrowException("%s : %s", m_origin, text);
}

void cImageReader::Read(void* buffer, u64 bytes)
{
    Require(bytes);
    // The u32 cast cannot cut the count short: Require has already refused anything above
    // Remaining, which never exceeds a u32.
    if (bytes != 0 && m_file->Read(buffer, 1, static_cast<u32>(bytes)) != bytes)
        Fail("unexpected end of file");
}

void cImageReader::Skip(u64 bytes)
{
    u8 scratch[256];
    Require(bytes);
    while (bytes > 0) {
        // E.g. 600 bytes are read as 256, 256 and 88.
        const u64 chunk = std::min<u64>(bytes, sizeof scratch);
        Read(scratch, chunk);
        bytes -= chunk;
    }
}

u64 cImageReader::Remaining()
{
    const s32 position = m_file->Tell();
    const u32 size = m_file->GetSize();
    // A negative or past-the-end position reports 0 bytes left, so any nonzero Require fails.
    if (position < 0 || static_cast<u32>(position) > size)
        return 0;
    return size - static_cast<u32>(position);
}

void cImageReader::Require(u64 bytes)
{
    if (bytes > Remaining())
        Fail("unexpected end of file");
}

void cImageReader::CheckSize(u32 width, u32 height)
{
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide)
        ThrowException("%s : invalid image size %ux%u", m_origin, width, height);
}

std::unique_ptr<u8[]> cImageReader::Allocate(u64 bytes, const char* failure)
{
    // Sizes that do not fit in 32 bits are refused without trying the allocation.
    u8* block = bytes <= 0xFFFFFFFFu ? new (std::nothrow) u8[bytes] : nullptr;
    if (!block)
        ThrowException("%s", failure);
    return std::unique_ptr<u8[]>(block);
}

} // namespace quorbel::video
