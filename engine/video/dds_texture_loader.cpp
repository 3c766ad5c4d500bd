/*
 * Reads DDS files holding DXT1, DXT3 or DXT5 data into raw block buffers for 2D textures and cube
 * maps. Both loaders check the magic and read the 124-byte header through ReadHeader, choose the
 * compression with RequireDXT, limit the mip count with MipCountOf, and size each chain with
 * ChainBytes before reading it in one piece. Buffers stay in unique_ptr until every read has
 * succeeded, and only then are they released to the caller, who owns them.
 */
#include "video/dds_texture_loader.h"

#include <cstring>
#include <memory>

#include "core/exception.h"
#include "video/image_data.h"
#include "video/image_reader.h"

namespace quorbel::video {

namespace {

// Size of the header after the 4-byte magic; the offsets passed to Dword count from the start of
// this header.
constexpr u32 kHeaderBytes = 124;
constexpr u32 kFlagCaps = 0x1;
constexpr u32 kPixelAlpha = 0x1;
constexpr u32 kCapsCubeTexture = 0x1008; // complex | texture
constexpr u32 kCaps2CubeMap = 0x200;
// One caps2 bit per cube face, in the order the faces array is filled.
constexpr u32 kCaps2Faces[6] = {0x400, 0x800, 0x1000, 0x2000, 0x4000, 0x8000};

struct sDDSHeader
{
    u32 flags;
    u32 height;
    u32 width;
    u32 mipCount;
    u32 pixelFlags;
    char fourCC[4];
    u32 caps;
    u32 caps2;
};

// Assembles a little-endian 32-bit value byte by byte, so the result does not depend on the host's
// byte order.
u32 Dword(const u8* header, u32 offset)
{
    const u8* b = header + offset;
    return u32(b[0]) | (u32(b[1]) << 8) | (u32(b[2]) << 16) | (u32(b[3]) << 24);
}

// The magic (else the given text) and the header.
sDDSHeader ReadHeader(cImageReader& reader, const char* notDDS)
{
    char magic[4];
    if (reader.Remaining() < sizeof magic)
        reader.Fail(notDDS);
    reader.Read(magic, sizeof magic);
    if (std::memcmp(magic, "DDS ", 4) != 0)
        reader.Fail(notDDS);
    u8 raw[kHeaderBytes];
    reader.Read(raw, sizeof raw);
    sDDSHeader header{};
    // Only the fields the loaders use are copied out of the raw header; the remaining bytes are
    // ignored.
    header.flags = Dword(raw, 4);
    header.height = Dword(raw, 8);
    header.width = Dword(raw, 12);
    header.mipCount = Dword(raw, 24);
    header.pixelFlags = Dword(raw, 76);
    std::memcpy(header.fourCC, raw + 80, 4);
    header.caps = Dword(raw, 104);
    header.caps2 = Dword(raw, 108);
    return header;
}

// The compression of a DXT1, DXT3 or DXT5 FourCC; any other throws the text.
u32 RequireDXT(cImageReader& reader, const sDDSHeader& header, const char* uncompressed)
{
    if (std::memcmp(header.fourCC, "DXT1", 4) == 0)
        return COMPRESSION_DXT1;
    if (std::memcmp(header.fourCC, "DXT3", 4) == 0)
        return COMPRESSION_DXT3;
    if (std::memcmp(header.fourCC, "DXT5", 4) == 0)
        return COMPRESSION_DXT5;
    reader.Fail(uncompressed);
}

// The header's count, 0 read as 1, at most the full chain of that size.
u32 MipCountOf(u32 stored, u32 width, u32 height)
{
    // A count larger than the full chain for this size is cut down, so the reader never asks for
    // more levels than the size allows.
    const u32 full = FullMipCount(width, height);
    if (stored == 0)
        return 1;
    return stored < full ? stored : full;
}

u64 ChainBytes(u32 compression, u32 width, u32 height, u32 levels)
{
    u64 bytes = 0;
    for (u32 level = 0; level < levels; ++level) {
        bytes += ImageLevelBytes(compression, width, height, 0);
        width = NextLevelSize(width);
        height = NextLevelSize(height);
    }
    return bytes;
}

} // namespace

cDDSTexture2DLoader& cDDSTexture2DLoader::Instance()
{
    // A single loader instance, constructed on first use.
    static cDDSTexture2DLoader loader;
    return loader;
}

void cDDSTexture2DLoader::LoadTexture(IFile* file, u8** pixels, u32* width, u32* height, u32* bytesPerPixel,
                                      u32* mipCount, u32* compression)
{
    cImageReader reader(file, "cDDSTexture2DLoader::LoadTexture");
    const sDDSHeader header = ReadHeader(reader, "not a DDS texture");
    const u32 format = RequireDXT(reader, header, "uncompressed DDS textures aren't supported yet");
    reader.CheckSize(header.width, header.height);

    const u32 levels = MipCountOf(header.mipCount, header.width, header.height);
    const u64 bytes = ChainBytes(format, header.width, header.height, levels);
    // The data size is checked against the file with Require before the buffer is allocated.
    reader.Require(bytes);
    auto data = reader.Allocate(bytes, "cDDSTexture2DLoader::LoadTexture : out of memory");
    reader.Read(data.get(), bytes);

    *pixels = data.release();
    *width = header.width;
    *height = header.height;
    *bytesPerPixel = (header.pixelFlags & kPixelAlpha) ? 4 : 3;
    *mipCount = levels;
    *compression = format;
}

cDDSTextureCubeLoader& cDDSTextureCubeLoader::Instance()
{
    static cDDSTextureCubeLoader loader;
    return loader;
}

void cDDSTextureCubeLoader::LoadTextureCube(IFile* file, u8* faces[6], u32* size, u32* bytesPerPixel,
                                            u32* mipCount, u32* compression)
{
    cImageReader reader(file, "cDDSTextureCubeLoader::LoadTextureCube");
    const sDDSHeader header = ReadHeader(reader, "invalid file format");
    // A cube map needs the caps flag, both the complex and the texture caps bits, and the cube-map
    // bit in caps2.
    if (!(header.flags & kFlagCaps) || (header.caps & kCapsCubeTexture) != kCapsCubeTexture ||
        !(header.caps2 & kCaps2CubeMap))
        ThrowException("cDDSTextureCubeLoader::CheckCaps : not a cube map");
    const u32 format = RequireDXT(reader, header, "uncompressed DDS cube maps aren't supported yet");
    // Faces are square, so the width serves as both sides and the header's height is not used.
    reader.CheckSize(header.width, header.width);

    const u32 levels = MipCountOf(header.mipCount, header.width, header.width);
    const u64 faceBytes = ChainBytes(format, header.width, header.width, levels);
    std::unique_ptr<u8[]> read[6];
    for (int face = 0; face < 6; ++face) {
        // A face whose caps2 bit is clear takes no bytes in the file and is returned as null.
        if (!(header.caps2 & kCaps2Faces[face]))
            continue;
        reader.Require(faceBytes);
        read[face] = reader.Allocate(faceBytes, "cDDSTextureCubeLoader::LoadTextureCube : out of memory");
        reader.Read(read[face].get(), faceBytes);
    }

    // Ownership passes to the caller only after every present face was read; a throw partway
    // through frees the faces read so far.
    for (int face = 0; face < 6; ++face)
        faces[face] = read[face].release();
    *size = header.width;
    *bytesPerPixel = (header.pixelFlags & kPixelAlpha) ? 4 : 3;
    *mipCount = levels;
    *compression = format;
}

} // namespace quorbel::video
