#pragma once

#include "video/texture_loader.h"

namespace quorbel::video {

// Baseline and progressive JPEG through libjpeg, read through IFile. Colour
// and grayscale images come out as 3-byte R, G, B pixels, rows bottom-up.
class cJPGTexture2DLoader final : public ITexture2DLoader
{
public:
    static cJPGTexture2DLoader& Instance();

    int GetType() override { return 1; }
    std::string GetExtension() override { return ".jpg"; }
    void LoadTexture(IFile* file, u8** pixels, u32* width, u32* height, u32* bytesPerPixel, u32* mipCount,
                     u32* compression) override;
};

} // namespace quorbel::video
