/*
 * Forks a child that lowers its own file-size limit, runs the body and sends the returned text
 * back through a pipe, so the parent collects both the report and the exit status that waitpid
 * gives.
 */
#include "support/file_size_limit.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace testsupport {

sLimitedRun RunWithFileSizeLimit(rlim_t limit, const std::function<std::string()>& body, bool dieAtLimit)
{
    sLimitedRun run;
    int channel[2];
    if (pipe(channel) != 0)
        return run;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        std::signal(SIGXFSZ, dieAtLimit ? SIG_DFL : SIG_IGN);
        const rlimit size{limit, limit};
        setrlimit(RLIMIT_FSIZE, &size);
        const std::string report = body();
        const ssize_t sent = write(channel[1], report.data(), report.size());
        _exit(sent == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    // The parent closes its copy of the write end, or the read loop below would never see end of
    // file.
    close(channel[1]);
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(channel[0], buffer, sizeof(buffer))) > 0)
        run.report.append(buffer, static_cast<std::size_t>(got));
    close(channel[0]);
    if (child > 0)
        waitpid(child, &run.status, 0);
    return run;
}

} // namespace testsupport
