#pragma once

#include <cstdio>

#include "core/color.h"

namespace quorbel {

class ILog
{
public:
    virtual ~ILog() = default;
    virtual void Close() = 0;
    virtual void Release() = 0;
    virtual void Print(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
    virtual bool IsOpen() = 0;
};

// Writes messages as coloured entries of an HTML file, once a file is open.
class cLog : public ILog
{
public:
    cLog() = default;
    ~cLog() override;
    cLog(const cLog&) = delete;
    cLog& operator=(const cLog&) = delete;

    void Close() override;
    void Release() override;
    void Print(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    bool IsOpen() override;

    virtual bool Open(const char* fileName);
    virtual void Print(const sColor& color, const char* format, ...) __attribute__((format(printf, 3, 4)));

private:
    void WriteEntry(const sColor& color, const char* message);
    void WriteTail();

    std::FILE* m_file = nullptr;
};

extern cLog g_Log;

// Print to standard output and into g_Log: normal and warning colours.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace quorbel
