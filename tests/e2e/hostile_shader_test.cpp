// The packed screensaver with a shader program on disk that crashes the
// shader compiler library: the compile fails with its error line, and the
// program ends in order (the shader pipeline cannot start without the program).
// The same for a uniform's initialiser too deeply nested for the reader that
// runs before the compile. A program that keeps the compiler busy: the
// screensaver killed meanwhile leaves nothing behind that holds its lock.

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "packed_run.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The terrain program, with `lines` inserted after the line that holds
// `after`, written where the screensaver under root/run finds it first.
fs::path PlantTerrainProgram(const fs::path& root, const std::string& after, const std::string& lines)
{
    const fs::path shader = root / "run" / "data" / "shaders" / "common" / "terrain_d3d9.txt";
    fs::create_directories(shader.parent_path());
    std::string text = testsupport::ReadFileBytes(fs::path(QUORBEL_DATA_DIR) / "shaders" / "common" / "terrain_d3d9.txt");
    const size_t at = text.find(after);
    EXPECT_NE(at, std::string::npos) << after;
    text.insert(text.find('\n', at) + 1, lines);
    testsupport::WriteFileBytes(shader, text);
    return shader;
}

// A process's parent and state from /proc; false once it is gone.
bool ProcessStatus(int pid, int& parent, char& state)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    return close != std::string::npos && std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2;
}

// The running processes whose parent is `parent`.
std::vector<int> ChildrenOf(int parent)
{
    std::vector<int> children;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return children;
    while (const dirent* entry = ::readdir(proc)) {
        const int pid = std::atoi(entry->d_name);
        int parentOfPid = 0;
        char state = 0;
        if (pid > 0 && ProcessStatus(pid, parentOfPid, state) && parentOfPid == parent && state != 'Z')
            children.push_back(pid);
    }
    ::closedir(proc);
    return children;
}

TEST(HostileShaderTest, CompilerCrashIsALoggedCompileErrorNotTheEndOfTheProgram)
{
    const struct {
        std::string line;
        std::string error;
    } cases[] = {
        // Declaring a global twice with another type makes the library dereference null.
        {"float4 twice; float2 twice;\n", "error: the HLSL compiler crashed on this program (signal 11, Segmentation fault)"},
        // Read before the compile, in the screensaver's own process.
        {"float u_Deep = " + std::string(100000, '(') + "1;\n",
         "memory(2): error: initialiser nested deeper than 64 levels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        testsupport::TempDir dir;
        const fs::path root = dir.Path();
        PlantTerrainProgram(root, "<vertex>", c.line);
        // The working folder is searched before the archive.
        e2e::sChildSpec spec = e2e::PackedScreensaverSpec(root, root / "run");
        spec.environment["QUORBEL_FRAMES"] = "3";
        spec.environment["QUORBEL_SCREEN"] = "256x192";
        spec.environment["QUORBEL_NO_PIXEL_SHADERS"] = "0";
        const e2e::sChildResult result = e2e::RunChild(spec);
        const std::string output = testsupport::ReadFileBytes(root / "output.txt");
        ASSERT_TRUE(result.started) << result.error;
        ASSERT_FALSE(result.timedOut) << output;
        ASSERT_TRUE(result.exited) << "ended by signal " << result.signal << "\n" << output;
        EXPECT_NE(output.find("cCommonRenderer::CreateShader( data/shaders/common/terrain_d3d9.txt ) : "
                              "cDirect3D9Shader::CompileShader( vertex ) : " +
                              c.error),
                  std::string::npos)
            << output;
        EXPECT_NE(output.find("cSceneManager::Render : failed to initialize rendering pipeline"), std::string::npos)
            << output;
        EXPECT_NE(output.find("Destroying window... "), std::string::npos) << output;
    }
}

// Killed (SIGKILL, no chance to clean up) while a long program compiles: the
// compile child ends with it and never held the instance lock, so a new start
// right after runs.
TEST(HostileShaderTest, KillingTheProgramDuringACompileLeavesNothingThatHoldsItsLock)
{
    testsupport::TempDir dir;
    const fs::path root = dir.Path();
    std::string busy;
    for (int i = 0; i < 60000; ++i)
        busy += "    oPosition = oPosition * 1.0001 + 0.5;\n";
    const fs::path shader = PlantTerrainProgram(root, "oPosition = mul(", busy);
    e2e::sChildSpec spec = e2e::PackedScreensaverSpec(root, root / "run");
    spec.environment["QUORBEL_FRAMES"] = "2";
    spec.environment["QUORBEL_SCREEN"] = "256x192";
    spec.environment["QUORBEL_NO_PIXEL_SHADERS"] = "0";
    const fs::path lock = root / "home" / "Documents" / ".pk.lock";

    e2e::cChild program(spec);
    ASSERT_TRUE(program.Started()) << program.Error();
    // The long compile: a child still there half a second later (the other
    // programs take a few milliseconds).
    std::vector<int> compilers;
    const auto deadline = std::chrono::steady_clock::now() + 240s;
    while (!program.Ended() && std::chrono::steady_clock::now() < deadline) {
        const std::vector<int> seen = ChildrenOf(program.Pid());
        if (!seen.empty() && seen == compilers)
            break;
        compilers = seen;
        std::this_thread::sleep_for(compilers.empty() ? 2ms : 500ms);
    }
    ASSERT_EQ(compilers.size(), 1u) << testsupport::ReadFileBytes(root / "output.txt");
    program.Signal(SIGKILL);
    const e2e::sChildResult killed = program.Wait(60s);
    ASSERT_EQ(killed.signal, SIGKILL);

    // The lock is free at once: nothing else ever held it.
    const int fd = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0) << lock;
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the lock is still held";
    ::close(fd);
    // The compile child ends with the program, long before its program would be compiled.
    int parent = 0;
    char state = 0;
    const auto ending = std::chrono::steady_clock::now() + 2s;
    while (ProcessStatus(compilers[0], parent, state) && state != 'Z' && std::chrono::steady_clock::now() < ending)
        std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(ProcessStatus(compilers[0], parent, state) && state != 'Z') << "the compile child still runs";

    // A new start runs (with the usual program).
    fs::remove(shader);
    spec.outputFile = (root / "second.txt").string();
    spec.timeLimit = 120s;
    const e2e::sChildResult second = e2e::RunChild(spec);
    const std::string output = testsupport::ReadFileBytes(root / "second.txt");
    ASSERT_TRUE(second.exited) << output;
    EXPECT_EQ(second.exitCode, 0) << output;
    EXPECT_EQ(output.find("another screensaver is running"), std::string::npos) << output;
}

} // namespace

