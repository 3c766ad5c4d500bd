/*
 * Scatters rain drops as billboards in a ring around the origin of the rain's own space and sizes
 * them by distance. The constructor and the count and radius setters rebuild the whole billboard
 * set with new random positions. The width and height setters only rescale the existing drops,
 * recovering each drop's distance from its stored corner. Count and radius are checked by the
 * Problem functions before anything is stored, so a thrown cException leaves the rain unchanged.
 */
#include "scene/rain_impl.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "core/engine.h"
#include "core/exception.h"
#include "scene/billboard_set_impl.h"
#include "scene/entity_texture.h"
#include "scene/resource_manager.h"

namespace quorbel::scene {

namespace {

// Drops are never placed closer than this to the centre.
constexpr f32 kInnerRadius = 2.0f;

void SetSizes(sBillboardVertex* drop, f32 size1, f32 size2)
{
    for (u32 corner = 0; corner < kBillboardVertices; ++corner) {
        drop[corner].size1 = size1;
        drop[corner].size2 = size2;
    }
}

} // namespace

cRain::cRain(IResourceManager* owner, u32 totalBillboards, f32 radius, f32 width, f32 height)
    : m_owner(owner), m_width(width), m_height(height), m_radius(radius), m_totalBillboards(totalBillboards)
{
    BuildDrops();
}

cRain::~cRain()
{
    if (m_drops)
        m_drops->Release();
    ReleaseEntityTexture(m_texture);
}

void cRain::Release()
{
    // The rain deletes itself; the destructor releases the billboard set and the texture.
    delete this;
}

void cRain::SetTransform(const f32* matrix)
{
    if (matrix)
        std::memcpy(m_world.m, matrix, sizeof(m_world.m));
}

const char* cRain::GetTextureName()
{
    return EntityTextureName(m_texture);
}

void cRain::SetTotalBillboards(u32 count)
{
    const std::string problem = RainCountProblem(count);
    if (!problem.empty())
        ThrowException("cRain::SetTotalBillboards : %s", problem.c_str());
    m_totalBillboards = count;
    BuildDrops();
}

void cRain::SetBillboardWidth(f32 width)
{
    m_width = width;
    ResizeDrops();
}

void cRain::SetBillboardHeight(f32 height)
{
    m_height = height;
    ResizeDrops();
}

void cRain::SetRadius(f32 radius)
{
    const std::string problem = RainRadiusProblem(radius);
    if (!problem.empty())
        ThrowException("cRain::SetRadius : %s", problem.c_str());
    m_radius = radius;
    BuildDrops();
}

void cRain::SetTexture(const char* file)
{
    LoadEntityTexture(m_texture, file);
}

f32 cRain::Growth(f32 distance) const
{
    if (!(m_radius > kInnerRadius))
        return 0.0f;
    // For example, with radius 10 and distance 6: (6 - 2) / 8 = 0.5, so the drop is 1.5 times the
    // base width and height.
    return (distance - kInnerRadius) / (m_radius - kInnerRadius);
}

void cRain::BuildDrops()
{
    if (m_drops)
        m_drops->Release();
    // The old set is released before a replacement is requested; without an owner the rain is left
    // with no billboard set.
    m_drops = m_owner ? m_owner->CreateBillboardSet() : nullptr;
    if (!m_drops || !g_pEngine)
        return;
    if (!m_drops->CreateBillboards(m_totalBillboards))
        return;
    auto* vertices = static_cast<sBillboardVertex*>(m_drops->Lock());
    if (!vertices)
        return;
    // Clamping keeps the distance range from being inverted when the radius is 2 or less.
    const f32 outer = m_radius > kInnerRadius ? m_radius : kInnerRadius;
    for (u32 i = 0; i < m_drops->GetBillboardCount(); ++i) {
        // The angle is drawn in degrees and converted to radians; the height is drawn from -1 to
        // 1.
        const f32 angle = g_pEngine->RandomFloat(0.0f, 360.0f) * std::numbers::pi_v<f32> / 180.0f;
        const f32 distance = g_pEngine->RandomFloat(kInnerRadius, outer);
        const f32 y = g_pEngine->RandomFloat(-1.0f, 1.0f);
        const f32 t = Growth(distance);
        sBillboardVertex* drop = vertices + i * kBillboardVertices;
        for (u32 corner = 0; corner < kBillboardVertices; ++corner) {
            drop[corner].x = distance * std::cos(angle);
            drop[corner].y = y;
            drop[corner].z = distance * std::sin(angle);
            std::memset(drop[corner].color, 255, sizeof(drop[corner].color));
        }
        SetSizes(drop, m_width * t + m_width, m_height * t + m_height);
    }
    m_drops->Unlock();
}

void cRain::ResizeDrops()
{
    if (!m_drops)
        return;
    auto* vertices = static_cast<sBillboardVertex*>(m_drops->Lock());
    if (!vertices)
        return;
    for (u32 i = 0; i < m_drops->GetBillboardCount(); ++i) {
        sBillboardVertex* drop = vertices + i * kBillboardVertices;
        // Corner 0's x and z give the distance chosen in BuildDrops, since all corners of a drop
        // share one position.
        const f32 t = Growth(std::sqrt(drop->x * drop->x + drop->z * drop->z));
        SetSizes(drop, m_width * t + m_width, m_height * t + m_height);
    }
    m_drops->Unlock();
}

std::string RainCountProblem(f64 count)
{
    // NaN fails both comparisons and is reported; taking f64 lets values outside the u32 range be
    // reported as found.
    if (count >= 0.0 && count <= kMaxBillboards)
        return {};
    char text[96];
    std::snprintf(text, sizeof(text), "totalBillboards must be between 0 and %u, found %g", kMaxBillboards, count);
    return text;
}

std::string RainRadiusProblem(f32 radius)
{
    char text[96];
    if (!std::isfinite(radius))
        std::snprintf(text, sizeof(text), "rain radius must be finite, found %g", radius);
    else if (!(radius > kInnerRadius))
        std::snprintf(text, sizeof(text), "rain radius must be greater than %g, found %g", kInnerRadius, radius);
    else
        return {};
    return text;
}

IRain* NewRain(IResourceManager* owner, u32 totalBillboards, f32 radius, f32 width, f32 height)
{
    return new cRain(owner, totalBillboards, radius, width, height);
}

} // namespace quorbel::scene
