#pragma once

namespace quorbel {

// The engine's one exception type: a formatted, always terminated message.
class cException
{
public:
    static constexpr int kMaxMessage = 4096;

    cException();
    explicit cException(const char* message);

    const char* GetMessage() const { return m_message; }

private:
    char m_message[kMaxMessage];
};

// Formats a printf-style message (cut at 4096 characters) and throws it.
[[noreturn]] void ThrowException(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace quorbel
