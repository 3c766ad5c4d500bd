/*
 * Stores a directional light's world matrix, and deletes the object when it is released.
 */
#include "scene/light.h"

#include <cstring>

namespace quorbel::scene {

void cDirectionalLight::Release()
{
    delete this;
}

void cDirectionalLight::SetTransform(const f32* matrix)
{
    if (matrix)
        std::memcpy(m_world.m, matrix, sizeof(m_world.m));
}

} // namespace quorbel::scene
