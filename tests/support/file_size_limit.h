#pragma once

#include <sys/resource.h>

#include <functional>
#include <string>

namespace testsupport {

// What a child process ran into and how it ended.
struct sLimitedRun
{
    int status = -1;     // as waitpid gives it
    std::string report;  // what the body returned
};

// Runs the body in a forked child whose files cannot grow beyond `limit`
// bytes, as on a full disk: a write past it fails with EFBIG, or, with
// `dieAtLimit`, ends the child there (SIGXFSZ), as a crash in the middle of
// the write would.
sLimitedRun RunWithFileSizeLimit(rlim_t limit, const std::function<std::string()>& body, bool dieAtLimit = false);

} // namespace testsupport
