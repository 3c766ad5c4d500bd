/*
 * Turns system error codes into message text and cuts long paths so they fit in exception
 * messages.
 */
#include "error_text.h"

#include "core/exception.h"

std::string ErrorText(DWORD code)
{
    char text[512] = {};
    const DWORD length = ::FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                         MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, sizeof(text), nullptr);
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    // When FormatMessage finds no text it returns 0, and the result becomes for example "error
    // 1234".
    return message.empty() ? "error " + std::to_string(code) : message;
}

std::string LastErrorText()
{
    return ErrorText(::GetLastError());
}

std::string ShortenedForMessage(const std::string& path)
{
    constexpr size_t kRoom = quorbel::cException::kMaxMessage / 2;
    if (path.size() <= kRoom)
        return path;
    // Keeps kRoom / 2 characters from each end; with a room of 100, a 300-character path becomes
    // 50 + 3 + 50 = 103 characters.
    return path.substr(0, kRoom / 2) + "..." + path.substr(path.size() - kRoom / 2);
}
