/*
 * Starts a program through posix_spawn without a shell, with its output and errors sent to one
 * file and standard input read from /dev/null. Its environment is the caller's with the spec's
 * overrides and removals applied. cChild holds the process id from the constructor on: Ended polls
 * with a non-blocking waitpid and keeps the status once the child is reaped, Wait polls Ended
 * every 20 ms up to a deadline, and the destructor kills and reaps a child that is still running.
 * RunChild waits up to the spec's limit, then kills and reaps.
 */
#include "child_process.h"

#include <algorithm>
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
std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& overrides,
                                           const std::vector<std::string>& unset)
{
    std::vector<std::string> merged;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        // An entry with no '=' gives npos here, so its whole text counts as the name.
        const std::string name = text.substr(0, text.find('='));
        // Names in overrides are dropped here so that each appears once, with the spec's value;
        // HOME=/a with an override HOME /b gives only HOME=/b.
        if (overrides.find(name) == overrides.end() && std::find(unset.begin(), unset.end(), name) == unset.end())
            merged.push_back(text);
    }
    for (const auto& [name, value] : overrides)
        merged.push_back(name + "=" + value);
    return merged;
}

// The pointers go into the strings' own buffers and end with the null that argv and envp need, so
// they stay valid only while the strings live unchanged.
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
        // The dup2 makes standard error share standard output's open file and offset, so both
        // streams interleave in one file.
        if (rc == 0)
            rc = posix_spawn_file_actions_adddup2(&m_actions, STDOUT_FILENO, STDERR_FILENO);
        if (rc == 0)
            rc = posix_spawn_file_actions_addopen(&m_actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        // File actions run in order, so outputFile is opened before this folder change and a
        // relative outputFile resolves against the caller's folder.
        if (rc == 0 && !spec.workingFolder.empty())
            rc = posix_spawn_file_actions_addchdir_np(&m_actions, spec.workingFolder.c_str());
        return rc;
    }

    const posix_spawn_file_actions_t* Get() const { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

void Describe(int status, sChildResult& result)
{
    if (WIFEXITED(status)) {
        result.exited = true;
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
}

} // namespace

cChild::cChild(const sChildSpec& spec)
{
    cFileActions actions;
    // Prepare returns an error number; on failure m_pid stays -1, so Started is false and Wait
    // reports at once.
    if (const int rc = actions.Prepare(spec)) {
        m_error = std::string("file actions: ") + std::strerror(rc);
        return;
    }
    std::vector<std::string> arguments{spec.program};
    arguments.insert(arguments.end(), spec.arguments.begin(), spec.arguments.end());
    std::vector<std::string> environment = MergedEnvironment(spec.environment, spec.unset);
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);
    pid_t pid = 0;
    if (const int rc = posix_spawn(&pid, spec.program.c_str(), actions.Get(), nullptr, argv.data(), envp.data())) {
        m_error = "posix_spawn " + spec.program + ": " + std::strerror(rc);
        return;
    }
    m_pid = pid;
}

cChild::~cChild()
{
    if (Started() && !Ended()) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &m_status, 0);
    }
}

void cChild::Signal(int signal) const
{
    if (Started())
        kill(m_pid, signal);
}

bool cChild::Ended()
{
    if (!Started() || m_reaped)
        return true;
    // WNOHANG returns 0 while the child runs; only a return equal to the pid marks it reaped, and
    // m_status is then kept for Describe.
    const pid_t done = waitpid(m_pid, &m_status, WNOHANG);
    m_reaped = done == m_pid;
    return m_reaped;
}

sChildResult cChild::Wait(std::chrono::milliseconds limit)
{
    sChildResult result;
    result.started = Started();
    result.error = m_error;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!Ended()) {
        // On timeout the child is left running, with exited still false.
        if (std::chrono::steady_clock::now() > deadline) {
            result.timedOut = true;
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (Started())
        Describe(m_status, result);
    return result;
}

sChildResult RunChild(const sChildSpec& spec)
{
    cChild child(spec);
    sChildResult result = child.Wait(spec.timeLimit);
    if (result.timedOut) {
        // The second Wait's result is discarded; it only reaps the killed child, so the returned
        // result keeps timedOut and the earlier fields.
        child.Signal(SIGKILL);
        child.Wait(std::chrono::seconds(60));
        result.exited = false;
    }
    return result;
}

} // namespace e2e
