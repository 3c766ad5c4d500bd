#include "child_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace e2e {

namespace {

// The caller's environment with the spec's entries put over it.
std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& overrides)
{
    std::vector<std::string> merged;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        const std::string name = text.substr(0, text.find('='));
        if (overrides.find(name) == overrides.end())
            merged.push_back(text);
    }
    for (const auto& [name, value] : overrides)
        merged.push_back(name + "=" + value);
    return merged;
}

std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

class cFileActions
{
public:
    cFileActions() { posix_spawn_file_actions_init(&m_actions); }
    ~cFileActions() { posix_spawn_file_actions_destroy(&m_actions); }
    cFileActions(const cFileActions&) = delete;
    cFileActions& operator=(const cFileActions&) = delete;

    // Output and errors into one file, started in the given folder.
    int Prepare(const sChildSpec& spec)
    {
        int rc = posix_spawn_file_actions_addopen(&m_actions, STDOUT_FILENO, spec.outputFile.c_str(),
                                                  O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (rc == 0)
            rc = posix_spawn_file_actions_adddup2(&m_actions, STDOUT_FILENO, STDERR_FILENO);
        if (rc == 0)
            rc = posix_spawn_file_actions_addopen(&m_actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (rc == 0 && !spec.workingFolder.empty())
            rc = posix_spawn_file_actions_addchdir_np(&m_actions, spec.workingFolder.c_str());
        return rc;
    }

    const posix_spawn_file_actions_t* Get() const { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

void Wait(pid_t pid, std::chrono::seconds limit, sChildResult& result)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR) {
            result.error = std::string("waitpid: ") + std::strerror(errno);
            return;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (WIFEXITED(status)) {
        result.exited = !result.timedOut;
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
}

} // namespace

sChildResult RunChild(const sChildSpec& spec)
{
    sChildResult result;
    cFileActions actions;
    if (const int rc = actions.Prepare(spec)) {
        result.error = std::string("file actions: ") + std::strerror(rc);
        return result;
    }
    std::vector<std::string> arguments{spec.program};
    arguments.insert(arguments.end(), spec.arguments.begin(), spec.arguments.end());
    std::vector<std::string> environment = MergedEnvironment(spec.environment);
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);

    pid_t pid = 0;
    if (const int rc = posix_spawn(&pid, spec.program.c_str(), actions.Get(), nullptr, argv.data(), envp.data())) {
        result.error = "posix_spawn " + spec.program + ": " + std::strerror(rc);
        return result;
    }
    result.started = true;
    Wait(pid, spec.timeLimit, result);
    return result;
}

} // namespace e2e
