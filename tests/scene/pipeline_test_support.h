#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/rendering_pipeline_ffp.h"
#include "scene/rendering_pipeline_sm20.h"
#include "scene/scene_manager.h"
#include "scene/water.h"
#include "video/camera.h"
#include "fake_engine.h"
#include "support/recording_renderer.h"
#include "scene_fakes.h"

// Shared pieces of the pipeline, water pass and billboard draw tests.
namespace scenetest {

using quorbel::scene::cCamera;
using quorbel::scene::cRenderingPipelineFFP;
using quorbel::scene::cRenderingPipelineSM20;
using quorbel::scene::cSceneManager;
using quorbeltest::cRecordingRenderer;

// A camera at a position whose frustum sees everything.
class cOpenCamera : public cCamera
{
public:
    explicit cOpenCamera(const sVector3& at = {})
    {
        position = at;
        for (int i = 0; i < cFrustum::kPlaneCount; ++i)
            frustumObject.SetPlane(i, 0.0f, 0.0f, 0.0f, 1.0f);
    }
};

// A chunk without buffers whose counts tell it apart: vertexCount is its
// own, and level L has 100 + L indices.
class cFakeChunk : public ITerrainChunk
{
public:
    video::IVertexBuffer* GetVertexBuffer() override { return nullptr; }
    video::IIndexBuffer* GetIndexBuffer(u32) override { return nullptr; }
    u32 GetVertexCount() const override { return vertexCount; }
    u32 GetIndexCount(u32 level) const override { return 100 + level; }
    const sAABB* GetBoundingBox() const override { return &box; }

    u32 vertexCount = 0;
    sAABB box;
};

// A terrain over a grid of one root and four leaf chunks, with textures
// the renderer made.
class cGridTerrain : public cFakeTerrain
{
public:
    // Leaf i covers x 32 i..32 i + 32, z 0..32, y bottom[i]..top[i].
    cGridTerrain(cRecordingRenderer& renderer, const f32 bottom[4], const f32 top[4])
    {
        m_root.children = m_leaves;
        m_root.box = {{0, -1000, 0}, {128, 1000, 32}};
        for (int i = 0; i < 4; ++i) {
            chunks[i].vertexCount = 10 + static_cast<u32>(i);
            chunks[i].box = {{32.0f * i, bottom[i], 0}, {32.0f * i + 32, top[i], 32}};
            m_leaves[i].chunk = &chunks[i];
            m_leaves[i].box = chunks[i].box;
        }
        colorMap = renderer.CreateTexture("colormap");
        blendMap = renderer.CreateTexture("blendmap");
        lightmap = renderer.CreateTexture("lightmap");
        layers[0] = renderer.CreateTexture("base");
        layers[2] = renderer.CreateTexture("detail1");
        SetLayerTiling(0, {4, 5});
        SetLayerTiling(2, {6, 7});
    }
    ~cGridTerrain() override
    {
        colorMap->Release();
        blendMap->Release();
        lightmap->Release();
        layers[0]->Release();
        layers[2]->Release();
    }

    sChunkGridNode* GetChunkGrid() override { return &m_root; }
    video::ITexture2D* GetColorMap() override { return colorMap; }
    video::ITexture2D* GetBlendMap() override { return blendMap; }
    video::ITexture2D* GetLightmap() override { return lightmap; }
    video::ITexture2D* GetLayerTexture(u32 layer) override { return layer < 5 ? layers[layer] : nullptr; }

    cFakeChunk chunks[4];
    video::ITexture2D* colorMap;
    video::ITexture2D* blendMap;
    video::ITexture2D* lightmap;
    video::ITexture2D* layers[5] = {};

private:
    sChunkGridNode m_root;
    sChunkGridNode m_leaves[4];
};

// A sound entity over a source that records Play.
class cPlayingSound : public cFakeEntity<ISound, ENTITY_SOUND>
{
public:
    void SetSource(const char*) override {}
    const char* GetSourceFile() override { return "loop.wav"; }
    sound::ISoundSource* GetSource() override { return &source; }

    cFakeSoundSource source{"loop.wav"};
};

// The pipelines the last scene manager made.
struct sMadePipelines
{
    cRenderingPipelineSM20* sm20 = nullptr;
    cRenderingPipelineFFP* ffp = nullptr;
};
extern sMadePipelines g_pipelines;

// Stand-in content with the real pipelines.
sSceneFactories PipelineFactories();

// A scene manager with the real pipelines over a recording renderer and a
// stand-in engine, and a camera at (16, 20, -40).
class PipelineTest : public testing::Test
{
protected:
    // A grid terrain with every chunk from y -5 to 5, handed to the scene.
    cGridTerrain* AddTerrain();
    // A water entity at the level, handed to the scene.
    cWater* AddWater(f32 level, f32 speed);
    // Renders one frame through the scene manager and returns its calls
    // (without those of the pipeline's Init).
    std::vector<std::string> Frame(bool fixedFunction);
    // The calls that start with one of the prefixes, in order.
    static std::vector<std::string> Only(const std::vector<std::string>& calls,
                                         const std::vector<std::string>& prefixes);

    cRecordingRenderer renderer;
    cFakeEngine engine;
    cSceneManager scene{PipelineFactories()};
    cOpenCamera camera{{16, 20, -40}};
};

// The shader program file of an index.
std::string ProgramName(int index);

} // namespace scenetest
