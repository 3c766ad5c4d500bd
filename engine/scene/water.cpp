/*
 * Holds the water entity's settings and world matrix, which are set at construction and through
 * the setters.
 */
#include "scene/water.h"

#include <cstring>

namespace quorbel::scene {

cWater::cWater(IResourceManager* owner, const sColor& color, f32 density, f32 speed, f32 level)
    : m_owner(owner), m_color(color), m_density(density), m_speed(speed), m_level(level)
{
}

void cWater::Release()
{
    delete this;
}

void cWater::SetTransform(const f32* matrix)
{
    // A null matrix leaves the current transform unchanged.
    if (matrix)
        std::memcpy(m_world.m, matrix, sizeof(m_world.m));
}

} // namespace quorbel::scene
