/*
 * Tests cSerializer's readers and writers for the blocks of a scene text file. Each test writes
 * its input through the fixture's file helper, reads one block into the fixture's lists or
 * environment, and often writes it back to compare the exact text. Written opens "out.scene"
 * through g_pFileSystem, runs one writer on it, and closes it before reading the result back. The
 * fixture keeps everything the readers create and releases it in TearDown, so tests need not free
 * what they read.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/file.h"
#include "scene/environment.h"
#include "scene/resource_manager.h"
#include "scene/scene_manager.h"
#include "scene/scene_path.h"
#include "scene/serializer.h"
#include "scene/water.h"
#include "scene_fakes.h"
#include "scene_files.h"
#include "support/file_size_limit.h"

using namespace quorbel;
using namespace quorbel::scene;
using namespace scenetest;

namespace {

class Serializer : public testing::Test
{
protected:
    void SetUp() override { g_record.Reset(); }
    // Releases each path and entity the readers appended, then each mesh node's mesh when it has
    // one, before deleting the node itself.
    void TearDown() override
    {
        for (IScenePath* path : m_paths)
            path->Release();
        for (IEntity* entity : m_entities)
            entity->Release();
        for (sSceneMeshNode* node : m_nodes) {
            if (node->mesh)
                node->mesh->Release();
            delete node;
        }
    }

    // Writes the text as "test.scene" and returns its name.
    std::string Scene(const std::string& text)
    {
        m_files.Write("test.scene", text);
        return "test.scene";
    }

    // What one writer prints into a fresh file.
    template <class Body>
    std::string Written(Body body)
    {
        tFilePtr file(g_pFileSystem->OpenFile("out.scene", "wt"));
        body(file.get());
        // Resetting ends the file before it is read, so the text compared is what the writer left
        // at its close.
        file.reset();
        return m_files.Read("out.scene");
    }

    cSceneFiles m_files;
    cResourceManager m_resources{FakeFactories()};
    // The serializer creates what it reads through this resource manager, which uses the fake
    // factories.
    cSerializer m_serializer{&m_resources};
    cEnvironment m_environment;
    std::vector<IScenePath*> m_paths;
    std::vector<IEntity*> m_entities;
    std::vector<sSceneMeshNode*> m_nodes;
};

} // namespace

TEST_F(Serializer, KeyNumbersMapToStartControlEndControlAndBack)
{
    const std::string file = Scene("paths {\n path \"p\" {\n camera {\n"
                                   " 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12\n }\n target { }\n }\n}\n");
    ASSERT_TRUE(m_serializer.ReadScenePathsFile(file, m_paths));
    ASSERT_EQ(1u, m_paths.size());
    ASSERT_EQ(1u, m_paths[0]->GetSegments().size());
    const sPathSegment& segment = *m_paths[0]->GetSegments()[0];
    const f32* floats = &segment.start.x;
    // Floats are read in order from start.x. The file's second and third triples trade places, so
    // value 7 lands at float 3 and value 4 at float 6.
    const f32 expected[12] = {1, 2, 3, 7, 8, 9, 4, 5, 6, 10, 11, 12};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(expected[i], floats[i]) << "float " << i;

    // Writing puts the triples back in file order, each with four decimals, inside the camera
    // block.
    const std::string text = Written([&](IFile* out) { m_serializer.WritePaths(out, m_paths); });
    EXPECT_NE(std::string::npos,
              text.find("\t\tcamera {\n\t\t\t1.0000, 2.0000, 3.0000, 4.0000, 5.0000, 6.0000, 7.0000, 8.0000, "
                        "9.0000, 10.0000, 11.0000, 12.0000\n\t\t}\n"))
        << text;
}

TEST_F(Serializer, EmptyPathAndPathWithoutSpeed)
{
    const std::string file = Scene("paths {\n path \"empty\" { }\n"
                                   " path \"slow\" { camera { 0,0,0, 0,0,0, 1,1,1, 1,1,1 } target { } }\n}\n");
    ASSERT_TRUE(m_serializer.ReadScenePathsFile(file, m_paths));
    ASSERT_EQ(2u, m_paths.size());
    EXPECT_EQ("empty", m_paths[0]->GetName());
    // A path with an empty body has no segments.
    EXPECT_TRUE(m_paths[0]->GetSegments().empty());
    EXPECT_EQ("slow", m_paths[1]->GetName());
    // A path that gives no speed reads as 0.015.
    EXPECT_FLOAT_EQ(0.015f, m_paths[1]->GetSpeed());
    EXPECT_EQ(1u, m_paths[1]->GetSegments().size());
}

TEST_F(Serializer, FogColourIsTruncatedBytesAndWrittenWithTwoDecimals)
{
    const std::string file = Scene("environment {\n fog {\n density 0.25\n color (1.0, 0.5, 0.0)\n }\n water\n}\n");
    ASSERT_TRUE(m_serializer.ReadEnvironmentFile(file, &m_environment));
    EXPECT_TRUE(m_environment.IsFogEnabled());
    // 0.5 * 255 = 127.5 is truncated to 127, and alpha is 255 although the file gives none.
    EXPECT_EQ(sColor(u8{255}, u8{127}, u8{0}, u8{255}), m_environment.GetFogColor());

    const std::string text = Written([&](IFile* out) { m_serializer.WriteEnvironment(out, &m_environment); });
    // The written colour divides each byte by 255 to two decimals, so 127 prints as 0.50; density
    // takes six decimals.
    EXPECT_EQ("environment {\n\tfog {\n\t\tdensity\t0.250000\n\t\tcolor\t(1.00, 0.50, 0.00)\n\t}\n\n}\n\n", text);
}

TEST_F(Serializer, PositionReplacesTheWholeTransform)
{
    const std::string file = Scene("entities {\n water {\n level 2 position\t(1, -2, 3)\n }\n}\n");
    ASSERT_TRUE(m_serializer.ReadEntitiesFile(file, true, m_entities));
    ASSERT_EQ(1u, m_entities.size());
    // The position given after level replaces the transform with a pure translation, and level is
    // still read.
    EXPECT_EQ(sMatrix4::Translation({1, -2, 3}), *m_entities[0]->GetTransform());
    EXPECT_FLOAT_EQ(2.0f, dynamic_cast<IWater*>(m_entities[0])->GetLevel());
}

TEST_F(Serializer, SoundsAreSkippedWithoutSoundsAndAppliedAtTheirEnd)
{
    const std::string text = "entities {\n"
                              " sound { source \"a.ogg\" volume 0.5 looped true position (1, 2, 3) }\n"
                              " sound { volume 1 }\n"
                              " water { level 4 }\n"
                              "}\n";
    // With sounds turned off both sound blocks are skipped, and the water is the only entity.
    ASSERT_TRUE(m_serializer.ReadEntitiesFile(Scene(text), false, m_entities));
    ASSERT_EQ(1u, m_entities.size());
    EXPECT_EQ(u32{ENTITY_WATER}, m_entities[0]->GetType());

    // m_entities is not cleared, so this read appends two sounds and a water after the first
    // water: 4 in all, with the sound that has a source at index 1.
    ASSERT_TRUE(m_serializer.ReadEntitiesFile(Scene(text), true, m_entities));
    ASSERT_EQ(4u, m_entities.size());
    auto* withSource = dynamic_cast<ISound*>(m_entities[1]);
    auto* source = dynamic_cast<cFakeSoundSource*>(withSource->GetSource());
    ASSERT_NE(nullptr, source);
    EXPECT_FLOAT_EQ(0.5f, source->volume);
    EXPECT_FLOAT_EQ(0.0f, source->pitch);   // omitted: 0
    EXPECT_FLOAT_EQ(0.0f, source->rolloff);
    EXPECT_TRUE(source->looped);
    EXPECT_EQ(sMatrix4::Translation({1, 2, 3}), *withSource->GetTransform());
    // A sound block without a source gets no source.
    EXPECT_EQ(nullptr, dynamic_cast<ISound*>(m_entities[2])->GetSource());

    // Only the sound with a source is written.
    const std::vector<IEntity*> sounds = {m_entities[1], m_entities[2]};
    // The expected fields come in the order position, source, looped, volume, pitch, rolloff,
    // maxDistance.
    const std::string written = Written([&](IFile* out) { m_serializer.WriteEntities(out, sounds); });
    EXPECT_EQ("entities {\n\tsound {\n\t\tposition\t(1.0000, 2.0000, 3.0000)\n\t\tsource\t\"a.ogg\"\n"
              "\t\tlooped\ttrue\n\t\tvolume\t0.5000\n\t\tpitch\t0.0000\n\t\trolloff\t0.00000\n"
              "\t\tmaxDistance\t0.00000\n\t}\n}\n\n",
              written);
}

TEST_F(Serializer, BlocksAreFoundOnlyAtTheTopLevel)
{
    const std::string file = Scene("paths { path \"environment\" { } }\n"
                                   "environment { sounds { ambient \"wind.ogg\" } }\n");
    // A path named "environment" inside the paths block does not count; the reader finds the
    // top-level environment block after it.
    ASSERT_TRUE(m_serializer.ReadEnvironmentFile(file, &m_environment));
    EXPECT_EQ("wind.ogg", m_environment.GetAmbientSound());
    ASSERT_TRUE(m_serializer.ReadScenePathsFile(file, m_paths));
    EXPECT_EQ(1u, m_paths.size());
    // A file without the block reads nothing.
    ASSERT_TRUE(m_serializer.ReadEntitiesFile(file, true, m_entities));
    EXPECT_TRUE(m_entities.empty());
}

TEST_F(Serializer, EmptyListsWriteNothing)
{
    EXPECT_EQ("", Written([&](IFile* out) {
                  m_serializer.WritePaths(out, m_paths);
                  m_serializer.WriteEntities(out, m_entities);
                  m_serializer.WriteSceneMeshes(out, m_nodes);
              }));
    // With no paths the file form returns true without creating the file.
    EXPECT_TRUE(m_serializer.WritePathsFile("paths.scene", m_paths));
    EXPECT_FALSE(m_files.Exists("paths.scene"));
    // The environment block is written even when it is empty.
    EXPECT_EQ("environment {\n}\n\n", Written([&](IFile* out) { m_serializer.WriteEnvironment(out, &m_environment); }));
}

TEST_F(Serializer, MissingFilesAndNullPointers)
{
    // Missing files read as false, and as null for a terrain.
    EXPECT_FALSE(m_serializer.ReadEnvironmentFile("nowhere.scene", &m_environment));
    EXPECT_FALSE(m_serializer.ReadEntitiesFile("nowhere.scene", true, m_entities));
    EXPECT_EQ(nullptr, m_serializer.ReadTerrainFile("nowhere.terrain", nullptr));
    EXPECT_FALSE(m_serializer.WriteEnvironmentFile("no/such/folder/out.scene", &m_environment));

    EXPECT_EQ("cSerializer::ReadEnvironment : NULL pointer to file",
              ErrorOf([&] { m_serializer.ReadEnvironment(nullptr, &m_environment); }));
    EXPECT_EQ("cSerializer::ReadScenePaths : NULL pointer to file",
              ErrorOf([&] { m_serializer.ReadScenePaths(nullptr, m_paths); }));
    EXPECT_EQ("cSerializer::ReadEntities : NULL pointer to file",
              ErrorOf([&] { m_serializer.ReadEntities(nullptr, true, m_entities); }));
    EXPECT_EQ("cSerializer::ReadSceneMeshes : NULL pointer to file",
              ErrorOf([&] { m_serializer.ReadSceneMeshes(nullptr, m_nodes); }));
    // A valid file with a null environment still throws.
    EXPECT_EQ("cSerializer::WriteEnvironment : NULL pointer to environment",
              ErrorOf([&] { Written([&](IFile* out) { m_serializer.WriteEnvironment(out, nullptr); }); }));
    EXPECT_EQ("cSerializer::WritePaths : NULL pointer to file",
              ErrorOf([&] { m_serializer.WritePaths(nullptr, m_paths); }));
}

TEST_F(Serializer, FileFormsReplaceTheirFileWholeOrNotAtAll)
{
    const std::string file = Scene(CanonicalScene());
    ASSERT_TRUE(m_serializer.ReadEnvironmentFile(file, &m_environment));
    ASSERT_TRUE(m_serializer.ReadScenePathsFile(file, m_paths));
    ASSERT_TRUE(m_serializer.ReadEntitiesFile(file, true, m_entities));
    ASSERT_TRUE(m_serializer.ReadSceneMeshesFile(file, m_nodes));
    const struct
    {
        const char* block;
        std::function<bool()> write;
    } forms[] = {
        {"environment", [&] { return m_serializer.WriteEnvironmentFile("kept.scene", &m_environment); }},
        {"paths", [&] { return m_serializer.WritePathsFile("kept.scene", m_paths); }},
        {"entities", [&] { return m_serializer.WriteEntitiesFile("kept.scene", m_entities); }},
        {"meshes", [&] { return m_serializer.WriteSceneMeshesFile("kept.scene", m_nodes); }},
    };
    // 7084 bytes of '#' that each refused write must leave whole.
    const std::string old(7084, '#');
    for (const auto& form : forms) {
        SCOPED_TRACE(form.block);
        m_files.Write("kept.scene", old);
        // A disk with room for 16 bytes.
        const testsupport::sLimitedRun run =
            testsupport::RunWithFileSizeLimit(16, [&] { return form.write() ? "written" : "refused"; });
        // With room for only 16 bytes the write returns false, the old content stays, and no
        // temporary file remains beside it.
        EXPECT_EQ("refused", run.report);
        EXPECT_EQ(old, m_files.Read("kept.scene"));
        EXPECT_EQ((std::vector<std::string>{"kept.scene", "test.scene"}), m_files.Entries(""));

        // Without the limit the same call succeeds, and the file begins with its block name.
        EXPECT_TRUE(form.write());
        EXPECT_EQ(0u, m_files.Read("kept.scene").find(std::string(form.block) + " {\n"));
    }

    // An open that fails is printed to stdout with its errno text, and the file form returns
    // false.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(m_serializer.WriteEntitiesFile("no/such/folder/x.scene", m_entities));
    EXPECT_EQ("cSerializer::WriteEntitiesFile : failed to open file 'no/such/folder/x.scene' for writing : " +
                  std::string(std::strerror(ENOENT)) + "\n",
              testing::internal::GetCapturedStdout());
}
