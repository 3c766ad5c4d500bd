// SaveScene replaces the folder's two files as one: each whole or not at all,
// both targets checked before either is replaced, the old terrain put back
// when the scene text cannot follow it, and nothing left beside them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "scene/scene_manager.h"
#include "scene/scene_path.h"
#include "scene_fakes.h"
#include "scene_files.h"
#include "support/fault_injection.h"
#include "support/file_size_limit.h"

using namespace quorbel;
using namespace quorbel::scene;
using namespace scenetest;

namespace {

// A flat terrain of 32 x 32 samples without maps whose heights can be withheld.
class cWritableTerrain : public cFakeTerrain
{
public:
    // Level defaults to 0. Prepare passes the version, so version 2 builds a terrain whose every
    // sample is 2.0 and reads back as "terrain 2".
    explicit cWritableTerrain(f32 level = 0.0f) : height(level) {}
    u32 GetSize() const override { return 32; }
    // Fills a newly allocated array of 32 * 32 = 1024 samples with height and returns its size in
    // bytes, 1024 * 4 = 4096. With readable cleared it returns 0 and leaves heights null, which
    // the tests expect to fail the terrain write.
    u32 GetHeightMap(f32*& heights) override
    {
        heights = nullptr;
        if (!readable)
            return 0;
        heights = new f32[32 * 32];
        std::fill_n(heights, 32 * 32, height);
        return 32 * 32 * sizeof(f32);
    }
    bool readable = true;
    // Changed between saves so that a terrain file that did get replaced would no longer match the
    // one saved earlier.
    f32 height = 0.0f;
};

// Version n of the canonical scene: its first path is named "version n",
// and its terrain (if any) lies at height n.
void Prepare(cSceneManager& scene, int version, bool withTerrain)
{
    // SceneSave::SceneText expects this name: it builds its texts by replacing the canonical `path
    // "valley"` with `path "version n"`. at(0) throws if the loaded scene has no path.
    scene.GetScenePaths().at(0)->SetName("version " + std::to_string(version));
    // Passing false installs no terrain, so the next save writes only the scene file and takes an
    // old terrain file away.
    scene.SetTerrain(withTerrain ? new cWritableTerrain(static_cast<f32>(version)) : nullptr);
}

class SceneSave : public testing::Test
{
protected:
    void SetUp() override
    {
        g_record.Reset();
        // Every test saves into "saved/", which starts empty; the scene it saves is loaded from
        // the canonical text in "scene/".
        m_files.MakeFolder("saved");
        m_files.Write("scene/.scene", CanonicalScene());
        m_scene.LoadScene("scene/", true, nullptr);
    }
    void TearDown() override { m_scene.SetTerrain(nullptr); }

    // Returns what ErrorOf gives for one save into "saved/": "(nothing thrown)" when the save
    // succeeds, otherwise the message the tests compare.
    std::string Save() { return ErrorOf([&] { m_scene.SaveScene("saved/"); }); }
    std::string SaveVersion(int version, bool withTerrain)
    {
        Prepare(m_scene, version, withTerrain);
        return Save();
    }

    // Which versions the saved files hold: "terrain 1, scene 2", "no
    // terrain, ...", or what else stands there.
    std::string Held() const { return TerrainHeld() + ", " + SceneHeld(); }
    // The file holds 4 bytes before the heights, then 1024 floats. Only a file of exactly 4172
    // bytes whose 1024 heights all equal the first counts as level, so a terrain at height 2 reads
    // "terrain 2" and anything else is reported by its size.
    std::string TerrainHeld() const
    {
        if (!m_files.Exists("saved/.terrain"))
            return "no terrain";
        const std::string bytes = m_files.Read("saved/.terrain");
        std::vector<f32> heights(32 * 32);
        // A file of another size leaves the heights at zero, and the size test below keeps it from
        // ever being called level.
        if (bytes.size() == 4172u)
            std::memcpy(heights.data(), bytes.data() + 4, heights.size() * sizeof(f32));
        const bool level = bytes.size() == 4172u && std::count(heights.begin(), heights.end(), heights[0]) == 1024;
        return level ? "terrain " + std::to_string(static_cast<int>(heights[0]))
                     : "a terrain file of " + std::to_string(bytes.size()) + " bytes";
    }
    // Compares the whole text with what versions 1 to 3 would produce, so a text that was cut
    // short or mixed shows only as its byte count.
    std::string SceneHeld() const
    {
        const std::string text = m_files.Read("saved/.scene");
        for (int version = 1; version <= 3; ++version) {
            if (text == SceneText(version))
                return "scene " + std::to_string(version);
        }
        return "a scene file of " + std::to_string(text.size()) + " bytes";
    }
    static std::string SceneText(int version)
    {
        std::string text = CanonicalScene();
        const std::string name = "path \"valley\"";
        // SceneText(2) is the canonical text with `path "valley"` replaced by `path "version 2"`,
        // which is the text a save after Prepare(scene, 2, ...) is expected to write.
        return text.replace(text.find(name), name.size(), "path \"version " + std::to_string(version) + "\"");
    }

    cSceneFiles m_files;
    cSceneManager m_scene{FakeFactories()};
};

} // namespace

TEST_F(SceneSave, FailedSaveKeepsThePreviousScene)
{
    // The scene loaded in SetUp is saved first, so there is an earlier scene file for the failed
    // save to keep.
    m_scene.SaveScene("saved/");
    const std::string before = m_files.Read("saved/.scene");

    // The fake terrain cannot be written.
    m_scene.SetTerrain(new cFakeTerrain());
    // The failed terrain must leave the scene text as it was and no entry but .scene: no terrain
    // and no temporary file.
    EXPECT_EQ("cSceneManager::SaveScene : failed to write terrain 'saved/.terrain'", Save());
    EXPECT_EQ(before, m_files.Read("saved/.scene"));
    EXPECT_EQ(std::vector<std::string>{".scene"}, m_files.Entries("saved"));

    // With no terrain the only file to write is the scene, and a folder that does not exist fails
    // its open with ENOENT.
    m_scene.SetTerrain(nullptr);
    EXPECT_EQ("cSceneManager::SaveScene : failed to open file 'nowhere/deeper/.scene' for writing : " +
                  std::string(std::strerror(ENOENT)),
              ErrorOf([&] { m_scene.SaveScene("nowhere/deeper/"); }));
}

TEST_F(SceneSave, TerrainIsReplacedOnlyByACompleteFile)
{
    auto* terrain = new cWritableTerrain();
    m_scene.SetTerrain(terrain);
    m_scene.SaveScene("saved/");
    const std::string before = m_files.Read("saved/.terrain");
    // Size, heights, map size, five empty layers, lightmap size, no vegetation.
    EXPECT_EQ(4u + 32 * 32 * 4 + 4 + 5 * 12 + 4 + 4, before.size());
    EXPECT_EQ((std::vector<std::string>{".scene", ".terrain"}), m_files.Entries("saved"));

    // Withholding the heights fails the second save. The 4172-byte file from the first save must
    // stay byte for byte, with nothing else beside the two files.
    terrain->readable = false;
    EXPECT_EQ("cSceneManager::SaveScene : failed to write terrain 'saved/.terrain'", Save());
    EXPECT_EQ(before, m_files.Read("saved/.terrain"));
    EXPECT_EQ((std::vector<std::string>{".scene", ".terrain"}), m_files.Entries("saved"));
}

TEST_F(SceneSave, ASaveTheDiskCutsShortKeepsThePreviousFiles)
{
    auto* terrain = new cWritableTerrain();
    m_scene.SetTerrain(terrain);
    m_scene.SaveScene("saved/");
    const std::string terrainBefore = m_files.Read("saved/.terrain");
    const std::string sceneBefore = m_files.Read("saved/.scene");
    // 4172 is the size the test above derives: 4 + 4096 + 4 + 60 + 4 + 4.
    ASSERT_EQ(4172u, terrainBefore.size());
    ASSERT_LT(sceneBefore.size(), 4096u); // held in the stream's buffer until the close
    // A new height means any terrain file that got replaced would differ from terrainBefore.
    terrain->height = 1.0f;

    const std::string terrainFull =
        "cSceneManager::SaveScene : failed to write terrain 'saved/.terrain' : File too large";
    const std::string sceneFull = "cSceneManager::SaveScene : failed to write file 'saved/.scene' : File too large";
    const struct
    {
        rlim_t limit;
        int extraPaths;
        const std::string& message;
    } cases[] = {
        {4152, 0, terrainFull}, // only the terrain's buffered end fails, at its close
        {700, 0, terrainFull},
        {4400, 25, sceneFull},  // a complete terrain, then the scene's buffered end refused at its close
        {4400, 60, sceneFull},  // a scene refused while it is printed
    };
    // All cases share one scene, so the extra paths pile up: the third case saves with 25 more and
    // the fourth with 25 + 60 = 85. Every case must fail, so both files keep the first save's
    // bytes throughout.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.limit << " bytes, " << c.extraPaths << " more paths");
        for (int i = 0; i < c.extraPaths; ++i) {
            IScenePath* path = m_scene.GetResourceManager()->CreateScenePath();
            path->SetName("extra");
            path->AddSegment(*m_scene.GetScenePaths()[0]->GetSegments()[0]);
            m_scene.AddScenePath(path);
        }
        // The save runs under a size limit of c.limit bytes, and its message comes back as
        // run.report. The limit 4152 lies 20 bytes below the 4172-byte terrain, while 4400 lets
        // the terrain through.
        const testsupport::sLimitedRun run = testsupport::RunWithFileSizeLimit(c.limit, [&] { return Save(); });
        EXPECT_EQ(0, run.status);
        EXPECT_EQ(c.message, run.report);
        EXPECT_TRUE(terrainBefore == m_files.Read("saved/.terrain")) << "the terrain file changed";
        EXPECT_TRUE(sceneBefore == m_files.Read("saved/.scene")) << "the scene file changed";
        // Only the two names may remain, so each refused write must leave no temporary file
        // behind.
        EXPECT_EQ((std::vector<std::string>{".scene", ".terrain"}), m_files.Entries("saved"));
    }
}

TEST_F(SceneSave, ASceneWithoutATerrainTakesTheOldTerrainFileAway)
{
    EXPECT_EQ("(nothing thrown)", SaveVersion(1, true));
    EXPECT_EQ("terrain 1, scene 1", Held());
    // Saving without a terrain removes the .terrain of the previous save, so the folder holds only
    // the new scene.
    EXPECT_EQ("(nothing thrown)", SaveVersion(2, false));
    EXPECT_EQ("no terrain, scene 2", Held());
    EXPECT_EQ(std::vector<std::string>{".scene"}, m_files.Entries("saved"));

    // A folder at the name is no terrain file: it stays.
    m_files.MakeFolder("saved/.terrain/inside");
    // The save still succeeds, writes scene 3 and leaves the folder and its contents in place.
    // Only SceneHeld is checked, because the terrain name is a folder.
    EXPECT_EQ("(nothing thrown)", SaveVersion(3, false));
    EXPECT_TRUE(std::filesystem::is_directory(m_files.Root() + "saved/.terrain/inside"));
    EXPECT_EQ("scene 3", SceneHeld());
}

TEST_F(SceneSave, AFolderAtEitherNameFailsTheSaveBeforeAnythingIsReplaced)
{
    const struct
    {
        const char* folder;
        const char* message;
        const char* held;
    } cases[] = {
        {".scene", "cSceneManager::SaveScene : failed to write file 'saved/.scene' : ", "terrain 1"},
        {".terrain", "cSceneManager::SaveScene : failed to write terrain 'saved/.terrain' : ", "scene 1"},
    };
    // Each case starts from an empty folder, saves version 1 with a terrain, then puts a folder
    // that is not empty at one of the two names.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        std::filesystem::remove_all(m_files.Root() + "saved");
        m_files.MakeFolder("saved");
        EXPECT_EQ("(nothing thrown)", SaveVersion(1, true));
        const std::string folder = m_files.Root() + "saved/" + c.folder;
        std::filesystem::remove(folder);
        std::filesystem::create_directories(folder + "/inside");

        // Saving version 2 must fail with EISDIR on that name, and the file at the other name must
        // still hold version 1, whichever name the folder takes.
        EXPECT_EQ(c.message + std::string(std::strerror(EISDIR)), SaveVersion(2, true));
        EXPECT_EQ(c.held, std::string(c.folder) == ".scene" ? TerrainHeld() : SceneHeld());
        EXPECT_TRUE(std::filesystem::is_directory(folder + "/inside"));
        EXPECT_EQ((std::vector<std::string>{".scene", ".terrain"}), m_files.Entries("saved"));
    }
}

// What stands at `.terrain` is copied aside before it is replaced; a pipe or
// a link to a device is no terrain file and would never end.
TEST_F(SceneSave, SomethingOtherThanAFileAtTheTerrainNameFailsTheSave)
{
    // Each kind of entry is put at .terrain after a good first save. The save must refuse it as
    // not a regular file, keep scene 1, and leave the pipe or link itself in place.
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "pipe" : "link to /dev/zero");
        std::filesystem::remove_all(m_files.Root() + "saved");
        m_files.MakeFolder("saved");
        EXPECT_EQ("(nothing thrown)", SaveVersion(1, true));
        const std::string terrain = m_files.Root() + "saved/.terrain";
        std::filesystem::remove(terrain);
        if (fifo)
            ASSERT_EQ(0, mkfifo(terrain.c_str(), 0600));
        else
            std::filesystem::create_symlink("/dev/zero", terrain);

        EXPECT_EQ("cSceneManager::SaveScene : failed to read terrain 'saved/.terrain' : not a regular file",
                  SaveVersion(2, true));
        EXPECT_EQ("scene 1", SceneHeld());
        // symlink_status looks at the entry itself, not what it points to, so this checks the pipe
        // or link was not replaced by a regular file.
        EXPECT_FALSE(std::filesystem::is_regular_file(std::filesystem::symlink_status(terrain)));
        EXPECT_EQ((std::vector<std::string>{".scene", ".terrain"}), m_files.Entries("saved"));
    }
}

TEST_F(SceneSave, LinksAtTheOldTemporaryNamesAreNotWrittenThrough)
{
    m_files.Write("victim", "not scene data");
    // Links named like temporary files point at an outside file, and the save must succeed without
    // writing through them.
    for (const char* name : {"saved/.scene.saving", "saved/.terrain.saving"})
        std::filesystem::create_symlink(m_files.Root() + "victim", m_files.Root() + name);

    EXPECT_EQ("(nothing thrown)", SaveVersion(2, true));
    EXPECT_EQ("terrain 2, scene 2", Held());
    EXPECT_EQ("not scene data", m_files.Read("victim"));
    // symlink_status checks the names themselves, so a save that had renamed a link into place
    // would fail here.
    for (const char* name : {"saved/.scene", "saved/.terrain"})
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(m_files.Root() + name))) << name;
}

TEST_F(SceneSave, TwoProcessesSavingIntoOneFolderLeaveWholeFiles)
{
    // Texts longer than the stream's buffer, written in several pieces.
    for (int i = 0; i < 80; ++i) {
        IScenePath* path = m_scene.GetResourceManager()->CreateScenePath();
        path->SetName("extra");
        path->AddSegment(*m_scene.GetScenePaths()[0]->GetSegments()[0]);
        m_scene.AddScenePath(path);
    }
    std::vector<std::string> texts;
    // Each version is saved once to capture its exact text, which the parent's reads below compare
    // against.
    for (int version = 1; version <= 2; ++version) {
        EXPECT_EQ("(nothing thrown)", SaveVersion(version, true));
        texts.push_back(m_files.Read("saved/.scene"));
    }
    // Over 8192 bytes, so each text takes several writes and a reader could catch a file partly
    // written.
    ASSERT_GT(texts[0].size(), 8192u);

    std::vector<pid_t> children;
    for (int version = 1; version <= 2; ++version) {
        // Each child saves its own version 40 times and exits with the count of saves that failed.
        const pid_t child = fork();
        if (child == 0) {
            Prepare(m_scene, version, true);
            int failed = 0;
            for (int i = 0; i < 40; ++i)
                failed += Save() == "(nothing thrown)" ? 0 : 1;
            // _exit ends the forked copy without running exit handlers or flushing the test
            // runner's output a second time.
            _exit(failed);
        }
        children.push_back(child);
    }
    int torn = 0;
    // While both children save, the parent reads 300 times. A read counts as torn when the scene
    // is not exactly one saved text or the terrain is not level at 1 or 2. Scene and terrain may
    // come from different versions, since each file is checked on its own.
    for (int i = 0; i < 300; ++i) {
        const std::string text = m_files.Read("saved/.scene");
        const std::string terrain = TerrainHeld();
        torn += (text == texts[0] || text == texts[1]) && (terrain == "terrain 1" || terrain == "terrain 2") ? 0 : 1;
    }
    for (const pid_t child : children) {
        int status = -1;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(0, WEXITSTATUS(status)) << "saves that failed";
    }
    EXPECT_EQ(0, torn) << "torn files seen";
    EXPECT_EQ((std::vector<std::string>{".scene", ".terrain"}), m_files.Entries("saved"));
}

// The half of the fault tests that runs under the shim: version 2 saved
// into the folder the parent works in.
TEST(SceneSaveChild, Save)
{
    // In a normal run this test does nothing; the fault tests start it by name in a child, with
    // the environment the parent sets.
    if (!testsupport::IsFaultChild())
        GTEST_SKIP() << "run by the fault tests";
    cWin32FileSystem files;
    // QUORBEL_TEST_ROOT is the parent's fixture root, so "scene/" and "saved/" name the parent's
    // folders.
    files.SetWorkingDirectory(std::getenv("QUORBEL_TEST_ROOT"));
    IFileSystem* previous = g_pFileSystem;
    // The save here goes through g_pFileSystem. The inner block destroys the scene before the
    // previous file system is put back.
    g_pFileSystem = &files;
    {
        cSceneManager scene{FakeFactories()};
        scene.LoadScene("scene/", true, nullptr);
        // Only "yes" gives version 2 a terrain; any other value saves without one.
        Prepare(scene, 2, std::string(std::getenv("QUORBEL_TEST_TERRAIN")) == "yes");
        // The message, or "(nothing thrown)", reaches the parent as child.report.
        testsupport::ReportToParent(ErrorOf([&] { scene.SaveScene("saved/"); }));
        scene.SetTerrain(nullptr);
    }
    g_pFileSystem = previous;
}

TEST_F(SceneSave, WhenTheSceneTextCannotFollowTheTerrainGetsItsOldContentBack)
{
    const std::string failed = "cSceneManager::SaveScene : failed to write file 'saved/.scene' : ";
    const struct
    {
        bool oldTerrain;
        bool newTerrain;
        // nth picks which matching call is hit. With nth 4 on the folder's sync the terrain error
        // is reported and version 1 comes back. With nth 5 both files already hold version 2, yet
        // the scene error is still reported.
        testsupport::sFault fault;
        // What Held() must read once the child has ended.
        const char* held;
        std::string report;
    } cases[] = {
        // The second rename fails: the old pair is back.
        {true, true, {.call = "rename", .error = EIO, .path = "saved/.scene"}, "terrain 1, scene 1",
         failed + std::strerror(EIO)},
        {false, true, {.call = "rename", .error = EIO, .path = "saved/.scene"}, "no terrain, scene 1",
         failed + std::strerror(EIO)},
        {true, false, {.call = "rename", .error = EXDEV, .path = "saved/.scene"}, "terrain 1, scene 1",
         failed + std::strerror(EXDEV)},
        // Each new file reaches the disk before anything is renamed.
        {true, true, {.call = "fsync", .error = EIO, .path = ".scene."}, "terrain 1, scene 1",
         failed + std::strerror(EIO)},
        {true, true, {.call = "fsync", .error = EIO, .path = ".terrain."}, "terrain 1, scene 1",
         "cSceneManager::SaveScene : failed to write terrain 'saved/.terrain' : " + std::string(std::strerror(EIO))},
        // The folder cannot be synced after a rename: the pair stays one save.
        {true, true, {.call = "fsync", .nth = 4, .error = EIO, .path = "saved"}, "terrain 1, scene 1",
         "cSceneManager::SaveScene : failed to write terrain 'saved/.terrain' : " + std::string(std::strerror(EIO))},
        {true, true, {.call = "fsync", .nth = 5, .error = EIO, .path = "saved"}, "terrain 2, scene 2",
         failed + std::strerror(EIO)},
        // A process ended: only between the two renames is the pair mixed.
        {true, true, {.call = "write", .nth = 2, .action = "kill-after", .path = "saved/."}, "terrain 1, scene 1", ""},
        {true, true, {.call = "rename", .action = "kill-before", .path = "saved/.terrain"}, "terrain 1, scene 1", ""},
        {true, true, {.call = "rename", .action = "kill-after", .path = "saved/.terrain"}, "terrain 2, scene 1", ""},
        {true, true, {.call = "rename", .action = "kill-after", .path = "saved/.scene"}, "terrain 2, scene 2", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fault.action << " " << c.fault.call << " " << c.fault.nth << " on "
                                        << c.fault.path << (c.oldTerrain ? ", old terrain" : "")
                                        << (c.newTerrain ? ", new terrain" : ""));
        std::filesystem::remove_all(m_files.Root() + "saved");
        m_files.MakeFolder("saved");
        // Version 1, with or without a terrain, is the pair the save must keep or restore.
        ASSERT_EQ("(nothing thrown)", SaveVersion(1, c.oldTerrain));

        // Version 2 is saved in a child process, with the chosen call failing or the process
        // killed around it, in the folder the parent then inspects.
        const testsupport::sChildResult child = testsupport::RunTestWithFault(
            "SceneSaveChild.Save", c.fault,
            {{"QUORBEL_TEST_ROOT", m_files.Root()}, {"QUORBEL_TEST_TERRAIN", c.newTerrain ? "yes" : "no"}});
        EXPECT_EQ(c.held, Held());
        // A failed call must let the child end normally, reporting the expected message and
        // leaving only version 1's files. A killed child must end by a signal, and only what the
        // files hold is checked.
        if (c.fault.action == "fail") {
            EXPECT_EQ(0, child.status);
            EXPECT_EQ(c.report, child.report);
            std::vector<std::string> expected{".scene"};
            if (c.oldTerrain)
                expected.push_back(".terrain");
            EXPECT_EQ(expected, m_files.Entries("saved"));
        } else {
            EXPECT_TRUE(WIFSIGNALED(child.status)) << child.status;
        }
    }
}
