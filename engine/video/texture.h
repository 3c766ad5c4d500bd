#pragma once

#include <string>
#include <vector>

#include "core/types.h"

namespace quorbel::video {

// A texture that can be bound on a sampler stage.
class ITexture
{
public:
    virtual ~ITexture() = default;
    virtual ITexture* AddRef() = 0;
    virtual void Release() = 0;
    virtual void SetFiltration(int filtration) = 0;
    virtual void SetAnisotropy(int anisotropy) = 0;
    virtual void SetReserved(int value) = 0;
    virtual void SetClamp(int clamp) = 0;
    virtual int GetType() = 0;
    virtual int GetFiltration() = 0;
    virtual int GetAnisotropy() = 0;
    virtual int GetReserved() = 0;
    virtual int GetClamp() = 0;
    virtual int GetReservedQuery() = 0;
    virtual const std::string& GetName() = 0;
};

class ITexture2D : public ITexture
{
public:
    virtual u32 GetWidth() = 0;
    virtual u32 GetHeight() = 0;
    // Replaces a rectangle of the top level with pixels of the texture's own
    // layout (bytes per pixel, R, G, B (, A)); false outside the texture.
    virtual bool UpdateData(u32 x, u32 y, u32 width, u32 height, const u8* pixels) = 0;
    // The top level on the device: uncompressed as width x height pixels of
    // the texture's bytes per pixel (R, G, B (, A)), DXT data as stored in a file.
    // Rows come in the device's order, first the row that v = 0 samples: the
    // bottom of a loaded or memory image (images are kept bottom-up), the top
    // of what was drawn into a render target.
    virtual bool ReadData(std::vector<u8>& pixels) = 0;
    // Uploads the image; throws cException on failure.
    virtual void Create() = 0;
    virtual void Bind(int stage) = 0;
    virtual u32 GetMemoryUsage() = 0;
};

// Cube textures: none exists in this renderer; the type keeps the slot.
class ITextureCube : public ITexture
{
};

} // namespace quorbel::video
