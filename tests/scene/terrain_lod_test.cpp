/*
 * Checks the level and ring helpers on chunks that are only boxes. GetChunkLevel is tried on
 * single boxes. For QueryChunkRing and GetChunkRingRange, the fixture fills an n by n table of
 * 32-unit chunks, and ring results are printed as "x,z" strings in result order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scene/terrain_lod.h"

using namespace quorbel;
using namespace quorbel::scene;

namespace {

// A chunk that is only a box and a grid position.
class cBoxChunk : public ITerrainChunk
{
public:
    // Buffers are null and counts are zero, because the level and ring helpers only read the
    // bounding box; x and z exist so that results can be printed.
    cBoxChunk(u32 x, u32 z, const sAABB& box) : x(x), z(z), m_box(box) {}
    video::IVertexBuffer* GetVertexBuffer() override { return nullptr; }
    video::IIndexBuffer* GetIndexBuffer(u32) override { return nullptr; }
    u32 GetVertexCount() const override { return 0; }
    u32 GetIndexCount(u32) const override { return 0; }
    const sAABB* GetBoundingBox() const override { return &m_box; }

    const u32 x, z;

private:
    sAABB m_box;
};

class ChunkRings : public testing::Test
{
protected:
    // n x n chunks of 32 cells.
    void MakeTable(u32 n)
    {
        // Chunk (x, z) spans x*32 to x*32+32 and z*32 to z*32+32, is 10 high, and sits row by row
        // at entry z * n + x. m_chunks owns the chunks and the table only points at them.
        ASSERT_TRUE(m_table.Allocate(n));
        for (u32 z = 0; z < n; ++z) {
            for (u32 x = 0; x < n; ++x) {
                const sAABB box{{x * 32.0f, 0.0f, z * 32.0f}, {x * 32.0f + 32.0f, 10.0f, z * 32.0f + 32.0f}};
                m_chunks.push_back(std::make_unique<cBoxChunk>(x, z, box));
                m_table.chunks[z * n + x] = m_chunks.back().get();
            }
        }
    }

    std::string Ring(const sVector3& position, s32 ring)
    {
        // The list starts with a null entry, yet no expected string shows one, so the expectations
        // require the query to replace the list rather than append to it.
        std::vector<ITerrainChunk*> list{nullptr};
        QueryChunkRing(m_table, position, 32.0f, ring, list);
        std::string text;
        for (ITerrainChunk* chunk : list) {
            const auto* c = static_cast<cBoxChunk*>(chunk);
            text += (text.empty() ? "" : " ") + std::to_string(c->x) + "," + std::to_string(c->z);
        }
        return text;
    }

    sChunkTable m_table;
    std::vector<std::unique_ptr<cBoxChunk>> m_chunks;
};

} // namespace

TEST(ChunkLevel, OneLevelPerEighthOfTheDistance)
{
    const cBoxChunk chunk(0, 0, {{0.0f, 0.0f, 0.0f}, {32.0f, 10.0f, 32.0f}});
    // With a distance of 250 each level spans 250 / 8 = 31.25 from the box. At 31.2 away the level
    // is 0 and at 31.25 it is 1; 200 gives 6.4, so 6; 218.75 gives 7; 490 above the top or 1e30
    // away stay at 7. Distances of 0 and -5 give level 0.
    const struct
    {
        sVector3 position;
        f32 lod;
        u32 level;
    } cases[] = {
        {{16.0f, 5.0f, 16.0f}, 250.0f, 0},   // inside
        {{32.0f, 10.0f, 32.0f}, 250.0f, 0},  // on the box corner
        {{16.0f, 500.0f, 16.0f}, 250.0f, 7}, // above it
        {{-31.2f, 0.0f, 0.0f}, 250.0f, 0},
        {{-31.25f, 0.0f, 0.0f}, 250.0f, 1},
        {{0.0f, 0.0f, -218.75f}, 250.0f, 7},
        {{0.0f, 0.0f, -200.0f}, 250.0f, 6},
        {{0.0f, 0.0f, -1.0e30f}, 250.0f, 7},
        {{-100.0f, 0.0f, 0.0f}, 0.0f, 0},
        {{-100.0f, 0.0f, 0.0f}, -5.0f, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.level, GetChunkLevel(chunk, c.position, c.lod)) << c.position.x << " " << c.position.z;
}

TEST_F(ChunkRings, SquareRingsClippedToTheTable)
{
    MakeTable(16);
    EXPECT_EQ("0,0", Ring({5.0f, 0.0f, 5.0f}, 0));
    EXPECT_EQ("0,1 1,1 1,0", Ring({5.0f, 0.0f, 5.0f}, 1));
    // The camera is in cell (5, 5), from 170 / 32. Ring 1 lists the row above, then the row below,
    // then the two side chunks of the middle row.
    EXPECT_EQ("4,6 5,6 6,6 4,4 5,4 6,4 4,5 6,5", Ring({170.0f, 0.0f, 170.0f}, 1));
    EXPECT_EQ("14,14 15,14 14,15", Ring({500.0f, 0.0f, 500.0f}, 1));
    // Slightly outside on the negative side: truncation still finds column 0.
    EXPECT_EQ("0,2", Ring({-10.0f, 0.0f, 70.0f}, 0));
    // Further out ring 0 is empty, and the table lies in rings 2 to 17.
    EXPECT_EQ("", Ring({-70.0f, 0.0f, 70.0f}, 0));
    // -70 / 32 truncates to -2 and 70 / 32 to 2, so column 0 is 2 cells away and chunk (15, 15) is
    // 17 away, hence rings 2 to 17.
    s32 first = 0, last = 0;
    ASSERT_TRUE(GetChunkRingRange(m_table, {-70.0f, 0.0f, 70.0f}, 32.0f, first, last));
    EXPECT_EQ(2, first);
    EXPECT_EQ(17, last);
    EXPECT_EQ("0,4 0,0 0,1 0,2 0,3", Ring({-70.0f, 0.0f, 70.0f}, 2));
    ASSERT_TRUE(GetChunkRingRange(m_table, {170.0f, 0.0f, 170.0f}, 32.0f, first, last));
    EXPECT_EQ(0, first);
    EXPECT_EQ(10, last);
    EXPECT_EQ("", Ring({1.0e20f, 0.0f, 5.0f}, 3));
    sChunkTable empty;
    EXPECT_FALSE(GetChunkRingRange(empty, {0.0f, 0.0f, 0.0f}, 32.0f, first, last));
}
