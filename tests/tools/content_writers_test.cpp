/*
 * Checks the content writers by feeding their output to the test readers, which follow the engine
 * loaders' rules. The tests cover TGA row and channel order, run-length round trips, the colours
 * of a DXT1 block, the DDS header and the size of its mip chain, the layouts of font, terrain and
 * wave files byte by byte, and the order of items in mesh text. Several tests also pass one
 * malformed input and expect std::invalid_argument.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "content_common/dds_file.h"
#include "content_common/font_file.h"
#include "content_common/mesh_file.h"
#include "content_common/run_length.h"
#include "content_common/terrain_file.h"
#include "content_common/tga_file.h"
#include "content_common/wave_file.h"
#include "tools/content_reader.h"

using namespace quorbel;
using namespace quorbel::tools;
using contenttest::cByteReader;

namespace {

// Decodes one DXT1 block (four-colour mode) to RGB bytes, row by row.
std::vector<sRGBA> DecodeDxt1Block(const u8* block)
{
    // Expands an RGB565 value to floats: 5 bits red over 31, 6 bits green over 63, 5 bits blue
    // over 31. For example, 0xF800 gives pure red.
    const auto colour = [](u16 c) {
        return sRGBA{((c >> 11) & 31) / 31.0f, ((c >> 5) & 63) / 63.0f, (c & 31) / 31.0f, 1.0f};
    };
    const u16 c0 = static_cast<u16>(block[0] | (block[1] << 8)), c1 = static_cast<u16>(block[2] | (block[3] << 8));
    // The last two palette entries are Mix of c0 and c1 at 1/3 and 2/3. This is the four-colour
    // mode, which the test asserts separately by checking c0 > c1.
    const sRGBA palette[4] = {colour(c0), colour(c1), Mix(colour(c0), colour(c1), 1.0f / 3.0f),
                              Mix(colour(c0), colour(c1), 2.0f / 3.0f)};
    std::vector<sRGBA> pixels;
    for (s32 i = 0; i < 16; ++i)
        pixels.push_back(palette[(block[4 + i / 4] >> (2 * (i % 4))) & 3]);
    return pixels;
}

TEST(ContentWriters, TgaRowsAreBottomUpAndChannelsSurviveTheLoader)
{
    cImage image(3, 2);
    image.At(0, 0) = {1.0f, 0.0f, 0.0f, 0.5f}; // top-left of the picture
    image.At(2, 1) = {0.0f, 0.0f, 1.0f, 1.0f}; // bottom-right
    for (s32 channels : {3, 4}) {
        const contenttest::sTga tga = contenttest::ReadTga(EncodeTga(image, channels));
        ASSERT_EQ(tga.width, 3u);
        ASSERT_EQ(tga.height, 2u);
        ASSERT_EQ(tga.bytesPerPixel, static_cast<u32>(channels));
        // Rows are stored bottom-up. File row 0 is the picture's bottom row, so its third pixel,
        // at offset 2 x channels, is the bottom-right. File row 1 starts at offset 3 x channels,
        // and its first pixel is the top-left.
        const u8* bottomRight = &tga.pixels[2 * channels];
        const u8* topLeft = &tga.pixels[3 * channels];
        EXPECT_EQ(bottomRight[0], 0);
        EXPECT_EQ(bottomRight[2], 255);
        EXPECT_EQ(topLeft[0], 255);
        EXPECT_EQ(topLeft[2], 0);
        if (channels == 4) {
            // Alpha 0.5 x 255 = 127.5 is expected to come out as 128.
            EXPECT_EQ(topLeft[3], 128);
        }
    }
    EXPECT_THROW(EncodeTga(image, 2), std::invalid_argument);
}

TEST(ContentWriters, RunLengthPackingUnpacksToTheInput)
{
    const std::vector<std::vector<u8>> inputs = {
        {1},
        {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 1, 2, 3},
        std::vector<u8>(100000, 0),
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, // every byte once: the marker occurs in the data
    };
    for (const std::vector<u8>& input : inputs) {
        const sRunLengthData packed = RunLengthPack(input);
        EXPECT_EQ(contenttest::RunLengthUnpack(packed.packed, packed.marker), input);
    }
    // One run costs a marker, a four-byte count and a value (6 bytes), so 100000 zeros need only a
    // few runs.
    EXPECT_LT(RunLengthPack(std::vector<u8>(100000, 0)).packed.size(), 16u);
    // The scheme itself: marker FF, count 3, value 'A', then a literal.
    EXPECT_EQ(contenttest::RunLengthUnpack({0xFF, 3, 0, 0, 0, 'A', 'B'}, 0xFF), (std::vector<u8>{'A', 'A', 'A', 'B'}));
}

TEST(ContentWriters, Dxt1BlocksKeepTheirColoursInFourColourMode)
{
    std::array<sRGBA, 16> pixels;
    for (s32 i = 0; i < 16; ++i)
        pixels[i] = (i % 4) < 2 ? sRGBA{0.1f, 0.3f, 0.8f, 1.0f} : sRGBA{0.9f, 0.8f, 0.2f, 1.0f};
    const std::array<u8, 8> block = EncodeDxt1Block(pixels);
    // The first endpoint must compare greater than the second, or a decoder would use three-colour
    // mode and the decoding above would not match.
    EXPECT_GT(block[0] | (block[1] << 8), block[2] | (block[3] << 8));
    const std::vector<sRGBA> decoded = DecodeDxt1Block(block.data());
    for (s32 i = 0; i < 16; ++i) {
        // The 0.04 tolerance covers 565 quantisation, where a 5-bit step is 1/31, about 0.032.
        EXPECT_NEAR(decoded[i].r, pixels[i].r, 0.04f) << i;
        EXPECT_NEAR(decoded[i].g, pixels[i].g, 0.04f) << i;
        EXPECT_NEAR(decoded[i].b, pixels[i].b, 0.04f) << i;
    }
    pixels.fill({0.5f, 0.5f, 0.5f, 1.0f});
    const std::vector<sRGBA> flat = DecodeDxt1Block(EncodeDxt1Block(pixels).data());
    // Green 0.5 in 6 bits becomes 31 or 32 out of 63 (0.492 or 0.508), which falls within 0.02.
    EXPECT_NEAR(flat[5].g, 0.5f, 0.02f);
}

TEST(ContentWriters, DdsHeaderAndMipChainMatchTheLoader)
{
    cImage image(16, 8, {0.2f, 0.4f, 0.6f, 1.0f});
    const std::vector<u8> file = EncodeDxt1Dds(image);
    cByteReader in(file);
    EXPECT_EQ(in.Text(4), "DDS ");
    // 124 is the DDS header size; 0x20000 below is the mip-map-count flag.
    EXPECT_EQ(in.U32(), 124u);
    const u32 flags = in.U32();
    EXPECT_TRUE(flags & 0x20000u);
    EXPECT_EQ(in.U32(), 8u);  // height
    EXPECT_EQ(in.U32(), 16u); // width
    // 16 x 8 pixels make 4 x 2 blocks of 8 bytes each, which is 64.
    EXPECT_EQ(in.U32(), 64u); // top level bytes: 4 x 2 blocks
    in.U32();
    const u32 mips = in.U32();
    EXPECT_EQ(mips, 5u); // 16x8, 8x4, 4x2, 2x1, 1x1
    // Skips the 44 reserved header bytes and the pixel format's own size field, so the next value
    // read is its flags.
    in.Skip(44 + 4);
    const u32 formatFlags = in.U32();
    // Bit 1 of the pixel format flags marks alpha pixels.
    EXPECT_EQ(formatFlags & 1u, 0u); // no alpha pixels
    EXPECT_EQ(in.Text(4), "DXT1");
    // Skips the bit count and four masks (20 bytes), the four caps words (16) and the last
    // reserved word (4), which leaves only mip data.
    in.Skip(20 + 16 + 4);
    // The loader's data size: ceil(w/4) x ceil(h/4) blocks per level.
    size_t expected = 0;
    // Traced: 16x8 gives 8 blocks (64 bytes), 8x4 gives 2 (16), then 4x2, 2x1 and 1x1 give one
    // block each (8 bytes), for 104 bytes in all.
    for (u32 w = 16, h = 8, level = 0; level < mips; ++level, w = std::max(1u, w / 2), h = std::max(1u, h / 2))
        expected += ((w + 3) / 4) * ((h + 3) / 4) * 8;
    EXPECT_EQ(in.Remaining(), expected);
    EXPECT_THROW(EncodeDxt1Dds(cImage(12, 8)), std::invalid_argument);
}

TEST(ContentWriters, FontFileHoldsHeaderPackedImageAndGlyphs)
{
    // An 8 x 4 coverage image needs exactly 32 bytes; the 31-byte image below must be rejected.
    sFontImage image{8, 4, std::vector<u8>(32, 0)};
    image.coverage[9] = 200;
    std::array<sFontGlyph, 256> glyphs{};
    glyphs['A'] = {0.25f, 0.5f, 0.125f, 0.25f, 7.0f, 12.0f};
    const std::vector<u8> file = EncodeFontFile(image, 12, glyphs);
    cByteReader in(file);
    EXPECT_EQ(in.U32(), 8u);
    EXPECT_EQ(in.U32(), 4u);
    EXPECT_EQ(in.U32(), 12u);
    // The run-length marker is followed by three unused bytes, so the next field is four-byte
    // aligned.
    const u8 marker = in.U8();
    in.Skip(3);
    EXPECT_EQ(in.U32(), 32u);
    const u32 packedSize = in.U32();
    EXPECT_EQ(contenttest::RunLengthUnpack(in.Bytes(packedSize), marker), image.coverage);
    // 256 glyph records of six f32 values, 24 bytes each, fill the rest of the file.
    ASSERT_EQ(in.Remaining(), 256u * 24u);
    // Skips the 65 records before 'A', which is 1560 bytes.
    in.Skip('A' * 24u);
    const f32 expected[6] = {0.25f, 0.5f, 0.125f, 0.25f, 7.0f, 12.0f};
    for (f32 value : expected)
        EXPECT_EQ(in.F32(), value);
    EXPECT_THROW(EncodeFontFile({8, 4, std::vector<u8>(31)}, 12, glyphs), std::invalid_argument);
}

TEST(ContentWriters, TerrainFileLaysOutFieldsInReadingOrder)
{
    sTerrainFile terrain;
    terrain.size = 2;
    terrain.heights = {1.0f, 2.0f, 3.0f, 4.0f};
    // With a 1 x 1 map, the colour map takes 3 bytes per texel and the layer weights take 4.
    terrain.mapSize = 1;
    terrain.colourMap = {10, 20, 30};
    terrain.layerWeights = {1, 2, 3, 4};
    terrain.layers[0] = {"base.tga", 64.0f, 32.0f};
    terrain.lightmapSize = 1;
    terrain.lightmap = {200, 201, 202};
    terrain.meshes = {"a.mesh", "b.mesh"};
    sTerrainInstance instance;
    instance.mesh = 1;
    instance.matrix[12] = 5.0f;
    instance.colour = {255, 128, 64, 32};
    terrain.instances = {instance};

    const std::vector<u8> file = EncodeTerrainFile(terrain);
    cByteReader in(file);
    ASSERT_EQ(in.S32(), 2);
    for (f32 h : terrain.heights)
        EXPECT_EQ(in.F32(), h);
    ASSERT_EQ(in.S32(), 1);
    EXPECT_EQ(in.Bytes(3), terrain.colourMap);
    EXPECT_EQ(in.String(), "base.tga");
    EXPECT_EQ(in.F32(), 64.0f);
    EXPECT_EQ(in.F32(), 32.0f);
    // Layers 1 to 4 were never set, so the writer is expected to emit an empty name and the scales
    // 80 and 80 for each.
    for (s32 layer = 1; layer < 5; ++layer) {
        EXPECT_EQ(in.String(), "");
        EXPECT_EQ(in.F32(), 80.0f);
        EXPECT_EQ(in.F32(), 80.0f);
    }
    EXPECT_EQ(in.Bytes(4), terrain.layerWeights);
    ASSERT_EQ(in.S32(), 1);
    EXPECT_EQ(in.Bytes(3), terrain.lightmap);
    ASSERT_EQ(in.S32(), 2);
    EXPECT_EQ(in.String(), "a.mesh");
    EXPECT_EQ(in.String(), "b.mesh");
    // One instance takes 72 bytes: an s32 mesh index, 16 matrix floats and 4 colour bytes.
    ASSERT_EQ(in.Remaining(), 72u);
    EXPECT_EQ(in.S32(), 1);
    // Skips matrix elements 0 to 11, so the next float is element 12, which was set to 5.
    in.Skip(12 * 4);
    EXPECT_EQ(in.F32(), 5.0f);
    in.Skip(3 * 4);
    EXPECT_EQ(in.Bytes(4), (std::vector<u8>{255, 128, 64, 32}));

    sTerrainFile badIndex = terrain;
    // With two meshes, index 2 is out of range.
    badIndex.instances[0].mesh = 2;
    EXPECT_THROW(EncodeTerrainFile(badIndex), std::invalid_argument);
    sTerrainFile badMap = terrain;
    // The layer weights must hold 4 bytes per map texel, so 3 bytes are refused.
    badMap.layerWeights.pop_back();
    EXPECT_THROW(EncodeTerrainFile(badMap), std::invalid_argument);
}

TEST(ContentWriters, WaveFileHasTheCanonicalHeader)
{
    const std::vector<s16> samples = {0, 1000, -1000, 32767, -32768, 5};
    const std::vector<u8> file = EncodeWave(samples, 2, 22050);
    // A 44-byte header plus 6 samples of 2 bytes each.
    ASSERT_EQ(file.size(), 44u + 12u);
    cByteReader in(file);
    EXPECT_EQ(in.Text(4), "RIFF");
    in.Skip(4);
    EXPECT_EQ(in.Text(4), "WAVE");
    // Skips the "fmt " chunk id and its size.
    in.Skip(8);
    EXPECT_EQ(in.U16(), 1u);     // PCM
    EXPECT_EQ(in.U16(), 2u);     // channels
    EXPECT_EQ(in.U32(), 22050u); // rate
    // Skips the byte rate (4 bytes) and the block align (2 bytes).
    in.Skip(6);
    EXPECT_EQ(in.U16(), 16u);    // bits
    // Skips the "data" chunk id.
    in.Skip(4);
    EXPECT_EQ(in.U32(), 12u);    // data size at byte 40
    // Skips the first four samples (8 bytes), so the fifth sample, -32768, is read next.
    in.Skip(8);
    EXPECT_EQ(static_cast<s16>(in.U16()), -32768);
    // Three samples cannot fill whole frames of two channels.
    EXPECT_THROW(EncodeWave({1, 2, 3}, 2, 22050), std::invalid_argument);
}

TEST(ContentWriters, MeshTextListsItemsPerNodeInFileOrder)
{
    sMeshNodeData node;
    node.name = "leaf";
    node.material = "data/textures/leaf.tga";
    node.Add({{-1.5f, 0.0f, 0.0f}, {0, 1, 0}, {1, 0.5f, 0}, 0.0f, 1.0f});
    node.Add({{1.0f, 0.0f, 0.0f}, {0, 1, 0}, {1, 1, 1}, 1.0f, 1.0f});
    node.Add({{0.0f, 2.0f, 0.0f}, {0, 1, 0}, {1, 1, 1}, 0.5f, 0.0f});
    node.Triangle(0, 1, 2);
    const std::string text = FormatMesh({node});
    const char* order[] = {"node \"leaf\" {", "material \"data/textures/leaf.tga\"", "vertices 3 {", "-1.5000 0.0000",
                           "uv 3 {", "normals 3 {", "colors 3 {", "1.000 0.500 0.000", "faces 1 {", "0 1 2", "}"};
    size_t at = 0;
    for (const char* piece : order) {
        // Each search starts where the previous piece was found, so the pieces must appear in this
        // order, though not next to each other.
        const size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece;
        at = found;
    }
}

} // namespace
