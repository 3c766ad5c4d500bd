/*
 * Exercises the terrain vegetation root with plant meshes made through the resource manager's
 * factories. It covers which instances a node box takes, the mesh references instances hold, and
 * which instances are queued for the frame or become impostor billboards. It also covers how the
 * impostor picture and pass are drawn, picking, and box drawing. Meshes named "tree" get one
 * subset with recording buffers, and others get none. TearDown frees the root, then the impostor
 * targets, before checking that the tree mesh has left the cache and every renderer resource was
 * released.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fake_engine.h"
#include "support/recording_renderer.h"
#include "scene/billboard_set_impl.h"
#include "scene/entity_draws.h"
#include "scene/mesh_node.h"
#include "scene/resource_manager.h"
#include "scene/scene_factories.h"
#include "scene/static_mesh.h"
#include "scene/terrain_vegetation_impl.h"
#include "scene/terrain_vegetation_root.h"
#include "video/camera.h"

using namespace quorbel;
using namespace quorbel::scene;
using namespace scenetest;
using quorbeltest::cRecordingRenderer;

namespace {

// One subset with real (recording) buffers of 30 indices: 10 triangles.
class cPlantNode : public IMeshNode
{
public:
    // Buffers come from g_pRenderer, so a renderer must exist before any tree mesh is made. The 60
    // bytes of 16-bit indices hold the 30 indices reported below.
    explicit cPlantNode(const sAABB& box)
        : m_box(box), m_vertices(g_pRenderer->CreateVertexBuffer(video::BUFFER_STATIC, nullptr, 20, 20)),
          m_indices(g_pRenderer->CreateIndexBuffer(video::BUFFER_STATIC, video::T_USHORT, 60))
    {
    }
    // Releasing both here lets the fixture's Unreleased check see every buffer returned when the
    // mesh dies.
    ~cPlantNode() override
    {
        m_vertices->Release();
        m_indices->Release();
    }
    const std::string& GetName() const override { return m_name; }
    u32 GetVertexCount() const override { return 12; }
    u32 GetIndexCount() const override { return 30; }
    const sAABB& GetBoundingBox() const override { return m_box; }
    video::IVertexBuffer* GetVertexBuffer() override { return m_vertices; }
    video::IIndexBuffer* GetIndexBuffer() override { return m_indices; }
    u32 GetFirstVertex() const override { return 0; }
    u32 GetFirstIndex() const override { return 0; }
    video::ITexture* GetTexture() override { return nullptr; }

private:
    std::string m_name = "leaves";
    sAABB m_box;
    video::IVertexBuffer* m_vertices;
    video::IIndexBuffer* m_indices;
};

// "tree" meshes stand 4 high and 2 wide; "bush" meshes have no subset.
class cPlant : public IStaticMesh
{
public:
    // Tree boxes span -1 to 1 across and 0 to 4 up. Other boxes span half a unit each way and 1
    // up, with no node, so they report no subset.
    cPlant(cResourceManager* owner, std::string name) : m_owner(owner), m_name(std::move(name))
    {
        if (m_name == "tree") {
            m_box = {{-1, 0, -1}, {1, 4, 1}};
            m_node = std::make_unique<cPlantNode>(m_box);
        } else {
            m_box = {{-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}};
        }
    }
    // The count starts at 1 for the reference the loader hands out. At zero the mesh leaves the
    // manager's cache before it is deleted, which IsMeshCached checks.
    void Release() override
    {
        if (--references > 0)
            return;
        m_owner->RemoveMesh(m_name, this);
        delete this;
    }
    IStaticMesh* AddRef() override
    {
        ++references;
        return this;
    }
    void Render() override {}
    int FindSubset(const std::string&) override { return -1; }
    u32 GetSubsetCount() const override { return m_node ? 1 : 0; }
    IMeshNode* GetSubsetByName(const std::string&) override { return nullptr; }
    IMeshNode* GetSubset(u32 index) override { return index == 0 ? m_node.get() : nullptr; }
    const std::string& GetName() const override { return m_name; }
    const sAABB& GetBoundingBox() const override { return m_box; }

    int references = 1;

private:
    cResourceManager* m_owner;
    std::string m_name;
    sAABB m_box;
    std::unique_ptr<cPlantNode> m_node;
};

// Counts loads keyed as "name/flags", so a test can see that a mesh was loaded once and with which
// flags.
std::map<std::string, int> g_loads;

IStaticMesh* MakePlant(cResourceManager* owner, const std::string& name, u16 flags)
{
    // The "missing" name fails to load and is not counted.
    if (name == "missing")
        return nullptr;
    ++g_loads[name + "/" + std::to_string(flags)];
    return new cPlant(owner, name);
}

sSceneFactories PlantFactories()
{
    // The default factories with only the static mesh loader replaced.
    sSceneFactories factories = GetSceneFactories();
    factories.staticMesh = MakePlant;
    return factories;
}

f32* Placed(f32 x, f32 y, f32 z)
{
    // One matrix shared by every call: the returned pointer is only good until the next Placed, so
    // each test passes it straight to AddInstance.
    static sMatrix4 m;
    m = sMatrix4::Translation({x, y, z});
    return m.m;
}

struct Vegetation : ::testing::Test
{
    cRecordingRenderer renderer;
    cFakeEngine engine;
    // Member order matters: the renderer and engine exist before the manager and root, and
    // TearDown destroys the root first.
    cResourceManager manager{PlantFactories()};
    sVegetationMesh tree{"tree", false, nullptr};
    sVegetationMesh bush{"bush", false, nullptr};
    std::unique_ptr<cTerrainVegetation> root =
        std::make_unique<cTerrainVegetation>(&manager, sAABB{{-1, -1, -1}, {256, 256, 256}});
    tRenderQueue queue;

    void SetUp() override { g_loads.clear(); }
    void TearDown() override
    {
        root.reset();
        // The records keep their impostor targets, which are released here so the Unreleased check
        // below can pass.
        for (auto* record : {&tree, &bush})
            if (record->impostorTarget)
                record->impostorTarget->Release();
        EXPECT_FALSE(manager.IsMeshCached("tree"));
        EXPECT_TRUE(renderer.Unreleased().empty());
    }
    cPlant* Mesh(const sVegetationInstance* instance) { return static_cast<cPlant*>(instance->mesh); }
    // Trees at (10, 0, z) and far off, with their impostors, drawn from
    // (10, 2, 36), the calls recorded afresh; the triangles drawn.
    u32 RenderTwoTreesFrom(f32 z)
    {
        // Each tree's box centre is 2 above its placement. The second tree stays far from the
        // camera, and BuildImpostors fills the billboard sets before the calls are cleared.
        root->AddInstance(&tree, nullptr, Placed(10, 0, z));
        root->AddInstance(&tree, nullptr, Placed(200, 0, 200));
        root->BuildImpostors();
        cCamera camera;
        camera.position = {10, 2, 36};
        renderer.calls.clear();
        return RenderTerrainVegetation(root.get(), &camera, queue);
    }
};

TEST_F(Vegetation, RootBoxTakesInsideAndCrossingInstancesAndRefusesOthers)
{
    const u8 color[4] = {10, 20, 30, 40};
    // The colour bytes are packed with the first in the lowest byte, so 10, 20, 30, 40 become
    // 0x281E140A, and world.m[12] holds the placement's x.
    sVegetationInstance* inside = root->AddInstance(&tree, color, Placed(10, 0, 10));
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(g_loads["tree/38"], 1);
    EXPECT_EQ(inside->record, &tree);
    EXPECT_EQ(inside->color, 0x281E140Au);
    EXPECT_EQ(inside->world.m[12], 10.0f);
    // This tree's box spans x from -2.5 to -0.5 and crosses the root's edge at -1, so it is kept.
    // With no colour given, every colour bit is set.
    ASSERT_NE(root->AddInstance(&tree, nullptr, Placed(-1.5f, 0, 5)), nullptr);
    EXPECT_EQ(root->GetInstances().back()->color, 0xFFFFFFFFu);

    // Wholly outside, or only touching the box, is refused and forgotten.
    EXPECT_EQ(root->AddInstance(&tree, color, Placed(300, 0, 0)), nullptr);
    // From -3 to -1 the box only touches the edge and is refused. The bush at 257 up lies wholly
    // above the root.
    EXPECT_EQ(root->AddInstance(&tree, color, Placed(-2, 0, 5)), nullptr);
    EXPECT_EQ(root->AddInstance(&bush, color, Placed(0, 257, 0)), nullptr);
    EXPECT_EQ(root->AddInstance(&tree, color, Placed(0, 0, 0)) != nullptr, true);
    EXPECT_EQ(root->GetInstances().size(), 3u);
    // Three instances hold three references: each refused instance gives its reference back, and
    // the refused bush leaves the cache entirely.
    EXPECT_EQ(Mesh(inside)->references, 3);
    EXPECT_FALSE(manager.IsMeshCached("bush"));

    sVegetationMesh missing{"missing", true, nullptr};
    // A failed load adds no instance and makes no impostor target.
    EXPECT_EQ(root->AddInstance(&missing, color, Placed(5, 0, 5)), nullptr);
    EXPECT_EQ(missing.impostorTarget, nullptr);
    EXPECT_EQ(root->GetChild(0), nullptr);
    EXPECT_EQ(root->GetChild(8), nullptr);

    // Removing an instance drops its mesh reference.
    root->RemoveInstance(inside);
    EXPECT_EQ(root->GetInstances().size(), 2u);
    EXPECT_EQ(Mesh(root->GetInstances()[0])->references, 2);
}

TEST_F(Vegetation, NearInstancesAreQueuedUpToTheViewDistance)
{
    cCamera camera;
    camera.position = {100, 2, 100};
    // Box centres 2 above the placement: 25 and 25.5 away.
    root->AddInstance(&tree, nullptr, Placed(125, 0, 100));
    root->AddInstance(&tree, nullptr, Placed(100, 0, 74.5f));
    // This third tree is about 14.1 away.
    root->AddInstance(&tree, nullptr, Placed(110, 0, 110));

    // The view distance of 25 is inclusive: the trees at 25 and 14.1 are queued at 10 triangles
    // each, and the one at 25.5 is not. Their x positions, 125 and 110, sum to 235.
    EXPECT_EQ(RenderTerrainVegetation(root.get(), &camera, queue), 20u);
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0].matrix[12] + queue[1].matrix[12], 235.0f);

    // Without a camera everything is queued and no impostor is drawn.
    root->BuildImpostors();
    renderer.calls.clear();
    // With no camera, all three are queued for 30 triangles, and the pass is framed only by the
    // two cull mode calls.
    EXPECT_EQ(RenderTerrainVegetation(root.get(), nullptr, queue), 30u);
    EXPECT_EQ(queue.size(), 3u);
    EXPECT_TRUE(renderer.CallsStartingWith("SetShader").empty());
    EXPECT_EQ(renderer.calls.front(), "SetCullMode 0");
    EXPECT_EQ(renderer.calls.back(), "SetCullMode 2");
}

TEST_F(Vegetation, ImpostorBillboardsCarryCentreSizesAndColour)
{
    const u8 red[4] = {255, 0, 0, 128};
    // The box centre is 2 above the placement, so this billboard sits at y 7. Each billboard
    // writes the same centre, sizes and colour into its four corner vertices, so the second
    // billboard starts at vertex 4.
    root->AddInstance(&tree, red, Placed(10, 5, 20));
    root->AddInstance(&bush, nullptr, Placed(30, 0, 30));
    root->AddInstance(&tree, nullptr, Placed(40, 0, 50));
    root->BuildImpostors();

    std::vector<sVegetationImpostor> impostors;
    CollectVegetationImpostors(root.get(), impostors);
    ASSERT_EQ(impostors.size(), 2u);
    // The trees' set is found through their shared mesh; the bush has no subset.
    IBillboardSet* trees = root->GetImpostors().at(root->GetInstances()[0]->mesh).billboards;
    ASSERT_EQ(trees->GetBillboardCount(), 2u);
    auto* vertices = static_cast<sBillboardVertex*>(trees->Lock());
    ASSERT_NE(vertices, nullptr);
    for (u32 corner = 0; corner < 4; ++corner) {
        const sBillboardVertex& v = vertices[corner];
        EXPECT_EQ(v.x, 10.0f);
        EXPECT_EQ(v.y, 7.0f);
        EXPECT_EQ(v.z, 20.0f);
        EXPECT_EQ(v.size1, 2.0f);
        EXPECT_EQ(v.size2, 1.0f);
        EXPECT_EQ(std::vector<u8>(v.color, v.color + 4), (std::vector<u8>{255, 0, 0, 128}));
    }
    EXPECT_EQ(vertices[4].x, 40.0f);
    EXPECT_EQ(vertices[5].cornerX, 1.0f);
    trees->Unlock();
    EXPECT_EQ(renderer.renderTargets.size(), 2u);
    EXPECT_EQ(renderer.renderTargets[0]->width, kImpostorSize);

    // Building again refills the same sets.
    root->BuildImpostors();
    // No new render target is made; the existing ones are reused.
    EXPECT_EQ(renderer.renderTargets.size(), 2u);
}

TEST_F(Vegetation, ImpostorPictureIsRenderedOnceFromTheFront)
{
    // With impostor set, the picture is drawn as soon as the first instance is added. The
    // orthographic bounds match the tree box, 1 to each side across and 2 above and below its
    // middle, on a 128-square target.
    tree.impostor = true;
    root->AddInstance(&tree, nullptr, Placed(10, 0, 10));
    const std::vector<std::string> expected = {
        "CreateRenderTarget rt0 128 128 2 3",
        "SetRenderTarget rt0",
        "SetOrthographicProjection -1 -2 1 2 -9999 9999",
        "SetViewport 0 0 128 128",
        "PushTransform 1",
        "PushTransform 2",
    };
    auto calls = renderer.calls;
    const auto first = std::find(calls.begin(), calls.end(), expected[0]);
    ASSERT_NE(first, calls.end());
    EXPECT_EQ(std::vector<std::string>(first, first + 6), expected);
    // Into the target only: nothing is presented, so a loading screen stays.
    EXPECT_TRUE(renderer.CallsStartingWith("BeginFrame").empty());
    EXPECT_TRUE(renderer.CallsStartingWith("EndFrame").empty());
    EXPECT_EQ(tree.impostorTarget, renderer.renderTargets[0].get());
    EXPECT_EQ(renderer.renderTargets[0]->clearColor, sColor(0.1f, 0.4f, 0.0f, 0.0f));
    // Lit by the frame's light (no scene: from (1, 1, 1)) turned across the
    // view, from both sides and alpha-tested at one half, as the vegetation
    // pass draws the mesh.
    const std::vector<std::string> tail(calls.end() - 17, calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"SetCullMode 0", "SetLighting true", "EnableLight 0 true",
                                              "SetLight 0 2 (0, 2, 0) (1.41421, 1, 0)", "SetAlphaTest 6 0.5",
                                              "SetTexture null 0", "SetVertexBuffer vb0", "SetIndexBuffer ib0",
                                              "RenderIndexedPrimitives 3 0 12 30", "SetIndexBuffer null",
                                              "SetVertexBuffer null", "SetAlphaTest 0 0.5", "SetLighting false",
                                              "SetCullMode 2", "PopTransform 2", "PopTransform 1",
                                              "SetRenderTarget null"}));

    // The second instance reuses the picture, and so do the impostors.
    root->AddInstance(&tree, nullptr, Placed(20, 0, 10));
    root->BuildImpostors();
    EXPECT_EQ(renderer.renderTargets.size(), 1u);
}

TEST_F(Vegetation, ImpostorPassDrawsEveryEntryThroughItsProgram)
{
    // No mesh within reach; one set of two billboards: 4 triangles.
    EXPECT_EQ(RenderTwoTreesFrom(10), 4u);
    const std::vector<std::string> expected = {
        "SetShader data/shaders/common/impostors.txt",
        "Uniform data/shaders/common/impostors.txt u_Camera (10, 2, 36)",
        "Uniform data/shaders/common/impostors.txt u_ViewDistance (25)",
        "Uniform data/shaders/common/impostors.txt u_DiffuseMap (0)",
        "SetTexture rt0.texture 0",
        "SetVertexBuffer vb1",
        "SetIndexBuffer ib1",
        "RenderIndexedPrimitives 3 0 8 12",
        "SetIndexBuffer null",
        "SetVertexBuffer null",
        "SetTexture null 0",
        "SetShader null",
    };
    // The log is compared from the first SetShader of the impostor program onward.
    const auto first = std::find(renderer.calls.begin(), renderer.calls.end(), expected[0]);
    ASSERT_NE(first, renderer.calls.end());
    EXPECT_EQ(std::vector<std::string>(first, first + expected.size()), expected);
}

// The leaves write depth in whatever order they come: drawn whole or not at
// all, never blended; the impostors, drawn after them, fade in blended.
TEST_F(Vegetation, LeavesAreDrawnUnblendedAndImpostorsBlended)
{
    RenderTwoTreesFrom(30);
    const std::vector<std::string>& calls = renderer.calls;
    // The last blend and alpha test states set before a call.
    const auto statesBefore = [&](const std::string& call) {
        const auto at = std::find_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(call, 0) == 0; });
        EXPECT_NE(at, calls.end()) << call;
        std::string blend, alphaTest;
        for (auto it = calls.begin(); it != at; ++it) {
            if (it->rfind("SetBlendMode", 0) == 0)
                blend = *it;
            if (it->rfind("SetAlphaTest", 0) == 0)
                alphaTest = *it;
        }
        return blend + ", " + alphaTest;
    };
    // At z 30 the tree is 6 away, so its mesh is drawn through RenderIndexedPrimitivesRange, while
    // the far tree is drawn as an impostor.
    EXPECT_EQ(statesBefore("RenderIndexedPrimitivesRange"), "SetBlendMode 0 0, SetAlphaTest 6 0.5");
    EXPECT_EQ(statesBefore("SetShader data/shaders/common/impostors.txt"), "SetBlendMode 7 8, SetAlphaTest 6 0.35");
    EXPECT_EQ(calls.back(), "SetCullMode 2");
}

TEST_F(Vegetation, MissingImpostorProgramSkipsTheImpostorPass)
{
    // Listing the program as missing makes its load fail.
    renderer.missingFiles.insert("data/shaders/common/impostors.txt");
    root->AddInstance(&tree, nullptr, Placed(10, 0, 10));
    root->BuildImpostors();
    cCamera camera;
    camera.position = {10, 2, 60};
    // The tree is 50 away, beyond the view distance, and the impostor pass is skipped, so nothing
    // is drawn.
    EXPECT_EQ(RenderTerrainVegetation(root.get(), &camera, queue), 0u);
    EXPECT_TRUE(renderer.CallsStartingWith("SetShader").empty());
    RenderTerrainVegetation(root.get(), &camera, queue);
    // The failed load is not retried on the second frame.
    EXPECT_EQ(renderer.CallsStartingWith("CreateShaderFromFile").size(), 1u);
}

TEST_F(Vegetation, PickingFindsTheFirstInstanceTheRayHits)
{
    sVegetationInstance* near = root->AddInstance(&tree, nullptr, Placed(10, 0, 10));
    sVegetationInstance* far = root->AddInstance(&tree, nullptr, Placed(10, 0, 30));
    // Scaling by 1 gives the identity. The four entries below then make the quarter turn, and
    // m[12] and m[14] move it to (50, 0, 50).
    sMatrix4 turned = sMatrix4::Scaling({1, 1, 1});
    // A quarter turn about y at (50, 0, 50): the box stays 2 wide.
    turned.m[0] = 0;
    turned.m[2] = -1;
    turned.m[8] = 1;
    turned.m[10] = 0;
    turned.m[12] = 50;
    turned.m[14] = 50;
    sVegetationInstance* rotated = root->AddInstance(&bush, nullptr, turned.m);

    EXPECT_EQ(root->PickInstance({{10, 2, 0}, {0, 0, 1}}), near);
    EXPECT_EQ(root->PickInstance({{10, 2, 50}, {0, 0, -1}}), near) << "list order, not distance";
    EXPECT_EQ(root->PickInstance({{0, 2, 30}, {1, 0, 0}}), far);
    // The ray at x 50 and 0.5 up passes through the turned bush's box.
    EXPECT_EQ(root->PickInstance({{50, 0.5f, 0}, {0, 0, 1}}), rotated);
    // At 10 up, the ray passes over every box, none of which is more than 4 high.
    EXPECT_EQ(root->PickInstance({{10, 10, 0}, {0, 0, 1}}), nullptr);
}

TEST_F(Vegetation, BoxesAreDrawnInWhite)
{
    renderer.calls.clear();
    // Only the root node exists, so one white box is drawn.
    root->RenderBoxes();
    EXPECT_EQ(renderer.calls, (std::vector<std::string>{"RenderBox (-1, -1, -1)-(256, 256, 256) (255, 255, 255, 255) false"}));
    std::unique_ptr<ITerrainVegetation> fresh = NewTerrainVegetationRoot();
    // A fresh root's box reaches 256 on each axis.
    ASSERT_NE(GetVegetationNodeBox(fresh.get()), nullptr);
    EXPECT_EQ(GetVegetationNodeBox(fresh.get())->max, (sVector3{256, 256, 256}));
}

} // namespace
