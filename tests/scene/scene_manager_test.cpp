/*
 * Tests cSceneManager against FakeFactories and a temporary file system. Each test writes scene
 * text under "scene/", loads it or builds a scene by hand, and then checks one of these: the lists
 * of entities, paths and mesh nodes, the special-entity table, the exact error messages, the
 * pipeline events or the collected file names. The fakes append their events to the shared
 * g_record, and SetUp resets it so each test sees only its own events. m_files is declared before
 * m_scene, so the temporary file system is installed before the manager is built. It is also
 * restored only after the manager is destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scene/environment.h"
#include "scene/light.h"
#include "scene/scene_manager.h"
#include "scene/scene_path.h"
#include "scene/water.h"
#include "fake_engine.h"
#include "scene_fakes.h"
#include "video/camera.h"
#include "scene_files.h"

using namespace quorbel;
using namespace quorbel::scene;
using namespace scenetest;

namespace {

class SceneManager : public testing::Test
{
protected:
    void SetUp() override
    {
        g_record.Reset();
        // Every save in these tests targets "saved/", so the folder is made here before any test
        // body runs.
        m_files.MakeFolder("saved");
    }

    // LoadScene reads the file ".scene" inside the folder it is given, so this is exactly the file
    // that Load picks up. cSceneFiles::Write makes the "scene" folder on the way.
    void WriteScene(const std::string& text) { m_files.Write("scene/.scene", text); }
    // With withSounds false, sound entities are left out of the loaded scene; the last argument is
    // always null in these tests.
    void Load(bool withSounds = true) { m_scene.LoadScene("scene/", withSounds, nullptr); }
    // Null when no entity holds the slot.
    IEntity* Special(eSpecialEntity slot) { return m_scene.GetSpecialEntities().entities[slot]; }

    cSceneFiles m_files;
    cSceneManager m_scene{FakeFactories()};
};

// The canonical fixture with its four blocks in the order given.
std::string Reordered(const std::vector<const char*>& keywords)
{
    const std::string canonical = CanonicalScene();
    std::string result;
    for (const char* keyword : keywords) {
        // A block runs from "<keyword> {" to the first "\n}\n\n" after it. The +4 keeps the
        // closing brace, its newline and the blank line, so the pieces join with the same
        // separators the canonical file uses.
        const std::size_t start = canonical.find(std::string(keyword) + " {\n");
        const std::size_t end = canonical.find("\n}\n\n", start) + 4;
        result += canonical.substr(start, end - start);
    }
    return result;
}

} // namespace

TEST_F(SceneManager, FolderNamesMustEndInASlash)
{
    // The sky is added first so the checks below can show that the refused calls left the current
    // scene, and its special slot, in place.
    m_scene.AddEntity(new cPlainEntity<ENTITY_SKY>());
    EXPECT_EQ("cSceneManager::LoadScene : 'data/scene', missing closing '/'",
              ErrorOf([&] { m_scene.LoadScene("data/scene", true, nullptr); }));
    // An empty folder name is refused the same way, since it also lacks the closing '/'.
    EXPECT_EQ("cSceneManager::LoadScene : '', missing closing '/'",
              ErrorOf([&] { m_scene.LoadScene("", true, nullptr); }));
    EXPECT_EQ("cSceneManager::SaveScene : 'data/scene', missing closing '/'",
              ErrorOf([&] { m_scene.SaveScene("data/scene"); }));
    // The previous scene is untouched.
    EXPECT_EQ(1u, m_scene.GetEntities().size());
    EXPECT_NE(nullptr, Special(SPECIAL_SKY));
}

TEST_F(SceneManager, CanonicalSceneLoadsAndSavesToTheSameBytes)
{
    WriteScene(CanonicalScene());
    Load();
    // The canonical fixture holds 2 paths, 6 entities and 2 mesh placements; the byte comparison
    // below then proves the writer reproduces its layout exactly.
    EXPECT_EQ(2u, m_scene.GetScenePaths().size());
    EXPECT_EQ(6u, m_scene.GetEntities().size());
    EXPECT_EQ(2u, m_scene.GetMeshNodes().size());

    m_scene.SaveScene("saved/");
    EXPECT_EQ(CanonicalScene(), m_files.Read("saved/.scene"));
    EXPECT_FALSE(m_files.Exists("saved/.terrain")); // no terrain: no terrain file
}

TEST_F(SceneManager, BlocksInAnyOrderGiveTheSameScene)
{
    // The reader accepts blocks in any order. The writer always emits them in the canonical order,
    // so saving this scene gives the canonical bytes again.
    WriteScene(Reordered({"meshes", "entities", "paths", "environment"}));
    Load();
    m_scene.SaveScene("saved/");
    EXPECT_EQ(CanonicalScene(), m_files.Read("saved/.scene"));
}

TEST_F(SceneManager, LoadWithoutSoundsHasNoSoundEntities)
{
    WriteScene(CanonicalScene());
    Load(false);
    // Six entities with sounds and five without, so the canonical file holds exactly one sound
    // entity.
    EXPECT_EQ(5u, m_scene.GetEntities().size());
    for (IEntity* entity : m_scene.GetEntities())
        EXPECT_NE(u32{ENTITY_SOUND}, entity->GetType());
}

TEST_F(SceneManager, FirstSpecialEntityInFileOrderWinsAndReloadClearsTheTable)
{
    // Two water entries: the first, level 1, takes SPECIAL_WATER, and the second does not replace
    // it. No rain entry appears, so that slot stays null.
    WriteScene("entities {\n water { level 1 }\n water { level 2 }\n sky { yOffset 1 }\n}\n");
    Load();
    auto* water = dynamic_cast<IWater*>(Special(SPECIAL_WATER));
    ASSERT_NE(nullptr, water);
    EXPECT_FLOAT_EQ(1.0f, water->GetLevel());
    EXPECT_NE(nullptr, Special(SPECIAL_SKY));
    EXPECT_EQ(nullptr, Special(SPECIAL_RAIN));

    // A later AddEntity takes the slot.
    const sColor blue(u8{0}, u8{0}, u8{255}, u8{255});
    // CreateWater takes colour, density, speed and level, so this water has level 3.
    IWater* third = m_scene.GetResourceManager()->CreateWater(&blue, 0, 0, 3);
    EXPECT_TRUE(m_scene.AddEntity(third));
    EXPECT_EQ(third, Special(SPECIAL_WATER));
    // Adding the same pointer again, or a null one, is refused and returns false.
    EXPECT_FALSE(m_scene.AddEntity(third));
    EXPECT_FALSE(m_scene.AddEntity(nullptr));
    IDirectionalLight* light = m_scene.GetResourceManager()->CreateDirectionalLight();
    EXPECT_TRUE(m_scene.AddEntity(light));
    EXPECT_EQ(light, Special(SPECIAL_DIRECTIONAL_LIGHT));

    // Reloading empties the whole table before the new file is read. The sky and light added
    // earlier leave their slots, and only the water from this file fills one.
    WriteScene("entities {\n water { level 5 }\n}\n");
    Load();
    EXPECT_EQ(nullptr, Special(SPECIAL_SKY));
    EXPECT_EQ(nullptr, Special(SPECIAL_DIRECTIONAL_LIGHT));
    EXPECT_FLOAT_EQ(5.0f, dynamic_cast<IWater*>(Special(SPECIAL_WATER))->GetLevel());
}

TEST_F(SceneManager, ParseErrorsNameTheLine)
{
    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"environment {\n fog {\n density 0.1\n thickness 3\n }\n}\n",
         "memory( 4 ) error : unexpected token 'thickness'"},
        {"environment {\n fog {\n density 0.1\n", "memory( 3 ) error : unexpected end of file; '}' expected"},
        {"environment {\n sky {\n bottom \"b.tga\"\n }\n}\n", "memory( 3 ) error : unexpected token 'bottom'"},
        {"environment {\n sounds { music \"a.ogg\" }\n}\n", "memory( 2 ) error : unexpected token 'music'"},
        {"environment {\n clouds\n}\n", "memory( 2 ) error : unexpected token 'clouds'"},
        {"paths {\n path valley { }\n}\n", "memory( 2 ) error : string expected, found 'valley'"},
        {"paths {\n route \"a\" { }\n}\n", "memory( 2 ) error : unexpected token 'route'"},
        {"paths {\n path \"a\" {\n camera { 1, 2 }\n }\n}\n", "memory( 3 ) error : expected ',' found '}'"},
        {"entities {\n water {\n colour (1, 1, 1)\n }\n}\n", "memory( 3 ) error : unknown water property 'colour'"},
        {"entities {\n rain {\n speed 3\n }\n}\n", "memory( 3 ) error : unknown rain property 'speed'"},
        {"entities {\n rain {\n radius 2\n }\n}\n",
         "memory( 3 ) error : rain radius must be greater than 2, found 2"},
        {"entities {\n rain {\n totalBillboards -1\n }\n}\n",
         "memory( 3 ) error : totalBillboards must be between 0 and 16384, found -1"},
        {"entities {\n rain {\n totalBillboards 20000\n }\n}\n",
         "memory( 3 ) error : totalBillboards must be between 0 and 16384, found 20000"},
        {"entities {\n billboard {\n width 3\n }\n}\n", "memory( 3 ) error : unknown billboard property 'width'"},
        {"entities {\n lensFlare {\n flare 10 { }\n }\n}\n", "memory( 3 ) error : flare index 10 out of range 0..9"},
        {"entities {\n lensFlare {\n flare -1 { }\n }\n}\n", "memory( 3 ) error : flare index -1 out of range 0..9"},
        {"entities {\n lensFlare {\n flare 2 { color (1, 1, 1) }\n }\n}\n",
         "memory( 3 ) error : unknown flare property 'color'"},
        {"entities {\n lensFlare {\n glow 1\n }\n}\n", "memory( 3 ) error : unknown lens flare property 'glow'"},
        {"entities {\n sound {\n gain 1\n }\n}\n", "memory( 3 ) error : unknown sound property 'gain'"},
        {"entities {\n sky {\n middle \"m.tga\"\n }\n}\n", "memory( 3 ) error : unexpected token 'middle'"},
        {"entities {\n tree { }\n}\n", "memory( 2 ) error : unexpected token 'tree'"},
        {"meshes {\n mesh {\n colour (1, 1, 1)\n }\n}\n", "memory( 3 ) error : unknown mesh propery 'colour'"},
        {"meshes {\n node { }\n}\n", "memory( 2 ) error : unexpected token 'node'"},
    };
    // One fixture serves every case; each Load replaces the scene, and ErrorOf turns the thrown
    // cException into its message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        WriteScene(c.text);
        EXPECT_EQ(c.message, ErrorOf([&] { Load(); }));
    }
}

TEST_F(SceneManager, APlacementWhoseMeshCannotBeLoadedIsSkipped)
{
    WriteScene("meshes {\n mesh { mesh \"house.mesh\" }\n mesh {\n mesh \"missing.mesh\"\n"
               " transform (1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 5, 1)\n }\n mesh { mesh \"barn.mesh\" }\n}\n"
               "entities {\n water { level 2 }\n}\n");
    // A placement that cannot be loaded is logged to stdout and skipped rather than thrown, so
    // stdout is captured to check the log.
    testing::internal::CaptureStdout();
    EXPECT_EQ("(nothing thrown)", ErrorOf([&] { Load(); }));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos,
              log.find("cSerializer::ReadSceneMeshes : memory( 4 ) : failed to load mesh 'missing.mesh', "
                       "placement skipped\n"))
        << log;
    ASSERT_EQ(2u, m_scene.GetMeshNodes().size());
    EXPECT_EQ("house.mesh", m_scene.GetMeshNodes()[0]->mesh->GetName());
    EXPECT_EQ("barn.mesh", m_scene.GetMeshNodes()[1]->mesh->GetName());
    EXPECT_NE(nullptr, Special(SPECIAL_WATER));
}

TEST_F(SceneManager, ObjectsReadBeforeAnErrorStay)
{
    // The water is read before the rain's radius 1 is refused. The error stops the load but keeps
    // what was already added, so exactly one entity remains.
    WriteScene("entities {\n water { level 1 }\n rain { radius 1 }\n}\n");
    EXPECT_NE("(nothing thrown)", ErrorOf([&] { Load(); }));
    EXPECT_EQ(1u, m_scene.GetEntities().size());
}

TEST_F(SceneManager, ClearReleasesEverythingAndShutsThePipelinesDown)
{
    // SetTerrain destroys the terrain it replaces at once, so "first destroyed" is recorded before
    // any Clear.
    m_scene.SetTerrain(new cFakeTerrain("first"));
    m_scene.SetTerrain(new cFakeTerrain("second"));
    EXPECT_EQ(std::vector<std::string>{"first destroyed"}, g_record.events);

    m_scene.GetEnvironment()->EnableFog(true);
    m_scene.GetEnvironment()->SetAmbientSound("wind.ogg");
    m_scene.AddMeshNode(m_scene.GetResourceManager()->CreateMesh("house.mesh", 0x26), nullptr);
    auto* path = new cScenePath();
    EXPECT_TRUE(m_scene.AddScenePath(path));
    // AddScenePath refuses a path it already holds.
    EXPECT_FALSE(m_scene.AddScenePath(path));
    sSceneDetailSettings detail{2, 450.0f, 40.0f};
    m_scene.SetDetailSettings(detail);
    // The events are emptied so the comparison below sees only what Clear does.
    g_record.events.clear();

    m_scene.Clear();

    // Clear destroys the terrain and then shuts down both pipelines, fixed-function first. It does
    // this although Render never ran here.
    EXPECT_EQ((std::vector<std::string>{"second destroyed", "ffp shutdown", "sm20 shutdown"}), g_record.events);
    EXPECT_EQ(nullptr, m_scene.GetTerrain());
    EXPECT_TRUE(m_scene.GetScenePaths().empty());
    EXPECT_TRUE(m_scene.GetMeshNodes().empty());
    // Fog is reset, but the ambient sound and the detail settings survive Clear.
    EXPECT_FALSE(m_scene.GetEnvironment()->IsFogEnabled());
    EXPECT_EQ("wind.ogg", m_scene.GetEnvironment()->GetAmbientSound());
    EXPECT_EQ(450.0f, m_scene.GetDetailSettings().lodDistance);
    EXPECT_EQ(2u, m_scene.GetDetailSettings().lodBias);
}

TEST_F(SceneManager, CollectUsedFilesIsSortedAndUnique)
{
    auto* terrain = new cFakeTerrain();
    // Layer slots 0 and 3 are set, and each contributes its texture name to the collected list.
    terrain->SetLayerTexture(0, "ground.tga");
    terrain->SetLayerTexture(3, "rock.tga");
    auto* plant = new sVegetationInstance();
    plant->mesh = m_scene.GetResourceManager()->CreateMesh("fern.mesh", 0x26);
    terrain->vegetation.instances.push_back(plant);
    m_scene.SetTerrain(terrain);
    // Both placements share the texture "house.mesh.tga".
    m_scene.AddMeshNode(m_scene.GetResourceManager()->CreateMesh("house.mesh", 0x26), nullptr);
    m_scene.AddMeshNode(m_scene.GetResourceManager()->CreateMesh("house.mesh", 0x26), nullptr);

    WriteScene(CanonicalScene());
    m_scene.GetSerializer(); // the entities come from the file
    std::vector<IEntity*> entities;
    // ReadEntitiesFile is reached through the concrete cSerializer. Its entities are added one by
    // one instead of through LoadScene, so the terrain and mesh nodes set up above stay beside
    // them.
    ASSERT_TRUE(static_cast<cSerializer*>(m_scene.GetSerializer())->ReadEntitiesFile("scene/.scene", true, entities));
    for (IEntity* entity : entities)
        m_scene.AddEntity(entity);

    m_scene.CollectUsedFiles();
    // The list is sorted byte-wise, so "data/..." comes before "fern.mesh". "house.mesh" and its
    // texture appear once although two placements use them. The fern's mesh and texture come from
    // the terrain's vegetation.
    const std::vector<std::string> expected = {
        "data/sky/back.tga",  "data/sky/front.tga",       "data/sky/left.tga",
        "data/sky/right.tga", "data/sky/top.tga",         "data/sounds/birds.ogg",
        "data/textures/flare0.tga", "data/textures/flare3.tga", "data/textures/moon.tga",
        "fern.mesh",          "fern.mesh.tga",            "ground.tga",
        "house.mesh",         "house.mesh.tga",           "rock.tga",
    };
    EXPECT_EQ(expected, m_scene.GetUsedFiles());
}

TEST_F(SceneManager, RenderInitialisesTheCurrentPipelineOnce)
{
    m_scene.Render(nullptr);
    m_scene.Render(nullptr);
    // The default pipeline is sm20, and it is initialised only on the first Render.
    EXPECT_EQ((std::vector<std::string>{"sm20 init", "sm20 render", "sm20 render"}), g_record.events);

    g_record.events.clear();
    // After switching to the fixed-function pipeline, the next Render initialises it. No sm20
    // shutdown is recorded for the switch.
    m_scene.UseFixedFunctionPipeline(true);
    m_scene.Render(nullptr);
    EXPECT_EQ((std::vector<std::string>{"ffp init", "ffp render"}), g_record.events);
}

TEST_F(SceneManager, RenderFailsWhenThePipelineCannotStart)
{
    g_record.sm20InitSucceeds = false;
    EXPECT_EQ("cSceneManager::Render : failed to initialize rendering pipeline",
              ErrorOf([&] { m_scene.Render(nullptr); }));
    // When initialisation fails, Render throws before any render event is recorded.
    EXPECT_EQ(std::vector<std::string>{"sm20 init"}, g_record.events);
}

TEST_F(SceneManager, ListenerFollowsTheCamera)
{
    // While the local cFakeEngine lacks a sound engine, Render places no listener. Once
    // soundEngine is set, the listener copies the camera's position, direction and up.
    cFakeEngine engine;
    cFakeSoundEngine sound;
    cCamera camera;
    camera.position = {1, 2, 3};
    camera.direction = {0, 0, 1};
    camera.up = {0, 1, 0};

    m_scene.Render(&camera); // no sound engine: nothing to place
    engine.soundEngine = &sound;
    m_scene.Render(&camera);
    EXPECT_EQ(sVector3(1, 2, 3), sound.listenerPosition);
    EXPECT_EQ(sVector3(0, 0, 1), sound.listenerAt);
    EXPECT_EQ(sVector3(0, 1, 0), sound.listenerUp);
    // Across both renders, the pipeline is initialised once.
    EXPECT_EQ((std::vector<std::string>{"sm20 init", "sm20 render", "sm20 render"}), g_record.events);
}

TEST_F(SceneManager, TruncatedScenesFailCleanly)
{
    const std::string canonical = CanonicalScene();
    // Skipped placements log to stdout, so the output is captured and discarded to keep the test
    // output quiet.
    testing::internal::CaptureStdout();
    // Cuts are taken every 5 bytes, starting from the empty file. Each cut must either load or
    // fail with a parse message that names a line, never with another kind of error.
    for (std::size_t cut = 0; cut < canonical.size(); cut += 5) {
        WriteScene(canonical.substr(0, cut));
        const std::string error = ErrorOf([&] { Load(); });
        if (error != "(nothing thrown)") {
            EXPECT_EQ(0u, error.find("memory( ")) << error;
        }
    }
    testing::internal::GetCapturedStdout();
}
