/*
 * Implements the environment's reset and sky getters; the sky getters keep no state and all hand
 * back the shared g_EmptyString.
 */
#include "scene/environment.h"

#include "scene/scene_tables.h"

namespace quorbel::scene {

void cEnvironment::Reset()
{
    m_fogEnabled = false;
    m_fogDensity = 0.0f;
    // Reset makes the fog colour opaque black, while a new object starts with opaque white.
    m_fogColor = sColor(0.0f, 0.0f, 0.0f, 1.0f);
}

const std::string& cEnvironment::GetSkyLeft() const
{
    return g_EmptyString;
}

const std::string& cEnvironment::GetSkyRight() const
{
    return g_EmptyString;
}

const std::string& cEnvironment::GetSkyFront() const
{
    return g_EmptyString;
}

const std::string& cEnvironment::GetSkyBack() const
{
    return g_EmptyString;
}

const std::string& cEnvironment::GetSkyTop() const
{
    return g_EmptyString;
}

} // namespace quorbel::scene
