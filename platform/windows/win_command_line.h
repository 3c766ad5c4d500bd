#pragma once

// The Windows command line of a program started with argc/argv.

#include <string>

namespace winsub {

// Arguments after the program name, joined by blanks; an argument that is
// empty or holds a blank or tab is quoted, and quotes inside are escaped.
std::string BuildCommandLine(int argc, const char* const* argv);

} // namespace winsub
