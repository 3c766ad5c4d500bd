/*
 * Drives cTokenizer through its public calls. Separators are set as a space-separated list, text
 * is set directly or loaded from a file, and GetToken is called until it returns false. Each
 * sToken carries its text, kind, line, byte position and number flags. Table tests cover comments,
 * separators, words, booleans, numbers, characters and strings, and further tests cover escapes,
 * number suffixes with the warning callback, errors on unterminated input, Unget, LoadFile and a
 * leading byte order mark. The warning helper gathers into a global list because the callback is a
 * plain function with no context.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "core/exception.h"
#include "core/tokenizer.h"
#include "support/temp_dir.h"

using namespace quorbel;

namespace {

struct sExpected
{
    std::string text;
    u32 kind;
    u32 line;
};

std::vector<sToken> Tokenize(const std::string& text, const std::string& separators)
{
    // A fresh tokenizer for each call keeps the separators, suffixes and warning callback of other
    // tests out.
    cTokenizer tokenizer;
    tokenizer.SetSeparators(separators);
    tokenizer.SetText(text);
    std::vector<sToken> tokens;
    sToken token;
    while (tokenizer.GetToken(token))
        tokens.push_back(token);
    return tokens;
}

std::string ThrownBy(const std::string& text)
{
    try {
        // Every error case uses the same separators, "{" and "}".
        Tokenize(text, "{ }");
    } catch (const cException& e) {
        return e.GetMessage();
    }
    return "(nothing thrown)";
}

std::vector<std::string> g_warnings;

// Warnings are formatted into a 256-byte buffer, and vsnprintf cuts longer ones short rather than
// overflowing it.
void CollectWarning(const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    g_warnings.push_back(buffer);
}

} // namespace

TEST(Tokenizer, TokenTable)
{
    struct sCase
    {
        const char* name;
        std::string text;
        std::string separators;
        std::vector<sExpected> expected;
    };
    // Lines count from 1, and a newline inside a block comment or a string still advances the line
    // of the tokens after it.
    const std::vector<sCase> cases = {
        {"line comment then number", "// note\n12", "", {{"12", TOKEN_NUMBER, 2}}},
        {"block comment counts lines", "/* a\nb\n*/ x", "", {{"x", TOKEN_WORD, 3}}},
        {"comment at the very end", "x // tail", "", {{"x", TOKEN_WORD, 1}}},
        {"multi-character separator", "a==b", "{ } ==", {{"a", TOKEN_WORD, 1}, {"==", TOKEN_SEPARATOR, 1}, {"b", TOKEN_WORD, 1}}},
        {"single-character separators", "a{b", "{ }", {{"a", TOKEN_WORD, 1}, {"{", TOKEN_SEPARATOR, 1}, {"b", TOKEN_WORD, 1}}},
        {"longer separator wins at the same place", "a==b=c", "= ==",
         {{"a", TOKEN_WORD, 1}, {"==", TOKEN_SEPARATOR, 1}, {"b", TOKEN_WORD, 1}, {"=", TOKEN_SEPARATOR, 1}, {"c", TOKEN_WORD, 1}}},
        {"white space ends words without separators", "ab\tcd\r\nef", "", {{"ab", TOKEN_WORD, 1}, {"cd", TOKEN_WORD, 1}, {"ef", TOKEN_WORD, 2}}},
        {"white space ends words with multi-character separators", "a b==c", "==",
         {{"a", TOKEN_WORD, 1}, {"b", TOKEN_WORD, 1}, {"==", TOKEN_SEPARATOR, 1}, {"c", TOKEN_WORD, 1}}},
        {"booleans", "true false trueish", "", {{"true", TOKEN_BOOLEAN, 1}, {"false", TOKEN_BOOLEAN, 1}, {"trueish", TOKEN_WORD, 1}}},
        {"numbers stop at separators", "1.5,2", ",", {{"1.5", TOKEN_NUMBER, 1}, {",", TOKEN_SEPARATOR, 1}, {"2", TOKEN_NUMBER, 1}}},
        {"minus is a separator, not part of the number", "-5", "-", {{"-", TOKEN_SEPARATOR, 1}, {"5", TOKEN_NUMBER, 1}}},
        {"character literal", "'x' y", "", {{"x", TOKEN_CHARACTER, 1}, {"y", TOKEN_WORD, 1}}},
        {"string with separators inside", "\"a { b\" c", "{", {{"a { b", TOKEN_STRING, 1}, {"c", TOKEN_WORD, 1}}},
        {"newlines inside a string are counted", "\"a\nb\" c", "", {{"a\nb", TOKEN_STRING, 1}, {"c", TOKEN_WORD, 2}}},
        {"slash alone is not a comment", "a / b", "/", {{"a", TOKEN_WORD, 1}, {"/", TOKEN_SEPARATOR, 1}, {"b", TOKEN_WORD, 1}}},
    };
    for (const sCase& c : cases) {
        // The case name is added to any failure message, since the loop otherwise shows only the
        // token index.
        SCOPED_TRACE(c.name);
        const std::vector<sToken> tokens = Tokenize(c.text, c.separators);
        // The size check stops this case before the loop indexes past the shorter vector.
        ASSERT_EQ(tokens.size(), c.expected.size());
        for (size_t i = 0; i < tokens.size(); ++i) {
            EXPECT_EQ(tokens[i].text, c.expected[i].text) << i;
            EXPECT_EQ(tokens[i].kind, c.expected[i].kind) << i;
            EXPECT_EQ(tokens[i].line, c.expected[i].line) << i;
        }
    }
}

TEST(Tokenizer, PositionsAreOffsetsInTheText)
{
    // In this text "ab" starts at 2 and "(" at 5. The string is at 7, where its opening quote is,
    // and "7" is at 12, after the newline at 10 and a space.
    const std::vector<sToken> tokens = Tokenize("  ab ( \"s\"\n 7", "(");
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[0].position, 2u);
    EXPECT_EQ(tokens[1].position, 5u);
    EXPECT_EQ(tokens[2].position, 7u);
    EXPECT_EQ(tokens[3].position, 12u);
}

TEST(Tokenizer, StringEscapes)
{
    struct sCase
    {
        std::string source;
        std::string expected;
    };
    // An unknown escape such as \q keeps both characters, and \0 puts a real zero byte into the
    // text. A backslash just before the closing quote stays in the text, and that quote still ends
    // the string.
    const std::vector<sCase> cases = {
        {"\"a\\tb\"", "a\tb"},
        {"\"a\\qb\"", "a\\qb"},
        {"\"\\a\\b\\f\\n\\t\\v\\\\\\'\"", std::string("\a\b\f\n\t\v\\'")},
        {"\"x\\0y\"", std::string("x\0y", 3)},
        {"\"ends in backslash\\\"", "ends in backslash\\"},
        {"\"\"", ""},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.source);
        const std::vector<sToken> tokens = Tokenize(c.source, "");
        ASSERT_EQ(tokens.size(), 1u);
        // Even the empty pair of quotes yields one string token, with empty text.
        EXPECT_EQ(tokens[0].kind, TOKEN_STRING);
        EXPECT_EQ(tokens[0].text, c.expected);
    }
}

TEST(Tokenizer, NumberFlagsAndSuffixes)
{
    cTokenizer tokenizer;
    tokenizer.SetSeparators(",");
    // Suffix 'f' sets flags 4, and 'u' sets flags 8, on the number it ends.
    tokenizer.AddNumberSuffix('f', 4);
    tokenizer.AddNumberSuffix('u', 8);
    g_warnings.clear();
    tokenizer.SetWarningCallback(&CollectWarning);
    tokenizer.SetText("12 1.5 1.5f 3u 7x 8,\n9z");

    struct sExpectedNumber
    {
        std::string text;
        u32 kind;
        u32 flags;
    };
    const std::vector<sExpectedNumber> expected = {
        {"12", TOKEN_NUMBER, 0}, {"1.5", TOKEN_NUMBER, NUMBER_FLAG_FLOAT}, {"1.5", TOKEN_NUMBER, 4},
        {"3", TOKEN_NUMBER, 8},  {"7", TOKEN_NUMBER, 0},                   {"x", TOKEN_WORD, 0},
        {"8", TOKEN_NUMBER, 0},  {",", TOKEN_SEPARATOR, 0},                {"9", TOKEN_NUMBER, 0},
        {"z", TOKEN_WORD, 0},
    };
    sToken token;
    for (const sExpectedNumber& e : expected) {
        ASSERT_TRUE(tokenizer.GetToken(token)) << e.text;
        EXPECT_EQ(token.text, e.text);
        EXPECT_EQ(token.kind, e.kind) << e.text;
        EXPECT_EQ(token.flags, e.flags) << e.text;
    }
    // After the last token, GetToken returns false.
    EXPECT_FALSE(tokenizer.GetToken(token));
    // Each warning gives the line of its number, so the newline before "9z" shows as Line: 2.
    EXPECT_EQ(g_warnings, (std::vector<std::string>{"Warning: Line: 1. Bad suffix 'x' on number.\n",
                                                     "Warning: Line: 2. Bad suffix 'z' on number.\n"}));
}

TEST(Tokenizer, UnterminatedInputThrowsInsteadOfReadingPastTheText)
{
    // Each text ends inside an open construct, which must raise an error instead of returning a
    // token or reading on.
    EXPECT_EQ(ThrownBy("a /* open"), "unexpected end of file, end of multiline comment was not found.");
    EXPECT_EQ(ThrownBy("\"open"), "unexpected end of file, missing \".");
    EXPECT_EQ(ThrownBy("'x"), "line 1: ' expected after x");
    EXPECT_EQ(ThrownBy("\n'xy'"), "line 2: ' expected after x");
    EXPECT_EQ(ThrownBy("a '"), "line 1: unexpected end of file in character literal");
}

TEST(Tokenizer, UngetStepsBackOneTokenBehindTheLast)
{
    cTokenizer tokenizer;
    tokenizer.SetText("a\nb c");
    sToken token;
    ASSERT_TRUE(tokenizer.GetToken(token));
    // With only one token read there is no token before it to go back to, so Unget throws.
    EXPECT_THROW(tokenizer.Unget(), cException);

    ASSERT_TRUE(tokenizer.GetToken(token));
    EXPECT_EQ(token.text, "b");
    // Unget goes back to the start of the token before the last one read: after "a" and "b", the
    // next token is "a" again, with its line restored to 1.
    tokenizer.Unget();
    ASSERT_TRUE(tokenizer.GetToken(token));
    EXPECT_EQ(token.text, "a");
    EXPECT_EQ(token.line, 1u);
    ASSERT_TRUE(tokenizer.GetToken(token));
    EXPECT_EQ(token.text, "b");
    EXPECT_EQ(token.line, 2u);
}

TEST(Tokenizer, LoadFile)
{
    testsupport::TempDir dir;
    const std::string path = dir.File("source.txt");
    testsupport::WriteFileBytes(path, "x\r\ny");
    cTokenizer tokenizer;
    tokenizer.LoadFile(path.c_str());
    EXPECT_EQ(tokenizer.GetText(), "x\r\ny\n");
    sToken token;
    ASSERT_TRUE(tokenizer.GetToken(token));
    ASSERT_TRUE(tokenizer.GetToken(token));
    EXPECT_EQ(token.text, "y");
    EXPECT_EQ(token.line, 2u);

    const std::string missing = dir.File("missing.txt");
    try {
        // A missing file and an empty file both throw, and each message includes the path.
        tokenizer.LoadFile(missing.c_str());
        FAIL();
    } catch (const cException& e) {
        EXPECT_EQ(std::string(e.GetMessage()), "failed to open '" + missing + "'");
    }

    const std::string empty = dir.File("empty.txt");
    testsupport::WriteFileBytes(empty, "");
    try {
        tokenizer.LoadFile(empty.c_str());
        FAIL();
    } catch (const cException& e) {
        EXPECT_EQ(std::string(e.GetMessage()), "'" + empty + "' is empty");
    }
}

TEST(Tokenizer, ByteOrderMarkAtTheStartIsSkipped)
{
    const std::string mark = "\xEF\xBB\xBF";
    // The mark before "node" is dropped, while the same bytes after "{" come back as tokens[2],
    // between "{" and "}".
    const std::vector<sToken> tokens = Tokenize(mark + "node {" + mark + "}", "{ }");
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[0].text, "node");
    EXPECT_EQ(tokens[0].kind, u32{TOKEN_WORD});
    // Only at the start: elsewhere the bytes are a word.
    EXPECT_EQ(tokens[2].text, mark);

    testsupport::TempDir dir;
    const std::string path = dir.File("marked.txt");
    testsupport::WriteFileBytes(path, mark + "12");
    cTokenizer tokenizer;
    // LoadFile also skips the mark, so "12" is read as a number.
    tokenizer.LoadFile(path.c_str());
    sToken token;
    ASSERT_TRUE(tokenizer.GetToken(token));
    EXPECT_EQ(token.text, "12");
    EXPECT_EQ(token.kind, u32{TOKEN_NUMBER});
}
