/*
 * Feeds the script parser damaged or extreme text and checks that each parse finishes with
 * well-formed messages. A fixed token list forms a valid program. The tests parse every prefix of
 * it, copies with random tokens deleted, random runs from a small vocabulary, and very deep
 * nesting that must stop with a dedicated error. The random generators use fixed seeds, so every
 * run parses the same texts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <regex>

#include "parser_fixture.h"

using namespace parsertest;

namespace {

// Tokens of a valid program: a namespace holding one function, then a second function. Join keeps
// them space-separated, so a deletion never fuses two neighbours into one token.
const std::vector<std::string> kProgram = {
    "namespace", "ui", "{",
    "void", "OnClick", "(", "int", "button", ",", "float", "&", "weight", ")", "{",
    "for", "(", "int", "i", "=", "0", ";", "i", "<", "button", ";", "++", "i", ")",
    "{", "weight", "=", "weight", "*", "2.0", ";", "}",
    "if", "(", "!", "button", ")", "Log", "(", "\"none\"", ",", "'c'", ")", ";",
    "else", "{", "a", "::", "b", ".", "c", "-=", "-", "1", ";", "}",
    "}", "}",
    "int", "Twice", "(", "const", "int", "&", "x", ")", "{",
    "do", "{", "x", "+=", "typeof", "(", "x", ")", ";", "}", "while", "(", "x", "!=", "x", ")", ";",
    "return", "x", "+", "x", ";", "}",
};

// Each token is followed by one space, so the result ends with a trailing space.
std::string Join(const std::vector<std::string>& tokens)
{
    std::string text;
    for (const std::string& token : tokens)
        text += token + " ";
    return text;
}

// Every message names the source and a line and says error or warning.
void ExpectWellFormed(const sParsed& parsed, const std::string& source)
{
    // Static so the pattern is compiled once across the many parses. It accepts only memory as the
    // source name, since these tests parse text.
    static const std::regex format(R"(memory\( \d+ \) (error|warning) : .+)");
    for (const std::string& message : parsed.messages)
        EXPECT_TRUE(std::regex_match(message, format)) << source << "\n" << message;
}

TEST(ScriptParserRobustness, EveryPrefixOfAValidProgramEndsWithMessages)
{
    const std::string program = Join(kProgram);
    // Item ends: after the namespace and after the second function.
    const size_t itemEnds[] = {0, program.find("} } int") + 3, program.size() - 1};
    // The full program must be clean itself, or every prefix expectation below means nothing.
    ASSERT_TRUE(Parse(program).messages.empty());

    for (size_t length = 0; length < program.size(); ++length) {
        const std::string prefix = program.substr(0, length);
        const sParsed parsed = Parse(prefix);
        ExpectWellFormed(parsed, prefix);
        // For a blank prefix find_last_not_of returns npos, and adding one wraps it to 0, which
        // matches the first item end.
        const size_t end = prefix.find_last_not_of(' ') + 1; // 0 when blank
        const bool complete = std::find(std::begin(itemEnds), std::end(itemEnds), end) != std::end(itemEnds);
        // Only prefixes ending exactly after a complete item may parse without error. A prefix cut
        // inside a token or an open construct must set the flag.
        EXPECT_EQ(parsed.error, !complete) << "'" << prefix << "'";
    }
}

TEST(ScriptParserRobustness, RandomTokenDeletionsParseToCompletion)
{
    std::mt19937 random(1234);
    for (int round = 0; round < 400; ++round) {
        std::vector<std::string> tokens = kProgram;
        // random() % 4 gives 0 to 3, so 1 to 4 tokens are removed. The list is far longer than
        // that, so the modulo below never divides by zero.
        const int deletions = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < deletions; ++i)
            tokens.erase(tokens.begin() + static_cast<long>(random() % tokens.size()));
        const std::string source = Join(tokens);
        const sParsed parsed = Parse(source);
        ExpectWellFormed(parsed, source);
        // Whatever was deleted, the root still has script type.
        EXPECT_EQ(parsed.root->GetType(), quorbel::script::SNT_SCRIPT);
    }
}

TEST(ScriptParserRobustness, RandomTokenSoupParsesToCompletion)
{
    const char* const vocabulary[] = {
        "{", "}", "(", ")", ";", ",", "if", "else", "for", "while", "do", "class", "namespace", "enum",
        "return", "break", "const", "&", "=", "+", "-", "!", "::", ".", ":", "x", "int", "1", "2.5",
        "\"s\"", "'c'", "typeof", "true", "[", "->", "++",
    };
    std::mt19937 random(99);
    for (int round = 0; round < 400; ++round) {
        std::string source;
        // Each source holds 1 to 40 tokens. Only the message format is checked, not whether an
        // error is reported.
        const int count = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i)
            source += std::string(vocabulary[random() % std::size(vocabulary)]) + " ";
        const sParsed parsed = Parse(source);
        ExpectWellFormed(parsed, source);
    }
}

// Looks for the exact depth-limit text anywhere in the message list.
bool SaysTooDeep(const sParsed& parsed)
{
    for (const std::string& message : parsed.messages)
        if (message.find("error : nesting too deep, parsing stopped") != std::string::npos)
            return true;
    return false;
}

TEST(ScriptParserRobustness, DeepNestingStopsWithAnError)
{
    // A left-to-right chain of 100000 subtractions, which must also reach the nesting limit.
    const std::string chain = [] {
        std::string text = "int x = a";
        for (int i = 0; i < 100000; ++i)
            text += " - a";
        return text + ";";
    }();
    // Each source nests one construct 20000 deep: parentheses, prefix minus, blocks, if
    // statements, namespaces and assignments. Each must stop with the depth error and set the
    // error flag.
    const std::string sources[] = {
        "int x = " + std::string(20000, '(') + "1" + std::string(20000, ')') + ";",
        "int x = " + std::string(20000, '-') + "1;",
        "void f() " + std::string(20000, '{') + std::string(20000, '}'),
        [] {
            std::string text = "void f() { ";
            for (int i = 0; i < 20000; ++i)
                text += "if (a) ";
            return text + "b = 1; }";
        }(),
        [] {
            std::string text;
            for (int i = 0; i < 20000; ++i)
                text += "namespace n { ";
            return text;
        }(),
        chain,
        "int x = " + [] {
            std::string text;
            for (int i = 0; i < 20000; ++i)
                text += "a = ";
            return text;
        }() + "1;",
    };
    for (const std::string& source : sources) {
        const sParsed parsed = Parse(source);
        EXPECT_TRUE(SaysTooDeep(parsed)) << source.substr(0, 40);
        EXPECT_TRUE(parsed.error);
    }

    // Moderate nesting is fine.
    const sParsed nested = Parse("int x = " + std::string(50, '(') + "1" + std::string(50, ')') + ";");
    // Fifty levels of parentheses stay under the limit and give no messages.
    EXPECT_TRUE(nested.messages.empty());
}

} // namespace
