#pragma once

#include <sys/types.h>

#include <string>

namespace e2e {

// A private X server (Xvfb): started with -displayfd, killed on demand or
// when destroyed. Display() is empty when it could not be started.
class cXServer
{
public:
    explicit cXServer(const char* screen = "160x120x24");
    ~cXServer() { Kill(); }
    cXServer(const cXServer&) = delete;
    cXServer& operator=(const cXServer&) = delete;

    const std::string& Display() const { return m_display; }
    void Kill();

private:
    pid_t m_pid = -1;
    std::string m_display;
};

} // namespace e2e
