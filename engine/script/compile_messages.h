#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "core/types.h"

namespace quorbel::script {

struct sCompileMessage
{
    std::string text; // "<source>( <line> ) error : <text>" or "... warning : ..."
    u32 line = 0;
    bool error = false;
};

// The errors and warnings of one compile, collected rather than thrown and
// printed sorted by line once the compile is over.
class cCompileMessages
{
public:
    static constexpr int kMaxText = 4096;

    // Formats the text and adds it with the source name and line.
    void Add(const char* source, u32 line, bool error, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    void AddV(const char* source, u32 line, bool error, const char* format, va_list args);
    // Adds a message that is already formatted.
    void AddFormatted(u32 line, bool error, const std::string& text);

    const std::vector<sCompileMessage>& GetMessages() const { return m_messages; }
    size_t GetErrorCount() const;
    bool HasErrors() const { return GetErrorCount() > 0; }
    void Clear() { m_messages.clear(); }

    // Stable: messages of one line keep their order.
    void SortByLine();
    // Writes each message and a newline to standard output.
    void Print() const;

private:
    std::vector<sCompileMessage> m_messages;
};

} // namespace quorbel::script
