#pragma once

#include <vector>

#include "core/math.h"
#include "core/types.h"
#include "scene/terrain.h"

namespace quorbel::scene {

// The chunks by grid position (index = row x n + column, rows along z) with
// one visibility flag each (0: not visible).
struct sChunkTable
{
    u32 n = 0;
    std::vector<ITerrainChunk*> chunks;
    std::vector<u8> visible;

    // n x n empty slots; false when the memory cannot be had.
    bool Allocate(u32 chunksPerSide);
    void Free();
};

// The geo-mipmap level (0 to 7) of a chunk seen from a point: 0 inside its
// box, else one level per lodDistance / 8 of distance to the nearest box
// corner. A lodDistance of 0 or below gives 0.
u32 GetChunkLevel(const ITerrainChunk& chunk, const sVector3& position, f32 lodDistance);

// The chunks of the square ring r around the chunk under the position (ring 0
// is that chunk alone): the row above, the row below, then the left and right
// columns without their corners, each in ascending order, only cells inside
// the table. `chunkExtent` is the world width of a chunk. Empties the list first.
void QueryChunkRing(const sChunkTable& table, const sVector3& position, f32 chunkExtent, s32 ring,
                    std::vector<ITerrainChunk*>& list);

// The first and the last ring that hold chunks of the table, seen from the
// position; false for an empty table.
bool GetChunkRingRange(const sChunkTable& table, const sVector3& position, f32 chunkExtent, s32& first, s32& last);

} // namespace quorbel::scene
