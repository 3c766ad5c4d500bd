/*
 * Decodes Truevision TGA images into a newly allocated R, G, B (, A) array that the caller
 * receives with its size and byte width. LoadTexture reads the 18-byte header, skips the image ID
 * and any colour map, and checks the size. Run-length true-colour data then goes to ReadRunLength
 * and every other type to ReadRaw. Both check the remaining file length before allocating. Rows
 * stay in file order; no mip levels or compression are reported.
 */
#include "video/tga_texture_loader.h"

#include <algorithm>
#include <cstring>

#include "core/exception.h"
#include "video/image_reader.h"

namespace quorbel::video {

namespace {

constexpr const char* kOrigin = "cTGATexture2DLoader::LoadTexture";
constexpr u8 kRunLengthTrueColor = 10;

struct sTGAHeader
{
    u8 idLength;
    u8 colorMapType;
    u8 imageType;
    u16 colorMapLength;
    u8 colorMapEntryBits;
    u32 width;
    u32 height;
    u32 depth;
};

u16 Word(const u8* bytes)
{
    return static_cast<u16>(bytes[0] | (bytes[1] << 8));
}

sTGAHeader ReadHeader(cImageReader& reader)
{
    u8 raw[18];
    reader.Read(raw, sizeof raw);
    sTGAHeader header{};
    header.idLength = raw[0];
    header.colorMapType = raw[1];
    header.imageType = raw[2];
    // Little-endian fields at their TGA offsets: colour map length at 5, entry bits at 7, width at
    // 12, height at 14, depth at 16; the origins and the descriptor byte are not read.
    header.colorMapLength = Word(raw + 5);
    header.colorMapEntryBits = raw[7];
    header.width = Word(raw + 12);
    header.height = Word(raw + 14);
    header.depth = raw[16];
    return header;
}

[[noreturn]] void ThrowDepth(u32 depth)
{
    ThrowException("%s : invalid color depth %u", kOrigin, depth);
}

// B, G, R (, A) of the file to R, G, B (, A).
void CopySwapped(u8* out, const u8* in, u32 pixelBytes)
{
    out[0] = in[2];
    out[1] = in[1];
    out[2] = in[0];
    if (pixelBytes == 4)
        out[3] = in[3];
}

std::unique_ptr<u8[]> ReadRunLength(cImageReader& reader, u64 pixelCount, u32 pixelBytes)
{
    // The shortest packet gives 128 pixels from 1 + pixelBytes bytes.
    if ((pixelCount + 127) / 128 * (1 + pixelBytes) > reader.Remaining())
        reader.Fail("unexpected end of file");
    // The check above is a lower bound: 1000 pixels at 3 bytes need at least 8 packets of 4 bytes,
    // so fewer than 32 remaining bytes fail before allocating.
    auto image = reader.Allocate(pixelCount * pixelBytes, "cTGATexture2DLoader::LoadTexture : failed to allocate memory");
    auto packet = reader.Allocate(u64(128) * pixelBytes,
                                  "cTGATexture2DLoader::LoadTexture : failed to allocate memory for temporary color "
                                  "buffer");
    u64 done = 0;
    while (done < pixelCount) {
        u8 head = 0;
        reader.Read(&head, 1);
        // A head of 128 or more repeats one pixel head - 127 times (131 gives 4 copies); a lower
        // head gives head + 1 literal pixels (2 gives 3). Either way at most 128 pixels, the
        // packet buffer's size.
        const bool repeated = head >= 128;
        // A packet running past the last pixel is clipped, so the image buffer is never overrun.
        const u64 count = std::min<u64>(repeated ? head - 127u : head + 1u, pixelCount - done);
        reader.Read(packet.get(), u64(repeated ? 1 : count) * pixelBytes);
        for (u64 i = 0; i < count; ++i)
            CopySwapped(&image[(done + i) * pixelBytes], &packet[(repeated ? 0 : i) * pixelBytes], pixelBytes);
        done += count;
    }
    return image;
}

std::unique_ptr<u8[]> ReadRaw(cImageReader& reader, u64 pixelCount, u32 depth)
{
    const u32 fileBytes = depth / 8;
    reader.Require(pixelCount * fileBytes);
    const u32 outBytes = depth == 16 ? 3 : fileBytes;
    auto image = reader.Allocate(pixelCount * outBytes, "cTGATexture2DLoader::LoadTexture : failed to allocate memory");
    if (depth != 16) {
        reader.Read(image.get(), pixelCount * fileBytes);
        for (u64 i = 0; i < pixelCount; ++i)
            std::swap(image[i * fileBytes], image[i * fileBytes + 2]);
        return image;
    }
    auto packed = reader.Allocate(pixelCount * 2, "cTGATexture2DLoader::LoadTexture : failed to allocate memory");
    reader.Read(packed.get(), pixelCount * 2);
    for (u64 i = 0; i < pixelCount; ++i) {
        const u16 p = Word(&packed[i * 2]);
        u8* out = &image[i * 3];
        // Each 16-bit pixel holds 5 bits each of red (bits 10-14), green and blue. Each is shifted
        // up by 3, so 31 becomes 248, and bit 15 is dropped, giving 3-byte output.
        out[0] = static_cast<u8>(((p >> 10) & 31) << 3);
        out[1] = static_cast<u8>(((p >> 5) & 31) << 3);
        out[2] = static_cast<u8>((p & 31) << 3);
    }
    return image;
}

} // namespace

cTGATexture2DLoader& cTGATexture2DLoader::Instance()
{
    // Constructed on first use.
    static cTGATexture2DLoader loader;
    return loader;
}

void cTGATexture2DLoader::LoadTexture(IFile* file, u8** pixels, u32* width, u32* height, u32* bytesPerPixel,
                                      u32* mipCount, u32* compression)
{
    cImageReader reader(file, kOrigin);
    const sTGAHeader header = ReadHeader(reader);
    reader.Skip(header.idLength);
    if (header.colorMapType != 0)
        reader.Skip(u64(header.colorMapLength) * ((header.colorMapEntryBits + 7u) / 8u));
    reader.CheckSize(header.width, header.height);

    const u64 pixelCount = u64(header.width) * header.height;
    std::unique_ptr<u8[]> image;
    u32 outBytes = 0;
    if (header.imageType == kRunLengthTrueColor) {
        if (header.depth != 24 && header.depth != 32)
            ThrowDepth(header.depth);
        outBytes = header.depth / 8;
        image = ReadRunLength(reader, pixelCount, outBytes);
    } else {
        if (header.depth != 16 && header.depth != 24 && header.depth != 32)
            ThrowDepth(header.depth);
        outBytes = header.depth == 16 ? 3 : header.depth / 8;
        image = ReadRaw(reader, pixelCount, header.depth);
    }

    *pixels = image.release();
    *width = header.width;
    *height = header.height;
    *bytesPerPixel = outBytes;
    *mipCount = 0;
    *compression = 0;
}

} // namespace quorbel::video
