/*
 * Checks that BuildCommandLine drops argv[0] and joins the rest with single spaces. It quotes an
 * argument that is empty or holds a space, and escapes inner quotes with a backslash.
 */
#include <windows.h>
#include <win_command_line.h>

#include <gtest/gtest.h>

namespace {

TEST(WinCommandLine, ArgumentsAreJoinedAndQuoted)
{
    struct sCase
    {
        std::vector<const char*> argv;
        std::string expected;
    } cases[] = {
        {{"prog"}, ""},
        {{"prog", "/s"}, "/s"},
        {{"prog", "/s", "-path", "data"}, "/s -path data"},
        {{"prog", "/s", "-path", "my data/"}, "/s -path \"my data/\""},
        {{"prog", "", "x"}, "\"\" x"},
        {{"prog", "say \"hi\""}, "\"say \\\"hi\\\"\""},
    };
    for (const sCase& c : cases)
        EXPECT_EQ(winsub::BuildCommandLine(static_cast<int>(c.argv.size()), c.argv.data()), c.expected);
    EXPECT_NE(GetModuleHandle(nullptr), nullptr);
}

} // namespace
