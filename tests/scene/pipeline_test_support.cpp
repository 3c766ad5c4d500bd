/*
 * Supplies the pieces the pipeline tests share: a factory set that puts the real shader and
 * fixed-function pipelines over the fake content factories and remembers, in g_pipelines, the
 * pipelines each scene manager creates, together with PipelineTest's helpers for adding terrain
 * and water, rendering one frame, and filtering the recorded calls by prefix.
 */
#include "pipeline_test_support.h"

#include "scene/scene_tables.h"

namespace scenetest {

// Each pipeline the factories make overwrites its slot, so the slots point to the pipelines of the
// manager made last.
sMadePipelines g_pipelines;

namespace {

IRenderingPipeline* MakeSM20(sSceneSpecialEntities* specials, sSceneDetailSettings* detail)
{
    g_pipelines.sm20 = new cRenderingPipelineSM20(specials, detail);
    return g_pipelines.sm20;
}

IRenderingPipeline* MakeFFP(sSceneSpecialEntities* specials, sSceneDetailSettings* detail)
{
    g_pipelines.ffp = new cRenderingPipelineFFP(specials, detail);
    return g_pipelines.ffp;
}

} // namespace

sSceneFactories PipelineFactories()
{
    sSceneFactories factories = FakeFactories();
    factories.pipelineSM20 = MakeSM20;
    factories.pipelineFFP = MakeFFP;
    return factories;
}

// Index must be a valid index into g_ShaderPaths, such as one of the SCENE_SHADER values; the
// program's name is its file path.
std::string ProgramName(int index)
{
    return quorbel::scene::g_ShaderPaths[index];
}

cGridTerrain* PipelineTest::AddTerrain()
{
    // Every leaf chunk spans y -5 to 5.
    const f32 bottom[4] = {-5, -5, -5, -5};
    const f32 top[4] = {5, 5, 5, 5};
    auto* terrain = new cGridTerrain(renderer, bottom, top);
    scene.SetTerrain(terrain);
    return terrain;
}

cWater* PipelineTest::AddWater(f32 level, f32 speed)
{
    auto* water = new cWater(nullptr, sColor(u8{10}, u8{20}, u8{30}, u8{200}), 0.25f, speed, level);
    scene.AddEntity(water);
    return water;
}

std::vector<std::string> PipelineTest::Frame(bool fixedFunction)
{
    scene.UseFixedFunctionPipeline(fixedFunction);
    // The cast gives both branches of the conditional the same pointer type.
    IRenderingPipeline* pipeline =
        fixedFunction ? static_cast<IRenderingPipeline*>(g_pipelines.ffp) : g_pipelines.sm20;
    // Init runs before the calls are cleared, so calls made by Init never appear in the returned
    // frame.
    if (!pipeline->IsInitialized())
        pipeline->Init();
    renderer.calls.clear();
    scene.Render(&camera);
    return renderer.calls;
}

std::vector<std::string> PipelineTest::Only(const std::vector<std::string>& calls,
                                            const std::vector<std::string>& prefixes)
{
    std::vector<std::string> out;
    for (const std::string& call : calls) {
        for (const std::string& prefix : prefixes) {
            // The first matching prefix wins and the loop stops there, so a call that matches two
            // prefixes is kept only once.
            if (call.rfind(prefix, 0) == 0) {
                out.push_back(call);
                break;
            }
        }
    }
    return out;
}

} // namespace scenetest
