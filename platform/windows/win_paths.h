#pragma once

// Folder names of the user's environment and path conversion.

#include "windows.h"

#include <string>

namespace winsub {

// Copies text with its terminator when it fits. Returns the length copied, or
// the size needed (terminator included) when the buffer is too small.
DWORD CopyOut(const std::string& text, char* buffer, DWORD size);

// A Windows-style path with '/' in place of every '\\'.
std::string NativePath(const char* path);
// $HOME, else the home folder of the user's password entry.
std::string HomeFolder();
// $XDG_CONFIG_HOME when absolute, else ~/.config.
std::string ConfigFolder();
// $XDG_DOCUMENTS_DIR, else the entry of user-dirs.dirs in the configuration
// folder, else ~/Documents. No trailing '/'.
std::string DocumentsFolder();

} // namespace winsub
