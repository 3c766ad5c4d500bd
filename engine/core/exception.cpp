/*
 * Builds exception messages, cutting them to the buffer size so they always end in a terminator.
 */
#include "core/exception.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace quorbel {

cException::cException()
{
    m_message[0] = '\0';
}

cException::cException(const char* message)
{
    // A null message gives an empty one.
    std::snprintf(m_message, sizeof(m_message), "%s", message ? message : "");
}

void ThrowException(const char* format, ...)
{
    char buffer[cException::kMaxMessage];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    throw cException(buffer);
}

} // namespace quorbel
