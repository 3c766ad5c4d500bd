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

} // namespace e2e
