#pragma once

#include "video/texture_loader.h"

namespace quorbel::video {

// Truevision TGA: raw 16, 24 and 32-bit images and run-length 24 and 32-bit
// images. Rows are taken in file order.
class cTGATexture2DLoader final : public ITexture2DLoader
{
public:
    // The process-wide loader the renderer registers.
    static cTGATexture2DLoader& Instance();

    int GetType() override { return 1; }
    std::string GetExtension() override { return ".tga"; }
    void LoadTexture(IFile* file, u8** pixels, u32* width, u32* height, u32* bytesPerPixel, u32* mipCount,
                     u32* compression) override;
};

} // namespace quorbel::video
