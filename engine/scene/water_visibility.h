#pragma once

#include <vector>

#include "core/math.h"
#include "core/types.h"

namespace quorbel::scene {

class ITerrain;

// Where on the screen the water surface can show the reflection target.
// The surface shows where the camera sees the water plane over ground that
// lies below the water, or beyond the terrain; this keeps a coarse mask of
// those places, widened by the ripple with which the surface reads the
// target, so that the reflection pass can leave out plants whose mirror
// images would fall where no water shows them.
class cWaterVisibility
{
public:
    // How far, in the target's texture coordinates, the surface's ripple
    // moves a read (two ripple samples of at most 1 times 0.012 each).
    static constexpr f32 kRippleReach = 0.024f;
    // Screen cells of the mask, across and down.
    static constexpr int kMaskSize = 64;

    // The mask for one view from `viewer` (row vectors: clip = (p, 1) *
    // viewProjection) of the water at `level`. The terrain's low ground is
    // measured once per terrain and level; without terrain everything is
    // water.
    void Update(ITerrain* terrain, f32 level, const sMatrix4& viewProjection, const sVector3& viewer);
    // Whether the mirror image, about the water level, of what lies inside
    // `box` above the water may be seen on the water.
    bool MayShowMirrorImage(const sAABB& box) const;
    // The part of the screen (NDC: left, bottom, right, top) where the
    // surface may read the targets; false when it reads them nowhere.
    bool GetReadBounds(f32 ndc[4]) const;

private:
    struct sRect
    {
        f32 x0, z0, x1, z1;
    };

    void MeasureTerrain(ITerrain* terrain, f32 level);
    // Marks the screen cells that the rectangle (at the water level) covers.
    void MarkWater(const sRect& rect);
    void MarkOpenWater(const sRect& view);
    // The screen rectangle of clip-space points in front of the camera
    // (NDC, clamped to the screen); false when it lies off the screen.
    bool ScreenRect(const std::vector<sVector4>& clip, f32 out[4]) const;
    bool AnyMarked(const f32 ndc[4]) const;

    // Cells of the terrain that reach below the water, and where the
    // terrain ends.
    ITerrain* m_terrain = nullptr;
    f32 m_measuredLevel = 0.0f;
    std::vector<sRect> m_lowGround;
    sRect m_terrainRect{0.0f, 0.0f, 0.0f, 0.0f};

    f32 m_level = 0.0f;
    sMatrix4 m_viewProjection;
    std::vector<u8> m_mask = std::vector<u8>(kMaskSize * kMaskSize, 0);
};

} // namespace quorbel::scene
