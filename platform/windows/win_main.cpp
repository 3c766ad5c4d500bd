// The program entry: the arguments become a Windows command line for WinMain.
// Alone in its unit so that programs with their own main never pull it in.

#include "windows.h"

#include "win_command_line.h"
#include "win_environment.h"
#include "win_messages.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// A standard stream the caller closed is opened on /dev/null, so that no
// file the program opens takes its number and gets the log.
void OpenClosedStandardStreams()
{
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
    {
        if (::fcntl(fd, F_GETFD) != -1)
            continue;
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened != -1 && opened != fd)
            ::close(opened);
    }
}

} // namespace

int main(int argc, char** argv)
{
    OpenClosedStandardStreams();
    // A termination signal ends the program cleanly from here on.
    winsub::InstallSignalHandlers();
    // A variable set to a value it does not take ends the program before it
    // starts anything, one line each.
    const std::vector<std::string> problems = winsub::EnvironmentProblems();
    if (!problems.empty())
    {
        std::string text;
        for (const std::string& problem : problems)
            text += (text.empty() ? "" : "\n") + problem;
        MessageBox(nullptr, text.c_str(), nullptr, MB_ICONERROR);
        return 1;
    }
    std::string commandLine = winsub::BuildCommandLine(argc, argv);
    return WinMain(GetModuleHandle(nullptr), nullptr, commandLine.data(), SW_SHOWNORMAL);
}
