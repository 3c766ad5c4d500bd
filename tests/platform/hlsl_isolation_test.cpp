// Programs that crash the shader compiler library inside its HLSL front end
// come back as compile errors; the process goes on compiling. The compile
// child holds nothing of the process's, and only the compiler's own verdicts
// outlive a compile.

#include "d3dx9_test_support.h"

#include "platform/direct3d9/hlsl_front_end.h"
#include "platform/direct3d9/hlsl_isolation.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <thread>

using namespace d3dx9test;
using quorbel::d3d::eShaderStage;

namespace {

const char* const kValidVertex = "float4 main(float4 p : POSITION) : POSITION { return p; }\n";

TEST(HlslIsolation, CompilerCrashIsACompileErrorAndTheNextProgramCompiles)
{
    const std::string crashed = "error: the HLSL compiler crashed on this program (signal 11, Segmentation fault)\n";
    for (const char* profile : {"vs_1_1", "ps_2_0"}) {
        const sCompiled compiled = Compile("float4 twice; float2 twice;\n", profile);
        EXPECT_EQ(compiled.result, E_FAIL) << profile;
        EXPECT_EQ(compiled.ErrorText(), crashed) << profile;
        EXPECT_FALSE(compiled.code || compiled.table) << profile;
    }
    const sCompiled valid = Compile(kValidVertex, "vs_1_1");
    EXPECT_EQ(valid.result, D3D_OK) << valid.ErrorText();
}

TEST(HlslIsolation, ResultsAndErrorsAreThoseOfTheFrontEnd)
{
    const struct {
        const char* source;
        eShaderStage stage;
    } cases[] = {
        {kValidVertex, eShaderStage::Vertex},
        {"float4 main() : COLOR { return nothing; }", eShaderStage::Pixel},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> direct, isolated;
        std::string directError, isolatedError;
        const bool compiled = quorbel::d3d::CompileHlslToSpirv(c.source, c.stage, direct, directError);
        // Twice: a failed program is remembered and gives the same text.
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_EQ(quorbel::d3d::CompileHlslToSpirvIsolated(c.source, c.stage, isolated, isolatedError), compiled);
            EXPECT_EQ(isolated, direct) << c.source;
            EXPECT_EQ(isolatedError, directError) << c.source;
        }
    }
}

// A valid vertex program that keeps the compiler busy for a while (about
// 0.1 ms a line).
std::string SlowVertex(size_t lines)
{
    std::string source = "float4 main(float4 p : POSITION) : POSITION\n{\n    float4 r = p;\n";
    for (size_t i = 0; i < lines; ++i)
        source += "    r = r * 1.0001 + p;\n";
    return source + "    return r;\n}\n";
}

// A live child of this process, or 0. Found without allocating: under the
// address checker a fork made while this thread holds the allocator's lock
// leaves the child waiting on it for good.
pid_t FirstChildProcess()
{
    const int proc = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (proc < 0)
        return 0;
    alignas(dirent64) char entries[8192];
    pid_t found = 0;
    ssize_t got = 0;
    while (found == 0 && (got = ::getdents64(proc, entries, sizeof(entries))) > 0) {
        for (ssize_t at = 0; found == 0 && at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
            at += entry->d_reclen;
            const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
            char path[64];
            if (pid <= 0 || std::snprintf(path, sizeof(path), "/proc/%d/stat", pid) >= static_cast<int>(sizeof(path)))
                continue;
            const int stat = ::open(path, O_RDONLY | O_CLOEXEC);
            if (stat < 0)
                continue;
            char line[1024];
            const ssize_t length = ::read(stat, line, sizeof(line) - 1);
            ::close(stat);
            line[length > 0 ? length : 0] = '\0';
            const char* close = std::strrchr(line, ')');
            char state = 0;
            int parent = 0;
            if (close && std::sscanf(close + 1, " %c %d", &state, &parent) == 2 && parent == ::getpid() &&
                state != 'Z')
                found = pid;
        }
    }
    ::close(proc);
    return found;
}

// Calls look(child) for the first compile child seen while the compile runs,
// until look returns true or the compile ends; then compiles. The compile
// forks only once the watcher has started and looked once, so that no
// allocation of its start-up is under way in the fork.
template <class Look>
bool CompileWatched(const std::string& source, std::vector<uint32_t>& spirv, std::string& error, Look look)
{
    std::atomic<bool> done{false};
    std::atomic<bool> watching{false};
    std::thread watcher([&] {
        pid_t child = FirstChildProcess();
        watching = true;
        while (!done && child == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            child = FirstChildProcess();
        }
        while (!done && child != 0 && !look(child))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    while (!watching)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool compiled =
        quorbel::d3d::CompileHlslToSpirvIsolated(source, quorbel::d3d::eShaderStage::Vertex, spirv, error);
    done = true;
    watcher.join();
    return compiled;
}

// The descriptors a process holds, by what they name ("/dev/null", "pipe:[...]").
std::multiset<std::string> Descriptors(pid_t pid)
{
    std::multiset<std::string> names;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* fds = ::opendir(folder.c_str());
    if (!fds)
        return names;
    while (const dirent* entry = ::readdir(fds)) {
        if (entry->d_name[0] == '.')
            continue;
        char target[4096];
        const ssize_t length = ::readlink((folder + "/" + entry->d_name).c_str(), target, sizeof(target));
        if (length > 0)
            names.insert(std::string(target, static_cast<size_t>(length)).rfind("pipe:", 0) == 0
                             ? "pipe"
                             : std::string(target, static_cast<size_t>(length)));
    }
    ::closedir(fds);
    return names;
}

TEST(HlslIsolation, TheChildHoldsOnlyItsReplyPipe)
{
    // A lock-like file and a socket, open without close-on-exec.
    const int file = ::open("/proc/self/exe", O_RDONLY);
    int sockets[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
    const std::multiset<std::string> expected = {"/dev/null", "/dev/null", "/dev/null", "pipe"};
    std::multiset<std::string> seen;
    std::vector<uint32_t> spirv;
    std::string error;
    const bool compiled = CompileWatched(SlowVertex(10000), spirv, error, [&](pid_t child) {
        const std::multiset<std::string> now = Descriptors(child);
        if (!now.empty())
            seen = now;
        return seen == expected;
    });
    EXPECT_TRUE(compiled) << error;
    EXPECT_EQ(seen, expected);
    for (int fd : {file, sockets[0], sockets[1]})
        ::close(fd);
}

// A child ended from outside (here SIGKILL, as by the out-of-memory killer) or
// one that cannot be started says nothing about the text: the next compile of
// the same text runs again and succeeds.
TEST(HlslIsolation, FailuresOfTheChildAreNotRemembered)
{
    const std::string source = SlowVertex(10000);
    std::vector<uint32_t> spirv;
    std::string error;
    // Killed while compiling.
    const bool killed = CompileWatched(source, spirv, error, [](pid_t child) { return ::kill(child, SIGKILL) == 0; });
    EXPECT_FALSE(killed);
    EXPECT_EQ(error, "error: the HLSL compiler was ended (signal 9, Killed)\n");
    EXPECT_TRUE(quorbel::d3d::CompileHlslToSpirvIsolated(source, eShaderStage::Vertex, spirv, error)) << error;

    // No descriptor left for the reply pipe.
    const std::string small = std::string(kValidVertex) + "// small\n";
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowest = ::dup(0);
    ::close(lowest);
    rlimit low = saved;
    low.rlim_cur = static_cast<rlim_t>(lowest);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    const bool started = quorbel::d3d::CompileHlslToSpirvIsolated(small, eShaderStage::Vertex, spirv, error);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_FALSE(started);
    EXPECT_EQ(error, "error: cannot start the HLSL compiler: Too many open files\n");
    EXPECT_TRUE(quorbel::d3d::CompileHlslToSpirvIsolated(small, eShaderStage::Vertex, spirv, error)) << error;
}

} // namespace
