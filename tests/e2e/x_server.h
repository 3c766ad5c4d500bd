#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace e2e {

// A private X server (Xvfb): started with -displayfd, killed on demand or
// when destroyed. Display() is empty when it could not be started.
class cXServer
{
public:
    // screen: width x height x depth; options: more of Xvfb's arguments.
    explicit cXServer(const char* screen = "160x120x24", const std::vector<std::string>& options = {});
    ~cXServer() { Kill(); }
    cXServer(const cXServer&) = delete;
    cXServer& operator=(const cXServer&) = delete;

    const std::string& Display() const { return m_display; }
    void Kill();
    // Runs a program of the display (xwininfo, xdotool) to its end, its
    // output going through outputFile; false when it did not exit with 0.
    bool Run(const std::string& program, const std::vector<std::string>& arguments, const std::string& outputFile,
             std::string& output) const;

private:
    pid_t m_pid = -1;
    std::string m_display;
};

} // namespace e2e
