#pragma once

#include <string>

namespace quorbel::tools {

// The command line of every generator: one argument, the folder below which
// the "data/..." files are written. Runs `make` with it; errors are printed
// and give exit code 1, a wrong command line 2.
int RunGenerator(int argc, char** argv, const char* name, void (*make)(const std::string& root));

} // namespace quorbel::tools
