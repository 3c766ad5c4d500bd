#pragma once

#include <string>

#include "core/types.h"

namespace quorbel {
class IFile;
}

namespace quorbel::video {

// Decodes one image file format, chosen by extension (dot included).
class ITexture2DLoader
{
public:
    virtual ~ITexture2DLoader() = default;
    virtual int GetType() = 0; // 1
    virtual std::string GetExtension() = 0;
    virtual void LoadTexture(IFile* file, u8** pixels, u32* width, u32* height, u32* bytesPerPixel, u32* mipCount,
                             u32* compression) = 0;
};

class ITextureCubeLoader
{
public:
    virtual ~ITextureCubeLoader() = default;
    virtual int GetType() = 0; // 0
    virtual std::string GetExtension() = 0;
    // Faces +X, -X, +Y, -Y, +Z, -Z; a missing face is null.
    virtual void LoadTextureCube(IFile* file, u8* faces[6], u32* size, u32* bytesPerPixel, u32* mipCount,
                                 u32* compression) = 0;
};

} // namespace quorbel::video
