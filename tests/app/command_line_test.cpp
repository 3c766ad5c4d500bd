/*
 * Tests the parsing of the screensaver's command line. Mode detection reads only the first
 * characters of an upper-cased copy that is cut to 63 characters. SplitCommandLine breaks the line
 * at blanks and tabs, and a double quote switches a quoted section on or off without being kept.
 * FindPathOption finds "-path" in any case, keeps the value's original case and full length, and
 * takes the last non-empty value.
 */
#include <gtest/gtest.h>

#include "command_line.h"

namespace {

TEST(CommandLineTest, ModeComesFromTheUpperCasedStart)
{
    const struct
    {
        const char* line;
        eScreensaverMode mode;
    } cases[] = {
        {"/p", MODE_PREVIEW}, {"/P 1234", MODE_PREVIEW}, {"", MODE_NONE},      {"/x", MODE_NONE},
        {"/c", MODE_CONFIGURE}, {"/c:4242", MODE_CONFIGURE}, {"/s", MODE_RUN}, {"/S -path data", MODE_RUN},
        {" /s", MODE_NONE},   {"s", MODE_NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetScreensaverMode(UpperCaseCommandLine(c.line)), c.mode) << c.line;
    // A null line is read as an empty line, not a fault.
    EXPECT_EQ(GetScreensaverMode(UpperCaseCommandLine(nullptr)), MODE_NONE);
}

TEST(CommandLineTest, UpperCasedCopyIsCut)
{
    // A line of 109 characters, cut to 63 in the upper-cased copy.
    const std::string line = "/s -path " + std::string(100, 'a');
    const std::string upper = UpperCaseCommandLine(line.c_str());
    EXPECT_EQ(upper.size(), 63u);
    EXPECT_EQ(upper.substr(0, 9), "/S -PATH ");
}

TEST(CommandLineTest, SplitOnBlanksWithPlainQuotes)
{
    using tArgs = std::vector<std::string>;
    EXPECT_EQ(SplitCommandLine(""), tArgs{});
    EXPECT_EQ(SplitCommandLine("   "), tArgs{});
    EXPECT_EQ(SplitCommandLine("/s  -path\tdata "), (tArgs{"/s", "-path", "data"}));
    EXPECT_EQ(SplitCommandLine("-path \"My Documents/x\" y"), (tArgs{"-path", "My Documents/x", "y"}));
    // The quotes sit in the middle of a word, are removed, and the blank between them joins the
    // pieces into one argument.
    EXPECT_EQ(SplitCommandLine("a\"b c\"d"), (tArgs{"ab cd"}));
    EXPECT_EQ(SplitCommandLine("\"\" x"), (tArgs{"", "x"}));
    EXPECT_EQ(SplitCommandLine("\"open quote"), (tArgs{"open quote"}));
    // A backslash does not escape the quote. The quote opens a section that runs to the end and is
    // dropped, which leaves "back\slash".
    EXPECT_EQ(SplitCommandLine("back\\\"slash"), (tArgs{"back\\slash"}));
}

TEST(CommandLineTest, PathOptionKeepsItsCaseAndLength)
{
    const std::string longPath = "/home/User/" + std::string(120, 'D');
    EXPECT_EQ(FindPathOption("/s -path Data/Scene"), std::optional<std::string>("Data/Scene"));
    EXPECT_EQ(FindPathOption("/S -PATH data"), std::optional<std::string>("data"));
    // A path of 131 characters comes back whole, even though the upper-cased copy is cut at 63.
    EXPECT_EQ(FindPathOption("/s -path " + longPath), std::optional<std::string>(longPath));
    EXPECT_EQ(FindPathOption("/s -path \"/tmp/with blank\""), std::optional<std::string>("/tmp/with blank"));
    EXPECT_EQ(FindPathOption("/s -path a -path b"), std::optional<std::string>("b"));
    EXPECT_EQ(FindPathOption("/s -path"), std::nullopt);
    EXPECT_EQ(FindPathOption("/s -path \"\""), std::nullopt);
    // An empty quoted value is ignored and does not clear an earlier value, so "a" stays.
    EXPECT_EQ(FindPathOption("/s -path a -path \"\""), std::optional<std::string>("a"));
    EXPECT_EQ(FindPathOption("/s"), std::nullopt);
    // The option name must match the whole word, so "-paths" is not "-path".
    EXPECT_EQ(FindPathOption("/s -paths x"), std::nullopt);
}

} // namespace
