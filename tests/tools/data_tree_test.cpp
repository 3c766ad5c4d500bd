// The generated data tree: every file the engine opens exists and reads
// back, the terrain and its vegetation fit the engine's limits, and the camera
// paths stay above the ground and the water, clear of the buildings, and see
// the terrain's edge only from afar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "support/temp_dir.h"
#include "tools/content_reader.h"

using namespace quorbel;
using contenttest::cByteReader;

namespace {

// Member names begin with "data/", so they are resolved against kRoot, the parent folder of the
// data folder.
const std::string kData = QUORBEL_DATA_DIR;
const std::string kRoot = std::filesystem::path(kData).parent_path().string();

std::vector<u8> ReadBytes(const std::string& member)
{
    // An unreadable file comes back empty, so a later cByteReader read on it throws
    // std::out_of_range.
    const std::string bytes = testsupport::ReadFileBytes(kRoot + "/" + member);
    return std::vector<u8>(bytes.begin(), bytes.end());
}

bool Exists(const std::string& member) { return std::filesystem::is_regular_file(kRoot + "/" + member); }

// Every double-quoted "data/..." name in a text.
std::vector<std::string> QuotedMembers(const std::string& text)
{
    std::vector<std::string> names;
    // Searching again from at + 1 finds each quoted "data/ name in turn.
    for (size_t at = text.find("\"data/"); at != std::string::npos; at = text.find("\"data/", at + 1)) {
        // The name runs up to the next double quote. With no closing quote, end is npos and the
        // name takes the rest of the text.
        const size_t end = text.find('"', at + 1);
        names.push_back(text.substr(at + 1, end - at - 1));
    }
    return names;
}

// Holds only the parts of a .terrain file that the tests check.
struct sTerrain {
    s32 size = 0;
    std::vector<f32> heights;
    std::vector<std::string> layers;
    std::vector<std::string> meshes;
    struct sInstance {
        s32 mesh;
        f32 x, y, z;
    };
    std::vector<sInstance> instances;

    f32 Height(f32 x, f32 z) const
    {
        // Clamping to size - 1.001 keeps ix + 1 and iz + 1 inside the grid. For size 256 and x =
        // 300, x becomes 254.999, ix is 254 and fx is 0.999.
        x = std::clamp(x, 0.0f, size - 1.001f);
        z = std::clamp(z, 0.0f, size - 1.001f);
        const s32 ix = static_cast<s32>(x), iz = static_cast<s32>(z);
        const f32 fx = x - ix, fz = z - iz;
        // Heights are stored row by row, with z choosing the row and x the column.
        const auto h = [&](s32 c, s32 r) { return heights[static_cast<size_t>(r) * size + c]; };
        // Bilinear blend of the four surrounding heights, first along x and then along z.
        return (h(ix, iz) * (1 - fx) + h(ix + 1, iz) * fx) * (1 - fz) + (h(ix, iz + 1) * (1 - fx) + h(ix + 1, iz + 1) * fx) * fz;
    }
};

sTerrain ReadTerrain()
{
    const std::vector<u8> file = ReadBytes("data/scene/.terrain");
    cByteReader in(file);
    sTerrain terrain;
    terrain.size = in.S32();
    for (s32 i = 0; i < terrain.size * terrain.size; ++i)
        terrain.heights.push_back(in.F32());
    const s32 mapSize = in.S32();
    // Skips the colour map, which holds 3 bytes per texel.
    in.Skip(static_cast<size_t>(mapSize) * mapSize * 3);
    for (s32 layer = 0; layer < 5; ++layer) {
        terrain.layers.push_back(in.String());
        EXPECT_GT(in.F32(), 0.0f);
        EXPECT_GT(in.F32(), 0.0f);
    }
    // Skips the layer weights, which hold 4 bytes per texel of the same map size.
    in.Skip(static_cast<size_t>(mapSize) * mapSize * 4);
    const s32 lightmapSize = in.S32();
    EXPECT_GT(lightmapSize, 0);
    in.Skip(static_cast<size_t>(lightmapSize) * lightmapSize * 3);
    const s32 meshes = in.S32();
    for (s32 i = 0; i < meshes; ++i)
        terrain.meshes.push_back(in.String());
    // Instances fill the rest of the file at 72 bytes each, so any leftover bytes mean a broken
    // layout.
    EXPECT_EQ(in.Remaining() % 72, 0u);
    while (in.Remaining() >= 72) {
        sTerrain::sInstance instance;
        instance.mesh = in.S32();
        // Skips matrix elements 0 to 11; elements 12 to 14 that follow are the position.
        in.Skip(12 * 4);
        instance.x = in.F32();
        instance.y = in.F32();
        instance.z = in.F32();
        // Skips the last matrix element and the four colour bytes.
        in.Skip(4 + 4);
        terrain.instances.push_back(instance);
    }
    return terrain;
}

struct sKey {
    f32 v[12]; // start, first control, end, second control as in the file
    f32 At(s32 axis, f32 s) const
    {
        const f32 r = 1.0f - s;
        // Cubic Bezier with v[0..2] as start, v[3..5] and v[9..11] as controls, and v[6..8] as
        // end. s = 0 gives the start and s = 1 gives v[6..8].
        return v[axis] * r * r * r + v[3 + axis] * 3 * s * r * r + v[9 + axis] * 3 * s * s * r + v[6 + axis] * s * s * s;
    }
};

struct sPath {
    std::string name;
    std::vector<sKey> camera, target;
};

// Parses line by line from "paths {": a path "name" line starts a path, and camera { or target {
// lines choose its key list. A line that is exactly "}" ends the block, any other line with a
// brace ends the key list, and each remaining line inside a list gives 12 numbers. Without "paths
// {" in the text, substr throws std::out_of_range.
std::vector<sPath> ReadPaths(const std::string& scene)
{
    std::vector<sPath> paths;
    std::istringstream lines(scene.substr(scene.find("paths {")));
    std::string line;
    std::vector<sKey>* keys = nullptr;
    while (std::getline(lines, line)) {
        if (line.find("path \"") != std::string::npos) {
            paths.push_back({line.substr(line.find('"') + 1, line.rfind('"') - line.find('"') - 1), {}, {}});
        } else if (line.find("camera {") != std::string::npos) {
            keys = &paths.back().camera;
        } else if (line.find("target {") != std::string::npos) {
            keys = &paths.back().target;
        } else if (line == "}") {
            break;
        } else if (line.find('}') != std::string::npos) {
            keys = nullptr;
        } else if (keys) {
            sKey key;
            // Commas become spaces so that operator>> can read the values one after another.
            std::replace(line.begin(), line.end(), ',', ' ');
            std::istringstream numbers(line);
            for (f32& value : key.v)
                numbers >> value;
            EXPECT_FALSE(numbers.fail()) << line;
            keys->push_back(key);
        }
    }
    return paths;
}

TEST(DataTree, TerrainFitsTheEngineAndItsFilesExist)
{
    const sTerrain terrain = ReadTerrain();
    ASSERT_GE(terrain.size, 256);
    // Powers of two have no bits in common with their predecessor; for example, 256 & 255 is 0.
    EXPECT_EQ(terrain.size & (terrain.size - 1), 0);
    const auto [low, high] = std::minmax_element(terrain.heights.begin(), terrain.heights.end());
    EXPECT_GE(*low, 0.0f);
    EXPECT_LT(*high, 200.0f);
    // A lake and a coast below the water level (10), hills well above it.
    EXPECT_LT(*low, 6.0f);
    EXPECT_GT(*high, 30.0f);
    for (const std::string& layer : terrain.layers)
        EXPECT_TRUE(Exists(layer)) << layer;
    for (const std::string& mesh : terrain.meshes)
        EXPECT_TRUE(Exists(mesh)) << mesh;

    ASSERT_GT(terrain.instances.size(), 1000u);
    std::vector<s32> perMesh(terrain.meshes.size(), 0);
    for (const auto& instance : terrain.instances) {
        ASSERT_GE(instance.mesh, 0);
        ASSERT_LT(instance.mesh, static_cast<s32>(terrain.meshes.size()));
        ++perMesh[instance.mesh];
        // Inside the vegetation tree's root box and standing on the ground.
        EXPECT_TRUE(instance.x > 0.0f && instance.z > 0.0f && instance.x < 255.0f && instance.z < 255.0f);
        // Each instance must stand within 0.2 of the interpolated ground height below it.
        EXPECT_NEAR(instance.y, terrain.Height(instance.x, instance.z), 0.2f);
    }
    for (size_t i = 0; i < perMesh.size(); ++i)
        EXPECT_GT(perMesh[i], 10) << terrain.meshes[i];
}

TEST(DataTree, CameraPathsStayAboveGroundAndWater)
{
    const sTerrain terrain = ReadTerrain();
    const std::vector<u8> bytes = ReadBytes("data/scene/.scene");
    const std::vector<sPath> paths = ReadPaths(std::string(bytes.begin(), bytes.end()));
    ASSERT_GE(paths.size(), 5u);
    for (const sPath& path : paths) {
        SCOPED_TRACE(path.name);
        ASSERT_FALSE(path.camera.empty());
        ASSERT_EQ(path.camera.size(), path.target.size());
        for (size_t i = 0; i < path.camera.size(); ++i)
            for (s32 k = 0; k <= 50; ++k) {
                const f32 s = k / 50.0f;
                const f32 x = path.camera[i].At(0, s), y = path.camera[i].At(1, s), z = path.camera[i].At(2, s);
                // The camera must be at least 1 unit above whichever is higher, the ground or the
                // water at 10.
                ASSERT_GT(y - std::max(terrain.Height(x, z), 10.0f), 1.0f) << "segment " << i << " at " << s;
                const f32 dx = path.target[i].At(0, s) - x, dz = path.target[i].At(2, s) - z;
                // Requires a horizontal distance of more than 1 unit between camera and target, so
                // the look direction never becomes nearly vertical.
                ASSERT_GT(std::hypot(dx, dz), 1.0f) << "looks straight down, segment " << i;
            }
    }
}

// A small vector type for these tests. Unit divides by the length, so a zero vector gives NaN
// components.
struct sVec {
    f32 x, y, z;
    sVec operator-(const sVec& o) const { return {x - o.x, y - o.y, z - o.z}; }
    f32 Dot(const sVec& o) const { return x * o.x + y * o.y + z * o.z; }
    sVec Cross(const sVec& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    sVec Unit() const
    {
        const f32 length = std::sqrt(Dot(*this));
        return {x / length, y / length, z / length};
    }
};

sVec PointAt(const sKey& key, f32 s) { return {key.At(0, s), key.At(1, s), key.At(2, s)}; }

// A placed mesh of the scene: its placement and the bounds of its vertices.
struct sPlacedMesh {
    std::string mesh;
    f32 m[16];
    // The bounds start at ±1e30 so that the first vertex replaces them. A mesh with no vertices
    // keeps min above max, which ReadPlacedMeshes catches.
    sVec min{1e30f, 1e30f, 1e30f}, max{-1e30f, -1e30f, -1e30f};

    // Distance from a point to the placed box; the placement is a turn and a move.
    f32 Distance(const sVec& point) const
    {
        // Removing the move (m[12..14]) and projecting onto the axis vectors m[0..2], m[4..6] and
        // m[8..10] undoes the turn only when those axes are orthonormal, which ReadPlacedMeshes
        // checks.
        const sVec d = point - sVec{m[12], m[13], m[14]};
        const f32 local[3] = {d.Dot({m[0], m[1], m[2]}), d.Dot({m[4], m[5], m[6]}), d.Dot({m[8], m[9], m[10]})};
        const f32 lo[3] = {min.x, min.y, min.z}, hi[3] = {max.x, max.y, max.z};
        f32 squared = 0.0f;
        for (s32 axis = 0; axis < 3; ++axis) {
            // Measures how far the point lies beyond the box on each axis, 0 inside. For example,
            // a box spanning 0 to 2 and a local value of 3 give 1.
            const f32 out = std::max({lo[axis] - local[axis], 0.0f, local[axis] - hi[axis]});
            squared += out * out;
        }
        return std::sqrt(squared);
    }
};

// Takes each mesh name and transform from the text that follows "meshes {", then reads each mesh
// file and grows the bounds over all of its vertex positions.
std::vector<sPlacedMesh> ReadPlacedMeshes(const std::string& scene)
{
    std::vector<sPlacedMesh> placed;
    std::istringstream lines(scene.substr(scene.find("meshes {")));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find("mesh\t\"") != std::string::npos) {
            // The empty braces value-initialise m to zeros until a transform line fills it.
            placed.push_back({line.substr(line.find('"') + 1, line.rfind('"') - line.find('"') - 1), {}});
        } else if (line.find("transform") != std::string::npos && !placed.empty()) {
            // The 16 numbers start after the opening parenthesis; commas become spaces for
            // operator>>.
            std::string numbers = line.substr(line.find('(') + 1);
            std::replace(numbers.begin(), numbers.end(), ',', ' ');
            std::istringstream in(numbers);
            for (f32& value : placed.back().m)
                in >> value;
            EXPECT_FALSE(in.fail()) << line;
        }
    }
    for (sPlacedMesh& mesh : placed) {
        const std::vector<u8> bytes = ReadBytes(mesh.mesh);
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        std::string word, brace;
        size_t count = 0;
        while (in >> word) {
            // Every vertices block of every node in the file is read, so the bounds cover all of
            // the mesh's nodes.
            if (word != "vertices" || !(in >> count >> brace))
                continue;
            for (size_t i = 0; i < count; ++i) {
                sVec p{};
                in >> p.x >> p.y >> p.z;
                mesh.min = {std::min(mesh.min.x, p.x), std::min(mesh.min.y, p.y), std::min(mesh.min.z, p.z)};
                mesh.max = {std::max(mesh.max.x, p.x), std::max(mesh.max.y, p.y), std::max(mesh.max.z, p.z)};
            }
        }
        const sVec x{mesh.m[0], mesh.m[1], mesh.m[2]}, y{mesh.m[4], mesh.m[5], mesh.m[6]};
        const sVec z{mesh.m[8], mesh.m[9], mesh.m[10]};
        // The three axis vectors' squared lengths must sum to 3 and their pairwise dot products
        // must be 0, both within 1e-3. Distance relies on this.
        EXPECT_NEAR(x.Dot(x) + y.Dot(y) + z.Dot(z), 3.0f, 1e-3f) << mesh.mesh << ": not a turn";
        EXPECT_NEAR(std::fabs(x.Dot(y)) + std::fabs(y.Dot(z)) + std::fabs(z.Dot(x)), 0.0f, 1e-3f) << mesh.mesh;
        // Fails when no vertex was read, because the starting bounds stay reversed.
        EXPECT_LT(mesh.min.x, mesh.max.x) << mesh.mesh << ": no vertices";
    }
    return placed;
}

std::vector<sPath> ReadScenePaths()
{
    const std::vector<u8> bytes = ReadBytes("data/scene/.scene");
    return ReadPaths(std::string(bytes.begin(), bytes.end()));
}

// Every camera curve, sampled far more densely than a frame steps along it,
// keeps clear of the box of every building: walls and roofs never fill the view.
TEST(DataTree, CameraPathsKeepClearOfTheBuildings)
{
    constexpr f32 kClearance = 1.0f;
    const std::vector<u8> bytes = ReadBytes("data/scene/.scene");
    const std::vector<sPlacedMesh> buildings = ReadPlacedMeshes(std::string(bytes.begin(), bytes.end()));
    // Exactly four placed meshes are expected in the scene.
    ASSERT_EQ(buildings.size(), 4u);
    for (const sPath& path : ReadScenePaths())
        for (size_t i = 0; i < path.camera.size(); ++i)
            for (s32 k = 0; k <= 1000; ++k)
                for (const sPlacedMesh& building : buildings) {
                    // 1001 samples per segment.
                    const f32 s = k / 1000.0f;
                    ASSERT_GE(building.Distance(PointAt(path.camera[i], s)), kClearance)
                        << path.name << ", segment " << i << " at " << s << ": " << building.mesh;
                }
}

// Past the terrain square's edge the sea has no bottom. No camera sees that
// edge (at the water level) closer than 60 units, on screens up to 2.4 times
// as wide as high with the view 90 degrees high.
TEST(DataTree, CameraPathsSeeTheTerrainEdgeOnlyFromAfar)
{
    constexpr f32 kNearest = 60.0f, kWidestAspect = 2.4f, kWaterLevel = 10.0f;
    // The last grid index, for example 255 for size 256.
    const f32 last = static_cast<f32>(ReadTerrain().size - 1);
    std::vector<sVec> edge;
    // One edge point per unit along each of the four sides, at water height, so size 256 gives
    // 1024 points (corners appear twice).
    for (f32 along = 0.0f; along <= last; along += 1.0f)
        edge.insert(edge.end(), {{along, kWaterLevel, 0.0f}, {along, kWaterLevel, last}, {0.0f, kWaterLevel, along},
                                 {last, kWaterLevel, along}});
    for (const sPath& path : ReadScenePaths())
        for (size_t i = 0; i < path.camera.size(); ++i)
            for (s32 k = 0; k <= 100; ++k) {
                const sVec eye = PointAt(path.camera[i], k / 100.0f);
                const sVec forward = (PointAt(path.target[i], k / 100.0f) - eye).Unit();
                // Right comes from world up crossed with forward, and up from forward crossed with
                // right, which gives an orthonormal camera frame as long as forward is not
                // vertical.
                const sVec right = sVec{0.0f, 1.0f, 0.0f}.Cross(forward).Unit();
                const sVec up = forward.Cross(right);
                for (const sVec& point : edge) {
                    const sVec d = point - eye;
                    const f32 depth = d.Dot(forward);
                    // |d·up| <= depth bounds a 90-degree vertical view (tan 45° = 1). The
                    // horizontal bound is that times the widest aspect, 2.4.
                    const bool inView = depth > 0.0f && std::fabs(d.Dot(up)) <= depth &&
                                        std::fabs(d.Dot(right)) <= depth * kWidestAspect;
                    // Uses horizontal distance only: an edge point in view and nearer than 60
                    // fails the test.
                    ASSERT_FALSE(inView && std::hypot(d.x, d.z) < kNearest)
                        << path.name << ", segment " << i << " at " << k / 100.0f << " sees (" << point.x << ", "
                        << point.z << ") " << std::hypot(d.x, d.z) << " units away";
                }
            }
}

// Checks one ".mesh" text the way the mesh parser refuses input: every item
// block holds exactly one value group per vertex of its node, and every
// index addresses one of them.
void CheckMeshText(const std::string& text)
{
    // The number of values in one group for each item kind.
    static const std::map<std::string, size_t> kGroupSizes = {
        {"vertices", 3}, {"uv", 2}, {"normals", 3}, {"colors", 3}, {"faces", 3}};
    std::istringstream in(text);
    std::string word;
    s32 nodes = 0;
    size_t vertices = 0;
    while (in >> word) {
        if (word == "node") {
            ++nodes;
            // Each node counts its own vertices, starting again at 0.
            vertices = 0;
            continue;
        }
        const auto item = kGroupSizes.find(word);
        if (item == kGroupSizes.end())
            continue;
        size_t count = 0;
        std::string brace, value;
        in >> count >> brace;
        ASSERT_EQ(brace, "{") << word;
        std::vector<std::string> values;
        // Gathers every word up to the closing brace as a value.
        while (in >> value && value != "}")
            values.push_back(value);
        ASSERT_EQ(values.size() % item->second, 0u) << word;
        // Only a vertices block sets the count. Other items in the same node must therefore follow
        // it, or they are checked against 0.
        if (word == "vertices")
            vertices = count;
        if (word == "faces") {
            // A faces block needs exactly count x 3 indices, each below the node's vertex count.
            // std::stoul throws on a word that is not a number.
            ASSERT_EQ(values.size(), count * 3);
            for (const std::string& index : values)
                ASSERT_LT(std::stoul(index), vertices);
        } else {
            // One group per vertex: for example, 3 vertices need 6 uv values or 9 normal values.
            ASSERT_EQ(values.size() / item->second, vertices) << word;
        }
    }
    EXPECT_GT(nodes, 0);
}

TEST(DataTree, EveryNamedFileExistsAndReads)
{
    // The names are checked: this fixed list, the GUI skins, every quoted name in the scene, and
    // every quoted name in each mesh file.
    std::vector<std::string> members = {
        "data/textures/progress.tga", "data/textures/splash.tga", "data/textures/progress_desaturated.tga",
        "data/textures/water2_dudv.tga", "data/textures/water.dds", "data/fonts/default.fnt",
        "data/fonts/Agency FB_54.fnt", "data/fonts/default/RadioStars_18.fnt", "data/fonts/default/Cambria_14.fnt"};
    for (const char* skin : {"Background", "Button", "ButtonSmall", "CheckRadio", "Cursors", "GroupBox", "Lowered", "Tabs",
                             "Window", "Pannel", "Slider", "SliderThumb", "Down", "Up"})
        members.push_back(std::string("data/textures/gui/default/") + skin + ".tga");
    const std::vector<u8> scene = ReadBytes("data/scene/.scene");
    for (const std::string& name : QuotedMembers(std::string(scene.begin(), scene.end())))
        members.push_back(name);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kData + "/meshes")) {
        if (!entry.is_regular_file())
            continue;
        // Made relative to kRoot so that the name starts with "data/", like the other members.
        const std::vector<u8> mesh = ReadBytes(std::filesystem::relative(entry.path(), kRoot).string());
        const std::string text(mesh.begin(), mesh.end());
        SCOPED_TRACE(entry.path().string());
        CheckMeshText(text);
        for (const std::string& name : QuotedMembers(text))
            members.push_back(name);
    }

    for (const std::string& member : members) {
        SCOPED_TRACE(member);
        // A missing file stops the test at once, because the reads below need it.
        ASSERT_TRUE(Exists(member));
        const std::vector<u8> file = ReadBytes(member);
        const std::string extension = std::filesystem::path(member).extension().string();
        if (extension == ".tga") {
            // ReadTga throws unless the file is an uncompressed TGA of 24 or 32 bits, which fails
            // the test.
            const contenttest::sTga tga = contenttest::ReadTga(file);
            EXPECT_GT(tga.width, 0u);
        } else if (extension == ".ogg") {
            EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "OggS");
        } else if (extension == ".wav") {
            EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
        } else if (extension == ".fnt") {
            // Font layout: width, height, one more u32, the marker and three unused bytes, the
            // unpacked size, the packed size and packed bytes, then 256 glyph records of 24 bytes
            // each.
            cByteReader in(file);
            const u32 width = in.U32(), height = in.U32();
            in.U32();
            const u8 marker = in.U8();
            in.Skip(3);
            const u32 unpacked = in.U32();
            EXPECT_EQ(contenttest::RunLengthUnpack(in.Bytes(in.U32()), marker).size(), width * height);
            EXPECT_EQ(unpacked, width * height);
            EXPECT_EQ(in.Remaining(), 256u * 24u);
        }
    }
}

} // namespace
