#pragma once

#include "video/texture_loader.h"

namespace quorbel::video {

// DirectDraw surfaces with DXT1, DXT3 or DXT5 data, mip levels included.
class cDDSTexture2DLoader final : public ITexture2DLoader
{
public:
    static cDDSTexture2DLoader& Instance();

    int GetType() override { return 1; }
    std::string GetExtension() override { return ".dds"; }
    void LoadTexture(IFile* file, u8** pixels, u32* width, u32* height, u32* bytesPerPixel, u32* mipCount,
                     u32* compression) override;
};

// DXT cube maps: each face present in the file is returned with its levels.
class cDDSTextureCubeLoader final : public ITextureCubeLoader
{
public:
    static cDDSTextureCubeLoader& Instance();

    int GetType() override { return 0; }
    std::string GetExtension() override { return ".dds"; }
    void LoadTextureCube(IFile* file, u8* faces[6], u32* size, u32* bytesPerPixel, u32* mipCount,
                         u32* compression) override;
};

} // namespace quorbel::video
