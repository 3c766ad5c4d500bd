/*
 * Defines the fake factories and the out-of-line members of the scene fakes. FakeFactories starts
 * from the real factory table and swaps in fakes for meshes, sky, lens flare, rain, billboard,
 * sound and both pipelines; every slot it does not replace keeps its real factory.
 * ThrowingFactories starts from that table and replaces the listed constructor slots with ones
 * that always throw. The fakes record what happens to them in the global g_record, which tests
 * reset and inspect.
 */
#include "scene_fakes.h"

#include "scene/resource_manager.h"

namespace scenetest {

sFakeRecord g_record;

namespace {

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

IStaticMesh* MakeMesh(cResourceManager* owner, const std::string& fileName, u16)
{
    // Every attempt is counted before the name checks, so failing loads show up in meshLoads too.
    ++g_record.meshLoads;
    if (Contains(fileName, "throws"))
        ThrowException("cStaticMesh::Load : broken '%s'", fileName.c_str());
    if (Contains(fileName, "missing"))
        return nullptr;
    // The mesh gets one subset, textured with the file name plus ".tga", and is linked back to its
    // owner for cache removal.
    return new cFakeMesh(owner, fileName, {fileName + ".tga"});
}

// Base fixes the return type to the interface the factory slot expects, while T is the concrete
// fake that gets constructed.
template <class Base, class T>
Base* Make()
{
    return new T();
}

IRain* MakeRain(IResourceManager*, u32 total, f32 radius, f32 width, f32 height)
{
    auto* rain = new cFakeRain();
    rain->total = total;
    rain->radius = radius;
    rain->width = width;
    rain->height = height;
    return rain;
}

IRenderingPipeline* MakeFFP(sSceneSpecialEntities*, sSceneDetailSettings*)
{
    return new cFakePipeline("ffp");
}

IRenderingPipeline* MakeSM20(sSceneSpecialEntities*, sSceneDetailSettings*)
{
    return new cFakePipeline("sm20");
}

// Args is spelled out at each use so that the instantiation matches the slot's exact function
// signature.
template <class T, class... Args>
T* Throw(Args...)
{
    ThrowException("stand-in : failed");
}

} // namespace

sSceneFactories ThrowingFactories()
{
    // Slots that are not overwritten below, including the pipeline factories, keep their working
    // FakeFactories versions.
    sSceneFactories f = FakeFactories();
    f.staticMesh = Throw<IStaticMesh, cResourceManager*, const std::string&, u16>;
    f.camera = Throw<ICamera, f64, f64, f64, f64>;
    f.terrain = Throw<ITerrain, const f32*, s32, s32, f32, s32>;
    f.terrainFromFile = Throw<ITerrain, const std::string&, f32, s32>;
    f.worldTerrain = Throw<ITerrain, IResourceManager*, const std::string&>;
    f.skyBox = Throw<ISky>;
    f.lensFlare = Throw<ILensFlare>;
    f.sprite = Throw<ISprite, const std::string&, f32, f32>;
    f.particleSystem = Throw<IParticleSystem>;
    f.billboardSet = Throw<IBillboardSet>;
    f.rain = Throw<IRain, IResourceManager*, u32, f32, f32, f32>;
    f.butterflies = Throw<IButterflies, IResourceManager*, const sVector3&, f32>;
    f.billboard = Throw<IBillboard>;
    f.sound = Throw<ISound>;
    return f;
}

sSceneFactories FakeFactories()
{
    sSceneFactories factories = GetSceneFactories();
    factories.staticMesh = MakeMesh;
    factories.skyBox = Make<ISky, cFakeSky>;
    factories.lensFlare = Make<ILensFlare, cFakeLensFlare>;
    factories.rain = MakeRain;
    factories.billboard = Make<IBillboard, cFakeBillboard>;
    factories.sound = Make<ISound, cFakeSound>;
    factories.pipelineFFP = MakeFFP;
    factories.pipelineSM20 = MakeSM20;
    return factories;
}

cFakeMesh::cFakeMesh(cResourceManager* owner, std::string name, std::vector<std::string> textures)
    : m_owner(owner), m_name(std::move(name))
{
    for (const std::string& texture : textures)
        m_subsets.push_back(new cFakeMeshNode(texture));
}

cFakeMesh::~cFakeMesh()
{
    for (IMeshNode* subset : m_subsets)
        delete subset;
}

void cFakeMesh::Release()
{
    // Returns early while other holders remain, so the cache entry and the object outlive all but
    // the final Release.
    if (--references > 0)
        return;
    if (m_owner)
        m_owner->RemoveMesh(m_name, this);
    delete this;
}

cFakeVegetation::~cFakeVegetation()
{
    // Each instance owns one reference to its mesh, which is released before the instance itself
    // is freed.
    for (sVegetationInstance* instance : instances) {
        instance->mesh->Release();
        delete instance;
    }
    for (ITerrainVegetation* child : children)
        delete child;
}

bool cFakePipeline::Init()
{
    g_record.events.push_back(m_name + " init");
    // The result comes from g_record, which lets a test make either pipeline fail its Init.
    m_initialized = m_name == "ffp" ? g_record.ffpInitSucceeds : g_record.sm20InitSucceeds;
    return m_initialized;
}

void cFakePipeline::Shutdown()
{
    g_record.events.push_back(m_name + " shutdown");
    m_initialized = false;
}

} // namespace scenetest
