#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace e2e {

// How to start a program: arguments after the program's path, environment
// entries that replace or add to the caller's, its working folder and the file
// that receives its standard output and error.
struct sChildSpec
{
    std::string program;
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;
    std::vector<std::string> unset; // names taken out of the caller's environment
    std::string workingFolder;
    std::string outputFile;
    std::chrono::seconds timeLimit{240};
};

struct sChildResult
{
    bool started = false;
    bool timedOut = false;
    bool exited = false; // ended normally, exitCode holds its status
    int exitCode = -1;
    int signal = 0;      // the signal that ended it, when it did not exit
    std::string error;   // why it could not be started
};

// Starts the program (no shell) and waits for it; killed when over the limit.
sChildResult RunChild(const sChildSpec& spec);

// A program started and left running: signalled and waited for by the
// caller; killed and waited for when destroyed while still running.
class cChild
{
public:
    explicit cChild(const sChildSpec& spec);
    ~cChild();
    cChild(const cChild&) = delete;
    cChild& operator=(const cChild&) = delete;

    bool Started() const { return m_pid > 0; }
    int Pid() const { return m_pid; }
    const std::string& Error() const { return m_error; }
    void Signal(int signal) const;
    // Whether it has ended (then Wait returns at once).
    bool Ended();
    // Waits up to limit; timedOut (and still running) when it did not end.
    sChildResult Wait(std::chrono::milliseconds limit);

private:
    int m_pid = -1;
    bool m_reaped = false;
    int m_status = 0;
    std::string m_error;
};

} // namespace e2e
