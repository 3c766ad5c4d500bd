#pragma once

#include <memory>

#include "core/types.h"

namespace quorbel {
class IFile;
}

namespace quorbel::video {

// Largest width or height a loader accepts.
constexpr u32 kMaxImageSide = 16384;

// Reads an image file for a loader; every failure throws cException with the
// loader's origin ("cTGATexture2DLoader::LoadTexture") in front.
class cImageReader
{
public:
    cImageReader(IFile* file, const char* origin);

    // Exactly that many bytes, or "unexpected end of file".
    void Read(void* buffer, u64 bytes);
    void Skip(u64 bytes);
    // Bytes between the position and the end of the file.
    u64 Remaining();
    // Throws "unexpected end of file" when fewer bytes are left.
    void Require(u64 bytes);
    // Throws "invalid image size" for zero or oversized sides.
    void CheckSize(u32 width, u32 height);
    // A buffer of that size; null from the allocator throws the given text.
    std::unique_ptr<u8[]> Allocate(u64 bytes, const char* failure);

    [[noreturn]] void Fail(const char* text);

private:
    IFile* m_file;
    const char* m_origin;
};

} // namespace quorbel::video
