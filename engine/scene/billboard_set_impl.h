#pragma once

#include "core/types.h"
#include "scene/billboard_set.h"
#include "scene/video_types.h"

namespace quorbel::scene {

// One billboard vertex: a vertex program moves the centre by the corner
// scaled by the two size values.
struct sBillboardVertex
{
    f32 x, y, z;
    f32 size1;
    f32 cornerX, cornerY;
    f32 size2;
    u8 color[4];
};
static_assert(sizeof(sBillboardVertex) == 32);

constexpr u32 kBillboardVertices = 4;
// 16-bit indices address at most this many billboards.
constexpr u32 kMaxBillboards = 16384;

class cBillboardSet : public IBillboardSet
{
public:
    cBillboardSet() = default;
    ~cBillboardSet() override;
    cBillboardSet(const cBillboardSet&) = delete;
    cBillboardSet& operator=(const cBillboardSet&) = delete;

    void Release() override;
    // Null without buffer or when the buffer cannot be locked.
    void* Lock() override;
    void Unlock() override;
    void Render() override;
    // More than kMaxBillboards, a buffer that cannot be made, filled or
    // locked: false, with the set left empty.
    bool CreateBillboards(u32 count) override;
    void DestroyBillboards() override;
    u32 GetBillboardCount() const override { return m_count; }

private:
    bool FillCorners();
    bool FillIndices();

    u32 m_count = 0;
    video::IVertexBuffer* m_vertexBuffer = nullptr;
    video::IIndexBuffer* m_indexBuffer = nullptr;
};

} // namespace quorbel::scene
