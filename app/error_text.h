#pragma once

#include <string>

#include "platform/windows/windows.h"

// The system's text for an error code, without the line break at its end.
std::string ErrorText(DWORD code);
// The same for the last error.
std::string LastErrorText();
// A path that would not leave room in a message for what follows it: its
// beginning and its end, joined by "...".
std::string ShortenedForMessage(const std::string& path);
