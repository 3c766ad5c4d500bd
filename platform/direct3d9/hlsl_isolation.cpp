#include "hlsl_isolation.h"

#include "hlsl_front_end.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define QUORBEL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORBEL_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef QUORBEL_ADDRESS_SANITIZER
#include <sanitizer/common_interface_defs.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorbel::d3d {
namespace {

// A compile that runs longer is taken for a hang of the compiler.
constexpr int kTimeLimitMs = 30000;
// The child's own limit, should the program that waits for it stop.
constexpr unsigned kChildTimeLimitSeconds = kTimeLimitMs / 1000 + 5;
// Largest reply accepted from the child.
constexpr size_t kMaxReplyBytes = 64u << 20;
// Failed programs remembered; the memo starts over when full.
constexpr size_t kMaxRememberedFailures = 256;

// Signals by which the compiler itself fails (rather than being ended from
// outside, as by SIGKILL or SIGTERM, or by the child's own time limit).
bool CrashSignal(int signal)
{
    for (int crash : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS})
        if (signal == crash)
            return true;
    return false;
}

enum eReplyKind : uint32_t
{
    kReplySpirv = 1,
    kReplyError = 2,
};

// Tiny programs compiled in this process before the first child is made, so
// every child inherits the compiler's built-in tables instead of making them.
constexpr const char* kWarmVertex = "float4 main(float4 p : POSITION) : POSITION { return p; }\n";
constexpr const char* kWarmPixel = "float4 main() : COLOR { return float4(0, 0, 0, 1); }\n";

void WarmUp(eShaderStage stage)
{
    static bool warmVertex = false, warmPixel = false;
    bool& warm = stage == eShaderStage::Vertex ? warmVertex : warmPixel;
    if (warm)
        return;
    warm = true;
    std::vector<uint32_t> spirv;
    std::string error;
    CompileHlslToSpirv(stage == eShaderStage::Vertex ? kWarmVertex : kWarmPixel, stage, spirv, error);
}

bool WriteAll(int fd, const void* data, size_t bytes)
{
    const char* p = static_cast<const char*>(data);
    while (bytes > 0) {
        const ssize_t written = ::write(fd, p, bytes);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        p += written;
        bytes -= static_cast<size_t>(written);
    }
    return true;
}

bool WriteReply(int fd, uint32_t kind, const void* payload, size_t bytes)
{
    const uint32_t header[2] = {kind, static_cast<uint32_t>(bytes)};
    return WriteAll(fd, header, sizeof(header)) && WriteAll(fd, payload, bytes);
}

// Under the address checker a memory error found in the compiler library
// ends the child as a crash would (the parent's death handling, such as a
// fuzzer's, stays out of it).
void CrashOnMemoryError()
{
    ::signal(SIGABRT, SIG_DFL);
    ::raise(SIGABRT);
}

// Closes every descriptor from `first` on but `keep`.
void CloseDescriptorsFrom(int first, int keep)
{
    if (::close_range(static_cast<unsigned>(first), static_cast<unsigned>(keep - 1), 0) == 0 &&
        ::close_range(static_cast<unsigned>(keep + 1), ~0u, 0) == 0)
        return;
    rlimit limit{};
    const int last = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                         ? static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 1u << 20))
                         : 1 << 16;
    for (int fd = first; fd < last; ++fd)
        if (fd != keep)
            ::close(fd);
}

// Cuts the child loose from the program that made it: it ends when that
// program ends (or had ended before this ran) and on its own time limit,
// holds none of its descriptors (the instance lock, the display connection)
// but the reply pipe, which it returns, and runs none of its signal
// handlers. Whatever goes wrong in it ends it quietly: default signal
// actions, no core file, standard streams on /dev/null.
int DetachChild(int reply, pid_t parent)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(1);
    for (int signal = 1; signal < NSIG; ++signal)
        if (signal != SIGKILL && signal != SIGSTOP)
            ::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::alarm(kChildTimeLimitSeconds);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);

    const int moved = ::fcntl(reply, F_DUPFD_CLOEXEC, 3);
    if (moved < 0)
        ::_exit(1);
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0)
        ::_exit(1);
    for (int standard : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        ::dup2(null, standard);
    CloseDescriptorsFrom(3, moved);
#ifdef QUORBEL_ADDRESS_SANITIZER
    __sanitizer_set_death_callback(CrashOnMemoryError);
#endif
    return moved;
}

// The child: compile, write the reply, leave without running exit handlers
// (nothing of the parent's, such as its leak check, may run here).
[[noreturn]] void RunChild(int reply, pid_t parent, std::string_view source, eShaderStage stage)
{
    const int fd = DetachChild(reply, parent);
    bool written = false;
    try {
        std::vector<uint32_t> spirv;
        std::string error;
        if (CompileHlslToSpirv(source, stage, spirv, error))
            written = WriteReply(fd, kReplySpirv, spirv.data(), spirv.size() * sizeof(uint32_t));
        else
            written = WriteReply(fd, kReplyError, error.data(), error.size());
    } catch (const std::exception& e) {
        const std::string error = std::string("error: the HLSL compiler failed: ") + e.what() + "\n";
        written = WriteReply(fd, kReplyError, error.data(), error.size());
    }
    ::_exit(written ? 0 : 1);
}

// Reads until the child closes its end; false when the time is up first.
bool ReadReply(int fd, std::string& reply)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeLimitMs);
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd poll{fd, POLLIN, 0};
        const int ready = ::poll(&poll, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t got = ::read(fd, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || reply.size() + static_cast<size_t>(got) > kMaxReplyBytes)
            return true;
        reply.append(buffer, static_cast<size_t>(got));
    }
}

// The status of the ended child, -1 when it cannot be had (already reaped).
int WaitFor(pid_t child)
{
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return status;
}

// Turns a complete reply into the result; false with error otherwise.
bool ParseReply(const std::string& reply, std::vector<uint32_t>& spirv, std::string& error)
{
    uint32_t header[2];
    if (reply.size() < sizeof(header))
        return false;
    std::memcpy(header, reply.data(), sizeof(header));
    const size_t bytes = reply.size() - sizeof(header);
    if (header[1] != bytes)
        return false;
    const char* payload = reply.data() + sizeof(header);
    if (header[0] == kReplyError) {
        error.assign(payload, bytes);
        if (error.empty())
            error = "error: compile failed\n";
        return true;
    }
    if (header[0] != kReplySpirv || bytes % sizeof(uint32_t) != 0)
        return false;
    spirv.resize(bytes / sizeof(uint32_t));
    std::memcpy(spirv.data(), payload, bytes);
    return true;
}

std::string DescribeEnd(int status, bool timedOut)
{
    if (timedOut)
        return "error: the HLSL compiler did not finish within " + std::to_string(kTimeLimitMs / 1000) +
               " seconds\n";
    if (status != -1 && WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const char* name = strsignal(signal);
        const char* what = CrashSignal(signal) ? "crashed on this program" : "was ended";
        return std::string("error: the HLSL compiler ") + what + " (signal " + std::to_string(signal) + ", " +
               (name ? name : "unknown") + ")\n";
    }
    if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) != 0)
        return "error: the HLSL compiler stopped with exit status " + std::to_string(WEXITSTATUS(status)) + "\n";
    return "error: the HLSL compiler gave an incomplete result\n";
}

// How a compile in the child went: the compiler's own verdict on the text
// (compiled, refused with its messages, crashed), or a failure of the child
// around it (not started, ended from outside, out of time) that says nothing
// about the text.
enum class eOutcome
{
    Compiled,
    Refused,
    Crashed,
    ChildFailed,
};

eOutcome CompileInChild(std::string_view source, eShaderStage stage, std::vector<uint32_t>& spirv,
                        std::string& error)
{
    WarmUp(stage);
    spirv.clear();
    error.clear();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("error: cannot start the HLSL compiler: ") + std::strerror(errno) + "\n";
        return eOutcome::ChildFailed;
    }
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        RunChild(fds[1], parent, source, stage);
    }
    ::close(fds[1]);
    if (child < 0) {
        error = std::string("error: cannot start the HLSL compiler: ") + std::strerror(errno) + "\n";
        ::close(fds[0]);
        return eOutcome::ChildFailed;
    }
    std::string reply;
    const bool finished = ReadReply(fds[0], reply);
    ::close(fds[0]);
    if (!finished)
        ::kill(child, SIGKILL);
    const int status = WaitFor(child);
    // Without a status (the child was reaped elsewhere) a complete reply is taken.
    const bool exitedCleanly = status == -1 || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
    if (finished && exitedCleanly && ParseReply(reply, spirv, error))
        return error.empty() ? eOutcome::Compiled : eOutcome::Refused;
    spirv.clear();
    error = DescribeEnd(status, !finished);
    const bool crashed = finished && status != -1 && WIFSIGNALED(status) && CrashSignal(WTERMSIG(status));
    return crashed ? eOutcome::Crashed : eOutcome::ChildFailed;
}

} // namespace

bool CompileHlslToSpirvIsolated(std::string_view source, eShaderStage stage, std::vector<uint32_t>& spirv,
                                std::string& error)
{
    // Keyed by the stage's number and the text.
    static std::unordered_map<std::string, std::string> verdicts;
    std::string key = std::to_string(static_cast<uint32_t>(stage)) + ":";
    key.append(source);
    if (auto found = verdicts.find(key); found != verdicts.end()) {
        spirv.clear();
        error = found->second;
        return false;
    }
    const eOutcome outcome = CompileInChild(source, stage, spirv, error);
    if (outcome == eOutcome::Compiled)
        return true;
    if (outcome == eOutcome::ChildFailed)
        return false;
    if (verdicts.size() >= kMaxRememberedFailures)
        verdicts.clear();
    verdicts.emplace(std::move(key), error);
    return false;
}

} // namespace quorbel::d3d
