/*
 * Picks a geo-mipmap level for each chunk and walks the square chunk grid in rings around a point.
 * CellOf maps a world position to grid coordinates. QueryChunkRing lists a ring's chunks through
 * AppendRow and AppendColumn, which clip to the table. GetChunkRingRange gives the rings a caller
 * must loop over to cover the whole table from that point.
 */
#include "scene/terrain_lod.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace quorbel::scene {

namespace {

// Far enough outside any table, small enough for integer arithmetic.
constexpr f64 kCellLimit = 1.0e6;

// The grid cell of a coordinate, truncated toward zero.
s64 CellOf(f32 coordinate, f32 chunkExtent)
{
    // A non-positive extent maps every coordinate to cell 0. Truncation makes cell 0 span both
    // sides of the origin: -10 with extent 32 gives -0.3125, so cell 0.
    f64 cell = chunkExtent > 0.0f ? static_cast<f64>(coordinate) / chunkExtent : 0.0;
    // Written as a negated comparison so that NaN also clamps to the lower limit.
    if (!(cell > -kCellLimit))
        cell = -kCellLimit;
    if (cell > kCellLimit)
        cell = kCellLimit;
    return static_cast<s64>(cell);
}

void AppendRow(const sChunkTable& table, s64 z, s64 x0, s64 x1, std::vector<ITerrainChunk*>& list)
{
    const s64 n = table.n;
    if (z < 0 || z >= n)
        return;
    // Columns outside the table are clipped away, so a row partly off the grid adds only its
    // inside cells.
    for (s64 x = std::max<s64>(x0, 0); x <= std::min<s64>(x1, n - 1); ++x)
        list.push_back(table.chunks[static_cast<size_t>(z * n + x)]);
}

void AppendColumn(const sChunkTable& table, s64 x, s64 z0, s64 z1, std::vector<ITerrainChunk*>& list)
{
    const s64 n = table.n;
    if (x < 0 || x >= n)
        return;
    for (s64 z = std::max<s64>(z0, 0); z <= std::min<s64>(z1, n - 1); ++z)
        list.push_back(table.chunks[static_cast<size_t>(z * n + x)]);
}

} // namespace

bool sChunkTable::Allocate(u32 chunksPerSide)
{
    // Freed first, so after a failed allocation the table is empty, with n 0. n is set only once
    // both vectors exist.
    Free();
    try {
        const size_t count = static_cast<size_t>(chunksPerSide) * chunksPerSide;
        chunks.assign(count, nullptr);
        visible.assign(count, 0);
    } catch (const std::bad_alloc&) {
        Free();
        return false;
    }
    n = chunksPerSide;
    return true;
}

void sChunkTable::Free()
{
    n = 0;
    // Swapping with empty vectors releases the capacity, which clear would keep.
    std::vector<ITerrainChunk*>().swap(chunks);
    std::vector<u8>().swap(visible);
}

u32 GetChunkLevel(const ITerrainChunk& chunk, const sVector3& p, f32 lodDistance)
{
    const sAABB& box = *chunk.GetBoundingBox();
    // A viewer inside the box gets level 0 before lodDistance is looked at.
    if (p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y && p.z >= box.min.z &&
        p.z <= box.max.z)
        return 0;
    // Written as a negated comparison so a NaN lodDistance also gives 0.
    if (!(lodDistance > 0.0f))
        return 0;
    f32 nearest = 0.0f;
    // Uses the distance to the nearest corner, not to the nearest point of the box.
    for (int corner = 0; corner < 8; ++corner) {
        const sVector3 c{(corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                         (corner & 4) ? box.max.z : box.min.z};
        const sVector3 d = c - p;
        const f32 distance = std::sqrt(Dot(d, d));
        if (corner == 0 || distance < nearest)
            nearest = distance;
    }
    // For example, a nearest corner 250 away with lodDistance 800 gives 2.5, so level 2. A NaN
    // level also falls into the clamp to 7.
    const f32 level = nearest * 8.0f * (1.0f / lodDistance);
    if (!(level < 7.0f))
        return 7;
    return static_cast<u32>(level);
}

void QueryChunkRing(const sChunkTable& table, const sVector3& position, f32 chunkExtent, s32 ring,
                    std::vector<ITerrainChunk*>& list)
{
    list.clear();
    if (ring < 0)
        return;
    const s64 cx = CellOf(position.x, chunkExtent), cz = CellOf(position.z, chunkExtent);
    if (ring == 0) {
        AppendRow(table, cz, cx, cx, list);
        return;
    }
    // A ring fully inside the table yields 8r chunks: two rows of 2r + 1 plus two columns of 2r -
    // 1. For r = 1 that is 3 + 3 + 1 + 1.
    const s64 r = ring;
    AppendRow(table, cz + r, cx - r, cx + r, list);
    AppendRow(table, cz - r, cx - r, cx + r, list);
    AppendColumn(table, cx - r, cz - r + 1, cz + r - 1, list);
    AppendColumn(table, cx + r, cz - r + 1, cz + r - 1, list);
}

bool GetChunkRingRange(const sChunkTable& table, const sVector3& position, f32 chunkExtent, s32& first, s32& last)
{
    if (table.n == 0)
        return false;
    const s64 end = static_cast<s64>(table.n) - 1;
    const s64 cx = CellOf(position.x, chunkExtent), cz = CellOf(position.z, chunkExtent);
    // Distance of a cell to the table's range along one axis (0 inside it).
    auto outside = [end](s64 cell) { return cell < 0 ? -cell : (cell > end ? cell - end : 0); };
    // With n 4 (end 3) and cell (5, 1): first is max(2, 0) = 2, and last is max(5, 2, 1, 2) = 5,
    // the ring of the farthest chunk column 0.
    first = static_cast<s32>(std::max(outside(cx), outside(cz)));
    last = static_cast<s32>(std::max({std::abs(cx), std::abs(cx - end), std::abs(cz), std::abs(cz - end)}));
    return true;
}

} // namespace quorbel::scene
