#pragma once

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// One call to the file system that fails, or around which the process ends
// (see tests/support/fault_shim.c).
struct sFault
{
    std::string call{};           // open, write, fsync, close, rename, ftruncate,
                                  // unlink, mkdir, rmdir
    int nth = 1;                  // the nth call on a matching path
    std::string action = "fail";  // fail, kill-before, kill-after, link
    int error = 5;                // errno of a failed call (EIO)
    std::string path{};           // text the file's path holds
    std::string linkTarget{};     // for link
};

struct sChildResult
{
    int status = -1;     // as waitpid gives it
    std::string report;  // what the child passed to ReportToParent
};

// Runs one test of this program again in a new process with the fault
// injected by the preloaded shim and the variables given set.
sChildResult RunTestWithFault(const std::string& test, const sFault& fault,
                              const std::vector<std::pair<std::string, std::string>>& variables = {});

// True in a process started by RunTestWithFault: a test that is only the
// child's half skips itself otherwise.
bool IsFaultChild();
// Hands a text to the parent (the last call wins).
void ReportToParent(const std::string& text);

} // namespace testsupport
