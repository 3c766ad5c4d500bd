#pragma once

#include <string>

namespace quorbel {

// The disk path that a Windows-style path names: '\\' becomes '/', and when
// the path does not exist exactly, each existing component is matched
// without regard to letter case. Components that match nothing stay as given.
std::string ResolveDiskPath(const std::string& path);

// True when the (resolved) path is a regular file that opens for reading.
bool IsReadableDiskFile(const std::string& path);

} // namespace quorbel
