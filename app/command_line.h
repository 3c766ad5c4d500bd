#pragma once

#include <optional>
#include <string>
#include <vector>

// What the screensaver command line asks for.
enum eScreensaverMode
{
    MODE_NONE,      // anything else: nothing runs
    MODE_PREVIEW,   // "/P": the preview runs nothing
    MODE_CONFIGURE, // "/C": the configuration dialog
    MODE_RUN,       // "/S": the screensaver
};

// The upper-cased copy of the line (at most 63 characters) that the mode test reads.
std::string UpperCaseCommandLine(const char* line);
// By how the upper-cased line begins.
eScreensaverMode GetScreensaverMode(const std::string& upperCaseLine);
// Arguments separated by blanks; double quotes group blanks into an argument
// and are dropped. No escapes.
std::vector<std::string> SplitCommandLine(const std::string& line);
// The argument after the last "-path" (in any case), as it was given; none
// when "-path" is missing, ends the line or is followed by an empty argument.
std::optional<std::string> FindPathOption(const std::string& line);
