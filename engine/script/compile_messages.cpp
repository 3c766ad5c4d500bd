/*
 * Collects compile errors and warnings as formatted lines that keep their line numbers, so that
 * they can be counted, sorted by line and printed once the compile is over.
 */
#include "script/compile_messages.h"

#include <algorithm>
#include <cstdio>

namespace quorbel::script {

void cCompileMessages::Add(const char* source, u32 line, bool error, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AddV(source, line, error, format, args);
    va_end(args);
}

void cCompileMessages::AddV(const char* source, u32 line, bool error, const char* format, va_list args)
{
    char text[kMaxText];
    // Text beyond kMaxText - 1 characters is cut off.
    std::vsnprintf(text, sizeof(text), format, args);

    std::string message = source ? source : "";
    message += "( " + std::to_string(static_cast<int>(line)) + " ) ";
    message += error ? "error : " : "warning : ";
    message += text;
    AddFormatted(line, error, message);
}

void cCompileMessages::AddFormatted(u32 line, bool error, const std::string& text)
{
    m_messages.push_back({text, line, error});
}

size_t cCompileMessages::GetErrorCount() const
{
    // Counted on each call by scanning every message.
    return static_cast<size_t>(std::count_if(m_messages.begin(), m_messages.end(),
                                              [](const sCompileMessage& m) { return m.error; }));
}

void cCompileMessages::SortByLine()
{
    std::stable_sort(m_messages.begin(), m_messages.end(),
                     [](const sCompileMessage& a, const sCompileMessage& b) { return a.line < b.line; });
}

void cCompileMessages::Print() const
{
    for (const sCompileMessage& message : m_messages)
        std::printf("%s\n", message.text.c_str());
}

} // namespace quorbel::script
