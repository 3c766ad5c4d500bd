#pragma once
// Runs a 2D texture loader over an input as the renderer's registry does, then
// reads every byte the result claims to hold, as the upload would.

#include <cstdlib>

#include "fuzz_support.h"
#include "video/image_data.h"
#include "video/texture_loader.h"

namespace fuzz {

// Bytes of the levels an image claims: max(mipCount, 1) levels.
inline u64 ClaimedBytes(const video::sImageData& image)
{
    u64 bytes = 0;
    u32 width = image.width, height = image.height;
    for (u32 level = 0; level < (image.mipCount ? image.mipCount : 1); ++level) {
        bytes += video::ImageLevelBytes(image.compression, width, height, image.bytesPerPixel);
        width = video::NextLevelSize(width);
        height = video::NextLevelSize(height);
    }
    return bytes;
}

// A loaded image must hold every byte it claims; reading them lets the
// address checker catch a buffer that is shorter.
inline void CheckImage(const video::sImageData& image)
{
    if (!image.pixels || image.width == 0 || image.height == 0)
        std::abort();
    if (image.compression == video::COMPRESSION_NONE && image.bytesPerPixel != 3 && image.bytesPerPixel != 4)
        std::abort();
    const u64 bytes = ClaimedBytes(image);
    volatile u8 sum = 0;
    for (u64 i = 0; i < bytes; ++i)
        sum = static_cast<u8>(sum + image.pixels[i]);
}

inline void LoadImage(video::ITexture2DLoader& loader, const char* name, const uint8_t* data, size_t size)
{
    cFuzzFiles& files = cFuzzFiles::Get();
    files.Write(name, data, size);
    tFilePtr file = files.Open(name);
    if (!file)
        return;
    video::sImageData image;
    bool loaded = false;
    Refusable([&] {
        loader.LoadTexture(file.get(), &image.pixels, &image.width, &image.height, &image.bytesPerPixel,
                           &image.mipCount, &image.compression);
        loaded = true;
    });
    if (loaded)
        CheckImage(image);
    delete[] image.pixels;
}

} // namespace fuzz
