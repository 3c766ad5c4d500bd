#pragma once

#include <string>

namespace quorbel {

// The disk path that a Windows-style path names: '\\' becomes '/', and when
// the path does not exist exactly, each existing component is matched
// without regard to letter case. Components that match nothing stay as given.
std::string ResolveDiskPath(const std::string& path);

// The name as the file system opens it: the working folder in front of a
// relative name that does not begin with that folder already.
std::string InWorkingFolder(const std::string& folder, const std::string& name);

// True when the (resolved) path is a regular file that opens for reading.
bool IsReadableDiskFile(const std::string& path);

} // namespace quorbel
