/*
 * Tests for cParser, a token reader over text or a file. They cover stepping through tokens while
 * keeping the previous one, typed reads of numbers, booleans, strings and parenthesised vectors,
 * brace and parenthesis depth, saved states, a single-step Unget, and the exact error and warning
 * texts. Errors are thrown as "name( line ) error : ...", where the name is "memory" for text
 * given to SetSource and the path for a loaded file. Vector warnings go to stdout instead, and
 * reading goes on. The tests compare thrown messages through ErrorOf.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/exception.h"
#include "core/parser.h"
#include "error_text.h"
#include "support/temp_dir.h"

using namespace quorbel;
using testcore::ErrorOf;

namespace {

// A parser over a text with the separators every reader of vectors uses.
struct cVectorParser : cParser
{
    // Separators are added before SetSource so that the first token is already cut with them.
    // Because "-" is a separator, a minus sign reaches the reader as a token of its own.
    explicit cVectorParser(const std::string& text)
    {
        AddDelimiter("( ) , - { }");
        SetSource(text);
    }
};


} // namespace

TEST(Parser, StartsWithTheFirstTokenAndNoPrevious)
{
    cParser parser;
    parser.SetSource("alpha beta");
    // SetSource reads the first token at once, so a current token exists before any NextToken,
    // while the previous token holds placeholder text.
    EXPECT_EQ(parser.GetCurrentToken().text, "alpha");
    EXPECT_EQ(parser.GetPreviousToken().text, "< not set >");
    EXPECT_EQ(parser.GetSourceName(), "memory");
    parser.NextToken();
    EXPECT_EQ(parser.GetPreviousToken().text, "alpha");
    EXPECT_TRUE(parser.TokenIs("beta"));
    parser.NextToken();
    // After the last token IsEnd holds and TokenIs matches nothing.
    EXPECT_TRUE(parser.IsEnd());
    EXPECT_FALSE(parser.TokenIs("beta"));
}

TEST(Parser, ReadIntAndFloatWithSigns)
{
    struct sCase
    {
        std::string text;
        int integer;
        float real;
    };
    // The integer read truncates toward zero, so 2.75 gives 2 and -0.5 gives 0. Values too large
    // are clamped to INT_MAX or INT_MIN, while the float read keeps them. A sign may stand apart
    // from its number, as in "- 5".
    const std::vector<sCase> cases = {
        {"5", 5, 5.0f},
        {"-5", -5, -5.0f},
        {"- 5", -5, -5.0f},
        {"2.75", 2, 2.75f},
        {"-0.5", 0, -0.5f},
        {"99999999999", INT_MAX, 99999999999.0f},
        {"-99999999999", INT_MIN, -99999999999.0f},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.text);
        cVectorParser ints(c.text + " next");
        int integer = 0;
        ints.ReadInt(integer);
        EXPECT_EQ(integer, c.integer);
        // Each read consumes the sign and the number and nothing more, so "next" is current
        // afterwards.
        EXPECT_TRUE(ints.TokenIs("next"));

        cVectorParser floats(c.text + " next");
        float real = 0.0f;
        floats.ReadFloat(real);
        EXPECT_FLOAT_EQ(real, c.real);
        EXPECT_TRUE(floats.TokenIs("next"));
    }
}

TEST(Parser, ReadBoolAndString)
{
    // A boolean is true, false or a number, where nonzero means true. Each value starts as the
    // opposite of the expected one, so a read that never assigns fails the check.
    const std::vector<std::pair<std::string, bool>> cases = {{"true", true}, {"false", false}, {"0", false}, {"3", true}};
    for (const auto& [text, expected] : cases) {
        cParser parser;
        parser.SetSource(text);
        bool value = !expected;
        parser.ReadBool(value);
        EXPECT_EQ(value, expected) << text;
        EXPECT_TRUE(parser.IsEnd());
    }

    cParser parser;
    parser.SetSource("\"hello world\" word");
    std::string text;
    // ReadString needs a quoted token and returns its text without the quotes, spaces included.
    parser.ReadString(text);
    EXPECT_EQ(text, "hello world");
    EXPECT_TRUE(parser.TokenIs("word"));
}

TEST(Parser, ErrorTexts)
{
    struct sCase
    {
        std::string text;
        void (*read)(cParser&);
        std::string error;
    };
    const std::vector<sCase> cases = {
        {"abc", [](cParser& p) { float f; p.ReadFloat(f); }, "memory( 1 ) error : integer expected, found 'abc'"},
        {"\n\nabc", [](cParser& p) { int i; p.ReadInt(i); }, "memory( 3 ) error : integer expected, found 'abc'"},
        {"-", [](cParser& p) { int i; p.ReadInt(i); }, "memory( 1 ) error : integer expected, found 'end of file'"},
        {"7", [](cParser& p) { std::string s; p.ReadString(s); }, "memory( 1 ) error : string expected, found '7'"},
        {"", [](cParser& p) { std::string s; p.ReadString(s); }, "memory( 1 ) error : string expected, found 'end of file'"},
        {"yes", [](cParser& p) { bool b; p.ReadBool(b); }, "memory( 1 ) error : boolean expected, found 'yes'"},
        {"a", [](cParser& p) { p.Expect("b"); }, "memory( 1 ) error : expected 'b' found 'a'"},
        {"", [](cParser& p) { p.Expect("}"); }, "memory( 1 ) error : unexpected end of file; '}' expected"},
        {"1 2", [](cParser& p) { float v[2]; p.ReadVector(v, 2); }, "memory( 1 ) error : '(' expected before vector, found '1'"},
        {"a\n\"open", [](cParser& p) { p.NextToken(); }, "memory( 2 ) error : unexpected end of file, missing \"."},
        {"a /* open", [](cParser& p) { p.NextToken(); }, "memory( 1 ) error : unexpected end of file, end of multiline comment was not found."},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ErrorOf([&] {
                      // The parser is built inside the checked call, so an error raised while the
                      // first token is read would be caught too.
                      cVectorParser parser(c.text);
                      c.read(parser);
                  }),
                  c.error);
    }
}

TEST(Parser, ErrorsNameTheLoadedFile)
{
    testsupport::TempDir dir;
    const std::string path = dir.File("test.cfg");
    testsupport::WriteFileBytes(path, "// head\nvalue");
    cParser parser;
    parser.LoadFile(path.c_str());
    EXPECT_EQ(parser.GetSourceName(), path);
    EXPECT_EQ(ErrorOf([&] { parser.Expect("other"); }), path + "( 2 ) error : expected 'other' found 'value'");
}

TEST(Parser, ReadVector)
{
    struct sCase
    {
        std::string text;
        int count;
        std::vector<float> expected;
        std::string warning;
    };
    // When fewer components are given than asked for, the missing entries stay 0 and a warning
    // says how many were absent. When more are given, the extras, nested parentheses included, are
    // skipped up to the closing ")", and only the count asked for is stored.
    const std::vector<sCase> cases = {
        {"(1, -2, 3.5) next", 3, {1.0f, -2.0f, 3.5f}, ""},
        {"(1, 2) next", 4, {1.0f, 2.0f, 0.0f, 0.0f}, "memory( 1 ) warning : vector is missing 2 components\n"},
        {"(1, 2, 3) next", 2, {1.0f, 2.0f}, "memory( 1 ) warning : vector overflow; 2d vector expected\n"},
        {"(1, 2, (3, 4), 5) next", 2, {1.0f, 2.0f}, "memory( 1 ) warning : vector overflow; 2d vector expected\n"},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.text);
        cVectorParser parser(c.text);
        std::vector<float> values(c.count, 0.0f);
        testing::internal::CaptureStdout();
        parser.ReadVector(values.data(), c.count);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.warning);
        EXPECT_EQ(values, c.expected);
        EXPECT_TRUE(parser.TokenIs("next"));
        // The depth returns to 0 in every case, so skipping keeps nested parentheses balanced.
        EXPECT_EQ(parser.GetParenthesisDepth(), 0);
    }

    cVectorParser cut("(1, 2");
    float v[3];
    testing::internal::CaptureStdout();
    // A vector cut off by the end of the text throws. The capture is ended afterwards, whatever
    // the call printed.
    EXPECT_EQ(ErrorOf([&] { cut.ReadVector(v, 3); }), "memory( 1 ) error : unexpected end of file; ')' expected");
    testing::internal::GetCapturedStdout();
}

TEST(Parser, ReadVectorAny)
{
    // ReadVectorAny takes any number of components, none included, and sizes the vector to match.
    const std::vector<std::pair<std::string, std::vector<float>>> cases = {
        {"() next", {}},
        {"(4) next", {4.0f}},
        {"(1, -2, 3, 4, 5.5) next", {1.0f, -2.0f, 3.0f, 4.0f, 5.5f}},
    };
    for (const auto& [text, expected] : cases) {
        cVectorParser parser(text);
        std::vector<float> values;
        parser.ReadVectorAny(values);
        EXPECT_EQ(values, expected) << text;
        EXPECT_TRUE(parser.TokenIs("next")) << text;
    }
}

TEST(Parser, DepthsAndSkipBlock)
{
    cVectorParser parser("{ ( a ( b ) c ) d { } }");
    // Depth counts the current token too: right after SetSource the current "{" already makes the
    // brace depth 1.
    EXPECT_EQ(parser.GetBraceDepth(), 1);
    parser.NextToken();
    EXPECT_EQ(parser.GetParenthesisDepth(), 1);
    // SkipBlock from "(" skips past the matching ")", across the inner pair, which leaves "d"
    // current and the parenthesis depth at 0.
    parser.SkipBlock();
    EXPECT_TRUE(parser.TokenIs("d"));
    EXPECT_EQ(parser.GetParenthesisDepth(), 0);
    parser.NextToken();
    // The second "{" raises the brace depth to 2, and the two "}" that follow bring it back to 0.
    EXPECT_EQ(parser.GetBraceDepth(), 2);
    parser.NextToken();
    parser.NextToken();
    EXPECT_EQ(parser.GetBraceDepth(), 0);
    parser.NextToken();
    EXPECT_TRUE(parser.IsEnd());

    // Braces inside strings do not count.
    cVectorParser quoted("\"{\" \"(\"");
    EXPECT_EQ(quoted.GetBraceDepth(), 0);
    quoted.NextToken();
    EXPECT_EQ(quoted.GetParenthesisDepth(), 0);
}

TEST(Parser, SaveAndRestoreState)
{
    cVectorParser parser("a ( b\n c ) d");
    parser.NextToken();
    // SaveState records the current token "(", its line and the depth of 1.
    parser.SaveState();
    parser.NextToken();
    parser.NextToken();
    parser.NextToken();
    EXPECT_TRUE(parser.TokenIs(")"));
    EXPECT_EQ(parser.GetParenthesisDepth(), 0);

    // RestoreState brings back the token, its line and the depth, and it uses the saved state up,
    // so the later restore throws.
    parser.RestoreState();
    EXPECT_TRUE(parser.TokenIs("("));
    EXPECT_EQ(parser.GetCurrentToken().line, 1u);
    EXPECT_EQ(parser.GetParenthesisDepth(), 1);
    parser.NextToken();
    parser.NextToken();
    EXPECT_TRUE(parser.TokenIs("c"));
    EXPECT_EQ(parser.GetCurrentToken().line, 2u);

    EXPECT_EQ(ErrorOf([&] { parser.RestoreState(); }), "cParser::RestoreState : no saved state in 'memory'");
}

TEST(Parser, UngetStepsBackOneToken)
{
    cVectorParser parser("a ( b");
    // Before any NextToken there is no token to step back to.
    EXPECT_EQ(ErrorOf([&] { parser.Unget(); }), "cParser::Unget : no previous token to step back to in 'memory'");

    parser.NextToken();
    EXPECT_EQ(parser.GetParenthesisDepth(), 1);
    // Unget also undoes the depth change of the token it steps back over. Only one step is kept,
    // so a second Unget throws.
    parser.Unget();
    EXPECT_TRUE(parser.TokenIs("a"));
    EXPECT_EQ(parser.GetParenthesisDepth(), 0);
    EXPECT_THROW(parser.Unget(), cException);

    parser.NextToken();
    parser.NextToken();
    parser.NextToken();
    EXPECT_TRUE(parser.IsEnd());
    // From the end, Unget returns to the last token "b" and its depth of 1.
    parser.Unget();
    EXPECT_TRUE(parser.TokenIs("b"));
    EXPECT_EQ(parser.GetParenthesisDepth(), 1);
}

TEST(Parser, DelimitersSurviveResetAndNewSources)
{
    cParser parser;
    parser.AddDelimiter("{");
    parser.AddDelimiter("}");
    // Delimiters accumulate and are joined by spaces in the tokenizer's separator string.
    EXPECT_EQ(parser.GetTokenizer().GetSeparatorString(), "{ }");
    parser.SetSource("a}b");
    EXPECT_TRUE(parser.TokenIs("a"));
    // Reset keeps the delimiters, so "{" still splits "c{d" and comes back as a separator token.
    parser.Reset();
    parser.SetSource("c{d");
    EXPECT_TRUE(parser.TokenIs("c"));
    parser.NextToken();
    EXPECT_TRUE(parser.TokenIs("{"));
    EXPECT_EQ(parser.GetCurrentToken().kind, TOKEN_SEPARATOR);
}

TEST(Parser, AcceptAdvancesOnlyOnMatch)
{
    cParser parser;
    parser.SetSource("x y");
    // Accept consumes the token only when it matches, and reports whether it did.
    EXPECT_FALSE(parser.Accept("y"));
    EXPECT_TRUE(parser.Accept("x"));
    EXPECT_TRUE(parser.TokenIs("y"));
}
