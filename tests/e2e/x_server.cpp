/*
 * Starts a private Xvfb in a forked child and learns its display number from the pipe that Xvfb
 * writes to through -displayfd 3. It then runs programs against that display and kills the server
 * on demand. Display() stays empty when the pipe, fork or exec fails. Kill resets m_pid, so the
 * destructor's own call to Kill does nothing after an explicit one.
 */
#include "x_server.h"

#include "child_process.h"
#include "support/temp_dir.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace e2e {

cXServer::cXServer(const char* screen, const std::vector<std::string>& options)
{
    // Only the server's built-in fonts: nothing on screen may need more.
    std::vector<std::string> arguments = {"Xvfb", "-displayfd", "3", "-screen", "0", screen};
    arguments.insert(arguments.end(), {"-nolisten", "tcp", "-fp", "built-ins"});
    arguments.insert(arguments.end(), options.begin(), options.end());
    // argv points into the strings of arguments, so arguments must outlive execvp; execvp also
    // needs the final null entry.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int pipe[2];
    if (::pipe(pipe) != 0)
        return;
    m_pid = ::fork();
    if (m_pid == 0)
    {
        ::close(pipe[0]);
        ::dup2(pipe[1], 3);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execvp("Xvfb", argv.data());
        ::_exit(127);
    }
    ::close(pipe[1]);
    char number[32] = {};
    ssize_t got = 0;
    // Reads until a newline, end of file, an error or 31 bytes. For example, "99\n" gives got = 3
    // and a display of ":99".
    while (got < static_cast<ssize_t>(sizeof(number) - 1))
    {
        const ssize_t n = ::read(pipe[0], number + got, sizeof(number) - 1 - got);
        if (n <= 0 || number[got + n - 1] == '\n')
        {
            got += n > 0 ? n : 0;
            break;
        }
        got += n;
    }
    ::close(pipe[0]);
    if (got > 0)
        m_display = ":" + std::string(number, number + got - (number[got - 1] == '\n' ? 1 : 0));
}

void cXServer::Kill()
{
    if (m_pid > 0)
    {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    // Also reached when fork failed and m_pid is already -1.
    m_pid = -1;
}

bool cXServer::Run(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& outputFile, std::string& output) const
{
    sChildSpec spec;
    spec.program = program;
    spec.arguments = arguments;
    spec.environment = {{"DISPLAY", m_display}};
    spec.outputFile = outputFile;
    const sChildResult result = RunChild(spec);
    // The output is read even when the program failed.
    output = testsupport::ReadFileBytes(outputFile);
    return result.exited && result.exitCode == 0;
}

} // namespace e2e
