/*
 * Tests the DDS 2D and cube texture loaders on in-memory files that MakeDDS from the texture
 * fixture builds from a description and a payload. They check how the chain of levels is sized,
 * clamped and copied, the exception text for bad files, and which cube faces are filled in which
 * order. Payloads come from Pattern, so an offset or truncated copy fails the byte comparison.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/exception.h"
#include "core/memory_file.h"
#include "texture_fixture.h"
#include "video/dds_texture_loader.h"

using namespace quorbel;
using namespace quorbel::video;

namespace videotest {
namespace {

// Distinct bytes, so a shifted read shows.
Bytes Pattern(size_t size)
{
    // Byte i is i * 7 + 1 wrapped into a char, so neighbouring bytes always differ.
    Bytes out(size, '\0');
    for (size_t i = 0; i < size; ++i)
        out[i] = static_cast<char>(i * 7 + 1);
    return out;
}

cDDSTexture2DLoader& Loader()
{
    return cDDSTexture2DLoader::Instance();
}

TEST(DDSLoaderTest, ReadsTheWholeChainOfItsLevels)
{
    struct sCase
    {
        const char* name;
        sDDSDesc desc;
        size_t bytes;
        u32 mipCount;
        u32 compression;
    };
    // 256 square DXT1, 9 levels: 32768 + 8192 + 2048 + 512 + 128 + 32 + 8 + 8 + 8 bytes
    const sCase cases[] = {
        {"DXT1 256 x 256, 9 levels", {"DXT1", 256, 256, 9}, 43704, 9, 1},
        {"DXT1 16 x 4, 5 levels", {"DXT1", 16, 4, 5}, 32 + 16 + 8 + 8 + 8, 5, 1},
        {"DXT3, mip count 0 is one level", {"DXT3", 8, 8, 0}, 64, 1, 2},
        {"DXT5, too many levels clamped", {"DXT5", 4, 4, 12}, 16 * 3, 3, 3},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes data = Pattern(c.bytes);
        // The bytes after the last level must be ignored; the pixels must equal the payload
        // exactly.
        const sLoaded loaded = LoadFromBytes(Loader(), MakeDDS(c.desc, data + "trailing"));
        EXPECT_EQ(loaded.width, c.desc.width);
        EXPECT_EQ(loaded.height, c.desc.height);
        EXPECT_EQ(loaded.mipCount, c.mipCount);
        EXPECT_EQ(loaded.compression, c.compression);
        EXPECT_EQ(loaded.bytesPerPixel, 3u);
        EXPECT_EQ(Bytes(reinterpret_cast<const char*>(loaded.pixels.get()), c.bytes), data);
    }
    sDDSDesc alpha;
    // With these pixel flags the loader reports 4 bytes per pixel instead of the 3 seen above.
    alpha.pixelFlags = 0x5;
    EXPECT_EQ(LoadFromBytes(Loader(), MakeDDS(alpha, Pattern(8))).bytesPerPixel, 4u);
}

TEST(DDSLoaderTest, BadFilesThrowWithTheLoadersText)
{
    const std::string origin = "cDDSTexture2DLoader::LoadTexture : ";
    EXPECT_EQ(LoadError(Loader(), "PNG not a dds file at all......................"), origin + "not a DDS texture");
    // A file too short for the magic gives the same message as a wrong magic.
    EXPECT_EQ(LoadError(Loader(), "DD"), origin + "not a DDS texture");
    EXPECT_EQ(LoadError(Loader(), MakeDDS({"RGBA"}, Pattern(64))),
              origin + "uncompressed DDS textures aren't supported yet");
    // Two DXT1 levels of 8x8 need 32 + 8 = 40 bytes, so 39 is one byte short.
    EXPECT_EQ(LoadError(Loader(), MakeDDS({"DXT1", 8, 8, 2}, Pattern(39))), origin + "unexpected end of file");
    // Cutting the file to 60 bytes leaves the header itself incomplete.
    EXPECT_EQ(LoadError(Loader(), MakeDDS({"DXT1"}, "").substr(0, 60)), origin + "unexpected end of file");
    EXPECT_EQ(LoadError(Loader(), MakeDDS({"DXT1", 0, 4}, Pattern(8))), origin + "invalid image size 0x4");
}

// Owns the face arrays the cube loader hands back; absent faces stay null.
struct sCubeLoaded
{
    std::unique_ptr<u8[]> faces[6];
    u32 size = 0, bytesPerPixel = 0, mipCount = 0, compression = 0;
};

sCubeLoaded LoadCube(const Bytes& bytes)
{
    // The memory file is opened on this local copy's buffer, which lives until the load returns.
    Bytes copy = bytes;
    cMemoryFile file;
    file.Open(copy.data(), static_cast<u32>(copy.size()));
    u8* faces[6] = {};
    sCubeLoaded loaded;
    cDDSTextureCubeLoader::Instance().LoadTextureCube(&file, faces, &loaded.size, &loaded.bytesPerPixel,
                                                      &loaded.mipCount, &loaded.compression);
    for (int i = 0; i < 6; ++i)
        loaded.faces[i].reset(faces[i]);
    return loaded;
}

TEST(DDSLoaderTest, CubeMapReadsThePresentFacesInOrder)
{
    sDDSDesc desc{"DXT1", 8, 8, 2};
    desc.caps = 0x1008;
    desc.caps2 = 0x200 | 0x400 | 0x1000 | 0x8000; // +X, +Y, -Z
    // Each face is the 8x8 level of 32 bytes plus the 4x4 level of 8 bytes.
    const size_t faceBytes = 32 + 8;
    const Bytes data = Pattern(faceBytes * 3);
    const sCubeLoaded loaded = LoadCube(MakeDDS(desc, data));
    EXPECT_EQ(loaded.size, 8u);
    EXPECT_EQ(loaded.mipCount, 2u);
    EXPECT_EQ(loaded.compression, 1u);
    // The three present faces take consecutive 40-byte slices of the payload, in face order 0, 2,
    // 5.
    const int present[3] = {0, 2, 5};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(loaded.faces[present[i]], nullptr);
        EXPECT_EQ(0, std::memcmp(loaded.faces[present[i]].get(), data.data() + i * faceBytes, faceBytes));
    }
    for (int face : {1, 3, 4})
        EXPECT_EQ(loaded.faces[face], nullptr);
}

TEST(DDSLoaderTest, CubeMapErrors)
{
    // Returns the message of the cException that the load throws, or an empty string when nothing
    // is thrown.
    auto error = [](const Bytes& bytes) -> std::string {
        try {
            LoadCube(bytes);
        } catch (const cException& e) {
            return e.GetMessage();
        }
        return {};
    };
    sDDSDesc cube{"DXT1", 4, 4, 1};
    cube.caps = 0x1008;
    cube.caps2 = 0xFE00;
    EXPECT_EQ(error("DDX " + Pattern(200)), "cDDSTextureCubeLoader::LoadTextureCube : invalid file format");
    // A 2D file without the cube caps is refused by CheckCaps.
    EXPECT_EQ(error(MakeDDS({"DXT1", 4, 4, 1}, Pattern(48))), "cDDSTextureCubeLoader::CheckCaps : not a cube map");
    sDDSDesc rgba = cube;
    rgba.fourCC = "RGBA";
    EXPECT_EQ(error(MakeDDS(rgba, Pattern(48))),
              "cDDSTextureCubeLoader::LoadTextureCube : uncompressed DDS cube maps aren't supported yet");
    // 47 bytes is one short of what the faces need, while the 48 bytes below load with no error.
    EXPECT_EQ(error(MakeDDS(cube, Pattern(47))), "cDDSTextureCubeLoader::LoadTextureCube : unexpected end of file");
    EXPECT_EQ(error(MakeDDS(cube, Pattern(48))), "");
}

} // namespace
} // namespace videotest
