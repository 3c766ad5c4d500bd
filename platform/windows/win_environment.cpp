/*
 * Checks the program's environment variables against one table, where each name has a kind and
 * bounds, and Parse decides whether a given text is taken. The exported readers go through SetText
 * and then Parse. An unset, empty or unknown variable and a refused value therefore all fall back
 * the same way, and EnvironmentProblem runs the same two steps to word the refusal. Values are
 * read from the environment on every call, not kept.
 */
#include "win_environment.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace winsub {
namespace {

enum class eKind
{
    Whole,   // digits only, from low to high
    Decimal, // digits with an optional fraction, above low and at most high
    Size,    // two whole numbers joined by 'x', each from low to high
    Folder,  // made when missing: anything but a name that is not a folder
};

struct sVariable
{
    const char* name;
    eKind kind;
    double low;
    double high;
    const char* expected; // what a refused value is not
};

// The upper bound of the open-ended counts: the largest value a 32-bit int holds.
constexpr double kMostWhole = 2147483647.0;

// Names match exactly and case-sensitively, and the first entry with a name wins.
// EnvironmentProblems reports in this order.
const sVariable kVariables[] = {
    {"QUORBEL_HEADLESS", eKind::Whole, 0, 1, "0 or 1"},
    {"QUORBEL_SCREEN", eKind::Size, 1, 16384, "a screen size such as 1024x768 (at most 16384 each way)"},
    {"QUORBEL_FRAMES", eKind::Whole, 1, kMostWhole, "a number of frames from 1"},
    {"QUORBEL_REGISTRY", eKind::Folder, 0, 0, "a folder"},
    {"QUORBEL_CAPTURE", eKind::Folder, 0, 0, "a folder"},
    {"QUORBEL_CAPTURE_EVERY", eKind::Whole, 1, kMostWhole, "a number of frames from 1"},
    {"QUORBEL_STATS", eKind::Whole, 0, 2, "0, 1 or 2"},
    {"QUORBEL_PATH", eKind::Whole, 0, kMostWhole, "a camera path number from 0"},
    {"QUORBEL_FRAME_TIME", eKind::Decimal, 0, 60000, "a number of milliseconds above 0 and at most 60000"},
    {"QUORBEL_NO_PIXEL_SHADERS", eKind::Whole, 0, 1, "0 or 1"},
    {"QUORBEL_MULTISAMPLE", eKind::Whole, 0, 16, "a sample count from 0 to 16"},
};

struct sValue
{
    double number = 0.0;
    int width = 0;
    int height = 0;
};

const sVariable* Find(const char* name)
{
    for (const sVariable& variable : kVariables)
        if (std::strcmp(variable.name, name) == 0)
            return &variable;
    return nullptr;
}

bool IsDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Digits, and with fraction a point and more digits after them if wanted.
bool ParseNumber(std::string_view text, bool fraction, double& number)
{
    // Without fraction the point stays npos, so the whole text must be digits. With fraction,
    // "16.5" splits at index 2 into "16" and "5", while "16." or ".5" leaves an empty side and is
    // refused. Signs, spaces and exponents are not digits, so strtod only ever sees plain
    // decimals.
    const size_t point = fraction ? text.find('.') : std::string_view::npos;
    if (!IsDigits(text.substr(0, point)) || (point != std::string_view::npos && !IsDigits(text.substr(point + 1))))
        return false;
    number = std::strtod(std::string(text).c_str(), nullptr);
    return true;
}

bool ParseWhole(std::string_view text, const sVariable& variable, double& number)
{
    return ParseNumber(text, false, number) && number >= variable.low && number <= variable.high;
}

// Whether text is a value the variable takes, and which.
bool Parse(const sVariable& variable, std::string_view text, sValue& value)
{
    switch (variable.kind)
    {
    case eKind::Whole: return ParseWhole(text, variable, value.number);
    case eKind::Decimal:
        // Low is excluded here and high included: a frame time of 0 is refused, 0.001 is taken and
        // 60000 is taken.
        return ParseNumber(text, true, value.number) && value.number > variable.low && value.number <= variable.high;
    case eKind::Size:
    {
        // For "1024x768" the x is at index 4, and each side is checked against the same low and
        // high, so "0x768" and "1024x20000" are refused. A missing side is empty and fails
        // IsDigits, and "1x2x3" fails because "2x3" is not digits.
        const size_t x = text.find('x');
        double width = 0.0, height = 0.0;
        if (x == std::string_view::npos || !ParseWhole(text.substr(0, x), variable, width) ||
            !ParseWhole(text.substr(x + 1), variable, height))
            return false;
        value.width = static_cast<int>(width);
        value.height = static_cast<int>(height);
        return true;
    }
    case eKind::Folder:
    {
        struct stat info;
        // A name that does not exist yet passes, as does an existing folder; only an existing name
        // that is not a folder is refused.
        return ::stat(std::string(text).c_str(), &info) != 0 || S_ISDIR(info.st_mode);
    }
    }
    return false;
}

// The variable's text when it is one of the program's and set, not empty.
const char* SetText(const char* name, const sVariable*& variable)
{
    variable = Find(name);
    const char* text = std::getenv(name);
    // An empty value counts as unset, as does a name missing from the table.
    return variable && text && *text ? text : nullptr;
}

bool Read(const char* name, sValue& value)
{
    const sVariable* variable = nullptr;
    const char* text = SetText(name, variable);
    return text && Parse(*variable, text, value);
}

// The text as one line.
std::string Printable(const char* text)
{
    std::string line(text);
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return line;
}

} // namespace

double EnvironmentNumber(const char* name, double fallback)
{
    sValue value;
    return Read(name, value) ? value.number : fallback;
}

bool EnvironmentSize(const char* name, int& width, int& height)
{
    sValue value;
    if (!Read(name, value))
        return false;
    width = value.width;
    height = value.height;
    return true;
}

std::string EnvironmentProblem(const char* name)
{
    const sVariable* variable = nullptr;
    const char* text = SetText(name, variable);
    sValue value;
    // Unset, empty and unknown names, and values Parse takes, all give no problem.
    if (!text || Parse(*variable, text, value))
        return "";
    return std::string(name) + "='" + Printable(text) + "' is not " + variable->expected + ".";
}

std::vector<std::string> EnvironmentProblems()
{
    std::vector<std::string> problems;
    for (const sVariable& variable : kVariables)
        if (std::string problem = EnvironmentProblem(variable.name); !problem.empty())
            problems.push_back(std::move(problem));
    return problems;
}

} // namespace winsub
