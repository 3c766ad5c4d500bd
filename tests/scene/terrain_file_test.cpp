/*
 * Tests the ".terrain" reader and writer of cSerializer and the terrain loaders of
 * cResourceManager against in-memory files. The factories are swapped so that every terrain built
 * has a recording vegetation root. g_lastTerrain gives tests a handle on the newest terrain.
 * cBytes and TerrainStart write file content field by field in little-endian order, and callers
 * append the vegetation section. Read stores the bytes under one fixed name and keeps the result
 * in m_terrain. TearDown releases that terrain before checking that the recording renderer holds
 * no unreleased resources.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/file_system.h"
#include "scene/resource_manager.h"
#include "scene/scene_factories.h"
#include "scene/serializer.h"
#include "scene_fakes.h"
#include "scene_files.h"
#include "terrain_test_support.h"

using namespace scenetest;
using quorbeltest::cRecordingRenderer;
using quorbeltest::cRecordingTexture;

namespace {

// A vegetation node that keeps what it is given: the instances that a test
// places (for writing) and a copy of every AddInstance (for reading).
class cRecordingVegetation : public ITerrainVegetation
{
public:
    // Each instance holds one mesh reference taken in Place, which is released here. Children set
    // by a test with new are owned and deleted here. added and records hold no references.
    ~cRecordingVegetation() override
    {
        for (sVegetationInstance* instance : instances) {
            instance->mesh->Release();
            delete instance;
        }
        for (ITerrainVegetation* child : children)
            delete child;
    }
    sVegetationInstance* PickInstance(const sRay&) override { return nullptr; }
    // Builds one line: the mesh file name, the four colour bytes and the integer x translation
    // from matrix[12]. For example, colour bytes 10, 11, 12, 13 and x 6.0 give "a.mesh 10 11 12 13
    // t6". The mesh pointer goes into records so tests can compare mesh identity. The method
    // returns nullptr and keeps no instance.
    sVegetationInstance* AddInstance(sVegetationMesh* mesh, const u8* color, const f32* matrix) override
    {
        std::string line = mesh->fileName;
        for (int i = 0; i < 4; ++i)
            line += " " + std::to_string(color[i]);
        line += " t" + std::to_string(static_cast<int>(matrix[12]));
        added.push_back(line);
        records.push_back(mesh);
        return nullptr;
    }
    u32 Reserved1() override { return 0; }
    void RemoveInstance(sVegetationInstance*) override {}
    const std::vector<sVegetationInstance*>& GetInstances() const override { return instances; }
    u32 Reserved2() override { return 0; }
    // Only eight child slots exist; any larger index gives nullptr, just like an empty slot.
    ITerrainVegetation* GetChild(u32 i) override { return i < 8 ? children[i] : nullptr; }
    // Counted so that tests can check the reader builds impostors exactly once per load.
    void BuildImpostors() override { ++impostorBuilds; }
    void RenderBoxes() override {}

    // An instance of the mesh (one more reference), moved to x along the x axis.
    void Place(IStaticMesh* mesh, f32 x, u32 color = 0x04030201u)
    {
        auto* instance = new sVegetationInstance;
        instance->mesh = mesh->AddRef();
        // The colour is stored as a u32 and later read back low byte first. The default 0x04030201
        // comes back as "1 2 3 4", and 0xFFEEDDCC as "204 221 238 255".
        instance->color = color;
        // Only the x translation is set, and it is the only part of the matrix that AddInstance
        // reports back.
        instance->world.m[12] = x;
        instances.push_back(instance);
    }

    // Owned instances, walked by the writer through GetInstances.
    std::vector<sVegetationInstance*> instances;
    ITerrainVegetation* children[8] = {};
    // One line per AddInstance, in the order the reader adds them.
    std::vector<std::string> added;
    std::vector<sVegetationMesh*> records;
    int impostorBuilds = 0;
};

// The real terrain with a recording vegetation root.
class cTestTerrain : public cTerrain
{
public:
    // Every reader and writer that asks this terrain for vegetation gets the recording root, which
    // lives and dies with the terrain.
    ITerrainVegetation* GetVegetation() override { return &vegetation; }
    cRecordingVegetation vegetation;
};

// Points at the newest factory-built terrain without owning it. It is only valid while that
// terrain lives, and SetUp clears it so a refused read leaves it null.
cTestTerrain* g_lastTerrain = nullptr;

// Builds the real terrain, records it in g_lastTerrain and hands ownership to the caller.
ITerrain* MakeTestTerrain(const f32* heights, s32 size, s32 mapSize, f32 scale, s32 chunk)
{
    auto terrain = std::make_unique<cTestTerrain>();
    terrain->Create(heights, static_cast<u32>(size), static_cast<u32>(mapSize), scale, static_cast<u32>(chunk));
    g_lastTerrain = terrain.get();
    return terrain.release();
}

sSceneFactories TestFactories()
{
    sSceneFactories factories = FakeFactories();
    factories.terrain = MakeTestTerrain;
    return factories;
}

// Keeps every progress fraction and message in call order.
class cRecordingProgress : public IProgressCallback
{
public:
    void OnProgress(f32 fraction, const char* message) override
    {
        fractions.push_back(fraction);
        messages.push_back(message);
    }
    std::vector<f32> fractions;
    std::vector<std::string> messages;
};

// Little-endian file content, field by field.
class cBytes
{
public:
    // Writes the least significant byte first: 1 becomes 01 00 00 00, and -1 becomes FF FF FF FF.
    cBytes& Int(s32 value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>((static_cast<u32>(value) >> (8 * i)) & 0xFF));
        return *this;
    }
    // Writes the float's bit pattern as a 32-bit integer.
    cBytes& Float(f32 value)
    {
        s32 bits;
        std::memcpy(&bits, &value, 4);
        return Int(bits);
    }
    cBytes& Fill(size_t count, char value)
    {
        bytes.append(count, value);
        return *this;
    }
    // A 4-byte length followed by the characters, with no terminator. An empty string is four zero
    // bytes.
    cBytes& String(const std::string& text)
    {
        Int(static_cast<s32>(text.size()));
        bytes += text;
        return *this;
    }
    // An instance: mesh index, a matrix moved to x, and a colour when asked.
    cBytes& Instance(s32 mesh, f32 x, bool withColor = true)
    {
        Int(mesh);
        // The matrix is identity (indices 0, 5, 10 and 15) with index 12 replaced by x. The entry
        // is 4 + 16 * 4 + 4 = 72 bytes with colour, which the tests use as the instance size.
        // Without colour it is 68 bytes.
        for (int i = 0; i < 16; ++i)
            Float(i == 12 ? x : (i % 5 == 0 ? 1.0f : 0.0f));
        if (withColor)
            bytes += std::string("\x0A\x0B\x0C\x0D", 4);
        return *this;
    }
    std::string bytes;
};

// The start of a ".terrain" file: a flat N, maps of side M, five layers
// (texture names given for some), lightmap side K.
cBytes TerrainStart(s32 n, s32 m, s32 k = 0, f32 tilingU2 = 7.0f, f32 tilingV2 = 9.0f)
{
    cBytes b;
    // Writes the size and n*n zero heights, the map side, then m*m*3 colour bytes of 0x11. Five
    // layers follow, each a name (only layer 0 has one) and a u, v tiling of (1 + layer, 2 +
    // layer), except layer 2, which takes the parameters. Then come m*m*4 blend bytes of 0x22, the
    // lightmap side k, and k*k*3 bytes of 0x33. With n = 32 and m = 2, the layers start at byte
    // 4116.
    b.Int(n).Fill(static_cast<size_t>(n) * n * 4, 0).Int(m).Fill(static_cast<size_t>(m) * m * 3, '\x11');
    for (int layer = 0; layer < 5; ++layer) {
        b.String(layer == 0 ? "grass.tga" : "");
        b.Float(layer == 2 ? tilingU2 : 1.0f + layer).Float(layer == 2 ? tilingV2 : 2.0f + layer);
    }
    b.Fill(static_cast<size_t>(m) * m * 4, '\x22').Int(k).Fill(static_cast<size_t>(k) * k * 3, '\x33');
    return b;
}

class TerrainFile : public testing::Test
{
protected:
    void SetUp() override
    {
        // The shared call record is cleared so each test sees only its own renderer calls.
        g_record.Reset();
        g_lastTerrain = nullptr;
    }
    void TearDown() override
    {
        // The terrain is released first so that its textures are freed before the leak check.
        m_terrain.reset();
        EXPECT_TRUE(m_renderer.Unreleased().empty());
    }

    // Reads the bytes as "test.terrain".
    ITerrain* Read(const std::string& bytes, IProgressCallback* progress = nullptr)
    {
        // Overwrites the same file name on each call. On refusal m_terrain becomes null, and any
        // earlier terrain is released by the reset.
        m_files.Write("test.terrain", bytes);
        m_terrain.reset(m_serializer.ReadTerrainFile("test.terrain", progress));
        return m_terrain.get();
    }

    cRecordingRenderer m_renderer;
    cSceneFiles m_files;
    cResourceManager m_resources{TestFactories()};
    cSerializer m_serializer{&m_resources};
    tTerrain m_terrain;
};

// Byte i is (i + 1) * seed modulo 256; seed 3 gives 3, 6, 9 and so on. Each map uses a different
// seed, so a map read into the wrong texture shows up.
std::vector<u8> Pattern(size_t count, u32 seed)
{
    std::vector<u8> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<u8>(i * seed + seed);
    return bytes;
}

const std::vector<u8>& PixelsOf(video::ITexture2D* texture)
{
    // Only textures made by the recording renderer may be passed here.
    return static_cast<cRecordingTexture*>(texture)->pixels;
}

} // namespace

TEST_F(TerrainFile, WriteThenReadGivesTheSameTerrain)
{
    std::vector<f32> heights(64 * 64);
    // Heights repeat every 97 samples, so a transposed or shifted grid would not compare equal.
    for (size_t i = 0; i < heights.size(); ++i)
        heights[i] = static_cast<f32>(i % 97) * 0.5f;
    tTerrain source(m_resources.CreateEmptyTerrain(heights.data(), 64, 8, 1.0f, 32));
    ASSERT_NE(nullptr, source);
    const std::vector<u8> colors = Pattern(8 * 8 * 3, 3), weights = Pattern(8 * 8 * 4, 5),
                          light = Pattern(4 * 4 * 3, 7);
    source->GetColorMap()->UpdateData(0, 0, 8, 8, colors.data());
    source->GetBlendMap()->UpdateData(0, 0, 8, 8, weights.data());
    ASSERT_TRUE(source->CreateLightmap(4));
    source->GetLightmap()->UpdateData(0, 0, 4, 4, light.data());
    source->SetLayerTexture(0, "grass.tga");
    source->SetLayerTexture(3, "rock.tga");
    for (u32 layer = 0; layer < 5; ++layer)
        source->SetLayerTiling(layer, {10.0f + layer, 20.0f + layer});
    auto& tree = static_cast<cTestTerrain&>(*source).vegetation;
    // One mesh in two nodes with another between them in the walk.
    auto* first = new cRecordingVegetation;
    auto* second = new cRecordingVegetation;
    tree.children[0] = first;
    tree.children[5] = second;
    auto* fern = new cFakeMesh(nullptr, "fern.mesh");
    auto* pine = new cFakeMesh(nullptr, "pine.mesh");
    first->Place(fern, 1.0f);
    second->Place(pine, 2.0f);
    second->Place(pine, 3.0f);
    tree.Place(fern, 4.0f, 0xFFEEDDCCu);
    // The test drops its own references; each placed instance still holds one.
    fern->Release();
    pine->Release();
    ASSERT_TRUE(m_serializer.WriteTerrainFile("out.terrain", source.get()));

    // Names: fern, pine, fern again; fern instances refer to the last entry.
    const std::string written = m_files.Read("out.terrain");
    // The offset adds 4 for the size, 64*64*4 heights, 4 for the map side, 8*8*3 colours, layer 0
    // "grass.tga" (4 + 9 + 8), layer 3 "rock.tga" (4 + 8 + 8), three unnamed layers 3*(4 + 8),
    // 8*8*4 blend bytes, 4 for the lightmap side and 4*4*3 lightmap bytes.
    const size_t namesAt = 4 + 64 * 64 * 4 + 4 + 8 * 8 * 3 + (4 + 9 + 8) + (4 + 8 + 8) + 3 * (4 + 8) + 8 * 8 * 4 + 4 +
                           4 * 4 * 3;
    const std::string expectedNames =
        cBytes().Int(3).String("fern.mesh").String("pine.mesh").String("fern.mesh").bytes;
    EXPECT_EQ(expectedNames, written.substr(namesAt, expectedNames.size()));
    const size_t instancesAt = namesAt + expectedNames.size();
    // Four instances of 72 bytes each end the file exactly.
    ASSERT_EQ(instancesAt + 4 * 72, written.size());
    const s32 indices[4] = {2, 1, 1, 2};
    for (int i = 0; i < 4; ++i) {
        s32 index;
        // Each instance begins with its 4-byte mesh index.
        std::memcpy(&index, &written[instancesAt + i * 72], 4);
        EXPECT_EQ(indices[i], index) << i;
    }

    ITerrain* copy = Read(written);
    ASSERT_NE(nullptr, copy);
    f32* readHeights = nullptr;
    // The return value is a byte count, and the test takes ownership of the array it hands back.
    ASSERT_EQ(64u * 64u * 4u, copy->GetHeightMap(readHeights));
    const std::unique_ptr<f32[]> owned(readHeights);
    EXPECT_EQ(heights, std::vector<f32>(readHeights, readHeights + heights.size()));
    EXPECT_EQ(colors, PixelsOf(copy->GetColorMap()));
    EXPECT_EQ(weights, PixelsOf(copy->GetBlendMap()));
    EXPECT_EQ(light, PixelsOf(copy->GetLightmap()));
    EXPECT_EQ("grass.tga", copy->GetLayerTexture(0)->GetName());
    EXPECT_EQ("rock.tga", copy->GetLayerTexture(3)->GetName());
    EXPECT_EQ(nullptr, copy->GetLayerTexture(1));
    for (u32 layer = 0; layer < 5; ++layer) {
        EXPECT_FLOAT_EQ(10.0f + layer, copy->GetLayerTiling(layer).x);
        EXPECT_FLOAT_EQ(20.0f + layer, copy->GetLayerTiling(layer).y);
    }
    const auto& read = static_cast<cTestTerrain&>(*copy).vegetation;
    EXPECT_EQ((std::vector<std::string>{"fern.mesh 1 2 3 4 t1", "pine.mesh 1 2 3 4 t2", "pine.mesh 1 2 3 4 t3",
                                        "fern.mesh 204 221 238 255 t4"}),
              read.added);
    // Records are per list entry; the terrain keeps them.
    EXPECT_EQ(read.records[0], read.records[3]);
    EXPECT_NE(read.records[0], read.records[1]);
    // The reader builds impostors once, after all instances are added.
    EXPECT_EQ(1, read.impostorBuilds);
}

TEST_F(TerrainFile, ProgressAndTheTilingFallback)
{
    cRecordingProgress progress;
    std::string log;
    // The file has map side 2, no lightmap and a mesh count of 0. Layer 2 has a zero u tiling and
    // a v of 5.
    const std::string bytes = TerrainStart(32, 2, 0, 0.0f, 5.0f).Int(0).bytes;
    log = CaptureOutput([&] { Read(bytes, &progress); });
    ASSERT_NE(nullptr, m_terrain);
    EXPECT_EQ((std::vector<f32>{0.0f, 0.5f, 0.6f, 0.7f, 0.8f, 0.85f, 1.0f}), progress.fractions);
    EXPECT_EQ((std::vector<std::string>{"Loading terrain, heightmap...", "Loading terrain, colormap...",
                                        "Loading terrain, layers...", "Loading terrain, lightmap...",
                                        "Loading terrain, vegetation...", "Loading terrain, creating vegetation...",
                                        ""}),
              progress.messages);
    EXPECT_NE(std::string::npos, log.find("cSerializer::ReadTerrain : invalid scale for layer 2\n"));
    // After the warning, both u and v of layer 2 become 80, even though v itself was valid. Layer
    // 1 keeps its written 2.
    EXPECT_FLOAT_EQ(80.0f, m_terrain->GetLayerTiling(2).x);
    EXPECT_FLOAT_EQ(80.0f, m_terrain->GetLayerTiling(2).y);
    EXPECT_FLOAT_EQ(2.0f, m_terrain->GetLayerTiling(1).x);
    EXPECT_EQ(std::vector<u8>(2 * 2 * 3, 0x11), PixelsOf(m_terrain->GetColorMap()));
    EXPECT_EQ(std::vector<u8>(2 * 2 * 4, 0x22), PixelsOf(m_terrain->GetBlendMap()));
    EXPECT_EQ(nullptr, m_terrain->GetLightmap());
    // The file ends after the names: no instance, the impostors still built.
    EXPECT_TRUE(g_lastTerrain->vegetation.added.empty());
    EXPECT_EQ(1, g_lastTerrain->vegetation.impostorBuilds);
}

TEST_F(TerrainFile, WithoutMapsNothingIsMadeOrUploaded)
{
    // Map side 0 with lightmap side 2, then one mesh and one coloured instance at x 6.
    ASSERT_NE(nullptr, Read(TerrainStart(32, 0, 2).Int(1).String("a.mesh").Instance(0, 6.0f).bytes));
    EXPECT_EQ(nullptr, m_terrain->GetColorMap());
    EXPECT_EQ(nullptr, m_terrain->GetBlendMap());
    EXPECT_EQ(std::vector<u8>(2 * 2 * 3, 0x33), PixelsOf(m_terrain->GetLightmap()));
    // With no colour or blend map, the lightmap is the only texture uploaded.
    EXPECT_EQ(1u, m_renderer.CallsStartingWith("UpdateData").size()); // the lightmap only
    EXPECT_EQ((std::vector<std::string>{"a.mesh 10 11 12 13 t6"}), g_lastTerrain->vegetation.added);
}

TEST_F(TerrainFile, EmptyNamesAddNoRecordAndACutInstanceEndsTheList)
{
    // Indices count the names that are not empty.
    const std::string bytes = TerrainStart(32, 0)
                                  .Int(3)
                                  .String("")
                                  .String("bush.mesh")
                                  .String("grass.mesh")
                                  .Instance(0, 1.0f)
                                  .Instance(1, 2.0f)
                                  .Instance(0, 3.0f)
                                  .bytes;
    // Cutting 10 bytes leaves the third 72-byte instance incomplete. The first two are kept, and
    // only a log line reports the cut.
    std::string log = CaptureOutput([&] { Read(bytes.substr(0, bytes.size() - 10)); });
    ASSERT_NE(nullptr, m_terrain);
    // The empty name takes no index, so index 0 names bush.mesh and index 1 names grass.mesh.
    EXPECT_EQ((std::vector<std::string>{"bush.mesh 10 11 12 13 t1", "grass.mesh 10 11 12 13 t2"}),
              g_lastTerrain->vegetation.added);
    EXPECT_NE(std::string::npos, log.find("the last vegetation instance is cut short"));

    // An index past the shortened list is refused.
    const std::string beyond = TerrainStart(32, 0).Int(2).String("").String("bush.mesh").Instance(1, 1.0f).bytes;
    log = CaptureOutput([&] { Read(beyond); });
    // With one usable name, index 1 fails the whole read, not just that instance.
    EXPECT_EQ(nullptr, m_terrain);
    EXPECT_NE(std::string::npos, log.find("vegetation instance refers to mesh 1 of 1")) << log;
}

TEST_F(TerrainFile, DamagedFilesAreRefusedWithTheirName)
{
    const std::string valid = TerrainStart(32, 2).Int(2).String("a.mesh").String("b.mesh").Instance(1, 0.0f).bytes;
    // 4100 bytes end the heights. The map side follows, then 2*2*3 colour bytes, so the first
    // layer name length sits at 4116.
    const size_t heightsEnd = 4 + 32 * 32 * 4;
    const size_t mapSizeAt = heightsEnd;
    const size_t layersAt = heightsEnd + 4 + 2 * 2 * 3;
    // Counted back from the end: one 72-byte instance, and two names "a.mesh" of 4 + 6 bytes each,
    // reach the 4-byte mesh count.
    const size_t countAt = valid.size() - 72 - 2 * (4 + 6) - 4;
    auto replaced = [&](size_t at, s32 value) {
        std::string bytes = valid;
        const std::string field = cBytes().Int(value).bytes;
        bytes.replace(at, 4, field);
        return bytes;
    };
    const struct
    {
        std::string bytes;
        const char* error;
    } cases[] = {
        {replaced(0, 48), "invalid terrain size 48"},
        {replaced(0, 16), "invalid terrain size 16"},
        {replaced(0, 8192), "invalid terrain size 8192"},
        {replaced(0, -32), "invalid terrain size -32"},
        {replaced(0, 0x40000000), "invalid terrain size 1073741824"},
        {valid.substr(0, 1000), "the file ends inside the heights"},
        {valid.substr(0, 2), "the file ends inside the terrain size"},
        {replaced(mapSizeAt, 3000), "the file ends inside the colour and layer maps"},
        {replaced(mapSizeAt, -2), "invalid map size -2"},
        {replaced(layersAt, 0x7FFFFFFF), "the file ends inside the layer texture name"},
        {replaced(countAt, 1000000), "invalid vegetation mesh count 1000000"},
        {replaced(countAt, -1), "invalid vegetation mesh count -1"},
        {replaced(valid.size() - 72, 2), "vegetation instance refers to mesh 2 of 2"},
        {replaced(valid.size() - 72, -1), "vegetation instance refers to mesh -1 of 2"},
        {valid.substr(0, layersAt + 20), "the file ends inside the layer tiling"},
    };
    for (const auto& c : cases) {
        std::string log = CaptureOutput([&] { Read(c.bytes); });
        EXPECT_EQ(nullptr, m_terrain) << c.error;
        EXPECT_NE(std::string::npos, log.find("test.terrain' : " + std::string(c.error))) << log;
    }
    // The file that all the cases alter is itself accepted.
    EXPECT_NE(nullptr, Read(valid));
    EXPECT_EQ("cSerializer::ReadTerrain : NULL pointer to source file",
              ErrorOf([&] { m_serializer.ReadTerrain(nullptr, nullptr); }));
}

TEST_F(TerrainFile, EveryCutAndDamagedWordIsRefusedOrReadSafely)
{
    const std::string valid =
        TerrainStart(32, 2, 2).Int(2).String("").String("a.mesh").Instance(0, 1.0f).Instance(0, 2.0f).bytes;
    const size_t heightsEnd = 4 + 32 * 32 * 4;
    std::vector<std::string> damaged;
    // Cuts are made every 61 bytes through the heights and at every byte after them.
    for (size_t cut = 0; cut < valid.size(); cut += cut < heightsEnd ? 61 : 1)
        damaged.push_back(valid.substr(0, cut));
    // Every 4-byte window after the heights is overwritten with -1, the largest s32 and 0x10000.
    // Each read may be refused or accepted; only the final valid read is asserted.
    for (size_t at = heightsEnd; at + 4 <= valid.size(); ++at) {
        for (s32 value : {-1, 0x7FFFFFFF, 0x10000}) {
            std::string bytes = valid;
            bytes.replace(at, 4, cBytes().Int(value).bytes);
            damaged.push_back(bytes);
        }
    }
    CaptureOutput([&] {
        for (const std::string& bytes : damaged)
            Read(bytes); // refused or read: AddressSanitizer watches the rest
    });
    EXPECT_NE(nullptr, Read(valid));
}

TEST_F(TerrainFile, WritingRefusesWhatCannotBeReadBack)
{
    // A size-32 terrain with 8-texel maps and a 4-texel blend map.
    tTerrain terrain(m_resources.CreateEmptyTerrain(nullptr, 32, 8, 1.0f, 32));
    ASSERT_TRUE(terrain->CreateBlendMap(4));
    tFilePtr file(g_pFileSystem->OpenFile("out.terrain", "wb"));
    EXPECT_FALSE(m_serializer.WriteTerrain(file.get(), terrain.get()));
    // A terrain the reader would refuse, and one whose heights cannot be had.
    tTerrain small(m_resources.CreateEmptyTerrain(nullptr, 16, 0, 1.0f, 16));
    // Size 16 is one of the sizes the reader refuses.
    EXPECT_FALSE(m_serializer.WriteTerrain(file.get(), small.get()));
    cFakeTerrain* fake = new cFakeTerrain();
    EXPECT_FALSE(m_serializer.WriteTerrain(file.get(), fake));
    fake->Release();
    EXPECT_EQ("cSerializer::WriteTerrain : NULL pointer to dest. file",
              ErrorOf([&] { m_serializer.WriteTerrain(nullptr, terrain.get()); }));
    EXPECT_EQ("cSerializer::WriteTerrain : NULL pointer to terrain",
              ErrorOf([&] { m_serializer.WriteTerrain(file.get(), nullptr); }));
    file.reset();
    // None of the refused writes left any bytes in the file.
    EXPECT_EQ("", m_files.Read("out.terrain"));
}

TEST_F(TerrainFile, WorldFileRowsAreRepackedAndItsVegetationRead)
{
    // The world format has no map side field before the colours; it stores the colour map side
    // after the heights.
    cBytes world;
    world.Int(129);
    for (int r = 0; r < 129; ++r)
        for (int c = 0; c < 129; ++c)
            world.Float(static_cast<f32>(r * 1000 + c));
    world.Int(1).Fill(3, '\x44');
    for (int layer = 0; layer < 5; ++layer)
        world.String(layer == 1 ? "rock.tga" : "").Float(0.0f).Float(3.0f);
    // Four blend bytes, then a lightmap side of 0.
    world.Fill(4, '\x55').Int(0);
    m_files.Write("world.bin", world.bytes);
    // The vegetation comes from this separate path, and its instances carry no colour.
    m_files.Write("data/world/world.vegetation",
                  cBytes().Int(2).String("").String("oak.mesh").Instance(0, 5.0f, false).Instance(0, 7.0f, false)
                      .bytes);

    m_terrain.reset(m_resources.CreateTerrain("world.bin"));
    ASSERT_NE(nullptr, m_terrain);
    // The 129-sample grid is kept as 128 by 128, with its last row and column dropped. Row r,
    // column c of the source lands at r * 128 + c, so index 5 * 128 + 7 holds 5007.
    EXPECT_EQ(128u, m_terrain->GetSize());
    EXPECT_EQ(128u, m_terrain->GetChunkSize());
    f32* heights = nullptr;
    ASSERT_EQ(128u * 128u * 4u, m_terrain->GetHeightMap(heights));
    const std::unique_ptr<f32[]> owned(heights);
    EXPECT_FLOAT_EQ(5007.0f, heights[5 * 128 + 7]);
    EXPECT_FLOAT_EQ(127127.0f, heights[127 * 128 + 127]);
    EXPECT_EQ(std::vector<u8>(3, 0x44), PixelsOf(m_terrain->GetColorMap()));
    EXPECT_EQ(std::vector<u8>(4, 0x55), PixelsOf(m_terrain->GetBlendMap()));
    EXPECT_FLOAT_EQ(0.0f, m_terrain->GetLayerTiling(1).x); // applied as read
    EXPECT_EQ("rock.tga", m_terrain->GetLayerTexture(1)->GetName());
    // Instances without colour read as 255 255 255 255.
    EXPECT_EQ((std::vector<std::string>{"oak.mesh 255 255 255 255 t5", "oak.mesh 255 255 255 255 t7"}),
              g_lastTerrain->vegetation.added);
    EXPECT_EQ(1, g_lastTerrain->vegetation.impostorBuilds);

    m_terrain.reset();
    const std::string log = CaptureOutput([&] { m_terrain.reset(m_resources.CreateTerrain("nowhere.bin")); });
    EXPECT_EQ(nullptr, m_terrain);
    EXPECT_NE(std::string::npos, log.find("cResourceManager::CreateTerrain : file 'nowhere.bin' not found"));
}

TEST_F(TerrainFile, OlderFormatBuildsTheBlendMapFromPackedLayers)
{
    cBytes old;
    old.Int(32);
    for (int i = 0; i < 32 * 32; ++i)
        old.Float(static_cast<f32>(i));
    // Size 32, colour map side 1 with three colour bytes, the layer 0 name, then a blend map side
    // of 2.
    old.Int(1).Fill(3, '\x66').String("grass.tga").Int(2);
    // Layer 1: eight packed bytes for a 2 x 2 map (the rest is dropped).
    old.Fill(1, 1).String("rock.tga").Float(3.0f).Float(3.0f).Int(0xFF).Int(8).Int(8);
    old.bytes += std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    // Layers 2 and 3 are marked absent by a zero byte.
    old.Fill(1, 0).Fill(1, 0);
    // Layer 4: one run of 4 bytes of 9.
    old.Fill(1, 1).String("sand.tga").Float(1.0f).Float(1.0f).Int(0xFF).Int(4).Int(6);
    old.bytes += std::string("\xFF\x04\x00\x00\x00\x09", 6);
    m_files.Write("old.terrain", old.bytes);

    m_terrain.reset(m_resources.LoadTerrain("old.terrain", 2.0f, 32));
    ASSERT_NE(nullptr, m_terrain);
    EXPECT_FLOAT_EQ(2.0f, m_terrain->GetHorizontalScale());
    // With a horizontal scale of 2, world (2, 2) falls on grid (1, 1), which is height index 1 *
    // 32 + 1 = 33.
    EXPECT_FLOAT_EQ(33.0f, m_terrain->GetHeight(2.0f, 2.0f));
    // Layer 1 fills channel 0 of the four texels with 1 to 4, and layer 4 fills channel 3 with 9.
    // Channels 1 and 2 stay zero.
    EXPECT_EQ((std::vector<u8>{1, 0, 0, 9, 2, 0, 0, 9, 3, 0, 0, 9, 4, 0, 0, 9}), PixelsOf(m_terrain->GetBlendMap()));
    EXPECT_EQ(std::vector<u8>(3, 0x66), PixelsOf(m_terrain->GetColorMap()));
    EXPECT_EQ("grass.tga", m_terrain->GetLayerTexture(0)->GetName());
    EXPECT_EQ("rock.tga", m_terrain->GetLayerTexture(1)->GetName());
    EXPECT_EQ("sand.tga", m_terrain->GetLayerTexture(4)->GetName());
    EXPECT_EQ(nullptr, m_terrain->GetLayerTexture(2));

    m_terrain.reset();
    m_files.Write("short.terrain", old.bytes.substr(0, old.bytes.size() - 3));
    // Removing the last 3 bytes cuts layer 4's packed data, and the load fails.
    EXPECT_EQ(nullptr, m_resources.LoadTerrain("short.terrain", 1.0f, 32));
}

TEST_F(TerrainFile, OlderFormatRefusesSizesItsContentDoesNotJustify)
{
    auto terrainOf = [](int size, int blendSize) {
        cBytes old;
        old.Int(size);
        for (int i = 0; i < size * size; ++i)
            old.Float(0.0f);
        // size*size zero heights, no colour map, an empty layer 0 name, then the blend map side.
        old.Int(0).String("").Int(blendSize);
        return old;
    };
    cBytes shortLayer = terrainOf(32, 2);
    // A run of 3 bytes for a layer that claims 4.
    shortLayer.Fill(1, 1).String("rock.tga").Float(1.0f).Float(1.0f).Int(0xFF).Int(4).Int(6);
    shortLayer.bytes += std::string("\xFF\x03\x00\x00\x00\x09", 6);
    // Zero flags for layers 2 to 4 follow the short layer 1.
    shortLayer.Fill(3, 0);
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"twenty zero bytes", std::string(20, '\0'), "invalid terrain size 0"},
        {"a side that is no power of two", terrainOf(48, 0).bytes, "invalid terrain size 48"},
        {"an 8192 blend map without terrain", terrainOf(1, 8192).bytes,
         "blend map size 8192 is too large for a terrain of size 1"},
        {"a blend map over four texels a cell", terrainOf(32, 129).bytes,
         "blend map size 129 is too large for a terrain of size 32"},
        {"a layer that unpacks short", shortLayer.bytes,
         "broken layer 1: cRunLengthEncoder::Decompress : corrupt data, 3 of 4 bytes unpacked"},
    };
    for (const auto& c : cases) {
        m_files.Write("bad.terrain", c.bytes);
        ITerrain* terrain = nullptr;
        const std::string log = CaptureOutput([&] { terrain = m_resources.LoadTerrain("bad.terrain", 1.0f, 32); });
        EXPECT_EQ(nullptr, terrain) << c.what;
        EXPECT_NE(std::string::npos, log.find("bad.terrain' : " + std::string(c.reason))) << c.what << ": " << log;
    }
    // Four texels a cell is still believed.
    m_files.Write("good.terrain", terrainOf(32, 128).Fill(4, 0).bytes);
    m_terrain.reset(m_resources.LoadTerrain("good.terrain", 1.0f, 32));
    ASSERT_NE(nullptr, m_terrain);
    EXPECT_EQ(128u, m_terrain->GetBlendMap()->GetWidth());
}
