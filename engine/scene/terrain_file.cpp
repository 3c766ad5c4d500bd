// The binary ".terrain" file of a saved scene and the world file with its
// separate vegetation file.
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/exception.h"
#include "core/file.h"
#include "core/file_system.h"
#include "core/log.h"
#include "scene/progress_callback.h"
#include "scene/resource_manager.h"
#include "scene/serializer.h"
#include "scene/static_mesh.h"
#include "scene/terrain.h"
#include "scene/terrain_file_reader.h"
#include "scene/terrain_impl.h"
#include "scene/terrain_vegetation.h"
#include "video/texture.h"

namespace quorbel::scene {

namespace {

const char* const kWorldVegetationFile = "data/world/world.vegetation";
constexpr u32 kMinFileTerrainSize = 32;
// Bytes of one instance record: index, 16 floats, and the colour when the
// file has one.
constexpr u64 kInstanceBytes = 4 + 16 * 4 + 4;
// A world vegetation record has no colour, so it is 68 bytes against 72, and its instances get the
// opaque white default.
constexpr u64 kWorldInstanceBytes = 4 + 16 * 4;

struct sTerrainReleaser
{
    // Lets a unique_ptr drop the terrain's reference on any early return or exception, while
    // release() hands that reference to the caller.
    void operator()(ITerrain* terrain) const { terrain->Release(); }
};
using tTerrainPtr = std::unique_ptr<ITerrain, sTerrainReleaser>;

using tMeshRecords = std::vector<std::unique_ptr<sVegetationMesh>>;

void Report(IProgressCallback* progress, f32 fraction, const char* message)
{
    if (progress)
        progress->OnProgress(fraction, message);
}

// size x size texels of the map from the file; skipped when the terrain made no map.
void ReadMap(cTerrainFileReader& in, video::ITexture2D* map, u32 size, u32 bytesPerTexel, const char* what)
{
    // The size is computed in 64 bits so the product does not wrap. The texels are read even when
    // there is no map or its width differs, so that the next field is read from its own place.
    const u64 bytes = static_cast<u64>(size) * size * bytesPerTexel;
    in.Require(bytes, 1, what);
    if (bytes == 0)
        return;
    std::vector<u8> texels(bytes);
    in.ReadBytes(texels.data(), bytes, 1, what);
    if (map && map->GetWidth() == size)
        map->UpdateData(0, 0, size, size, texels.data());
}

// The heights, N x N samples from the file. `closing` drops the closing row
// and column of a world file (N - 1 wide rows in the result).
std::vector<f32> ReadHeights(cTerrainFileReader& in, u32 samples, bool closing)
{
    in.Require(static_cast<u64>(samples) * samples, 4, "heights");
    std::vector<f32> heights(static_cast<size_t>(samples) * samples);
    in.ReadBytes(heights.data(), heights.size(), 4, "heights");
    if (!closing)
        return heights;
    // Each row keeps its first N - 1 samples and moves to a stride of N - 1. The ranges overlap
    // with the destination first, hence memmove. For N = 33, row 1 moves from offset 33 to 32, and
    // the resize to 1024 drops the closing row.
    const u32 side = samples - 1;
    for (u32 r = 0; r < side; ++r)
        std::memmove(&heights[static_cast<size_t>(r) * side], &heights[static_cast<size_t>(r) * samples],
                     side * sizeof(f32));
    heights.resize(static_cast<size_t>(side) * side);
    return heights;
}

// Five layers: texture name and tiling. A file tiling of 0 becomes 80 x 80
// when `checkTiling` is set.
void ReadLayers(cTerrainFileReader& in, ITerrain& terrain, bool checkTiling)
{
    for (u32 layer = 0; layer < kTerrainLayers; ++layer) {
        const std::string name = in.ReadString("layer texture name");
        if (!name.empty())
            terrain.SetLayerTexture(layer, name.c_str());
        sVector2 tiling;
        tiling.x = in.ReadFloat("layer tiling");
        tiling.y = in.ReadFloat("layer tiling");
        // Only the .terrain reader passes checkTiling; the world file keeps a zero tiling as read.
        if (checkTiling && (tiling.x == 0.0f || tiling.y == 0.0f)) {
            LogError("cSerializer::ReadTerrain : invalid scale for layer %u\n", layer);
            tiling = {80.0f, 80.0f};
        }
        terrain.SetLayerTiling(layer, tiling);
    }
}

void ReadLightmap(cTerrainFileReader& in, ITerrain& terrain)
{
    const u32 size = in.ReadSide("lightmap size", 0, kMaxTerrainMapSize, false);
    if (size == 0)
        return;
    in.Require(static_cast<u64>(size) * size, 3, "lightmap");
    // A failure here is only logged. ReadMap still consumes the texels, so the vegetation that
    // follows is read from its own place.
    if (!terrain.CreateLightmap(size))
        LogError("'%s' : failed to create the lightmap\n", in.GetName());
    ReadMap(in, terrain.GetLightmap(), size, 3, "lightmap");
}

// The mesh names; an empty name adds no record, so later instance indices
// refer to the shortened list.
tMeshRecords ReadMeshNames(cTerrainFileReader& in)
{
    const s32 count = in.ReadInt("vegetation mesh count");
    // Each name takes at least a 4-byte length, as cByteBuffer::String writes names, so a count
    // needing more bytes than remain is rejected before the loop.
    if (count < 0 || static_cast<u64>(count) * 4 > in.Remaining())
        ThrowException("'%s' : invalid vegetation mesh count %d", in.GetName(), count);
    tMeshRecords records;
    for (s32 i = 0; i < count; ++i) {
        std::string name = in.ReadString("vegetation mesh name");
        // Skipping shifts the indices: with the names A, empty, B, an instance index of 1 means B.
        if (name.empty())
            continue;
        records.push_back(std::make_unique<sVegetationMesh>());
        records.back()->fileName = std::move(name);
    }
    return records;
}

// Instances to the end of the file. An index outside the records is an
// error; a record cut short ends the list.
void ReadInstances(cTerrainFileReader& in, ITerrainVegetation* vegetation, const tMeshRecords& records,
                   bool withColor)
{
    const u64 recordBytes = withColor ? kInstanceBytes : kWorldInstanceBytes;
    while (in.Remaining() > 0) {
        // A trailing fragment shorter than one record is logged and dropped rather than thrown,
        // and the instances already added stay.
        if (in.Remaining() < recordBytes) {
            LogError("'%s' : the last vegetation instance is cut short\n", in.GetName());
            return;
        }
        const s32 index = in.ReadInt("vegetation instance");
        f32 matrix[16];
        in.ReadBytes(matrix, 16, 4, "vegetation instance");
        u8 color[4] = {255, 255, 255, 255};
        if (withColor)
            in.ReadBytes(color, 4, 1, "vegetation instance");
        // The index is checked only after its whole record is read, and a bad index aborts the
        // load. Without a vegetation object the records are still read.
        if (index < 0 || static_cast<size_t>(index) >= records.size())
            ThrowException("'%s' : vegetation instance refers to mesh %d of %u", in.GetName(), index,
                           static_cast<u32>(records.size()));
        if (vegetation)
            vegetation->AddInstance(records[index].get(), color, matrix);
    }
}

// The records stay with the terrain as long as its instances point at them.
void KeepRecords(ITerrain& terrain, tMeshRecords records)
{
    auto* owner = dynamic_cast<cTerrain*>(&terrain);
    if (!owner)
        return;
    owner->KeepVegetationMeshes(std::move(records));
}

ITerrain* ReadTerrainBody(IFile* file, IResourceManager* resources, IProgressCallback* progress)
{
    cTerrainFileReader in(file);
    Report(progress, 0.0f, "Loading terrain, heightmap...");
    const u32 size = in.ReadSide("terrain size", kMinFileTerrainSize, kMaxTerrainSize, true);
    std::vector<f32> heights = ReadHeights(in, size, false);
    const u32 mapSize = in.ReadSide("map size", 0, kMaxTerrainMapSize, false);
    // The colour and weight maps, 3 and 4 bytes a texel, are required together before the terrain
    // is built.
    in.Require(static_cast<u64>(mapSize) * mapSize, 7, "colour and layer maps");
    // A .terrain file is cut into 32-cell chunks (the world file uses 128) at horizontal scale 1.
    // Without a resource manager the load yields null.
    tTerrainPtr terrain(resources ? resources->CreateEmptyTerrain(heights.data(), static_cast<s32>(size),
                                                                  static_cast<s32>(mapSize), 1.0f, 32)
                                  : nullptr);
    // Swapping with an empty vector frees the height memory now, which clear() would not do.
    std::vector<f32>().swap(heights);
    if (!terrain)
        return nullptr;

    Report(progress, 0.5f, "Loading terrain, colormap...");
    ReadMap(in, terrain->GetColorMap(), mapSize, 3, "colour map");
    Report(progress, 0.6f, "Loading terrain, layers...");
    ReadLayers(in, *terrain, true);
    ReadMap(in, terrain->GetBlendMap(), mapSize, 4, "layer weights");
    Report(progress, 0.7f, "Loading terrain, lightmap...");
    ReadLightmap(in, *terrain);
    Report(progress, 0.8f, "Loading terrain, vegetation...");
    tMeshRecords records = ReadMeshNames(in);
    Report(progress, 0.85f, "Loading terrain, creating vegetation...");
    ITerrainVegetation* vegetation = terrain->GetVegetation();
    try {
        // Instances added before a throw already point at the records, so the records go to the
        // terrain before the exception continues. The terrain pointer then drops its reference
        // during unwinding.
        ReadInstances(in, vegetation, records, true);
    } catch (...) {
        KeepRecords(*terrain, std::move(records));
        throw;
    }
    KeepRecords(*terrain, std::move(records));
    // Impostors are built once, after every instance is in.
    if (vegetation)
        vegetation->BuildImpostors();
    Report(progress, 1.0f, "");
    return terrain.release();
}

// --- writing ---

class cByteBuffer
{
public:
    void Int(s32 value)
    {
        // The least significant byte goes out first whatever the host order, four bytes per value.
        const u32 bits = static_cast<u32>(value);
        const u8 bytes[4] = {static_cast<u8>(bits), static_cast<u8>(bits >> 8), static_cast<u8>(bits >> 16),
                             static_cast<u8>(bits >> 24)};
        Bytes(bytes, 4);
    }
    void Float(f32 value)
    {
        u32 bits;
        // memcpy takes the float's bit pattern without breaking aliasing rules, and it is then
        // written as an integer.
        std::memcpy(&bits, &value, sizeof(bits));
        Int(static_cast<s32>(bits));
    }
    void Bytes(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const u8*>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    }
    void String(const std::string& text)
    {
        // A 4-byte length, then the characters, with no terminator.
        Int(static_cast<s32>(text.size()));
        Bytes(text.data(), text.size());
    }
    const std::vector<u8>& Get() const { return m_bytes; }

private:
    std::vector<u8> m_bytes;
};

// The map's top level, size x size texels; false when it cannot be read back.
bool ReadBack(video::ITexture2D* map, u32 size, u32 bytesPerTexel, std::vector<u8>& texels)
{
    texels.clear();
    // A missing map reads back as no texels and counts as success. Its size was taken as 0, so
    // nothing is written for it. Any texel count other than size x size x bytesPerTexel fails the
    // write.
    if (!map)
        return true;
    return map->ReadData(texels) && texels.size() == static_cast<size_t>(size) * size * bytesPerTexel;
}

// Children 0 to 7 first, then the node's own instances.
void CollectInstances(ITerrainVegetation* node, std::vector<sVegetationInstance*>& out)
{
    if (!node)
        return;
    // The walk order fixes the order of the instances in the file and of the name list built from
    // them.
    for (u32 i = 0; i < 8; ++i)
        CollectInstances(node->GetChild(i), out);
    for (sVegetationInstance* instance : node->GetInstances()) {
        if (instance && instance->mesh)
            out.push_back(instance);
    }
}

void WriteVegetation(cByteBuffer& out, ITerrainVegetation* vegetation)
{
    std::vector<sVegetationInstance*> instances;
    CollectInstances(vegetation, instances);
    // A name is listed again whenever the mesh changes along the walk.
    std::vector<std::string> names;
    const IStaticMesh* previous = nullptr;
    for (const sVegetationInstance* instance : instances) {
        // Meshes A, A, B, A along the walk give the list A, B, A.
        if (instance->mesh != previous)
            names.push_back(instance->mesh->GetName());
        previous = instance->mesh;
    }
    out.Int(static_cast<s32>(names.size()));
    for (const std::string& name : names)
        out.String(name);
    for (const sVegetationInstance* instance : instances) {
        // Searching from the end picks the last entry with the same name, so in the A, B, A
        // example every A instance gets index 2. Matching is by name, so two meshes sharing a name
        // share an index.
        s32 index = static_cast<s32>(names.size()) - 1;
        while (index >= 0 && names[index] != instance->mesh->GetName())
            --index;
        out.Int(index);
        // The 16 matrix floats and 4 colour bytes complete the 72-byte record that ReadInstances
        // reads with colour.
        for (f32 value : instance->world.m)
            out.Float(value);
        u8 color[4];
        std::memcpy(color, &instance->color, sizeof(color));
        out.Bytes(color, sizeof(color));
    }
}

} // namespace

ITerrain* cSerializer::ReadTerrain(IFile* file, IProgressCallback* progress)
{
    if (!file)
        ThrowException("cSerializer::ReadTerrain : NULL pointer to source file");
    // A null file throws to the caller. Once reading starts, cException and bad_alloc are logged
    // and turned into null, while other exceptions still propagate.
    try {
        return ReadTerrainBody(file, m_resourceManager, progress);
    } catch (const cException& e) {
        LogError("cSerializer::ReadTerrain : %s\n", e.GetMessage());
    } catch (const std::bad_alloc&) {
        LogError("cSerializer::ReadTerrain : '%s' : failed to allocate memory\n", file->GetName());
    }
    return nullptr;
}

bool cSerializer::WriteTerrain(IFile* file, ITerrain* terrain)
{
    if (!file)
        ThrowException("cSerializer::WriteTerrain : NULL pointer to dest. file");
    if (!terrain)
        ThrowException("cSerializer::WriteTerrain : NULL pointer to terrain");
    const u32 size = terrain->GetSize();
    // Only power-of-two sizes in range are saved: 48 fails because 48 & 47 is 32. Nothing is
    // written when false is returned here.
    if (size < kMinFileTerrainSize || size > kMaxTerrainSize || (size & (size - 1)) != 0)
        return false;
    video::ITexture2D* colorMap = terrain->GetColorMap();
    video::ITexture2D* blendMap = terrain->GetBlendMap();
    video::ITexture2D* lightmap = terrain->GetLightmap();
    const u32 mapSize = colorMap ? colorMap->GetWidth() : 0;
    const u32 blendSize = blendMap ? blendMap->GetWidth() : 0;
    const u32 lightmapSize = lightmap ? lightmap->GetWidth() : 0;
    // The file has one size for both maps.
    if (blendSize != mapSize)
        return false;

    f32* rawHeights = nullptr;
    const u32 heightBytes = terrain->GetHeightMap(rawHeights);
    // The unique_ptr takes ownership with delete[], as GetHeightMap requires of its caller. The
    // byte count below must match size x size floats.
    const std::unique_ptr<f32[]> heights(rawHeights);
    std::vector<u8> colors, weights, light;
    if (!heights || heightBytes != size * size * sizeof(f32) || !ReadBack(colorMap, mapSize, 3, colors) ||
        !ReadBack(blendMap, mapSize, 4, weights) || !ReadBack(lightmap, lightmapSize, 3, light))
        return false;

    // The whole file is built in memory and written with one call, so a failure above leaves the
    // file untouched. The field order mirrors ReadTerrainBody: size, heights, map size, colours,
    // layers, weights, lightmap size and texels, then vegetation.
    cByteBuffer out;
    out.Int(static_cast<s32>(size));
    for (u32 i = 0; i < size * size; ++i)
        out.Float(heights[i]);
    out.Int(static_cast<s32>(mapSize));
    out.Bytes(colors.data(), colors.size());
    for (u32 layer = 0; layer < kTerrainLayers; ++layer) {
        video::ITexture2D* texture = terrain->GetLayerTexture(layer);
        out.String(texture ? texture->GetName() : std::string());
        const sVector2& tiling = terrain->GetLayerTiling(layer);
        out.Float(tiling.x);
        out.Float(tiling.y);
    }
    out.Bytes(weights.data(), weights.size());
    out.Int(static_cast<s32>(lightmapSize));
    out.Bytes(light.data(), light.size());
    WriteVegetation(out, terrain->GetVegetation());
    const std::vector<u8>& bytes = out.Get();
    // True only when every byte was written.
    return file->Write(bytes.data(), 1, static_cast<u32>(bytes.size())) == bytes.size();
}

// --- the world file ---

namespace {

ITerrain* ReadWorldTerrain(IFile* file, IResourceManager* manager)
{
    cTerrainFileReader in(file);
    // A world file stores one sample more than it has cells per side, so the bounds are shifted by
    // one and the power-of-two test applies to the cell count. 33 samples give 32 cells; 49 give
    // 48 and throw. Neither this function nor LoadWorldTerrain catches exceptions.
    const u32 samples = in.ReadSide("terrain size", kMinFileTerrainSize + 1, kMaxTerrainSize + 1, false);
    const u32 size = samples - 1;
    if ((size & (size - 1)) != 0)
        ThrowException("'%s' : invalid terrain size %u", in.GetName(), samples);
    std::vector<f32> heights = ReadHeights(in, samples, true);
    const u32 mapSize = in.ReadSide("map size", 0, kMaxTerrainMapSize, false);
    in.Require(static_cast<u64>(mapSize) * mapSize, 7, "colour and layer maps");
    // manager is not checked here because LoadWorldTerrain checks it first. World terrains use
    // 128-cell chunks.
    tTerrainPtr terrain(
        manager->CreateEmptyTerrain(heights.data(), static_cast<s32>(size), static_cast<s32>(mapSize), 1.0f, 128));
    std::vector<f32>().swap(heights);
    if (!terrain)
        return nullptr;
    ReadMap(in, terrain->GetColorMap(), mapSize, 3, "colour map");
    ReadLayers(in, *terrain, false);
    ReadMap(in, terrain->GetBlendMap(), mapSize, 4, "layer weights");
    ReadLightmap(in, *terrain);
    return terrain.release();
}

void ReadWorldVegetation(ITerrain& terrain)
{
    // A missing or unopenable vegetation file adds no instances and is not an error.
    if (!g_pFileSystem->FileExists(kWorldVegetationFile))
        return;
    tFilePtr file(g_pFileSystem->OpenFile(kWorldVegetationFile));
    if (!file)
        return;
    cTerrainFileReader in(file.get());
    tMeshRecords records = ReadMeshNames(in);
    try {
        ReadInstances(in, terrain.GetVegetation(), records, false);
    } catch (...) {
        KeepRecords(terrain, std::move(records));
        throw;
    }
    KeepRecords(terrain, std::move(records));
}

} // namespace

ITerrain* LoadWorldTerrain(IResourceManager* manager, const std::string& fileName)
{
    if (!g_pFileSystem || !manager || !g_pFileSystem->FileExists(fileName.c_str())) {
        LogError("cResourceManager::CreateTerrain : file '%s' not found\n", fileName.c_str());
        return nullptr;
    }
    tFilePtr file(g_pFileSystem->OpenFile(fileName.c_str()));
    if (!file) {
        LogError("cResourceManager::CreateTerrain : file '%s' not found\n", fileName.c_str());
        return nullptr;
    }
    tTerrainPtr terrain(ReadWorldTerrain(file.get(), manager));
    // The terrain file is closed before the vegetation file is opened.
    file.reset();
    if (!terrain)
        return nullptr;
    ReadWorldVegetation(*terrain);
    // Impostors are built even when no vegetation file was found.
    if (ITerrainVegetation* vegetation = terrain->GetVegetation())
        vegetation->BuildImpostors();
    return terrain.release();
}

} // namespace quorbel::scene
