/*
 * Reads the screensaver command line: the mode from its upper-cased start, and the -path option
 * from its blank-separated, quote-aware arguments.
 */
#include "command_line.h"

#include <cctype>
#include <strings.h>

namespace {

constexpr size_t kMaxModeLine = 63;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

std::string UpperCaseCommandLine(const char* line)
{
    // A null line gives an empty string, which GetScreensaverMode reads as MODE_NONE.
    std::string upper = line ? std::string(line).substr(0, kMaxModeLine) : std::string();
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

eScreensaverMode GetScreensaverMode(const std::string& upperCaseLine)
{
    // rfind at position 0 is a prefix test: "/P 1234" and "/PX" both mean preview.
    if (upperCaseLine.rfind("/P", 0) == 0)
        return MODE_PREVIEW;
    if (upperCaseLine.rfind("/C", 0) == 0)
        return MODE_CONFIGURE;
    if (upperCaseLine.rfind("/S", 0) == 0)
        return MODE_RUN;
    return MODE_NONE;
}

std::vector<std::string> SplitCommandLine(const std::string& line)
{
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (char c : line)
    {
        if (c == '"')
        {
            // Quotes toggle anywhere, so x"y z" is the single argument xy z, and a bare pair ""
            // makes an empty argument because inArgument is set.
            quoted = !quoted;
            inArgument = true;
        }
        else if (IsBlank(c) && !quoted)
        {
            if (inArgument)
                arguments.push_back(current);
            current.clear();
            inArgument = false;
        }
        else
        {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments.push_back(current);
    return arguments;
}

std::optional<std::string> FindPathOption(const std::string& line)
{
    const std::vector<std::string> arguments = SplitCommandLine(line);
    std::optional<std::string> path;
    // The bound leaves room for a value, so a -path at the very end is ignored; ++i steps over the
    // value so it is never tested as a name, and a later match replaces an earlier one.
    for (size_t i = 0; i + 1 < arguments.size(); ++i)
    {
        if (strcasecmp(arguments[i].c_str(), "-path") != 0)
            continue;
        if (!arguments[++i].empty())
            path = arguments[i];
    }
    return path;
}
