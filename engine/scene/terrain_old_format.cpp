// The older terrain file: heights, a colour map, a base layer and four
// run-length packed detail layers that form the blend map.
#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/exception.h"
#include "core/file.h"
#include "core/file_system.h"
#include "core/run_length_encoder.h"
#include "scene/terrain_file_reader.h"
#include "scene/terrain_impl.h"
#include "video/renderer.h"
#include "video/texture.h"

namespace quorbel::scene {

namespace {

// Largest unpacked layer accepted (bytes beyond the blend map are dropped).
constexpr u32 kMaxUnpackedLayer = 64u << 20;
// The blend map is not stored texel by texel, so its side is believed only
// up to this many texels per terrain cell.
constexpr u32 kMaxBlendTexelsPerCell = 4;

video::ITexture2D* MakeTexture(const std::vector<u8>& texels, u32 size, u32 bytesPerTexel)
{
    if (size == 0 || !g_pRenderer)
        return nullptr;
    return g_pRenderer->CreateTexture(texels.data(), size, size, bytesPerTexel);
}

// One detail layer's weights into channel `channel` of the blend buffer.
void ReadPackedLayer(cTerrainFileReader& in, std::vector<u8>& blend, u32 channel)
{
    sRLEInfo info;
    info.marker = static_cast<u8>(in.ReadInt("layer header"));
    info.unpackedSize = static_cast<u32>(in.ReadInt("layer header"));
    info.packedSize = static_cast<u32>(in.ReadInt("layer header"));
    if (info.unpackedSize > kMaxUnpackedLayer)
        ThrowException("'%s' : invalid layer size %u", in.GetName(), info.unpackedSize);
    in.Require(info.packedSize, 1, "layer data");
    std::vector<u8> packed(info.packedSize);
    in.ReadBytes(packed.data(), info.packedSize, 1, "layer data");
    std::unique_ptr<u8[]> unpacked;
    try {
        cRunLengthEncoder::Decompress(unpacked, packed.data(), info);
    } catch (const cException& e) {
        ThrowException("'%s' : broken layer %u: %s", in.GetName(), channel + 1, e.GetMessage());
    }
    const size_t count = std::min<size_t>(info.unpackedSize, blend.size() / 4);
    for (size_t j = 0; j < count; ++j)
        blend[j * 4 + channel] = unpacked[j];
}

} // namespace

void cTerrain::Load(const std::string& fileName, f32 scale, u32 chunkCells)
{
    if (!g_pFileSystem)
        ThrowException("cTerrain::Load : no file system");
    tFilePtr file(g_pFileSystem->OpenFile(fileName.c_str()));
    if (!file)
        ThrowException("cTerrain::Load : file '%s' not found", fileName.c_str());
    cTerrainFileReader in(file.get());

    const u32 size = in.ReadSide("terrain size", 1, kMaxTerrainSize, true);
    // Read with row stride `size`, so one spare row and sample stay 0.
    std::vector<f32> samples(static_cast<size_t>(size + 1) * (size + 1), 0.0f);
    in.ReadBytes(samples.data(), static_cast<u64>(size) * size, 4, "heights");

    const u32 colorSize = in.ReadSide("colour map size", 0, kMaxTerrainMapSize, false);
    in.Require(static_cast<u64>(colorSize) * colorSize, 3, "colour map");
    std::vector<u8> colors(static_cast<size_t>(colorSize) * colorSize * 3);
    in.ReadBytes(colors.data(), colors.size(), 1, "colour map");
    m_colorMap = MakeTexture(colors, colorSize, 3);
    std::vector<u8>().swap(colors);

    SetLayerTexture(0, in.ReadString("base layer name").c_str());
    const u32 blendSize = in.ReadSide("blend map size", 0, kMaxTerrainMapSize, false);
    if (blendSize > size * kMaxBlendTexelsPerCell)
        ThrowException("'%s' : blend map size %u is too large for a terrain of size %u", in.GetName(), blendSize,
                       size);
    std::vector<u8> blend(static_cast<size_t>(blendSize) * blendSize * 4, 0);
    for (u32 layer = 1; layer < kTerrainLayers; ++layer) {
        if (in.ReadByte("layer flag") == 0)
            continue;
        const std::string name = in.ReadString("layer name");
        in.ReadFloat("layer tiling");
        in.ReadFloat("layer tiling");
        ReadPackedLayer(in, blend, layer - 1);
        SetLayerTexture(layer, name.c_str());
    }
    m_blendMap = MakeTexture(blend, blendSize, 4);
    std::vector<u8>().swap(blend);

    Build(samples.data(), size, {scale, 1.0f, scale}, chunkCells);
}

ITerrain* NewTerrainFromFile(const std::string& fileName, f32 horizontalScale, s32 chunkSize)
{
    if (chunkSize <= 0)
        ThrowException("cTerrain::Create : chunk size must be a power of two up to %u, got %d", kMaxChunkCells,
                       chunkSize);
    auto terrain = std::make_unique<cTerrain>();
    terrain->Load(fileName, horizontalScale, static_cast<u32>(chunkSize));
    return terrain.release();
}

} // namespace quorbel::scene
