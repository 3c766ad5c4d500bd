/*
 * Checks cEnvironment's starting values, what Reset clears and what it keeps, that sky face names
 * are not stored, and the shader paths and terrain uniform names in the scene tables.
 */
#include <gtest/gtest.h>

#include <string>

#include "scene/environment.h"
#include "scene/scene_tables.h"

using namespace quorbel;
using namespace quorbel::scene;

TEST(Environment, NewEnvironmentHasWhiteFogSwitchedOff)
{
    cEnvironment environment;
    EXPECT_FALSE(environment.IsFogEnabled());
    EXPECT_FLOAT_EQ(0.0f, environment.GetFogDensity());
    // Fog and ambient colour both start fully white with full alpha, although fog is off and its
    // density is zero.
    EXPECT_EQ(sColor(u8{255}, u8{255}, u8{255}, u8{255}), environment.GetFogColor());
    EXPECT_EQ(sColor(u8{255}, u8{255}, u8{255}, u8{255}), environment.GetAmbientColor());
    EXPECT_TRUE(environment.GetAmbientSound().empty());
}

TEST(Environment, ResetTurnsFogOffAndBlackButKeepsTheAmbience)
{
    cEnvironment environment;
    environment.EnableFog(true);
    environment.SetFogDensity(0.5f);
    environment.SetFogColor(sColor(u8{10}, u8{20}, u8{30}, u8{40}));
    environment.SetAmbientSound("wind.ogg");
    environment.SetAmbientColor(sColor(u8{1}, u8{2}, u8{3}, u8{4}));

    // Reset turns the fog colour opaque black, not the white of a new environment, and leaves the
    // ambient sound and colour as they were set.
    environment.Reset();

    EXPECT_FALSE(environment.IsFogEnabled());
    EXPECT_FLOAT_EQ(0.0f, environment.GetFogDensity());
    EXPECT_EQ(sColor(u8{0}, u8{0}, u8{0}, u8{255}), environment.GetFogColor());
    EXPECT_EQ("wind.ogg", environment.GetAmbientSound());
    EXPECT_EQ(sColor(u8{1}, u8{2}, u8{3}, u8{4}), environment.GetAmbientColor());
}

TEST(Environment, SkyNamesAreNotKept)
{
    cEnvironment environment;
    environment.SetSkyLeft("left.tga");
    environment.SetSkyTop("top.tga");
    // The setters take a name, yet the getters still return an empty string.
    EXPECT_EQ("", environment.GetSkyLeft());
    EXPECT_EQ("", environment.GetSkyTop());
}

TEST(SceneTables, ShaderFilesAndLayerUniforms)
{
    EXPECT_STREQ("data/shaders/common/terrain.txt", g_ShaderPaths[SCENE_SHADER_TERRAIN]);
    EXPECT_STREQ("data/shaders/common/underwaterTerrain.txt", g_ShaderPaths[SCENE_SHADER_UNDERWATER_TERRAIN]);
    EXPECT_STREQ("data/shaders/common/sunlight.txt", g_ShaderPaths[SCENE_SHADER_SUNLIGHT]);
    // Both terrain tables hold the base layer at index 0 and the third detail layer at index 4.
    EXPECT_STREQ("u_BaseLayer", g_TerrainSamplerNames[0]);
    EXPECT_STREQ("u_Detail3", g_TerrainSamplerNames[4]);
    EXPECT_STREQ("u_ScaleBase", g_TerrainTilingNames[0]);
    EXPECT_STREQ("u_Scale3", g_TerrainTilingNames[4]);
}
