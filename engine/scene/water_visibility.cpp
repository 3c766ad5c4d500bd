#include "scene/water_visibility.h"

#include <algorithm>
#include <memory>

#include "scene/terrain.h"

namespace quorbel::scene {

namespace {

// Height samples along a side of one measured terrain cell.
constexpr u32 kCellSamples = 8;
// Open water is marked in tiles of this many units.
constexpr f32 kOpenWaterTile = 64.0f;
// The water surface quad reaches this far each way.
constexpr f32 kWaterExtent = 5120.0f;
// Points nearer the camera plane than this are taken as covering the screen.
constexpr f32 kNearW = 1e-4f;
// The reflection keeps what lies above the water less this much.
constexpr f32 kClipOffset = 0.05f;

sVector4 ToClip(const sMatrix4& m, f32 x, f32 y, f32 z)
{
    return {x * m[0] + y * m[4] + z * m[8] + m[12], x * m[1] + y * m[5] + z * m[9] + m[13],
            x * m[2] + y * m[6] + z * m[10] + m[14], x * m[3] + y * m[7] + z * m[11] + m[15]};
}

sVector4 Lerp(const sVector4& a, const sVector4& b, f32 t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

// The part of a convex polygon in front of the camera (w >= kNearW).
std::vector<sVector4> ClipToFront(const std::vector<sVector4>& polygon)
{
    std::vector<sVector4> out;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const sVector4& a = polygon[i];
        const sVector4& b = polygon[(i + 1) % polygon.size()];
        const bool aIn = a.w >= kNearW, bIn = b.w >= kNearW;
        if (aIn)
            out.push_back(a);
        if (aIn != bIn)
            out.push_back(Lerp(a, b, (kNearW - a.w) / (b.w - a.w)));
    }
    return out;
}

// The x-z extent that the frustum of `viewProjection` can see from the
// viewer (the box of the viewer and the far corners), kept within the water
// surface.
bool ViewExtent(const sMatrix4& viewProjection, const sVector3& viewer, f32 out[4])
{
    sMatrix4 inverse = viewProjection;
    inverse.Invert();
    out[0] = out[2] = viewer.x;
    out[1] = out[3] = viewer.z;
    for (int corner = 0; corner < 4; ++corner) {
        const f32 x = (corner & 1) ? 1.0f : -1.0f, y = (corner & 2) ? 1.0f : -1.0f;
        const sVector4 p = ToClip(inverse, x, y, 1.0f);
        if (p.w <= 0.0f)
            return false;
        out[0] = std::min(out[0], p.x / p.w);
        out[1] = std::min(out[1], p.z / p.w);
        out[2] = std::max(out[2], p.x / p.w);
        out[3] = std::max(out[3], p.z / p.w);
    }
    out[0] = std::max(out[0], -kWaterExtent);
    out[1] = std::max(out[1], -kWaterExtent);
    out[2] = std::min(out[2], kWaterExtent);
    out[3] = std::min(out[3], kWaterExtent);
    return true;
}

int Cell(f32 ndc)
{
    const int cell = static_cast<int>((ndc + 1.0f) * 0.5f * cWaterVisibility::kMaskSize);
    return std::clamp(cell, 0, cWaterVisibility::kMaskSize - 1);
}

} // namespace

void cWaterVisibility::Update(ITerrain* terrain, f32 level, const sMatrix4& viewProjection, const sVector3& viewer)
{
    if (terrain != m_terrain || level != m_measuredLevel)
        MeasureTerrain(terrain, level);
    m_level = level;
    m_viewProjection = viewProjection;
    std::fill(m_mask.begin(), m_mask.end(), u8{0});
    for (const sRect& cell : m_lowGround)
        MarkWater(cell);
    f32 view[4];
    if (!ViewExtent(viewProjection, viewer, view)) {
        std::fill(m_mask.begin(), m_mask.end(), u8{1});
        return;
    }
    MarkOpenWater({view[0], view[1], view[2], view[3]});
}

void cWaterVisibility::MeasureTerrain(ITerrain* terrain, f32 level)
{
    m_terrain = terrain;
    m_measuredLevel = level;
    m_lowGround.clear();
    m_terrainRect = {0.0f, 0.0f, 0.0f, 0.0f};
    f32* samples = nullptr;
    const u32 size = terrain ? terrain->GetSize() : 0;
    if (size < 2 || terrain->GetHeightMap(samples) == 0 || !samples)
        return;
    const std::unique_ptr<f32[]> heights(samples);
    const f32 spacing = terrain->GetHorizontalScale();
    // The last row and column of the terrain are not in the height map:
    // beyond them is taken as open water.
    const f32 end = static_cast<f32>(size - 1) * spacing;
    m_terrainRect = {0.0f, 0.0f, end, end};
    for (u32 r0 = 0; r0 + 1 < size; r0 += kCellSamples) {
        for (u32 c0 = 0; c0 + 1 < size; c0 += kCellSamples) {
            const u32 r1 = std::min(r0 + kCellSamples, size - 1), c1 = std::min(c0 + kCellSamples, size - 1);
            f32 lowest = heights[r0 * size + c0];
            for (u32 r = r0; r <= r1; ++r)
                for (u32 c = c0; c <= c1; ++c)
                    lowest = std::min(lowest, heights[static_cast<std::size_t>(r) * size + c]);
            if (lowest < level)
                m_lowGround.push_back({c0 * spacing, r0 * spacing, c1 * spacing, r1 * spacing});
        }
    }
}

void cWaterVisibility::MarkOpenWater(const sRect& view)
{
    const sRect& land = m_terrainRect;
    for (f32 z = view.z0; z < view.z1; z += kOpenWaterTile) {
        for (f32 x = view.x0; x < view.x1; x += kOpenWaterTile) {
            const sRect tile{x, z, std::min(x + kOpenWaterTile, view.x1), std::min(z + kOpenWaterTile, view.z1)};
            const bool onLand =
                tile.x0 >= land.x0 && tile.x1 <= land.x1 && tile.z0 >= land.z0 && tile.z1 <= land.z1;
            if (!onLand)
                MarkWater(tile);
        }
    }
}

void cWaterVisibility::MarkWater(const sRect& rect)
{
    const sMatrix4& m = m_viewProjection;
    const std::vector<sVector4> clip = ClipToFront({ToClip(m, rect.x0, m_level, rect.z0),
                                                    ToClip(m, rect.x1, m_level, rect.z0),
                                                    ToClip(m, rect.x1, m_level, rect.z1),
                                                    ToClip(m, rect.x0, m_level, rect.z1)});
    f32 ndc[4];
    if (clip.empty() || !ScreenRect(clip, ndc))
        return;
    // Widened by the ripple: a read may come from this far around.
    const f32 reach = 2.0f * kRippleReach;
    const int x0 = Cell(ndc[0] - reach), y0 = Cell(ndc[1] - reach);
    const int x1 = Cell(ndc[2] + reach), y1 = Cell(ndc[3] + reach);
    for (int y = y0; y <= y1; ++y)
        std::fill(m_mask.begin() + y * kMaskSize + x0, m_mask.begin() + y * kMaskSize + x1 + 1, u8{1});
}

bool cWaterVisibility::ScreenRect(const std::vector<sVector4>& clip, f32 out[4]) const
{
    out[0] = out[1] = 1e30f;
    out[2] = out[3] = -1e30f;
    for (const sVector4& p : clip) {
        out[0] = std::min(out[0], p.x / p.w);
        out[1] = std::min(out[1], p.y / p.w);
        out[2] = std::max(out[2], p.x / p.w);
        out[3] = std::max(out[3], p.y / p.w);
    }
    return out[2] >= -1.0f && out[0] <= 1.0f && out[3] >= -1.0f && out[1] <= 1.0f;
}

bool cWaterVisibility::AnyMarked(const f32 ndc[4]) const
{
    const int x0 = Cell(ndc[0]), y0 = Cell(ndc[1]), x1 = Cell(ndc[2]), y1 = Cell(ndc[3]);
    for (int y = y0; y <= y1; ++y) {
        const auto row = m_mask.begin() + y * kMaskSize;
        if (std::find(row + x0, row + x1 + 1, u8{1}) != row + x1 + 1)
            return true;
    }
    return false;
}

bool cWaterVisibility::GetReadBounds(f32 ndc[4]) const
{
    int x0 = kMaskSize, y0 = kMaskSize, x1 = -1, y1 = -1;
    for (int y = 0; y < kMaskSize; ++y) {
        for (int x = 0; x < kMaskSize; ++x) {
            if (!m_mask[y * kMaskSize + x])
                continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    if (x1 < 0)
        return false;
    const f32 cell = 2.0f / kMaskSize;
    ndc[0] = -1.0f + x0 * cell;
    ndc[1] = -1.0f + y0 * cell;
    ndc[2] = -1.0f + (x1 + 1) * cell;
    ndc[3] = -1.0f + (y1 + 1) * cell;
    return true;
}

bool cWaterVisibility::MayShowMirrorImage(const sAABB& box) const
{
    // Only what lies above the water is kept by the reflection's clip plane.
    const f32 bottom = std::max(box.min.y, m_level - kClipOffset);
    if (box.max.y < bottom)
        return false;
    std::vector<sVector4> clip;
    int behind = 0;
    for (int corner = 0; corner < 8; ++corner) {
        const f32 x = (corner & 1) ? box.max.x : box.min.x;
        const f32 y = (corner & 2) ? box.max.y : bottom;
        const f32 z = (corner & 4) ? box.max.z : box.min.z;
        clip.push_back(ToClip(m_viewProjection, x, 2.0f * m_level - y, z));
        behind += clip.back().w < kNearW;
    }
    // Wholly behind the camera it shows nowhere; partly, it may reach any
    // place of the screen.
    if (behind > 0)
        return behind < 8;
    f32 ndc[4];
    return ScreenRect(clip, ndc) && AnyMarked(ndc);
}

} // namespace quorbel::scene
