/*
 * Tests the resource manager, which creates scene objects through a table of factory functions and
 * logs each creation to stdout. Meshes are cached by exact file name without the cache holding an
 * extra reference. The last Release of a mesh removes its own cache entry, and a failed load is
 * never cached. Other creators either return their object or, when the factory throws, print the
 * error after the "Creating ..." prefix and return null. The fixture plugs in the scene_fakes
 * factories and resets their shared global record before each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "scene/light.h"
#include "scene/resource_manager.h"
#include "scene/scene_path.h"
#include "scene/water.h"
#include "video/camera.h"
#include "scene_fakes.h"

using namespace quorbel;
using namespace quorbel::scene;
using namespace scenetest;

namespace {

class ResourceManager : public testing::Test
{
protected:
    // g_record is one global shared by every test, so counts left by an earlier test would break
    // the load counts checked here.
    void SetUp() override { g_record.Reset(); }

    cResourceManager m_manager{FakeFactories()};
};

std::string CaptureLog(const std::function<void()>& body)
{
    // These capture helpers belong to gtest's internal namespace. Captures must not nest, so each
    // body here is a single creation.
    testing::internal::CaptureStdout();
    body();
    return testing::internal::GetCapturedStdout();
}

} // namespace

TEST_F(ResourceManager, MeshesAreSharedByExactNameUntilTheLastRelease)
{
    IStaticMesh* first = m_manager.CreateMesh("a.mesh", 0x26);
    IStaticMesh* second = m_manager.CreateMesh("a.mesh", 0x26);
    // The cache key is the literal string, so "./a.mesh" is a separate entry and loads again,
    // which makes two loads, not three.
    IStaticMesh* other = m_manager.CreateMesh("./a.mesh", 0x26);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
    EXPECT_EQ(2, g_record.meshLoads);

    first->Release();
    // Two creates mean two references. The first Release leaves one, so the entry stays cached.
    EXPECT_TRUE(m_manager.IsMeshCached("a.mesh"));
    second->Release();
    EXPECT_FALSE(m_manager.IsMeshCached("a.mesh"));

    // Once the entry is gone, a create has to load again, bringing the count to 3.
    IStaticMesh* again = m_manager.CreateMesh("a.mesh", 0x26);
    EXPECT_EQ(3, g_record.meshLoads);
    again->Release();
    other->Release();
}

TEST_F(ResourceManager, MeshLogLines)
{
    IStaticMesh* mesh = nullptr;
    // A fresh load leaves the log line open with no "succeeded", while a cache hit finishes it
    // with "succeeded" and a newline.
    EXPECT_EQ("Creating mesh( tree.mesh )... ", CaptureLog([&] { mesh = m_manager.CreateMesh("tree.mesh", 0x26); }));
    EXPECT_EQ("Creating mesh( tree.mesh )... succeeded\n",
              CaptureLog([&] { m_manager.CreateMesh("tree.mesh", 0x26); }));
    // Two releases balance the two creates, the second of which came from the cache.
    mesh->Release();
    mesh->Release();
}

TEST_F(ResourceManager, MeshThatDoesNotLoadIsNotCached)
{
    EXPECT_EQ(nullptr, m_manager.CreateMesh("missing.mesh", 0x26));
    EXPECT_FALSE(m_manager.IsMeshCached("missing.mesh"));
    // A failed load is not cached, so each attempt reaches the factory and both count as loads.
    EXPECT_EQ(nullptr, m_manager.CreateMesh("missing.mesh", 0x26));
    EXPECT_EQ(2, g_record.meshLoads);

    const std::string log = CaptureLog([&] { EXPECT_EQ(nullptr, m_manager.CreateMesh("throws.mesh", 0x26)); });
    // The exception's message is printed straight after the open "Creating mesh" prefix, and the
    // manager returns null instead of propagating it.
    EXPECT_EQ("Creating mesh( throws.mesh )... cStaticMesh::Load : broken 'throws.mesh'\n", log);
}

TEST_F(ResourceManager, ClearReleasesCachedMeshesOnce)
{
    IStaticMesh* held = m_manager.CreateMesh("held.mesh", 0x26);
    // The extra reference keeps "held.mesh" alive after Clear drops the cache's hold on it.
    held->AddRef();
    m_manager.CreateMesh("dropped.mesh", 0x26);
    // Clear releases each cached mesh once: "dropped.mesh" reaches zero and is deleted, while
    // "held.mesh" goes down to one reference.
    m_manager.Clear();
    EXPECT_FALSE(m_manager.IsMeshCached("held.mesh"));
    EXPECT_FALSE(m_manager.IsMeshCached("dropped.mesh"));

    // A mesh still held after Clear leaves a newer cache entry alone.
    IStaticMesh* fresh = m_manager.CreateMesh("held.mesh", 0x26);
    EXPECT_NE(held, fresh);
    // The stale mesh's last Release removes the entry only if it still points at that mesh, so the
    // entry now holding fresh survives.
    held->Release();
    EXPECT_TRUE(m_manager.IsMeshCached("held.mesh"));
    fresh->Release();
}

TEST_F(ResourceManager, FailingConstructorsGiveNullWithTheirLogLines)
{
    // Every factory in this table throws, so each creator below has to catch the exception and
    // return null.
    cResourceManager plain(ThrowingFactories());
    const struct
    {
        const char* expectedStart;
        std::function<bool()> create;
    } cases[] = {
        {"Creating camera... ", [&] { return plain.CreateCamera(90, 1, 0.1, 100) == nullptr; }},
        {"Creating terrain... ", [&] { return plain.CreateEmptyTerrain(nullptr, 64, 64, 1, 32) == nullptr; }},
        {"Creating sky box... ", [&] { return plain.CreateSkyBox() == nullptr; }},
        {"Creating lens flares... ", [&] { return plain.CreateLensFlare() == nullptr; }},
        {"Creating sprite( a.tga )... ", [&] { return plain.CreateSprite("a.tga", 1, 1) == nullptr; }},
        {"Creating particle system... ", [&] { return plain.CreateParticleSystem() == nullptr; }},
    };
    for (const auto& c : cases) {
        bool isNull = false;
        const std::string log = CaptureLog([&] { isNull = c.create(); });
        SCOPED_TRACE(log);
        EXPECT_TRUE(isNull);
        // find returning 0 means the log starts with the expected prefix rather than merely
        // containing it.
        EXPECT_EQ(0u, log.find(c.expectedStart));
        EXPECT_EQ(std::string::npos, log.find("succeeded"));
    }
}

TEST_F(ResourceManager, AtmosphereIsNotImplemented)
{
    try {
        m_manager.CreateAtmosphere();
        FAIL() << "nothing thrown";
    } catch (const cException& e) {
        EXPECT_STREQ("cResourceManager::CreateAtmosphere : not implemented yet", e.GetMessage());
    }
}

TEST_F(ResourceManager, WaterKeepsItsValuesAndStartsAtTheIdentity)
{
    const sColor color(u8{10}, u8{20}, u8{30}, u8{40});
    IWater* water = m_manager.CreateWater(&color, 0.5f, 2.0f, 3.0f);
    ASSERT_NE(nullptr, water);
    // The default transform is checked before SetTransform, which then has to copy all 16 values.
    EXPECT_EQ(u32{ENTITY_WATER}, water->GetType());
    EXPECT_EQ(color, water->GetColor());
    EXPECT_FLOAT_EQ(0.5f, water->GetDensity());
    EXPECT_FLOAT_EQ(2.0f, water->GetSpeed());
    EXPECT_FLOAT_EQ(3.0f, water->GetLevel());
    EXPECT_EQ(sMatrix4::Identity(), *water->GetTransform());

    f32 matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = static_cast<f32>(i) * 0.5f;
    water->SetTransform(matrix);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(matrix[i], water->GetTransform()->m[i]);
    water->Release();
}

TEST_F(ResourceManager, BillboardIgnoresItsSizeArguments)
{
    IBillboard* billboard = m_manager.CreateBillboard(5.0f, 7.0f);
    ASSERT_NE(nullptr, billboard);
    // Width and height stay at the fake's zero defaults, so the manager does not pass 5 and 7 on
    // to the billboard.
    EXPECT_FLOAT_EQ(0.0f, billboard->GetWidth());
    EXPECT_FLOAT_EQ(0.0f, billboard->GetHeight());
    billboard->Release();
}

TEST_F(ResourceManager, DirectionalLightStoresItsDirectionAndDiffuseOnly)
{
    IDirectionalLight* light = m_manager.CreateDirectionalLight();
    ASSERT_NE(nullptr, light);
    EXPECT_EQ(u32{ENTITY_DIRECTIONAL_LIGHT}, light->GetType());
    light->SetDirection({0, -1, 0});
    light->SetDiffuse({1, 0.5f, 0.25f});
    // Ambient and specular are set to 9 here, yet the getters below still return zero vectors.
    light->SetAmbient({9, 9, 9});
    light->SetSpecular({9, 9, 9});
    EXPECT_EQ(sVector3(0, -1, 0), light->GetDirection());
    EXPECT_EQ(sVector3(1, 0.5f, 0.25f), light->GetDiffuse());
    EXPECT_EQ(sVector3(), light->GetAmbient());
    EXPECT_EQ(sVector3(), light->GetSpecular());
    light->Release();
}

TEST_F(ResourceManager, ScenePathAndRainAreMade)
{
    IScenePath* path = m_manager.CreateScenePath();
    ASSERT_NE(nullptr, path);
    EXPECT_TRUE(path->GetSegments().empty());
    path->Release();

    // The arguments reach the factory as total 1, radius 32, width 2 and height 10, in that order.
    IRain* rain = m_manager.CreateRain(1, 32.0f, 2.0f, 10.0f);
    ASSERT_NE(nullptr, rain);
    EXPECT_EQ(1u, rain->GetTotalBillboards());
    EXPECT_FLOAT_EQ(32.0f, rain->GetRadius());
    rain->Release();
}

TEST_F(ResourceManager, CameraGetsTheFourProjectionValues)
{
    // A default-constructed manager uses the real camera factory, not the fixture's fakes.
    cResourceManager manager;
    ICamera* camera = manager.CreateCamera(60.0, 1.5, 0.25, 800.0);
    ASSERT_NE(nullptr, camera);
    EXPECT_EQ(60.0, camera->GetFieldOfView());
    EXPECT_EQ(1.5, camera->GetAspectRatio());
    EXPECT_EQ(0.25, camera->GetNearPlane());
    EXPECT_EQ(800.0, camera->GetFarPlane());
    camera->Release();
}

TEST_F(ResourceManager, CreatorsLogSuccessOnTheCreatingLine)
{
    const struct
    {
        const char* expected;
        std::function<IEntity*()> create;
    } cases[] = {
        {"Creating sky box... succeeded\n", [&] { return m_manager.CreateSkyBox(); }},
        {"Creating lens flares... succeeded\n", [&] { return m_manager.CreateLensFlare(); }},
        {"", [&] { return m_manager.CreateBillboard(1, 1); }},
        {"", [&] { return m_manager.CreateSound(); }},
    };
    for (const auto& c : cases) {
        IEntity* entity = nullptr;
        EXPECT_EQ(c.expected, CaptureLog([&] { entity = c.create(); }));
        ASSERT_NE(nullptr, entity);
        entity->Release();
    }
}
