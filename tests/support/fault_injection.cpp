/*
 * Runs a single test of the current program again in a child process with the fault shim
 * preloaded. RunTestWithFault copies the environment, adds the shim, the fault description and a
 * report path as variables, re-runs its own binary filtered to that test, waits for it, and reads
 * back what the child wrote. IsFaultChild and ReportToParent both rely on the same report-path
 * variable being set in the child.
 */
#include "support/fault_injection.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace testsupport {

namespace {

const char kChildVariable[] = "QUORBEL_FAULT_CHILD_REPORT";

} // namespace

sChildResult RunTestWithFault(const std::string& test, const sFault& fault,
                              const std::vector<std::pair<std::string, std::string>>& variables)
{
    TempDir reportDir;
    const std::string report = reportDir.File("report");
    std::vector<std::string> environment;
    // The child starts from a copy of the parent's variables, because execve uses only this list
    // and not the current environment.
    for (char** entry = environ; *entry; ++entry)
        environment.emplace_back(*entry);
    // The shim comes before the sanitizers' runtime, which must not refuse it.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Any existing sanitizer options are kept, with the link-order check switched off after a
    // colon.
    environment.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                          "verify_asan_link_order=0");
    environment.push_back("LD_PRELOAD=" QUORBEL_FAULT_SHIM);
    environment.push_back("QUORBEL_FAULT_CALL=" + fault.call);
    environment.push_back("QUORBEL_FAULT_NTH=" + std::to_string(fault.nth));
    environment.push_back("QUORBEL_FAULT_ACTION=" + fault.action);
    environment.push_back("QUORBEL_FAULT_ERRNO=" + std::to_string(fault.error));
    environment.push_back("QUORBEL_FAULT_PATH=" + fault.path);
    environment.push_back("QUORBEL_FAULT_LINK=" + fault.linkTarget);
    environment.push_back(std::string(kChildVariable) + "=" + report);
    for (const auto& [name, value] : variables)
        environment.push_back(name + "=" + value);
    std::vector<char*> envp;
    // envp points into the strings held by environment, so environment must stay alive and
    // unchanged until execve.
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    // readlink does not add a terminator, so the string is resized to the returned length. A
    // failure leaves an empty path, execve then fails, and the child exits with 127.
    std::string self(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
    self.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    std::string filter = "--gtest_filter=" + test;
    std::string quiet = "--gtest_brief=1";
    char* argv[] = {self.data(), filter.data(), quiet.data(), nullptr};

    sChildResult result;
    const pid_t child = fork();
    if (child == 0) {
        // The child's own test report is not wanted; its failures still show.
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0)
            dup2(quiet, STDOUT_FILENO);
        execve(self.c_str(), argv, envp.data());
        // Reached only when execve fails; _exit leaves out the exit handlers and test teardown
        // that the child copied from the parent.
        _exit(127);
    }
    // When fork or waitpid fails, status stays -1 and the report stays empty.
    if (child < 0 || waitpid(child, &result.status, 0) != child)
        return result;
    // The report file lives in reportDir, which is local to this call, so its text is read before
    // the function returns.
    result.report = ReadFileBytes(report);
    return result;
}

bool IsFaultChild()
{
    return std::getenv(kChildVariable) != nullptr;
}

void ReportToParent(const std::string& text)
{
    // Outside a fault child the variable is unset and nothing is written.
    if (const char* path = std::getenv(kChildVariable))
        WriteFileBytes(path, text);
}

} // namespace testsupport
