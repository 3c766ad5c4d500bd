#pragma once

#include <d3d9.h>

#include "video/common_texture.h"
#include "video/renderer_types.h"

namespace quorbel::video {

class cCommonRenderer;

// Sampler settings last sent per stage; 4 in minMag stands for anisotropic.
struct sTextureStageCache
{
    u32 minMag = 4;
    u32 mip = 4;
    u32 anisotropy = 0;
    u32 clamp = 0;
};

// One entry per texture stage, shared by every texture (one device at a time).
extern sTextureStageCache g_TextureStageCache[kTextureStages];
// Back to the initial contents; a new device starts from its own defaults.
void ResetTextureStageCache();

// Flips one DXT1 or DXT3 level of w x h pixels upside down in place, the
// padding rows of a level under 4 rows high staying below the picture. The
// height must be a multiple of 4 or at most 4; other heights and other
// compressions throw.
void FlipDXTLevel(u8* data, u32 width, u32 height, u32 compression);

// A 2D texture in the managed pool of a Direct3D 9 device.
class cDirect3D9Texture2D final : public cCommonTexture2D
{
public:
    cDirect3D9Texture2D(const char* name, IDirect3DDevice9* device, cCommonRenderer* renderer);
    ~cDirect3D9Texture2D() override;

    bool UpdateData(u32 x, u32 y, u32 width, u32 height, const u8* pixels) override;
    bool ReadData(std::vector<u8>& pixels) override;
    void Create() override;
    void Bind(int stage) override;

    IDirect3DTexture9* GetD3DTexture() const { return m_texture; }

protected:
    void OnDestroy() override;

private:
    // Top levels a compressed image leaves out at the renderer's quality.
    u32 LevelsToSkip() const;
    void UploadLevels(u8* data, u32 skip);
    // A DXT1 or DXT3 image with an uploaded level whose rows cannot be
    // flipped block by block (a height above 4 that is not a multiple of 4)
    // goes to the device decoded, every level of it.
    bool MustDecodeDXT(u32 skip) const;
    void UploadDecodedLevels(u32 skip);
    void CopyLevel(u32 deviceLevel, const u8* data, u32 rowBytes, u32 rows);
    void SendSamplerStates(int stage);

    IDirect3DDevice9* m_device;
    cCommonRenderer* m_renderer;
    IDirect3DTexture9* m_texture = nullptr;
    // UpdateData stores 4-byte pixels without exchanging red and blue;
    // ReadData then returns them as they were given.
    bool m_storedAsGiven = false;
    // A DXT image uploaded as 4-byte pixels.
    bool m_decodedDXT = false;
};

} // namespace quorbel::video
