/*
 * Turns an sImageData into a managed Direct3D 9 texture and binds it to fixed-function stages.
 * Create picks the device format, drops top mip levels of compressed images at the renderer's
 * quality, and uploads each level in one of three ways: as raw DXT blocks flipped upside down in
 * place; as decoded 4-byte pixels when some uploaded level's height keeps whole blocks from
 * flipping; or as uncompressed pixels reordered to B, G, R, A. UpdateData and ReadData patch and
 * read back level 0, relying on the m_storedAsGiven and m_decodedDXT flags that Create sets. Bind
 * goes through SendSamplerStates, which skips any sampler call already recorded for that stage in
 * g_TextureStageCache.
 */
#include "video/d3d9/direct3d9_texture.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/exception.h"
#include "video/common_renderer.h"
#include "video/d3d9/direct3d9_error.h"
#include "video/dxt_decoder.h"

namespace quorbel::video {

// Each entry starts with minMag and mip at 4, which no filtration index from 0 to 3 equals, so the
// first non-anisotropic Bind on a stage sends its min and mag filters.
sTextureStageCache g_TextureStageCache[kTextureStages];

void ResetTextureStageCache()
{
    for (sTextureStageCache& entry : g_TextureStageCache)
        entry = sTextureStageCache{};
}

namespace {

// Indexed by filtration 0 to 3: even values give point and odd values linear min and mag
// filtering; values 2 and 3 also choose a mip filter in SendSamplerStates.
constexpr DWORD kMinMagFilter[4] = {D3DTEXF_POINT, D3DTEXF_LINEAR, D3DTEXF_POINT, D3DTEXF_LINEAR};
// Indexed by the clamp value: 0 wraps, 1 and 2 clamp, and SendSamplerStates falls back to wrap for
// anything outside 0 to 2.
constexpr DWORD kAddress[3] = {D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP};

// Reverses the first `rows` pixel rows inside every block of a block row:
// DXT1 keeps one index byte a row (bytes 4 to 7); DXT3 puts four 16-bit alpha
// rows before such a colour block.
void FlipBlockRow(u8* row, u32 blocks, u32 compression, u32 rows)
{
    const u32 blockBytes = DXTBlockBytes(compression);
    for (u32 i = 0; i < blocks; ++i) {
        u8* block = row + u64(i) * blockBytes;
        if (compression == COMPRESSION_DXT3) {
            // Exchanges 2-byte alpha rows r and rows-1-r; with rows 4 that swaps rows 0 and 3 and
            // rows 1 and 2, and with rows 2 only rows 0 and 1.
            for (u32 r = 0; r < rows / 2; ++r)
                std::swap_ranges(block + 2 * r, block + 2 * r + 2, block + 2 * (rows - 1 - r));
            // In DXT3 the colour block follows the 8 alpha bytes, so its index bytes are bytes 12
            // to 15 of the whole block.
            block += 8;
        }
        std::reverse(block + 4, block + 4 + rows);
    }
}

// Whole blocks hold the rows of a level upside down only when its height is
// a multiple of 4 or it has one block row; other levels are decoded.
bool FlipsBlockByBlock(u32 height)
{
    // Height 6 fails the test: its two block rows hold 4 and 2 real pixel rows, so exchanging
    // whole block rows would leave the 2 real rows in the wrong place.
    return height <= 4 || height % 4 == 0;
}

// Maps compression and pixel size to a device format; 3-byte pixels still get 4-byte X8R8G8B8
// texels, matching the 4-byte output of ToDevicePixels.
D3DFORMAT FormatOf(const sImageData& image)
{
    switch (image.compression) {
    case COMPRESSION_DXT1:
        return D3DFMT_DXT1;
    case COMPRESSION_DXT3:
        return D3DFMT_DXT3;
    case COMPRESSION_DXT5:
        return D3DFMT_DXT5;
    case COMPRESSION_NONE:
        if (image.bytesPerPixel == 3)
            return D3DFMT_X8R8G8B8;
        if (image.bytesPerPixel == 4)
            return D3DFMT_A8R8G8B8;
        ThrowException("cDirect3D9Texture2D::Create : unsupported pixel size %u", image.bytesPerPixel);
    default:
        ThrowException("cDirect3D9Texture2D::Create : unknown compression %u", image.compression);
    }
}

// R, G, B (, A) pixels to the device's B, G, R, A words (alpha 255 for 3 bytes).
std::unique_ptr<u8[]> ToDevicePixels(const u8* pixels, u64 count, u32 bytesPerPixel)
{
    // The output is always 4 bytes a pixel whatever the input size. Example: input bytes 10, 20,
    // 30 become 30, 20, 10, 255.
    auto out = std::make_unique<u8[]>(count * 4);
    for (u64 i = 0; i < count; ++i) {
        const u8* in = pixels + i * bytesPerPixel;
        u8* to = &out[i * 4];
        to[0] = in[2];
        to[1] = in[1];
        to[2] = in[0];
        to[3] = bytesPerPixel == 4 ? in[3] : 255;
    }
    return out;
}

} // namespace

void FlipDXTLevel(u8* data, u32 width, u32 height, u32 compression)
{
    if (compression != COMPRESSION_DXT1 && compression != COMPRESSION_DXT3)
        ThrowException("SwapDXT1 : unhandled compression");
    if (!FlipsBlockByBlock(height))
        ThrowException("FlipDXTLevel : %u rows do not fill whole blocks", height);
    // Sizes round up to whole blocks: a width of 10 gives 3 block columns.
    const u32 blocks = (width + 3) / 4;
    const u32 rows = (height + 3) / 4;
    const u32 rowBytes = blocks * DXTBlockBytes(compression);
    // A level under 4 rows high reverses only its real rows inside each block: height 2 swaps
    // index bytes 4 and 5 and leaves the padding rows 6 and 7 below.
    const u32 pixelRows = std::min(height, 4u);
    // Walks block rows from both ends toward the middle: with 5 rows, k runs from 0 to 2, and
    // middle row 2 is flipped only inside its blocks.
    for (u32 k = 0; k < (rows + 1) / 2; ++k) {
        u8* top = data + u64(k) * rowBytes;
        u8* bottom = data + u64(rows - 1 - k) * rowBytes;
        FlipBlockRow(top, blocks, compression, pixelRows);
        // The middle row of an odd count meets itself, and flipping it a second time would undo
        // the first flip.
        if (bottom == top)
            continue;
        FlipBlockRow(bottom, blocks, compression, pixelRows);
        std::swap_ranges(top, top + rowBytes, bottom);
    }
}

cDirect3D9Texture2D::cDirect3D9Texture2D(const char* name, IDirect3DDevice9* device, cCommonRenderer* renderer)
    : cCommonTexture2D(name), m_device(device), m_renderer(renderer)
{
}

// Releases the reference that CreateTexture returned; m_texture stays null when Create never ran
// or failed.
cDirect3D9Texture2D::~cDirect3D9Texture2D()
{
    if (m_texture)
        m_texture->Release();
}

// Lets the renderer drop its record of this texture; nothing is done when no renderer was given.
void cDirect3D9Texture2D::OnDestroy()
{
    if (m_renderer)
        m_renderer->ForgetResource(this);
}

u32 cDirect3D9Texture2D::LevelsToSkip() const
{
    const sImageData& image = GetImageData();
    // Only DXT images, which have a nonzero block size, lose levels, and only when a renderer is
    // present to give the quality.
    if (DXTBlockBytes(image.compression) == 0 || !m_renderer)
        return 0;
    const int quality = m_renderer->GetTextureQuality();
    const u32 levels = image.mipCount > 0 ? image.mipCount : 1;
    // Always keeps at least the last level: with quality 3 and 2 levels, min(3, 1) skips 1, and an
    // image with mipCount 0 or 1 never skips.
    return quality > 0 ? std::min<u32>(static_cast<u32>(quality), levels - 1) : 0;
}

void cDirect3D9Texture2D::Create()
{
    sImageData& image = GetImageData();
    // A second call returns early, so the device texture is made once.
    if (IsCreated())
        return;
    if (!m_device)
        ThrowException("cDirect3D9Texture2D::Create : no device");
    if (!image.pixels || image.width == 0 || image.height == 0)
        ThrowException("cDirect3D9Texture2D::Create : no image data");
    const u32 skip = LevelsToSkip();
    // Runs after LevelsToSkip because only levels at or past skip decide whether decoding is
    // needed.
    m_decodedDXT = MustDecodeDXT(skip);
    const D3DFORMAT format = m_decodedDXT ? D3DFMT_A8R8G8B8 : FormatOf(image);
    // The device texture is sized from the first kept level, with NextLevelSize applied once for
    // each skipped level.
    u32 width = image.width, height = image.height;
    for (u32 level = 0; level < skip; ++level) {
        width = NextLevelSize(width);
        height = NextLevelSize(height);
    }
    // mipCount 0 asks CreateTexture for a full chain (0 levels) that the device fills through
    // D3DUSAGE_AUTOGENMIPMAP; otherwise only the levels after the skipped ones are created.
    const UINT levels = image.mipCount > 0 ? image.mipCount - skip : 0;
    const DWORD usage = image.mipCount == 0 ? D3DUSAGE_AUTOGENMIPMAP : 0;
    const HRESULT result =
        m_device->CreateTexture(width, height, levels, usage, format, D3DPOOL_MANAGED, &m_texture, nullptr);
    // m_texture is reset to null so the destructor never releases the result of a failed call.
    if (FAILED(result) || !m_texture) {
        m_texture = nullptr;
        ThrowException("cDirect3D9Texture2D::Create : failed to create texture, %s\n",
                       GetDirect3D9ErrorText(result));
    }

    // LevelsToSkip returns 0 for uncompressed images, so every level is converted in one pass and
    // uploaded starting at device level 0.
    if (image.compression == COMPRESSION_NONE) {
        u64 pixelCount = 0;
        u32 w = image.width, h = image.height;
        // Counts the pixels of every stored level (one level when mipCount is 0), so the converted
        // buffer holds the whole chain in the order UploadLevels walks it.
        for (u32 level = 0; level < std::max<u32>(image.mipCount, 1); ++level) {
            pixelCount += u64(w) * h;
            w = NextLevelSize(w);
            h = NextLevelSize(h);
        }
        const auto converted = ToDevicePixels(image.pixels, pixelCount, image.bytesPerPixel);
        UploadLevels(converted.get(), 0);
    } else if (m_decodedDXT) {
        UploadDecodedLevels(skip);
    } else {
        UploadLevels(image.pixels, skip);
    }
    if (image.mipCount == 0)
        m_texture->GenerateMipSubLevels();
    // After a fresh upload, red and blue are exchanged again, so pixels written earlier through
    // UpdateData are no longer stored as given.
    m_storedAsGiven = false;
    MarkCreated(skip);
}

// Level i of the image goes to device level i - skip; uncompressed data is
// already in 4-byte device pixels here.
void cDirect3D9Texture2D::UploadLevels(u8* data, u32 skip)
{
    sImageData& image = GetImageData();
    const u32 blockBytes = DXTBlockBytes(image.compression);
    u32 width = image.width, height = image.height;
    for (u32 level = 0; level < std::max<u32>(image.mipCount, 1); ++level) {
        // DXT levels advance by block rows of (width+3)/4 blocks; uncompressed levels advance by
        // pixel rows of width*4 bytes because their data was already widened to 4-byte pixels.
        const u32 rows = blockBytes ? (height + 3) / 4 : height;
        const u32 rowBytes = blockBytes ? (width + 3) / 4 * blockBytes : width * 4;
        const u64 levelBytes = u64(rows) * rowBytes;
        if (level >= skip) {
            // The flip changes the image's own bytes in place; skipped levels and DXT5 levels are
            // left as read.
            if (image.compression == COMPRESSION_DXT1 || image.compression == COMPRESSION_DXT3)
                FlipDXTLevel(data, width, height, image.compression);
            CopyLevel(level - skip, data, rowBytes, rows);
        }
        // Skipped levels still advance data by their size, so the next level starts at the right
        // offset.
        data += levelBytes;
        width = NextLevelSize(width);
        height = NextLevelSize(height);
    }
}

bool cDirect3D9Texture2D::MustDecodeDXT(u32 skip) const
{
    const sImageData& image = GetImageData();
    if (image.compression != COMPRESSION_DXT1 && image.compression != COMPRESSION_DXT3)
        return false;
    u32 height = image.height;
    for (u32 level = 0; level < std::max<u32>(image.mipCount, 1); ++level) {
        // A skipped level's height never forces decoding, since that level is not uploaded.
        if (level >= skip && !FlipsBlockByBlock(height))
            return true;
        height = NextLevelSize(height);
    }
    return false;
}

// Every uploaded level as 4-byte device pixels, the picture bottom-up.
void cDirect3D9Texture2D::UploadDecodedLevels(u32 skip)
{
    const sImageData& image = GetImageData();
    const u8* data = image.pixels;
    u32 width = image.width, height = image.height;
    for (u32 level = 0; level < std::max<u32>(image.mipCount, 1); ++level) {
        if (level >= skip) {
            // Each kept level is decoded at its real pixel size, not rounded up to whole blocks,
            // and then copied as rows of width*4 bytes.
            std::vector<u8> rgba(u64(width) * height * 4);
            DecodeDXTLevel(data, width, height, image.compression, rgba.data());
            const auto device = ToDevicePixels(rgba.data(), u64(width) * height, 4);
            CopyLevel(level - skip, device.get(), width * 4, height);
        }
        // Moves past the level's blocks whether or not the level was kept, using the same
        // ImageLevelBytes rule the DDS loader uses to size the chain.
        data += ImageLevelBytes(image.compression, width, height, 0);
        width = NextLevelSize(width);
        height = NextLevelSize(height);
    }
}

void cDirect3D9Texture2D::CopyLevel(u32 deviceLevel, const u8* data, u32 rowBytes, u32 rows)
{
    D3DLOCKED_RECT locked{};
    // Locks the whole level; rows are copied one at a time because the device Pitch can be wider
    // than rowBytes.
    const HRESULT result = m_texture->LockRect(deviceLevel, &locked, nullptr, 0);
    if (FAILED(result))
        ThrowException("cDirect3D9Texture2D::Create : failed to lock level %u, %s", deviceLevel,
                       GetDirect3D9ErrorText(result));
    for (u32 row = 0; row < rows; ++row)
        std::memcpy(static_cast<u8*>(locked.pBits) + u64(row) * locked.Pitch, data + u64(row) * rowBytes, rowBytes);
    m_texture->UnlockRect(deviceLevel);
}

bool cDirect3D9Texture2D::UpdateData(u32 x, u32 y, u32 width, u32 height, const u8* pixels)
{
    const sImageData& image = GetImageData();
    // Only uncompressed textures take updates, and the rectangle must lie inside level 0; the
    // bounds are summed in 64 bits so x + width cannot wrap.
    if (!m_texture || !pixels || image.compression != COMPRESSION_NONE || width == 0 || height == 0 ||
        u64(x) + width > image.width || u64(y) + height > image.height)
        return false;
    // 3-byte pixels are converted; 4-byte pixels are stored as given (the
    // terrain's layer weights are written in that order).
    std::unique_ptr<u8[]> converted;
    if (image.bytesPerPixel == 4) {
        converted = std::make_unique<u8[]>(u64(width) * height * 4);
        std::memcpy(converted.get(), pixels, u64(width) * height * 4);
        // The flag then stays set until the next Create, so ReadData returns every 4-byte pixel of
        // the texture unswapped.
        m_storedAsGiven = true;
    } else {
        converted = ToDevicePixels(pixels, u64(width) * height, image.bytesPerPixel);
    }
    D3DLOCKED_RECT locked{};
    if (FAILED(m_texture->LockRect(0, &locked, nullptr, 0)))
        return false;
    for (u32 row = 0; row < height; ++row)
        std::memcpy(static_cast<u8*>(locked.pBits) + u64(y + row) * locked.Pitch + u64(x) * 4,
                    &converted[u64(row) * width * 4], u64(width) * 4);
    m_texture->UnlockRect(0);
    // With device-generated mip levels, the lower levels are rebuilt from the changed level 0.
    if (image.mipCount == 0)
        m_texture->GenerateMipSubLevels();
    return true;
}

bool cDirect3D9Texture2D::ReadData(std::vector<u8>& pixels)
{
    const sImageData& image = GetImageData();
    D3DSURFACE_DESC desc{};
    // A decoded DXT image has no blocks left to give back.
    if (!m_texture || m_decodedDXT || FAILED(m_texture->GetLevelDesc(0, &desc)))
        return false;
    const u32 blockBytes = DXTBlockBytes(image.compression);
    // The size comes from the device's level 0, which is the first kept level when levels were
    // skipped, not necessarily the image's base size.
    const u32 rows = blockBytes ? (desc.Height + 3) / 4 : desc.Height;
    const u32 rowBytes = blockBytes ? (desc.Width + 3) / 4 * blockBytes : desc.Width * 4;
    std::vector<u8> stored(u64(rows) * rowBytes);
    D3DLOCKED_RECT locked{};
    if (FAILED(m_texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)))
        return false;
    for (u32 row = 0; row < rows; ++row)
        std::memcpy(&stored[u64(row) * rowBytes], static_cast<const u8*>(locked.pBits) + u64(row) * locked.Pitch,
                    rowBytes);
    m_texture->UnlockRect(0);

    if (blockBytes) {
        // DXT1 and DXT3 blocks were flipped on upload, and flipping them again restores the file
        // order; DXT5 blocks were never flipped.
        if (image.compression != COMPRESSION_DXT5)
            FlipDXTLevel(stored.data(), desc.Width, desc.Height, image.compression);
        pixels = std::move(stored);
        return true;
    }
    const u32 bytesPerPixel = image.bytesPerPixel;
    const u64 count = u64(desc.Width) * desc.Height;
    pixels.resize(count * bytesPerPixel);
    for (u64 i = 0; i < count; ++i) {
        const u8* in = &stored[i * 4];
        u8* out = &pixels[i * bytesPerPixel];
        // Red and blue are exchanged back except for 4-byte images last written through
        // UpdateData; 3-byte output drops the stored alpha.
        const bool swap = !(bytesPerPixel == 4 && m_storedAsGiven);
        out[0] = swap ? in[2] : in[0];
        out[1] = in[1];
        out[2] = swap ? in[0] : in[2];
        if (bytesPerPixel == 4)
            out[3] = in[3];
    }
    return true;
}

void cDirect3D9Texture2D::SendSamplerStates(int stage)
{
    sTextureStageCache& cache = g_TextureStageCache[stage];
    const DWORD sampler = static_cast<DWORD>(stage);
    const int filtration = GetFiltration();
    const int anisotropy = GetAnisotropy();
    const bool knownFiltration = filtration >= 0 && filtration < 4;
    // Without anisotropy, min and mag filters are sent only when the cache holds a different
    // filtration; an out-of-range filtration sends nothing.
    if (anisotropy == 0) {
        if (knownFiltration && cache.minMag != static_cast<u32>(filtration)) {
            m_device->SetSamplerState(sampler, D3DSAMP_MINFILTER, kMinMagFilter[filtration]);
            m_device->SetSamplerState(sampler, D3DSAMP_MAGFILTER, kMinMagFilter[filtration]);
            cache.minMag = static_cast<u32>(filtration);
        }
        // Clearing the anisotropy record makes the next anisotropic texture on this stage resend
        // its states.
        cache.anisotropy = 0;
    } else if (cache.anisotropy != static_cast<u32>(anisotropy)) {
        // The requested level is capped at the renderer's maximum; without a renderer it is used
        // as it is.
        const int maximum = m_renderer ? m_renderer->GetMaxAnisotropy() : anisotropy;
        m_device->SetSamplerState(sampler, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC);
        m_device->SetSamplerState(sampler, D3DSAMP_MAGFILTER, D3DTEXF_ANISOTROPIC);
        m_device->SetSamplerState(sampler, D3DSAMP_MAXANISOTROPY, static_cast<DWORD>(std::min(anisotropy, maximum)));
        // minMag 4 marks the stage as anisotropic, so a later filtration from 0 to 3 differs from
        // it and resends its filters.
        cache.minMag = 4;
        cache.anisotropy = static_cast<u32>(anisotropy);
    }

    // Filtration 2 sends a point mip filter on every call, and filtration 3 sends linear only when
    // the cached mip value is not already 3; other values leave the mip filter untouched.
    if (filtration == 2)
        m_device->SetSamplerState(sampler, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    else if (filtration == 3 && cache.mip != 3)
        m_device->SetSamplerState(sampler, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    cache.mip = static_cast<u32>(filtration);

    const int clamp = GetClamp();
    // Address modes for U and V are sent together, and only when the clamp value differs from the
    // cached one.
    if (cache.clamp != static_cast<u32>(clamp)) {
        const DWORD address = clamp >= 0 && clamp < 3 ? kAddress[clamp] : DWORD(D3DTADDRESS_WRAP);
        m_device->SetSamplerState(sampler, D3DSAMP_ADDRESSU, address);
        m_device->SetSamplerState(sampler, D3DSAMP_ADDRESSV, address);
        cache.clamp = static_cast<u32>(clamp);
    }
}

void cDirect3D9Texture2D::Bind(int stage)
{
    // Stages that are negative or too large are ignored, which also keeps the g_TextureStageCache
    // index in range.
    if (!m_device || stage < 0 || stage >= kTextureStages)
        return;
    SendSamplerStates(stage);
    const DWORD unit = static_cast<DWORD>(stage);
    // Stage 0 multiplies texture alpha by diffuse alpha. Stage 1 adds the texture colour to the
    // previous result minus 0.5. Later stages read texture coordinate set 0 and multiply colours.
    if (stage == 0) {
        m_device->SetTextureStageState(unit, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        m_device->SetTextureStageState(unit, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        m_device->SetTextureStageState(unit, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    } else if (stage == 1) {
        m_device->SetTextureStageState(unit, D3DTSS_COLOROP, D3DTOP_ADDSIGNED);
        m_device->SetTextureStageState(unit, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        m_device->SetTextureStageState(unit, D3DTSS_COLORARG2, D3DTA_CURRENT);
    } else {
        m_device->SetTextureStageState(unit, D3DTSS_TEXCOORDINDEX, 0);
        m_device->SetTextureStageState(unit, D3DTSS_COLOROP, D3DTOP_MODULATE);
        m_device->SetTextureStageState(unit, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        m_device->SetTextureStageState(unit, D3DTSS_COLORARG2, D3DTA_CURRENT);
    }
    m_device->SetTexture(unit, m_texture);
}

} // namespace quorbel::video
