/*
 * Checks the messages the script parser collects. Each syntax or tokenizer fault becomes one text
 * made of the source name, the line in parentheses, then error or warning and the message. The
 * parser's error flag must agree with whether any of those texts is an error. Table-driven cases
 * go through the fixture's Parse, which keeps only the message texts. Other tests drive
 * cScriptParser and cCompileMessages directly to check file names, line fields, reuse after a
 * failed parse, sorting, truncation and printing to standard output.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "parser_fixture.h"
#include "support/temp_dir.h"

using namespace parsertest;

namespace {

using tMessages = std::vector<std::string>;

// One table row: the text to parse and the exact message texts expected, in the order the parser
// adds them.
struct sMessageCase
{
    const char* source;
    tMessages messages;
};


TEST(ScriptParserMessages, SyntaxErrorsAreCollected)
{
    // Text parsed from memory is named memory in messages. The parser carries on after a fault, so
    // one bad spot such as 'while (' at end of file can yield several messages.
    const sMessageCase cases[] = {
        {"void f() { g(1", {"memory( 1 ) error : unexpected end of file, ')' expected"}},
        {"void f() {\n  x = 1\n}", {"memory( 3 ) error : expected ';' after '1' found '}'"}},
        {"void f() { return 1 }", {"memory( 1 ) error : expected ';' after '1' found '}'"}},
        {"void f() { break }", {"memory( 1 ) error : expected ';' after 'break' found '}'"}},
        // a call statement needs its ';'
        {"void f() { f(1) g(2); }", {"memory( 1 ) error : expected ';' after ')' found 'g'"}},
        {"int a, b() { }", {"memory( 1 ) error : unexpected function definition"}},
        {"namespace { }", {"memory( 1 ) error : expected name after 'namespace' found '{'"}},
        {"x = 5;", {"memory( 1 ) error : expected name after 'x' found '='"}},
        {"int x, y", {"memory( 1 ) error : unexpected end of file, ';' expected"}},
        {"void f() { while (", {"memory( 1 ) error : unexpected end of file",
                                "memory( 1 ) error : 'while' statement has no conditional expression",
                                "memory( 1 ) error : 'while' has no statements"}},
        {"}", {"memory( 1 ) error : expected name found '}'", "memory( 1 ) error : expected ';' found '}'",
               "memory( 1 ) error : unexpected '}'"}},
        {"class A { }\n;\n", {"memory( 2 ) warning : redundant semicolon"}},
        // tokenizer faults end the text with one error at their line
        {"int a;\n/* open\n\n", {"memory( 2 ) error : unexpected end of file, end of multiline comment was not found."}},
        {"string s =\n \"abc;", {"memory( 2 ) error : unexpected end of file, missing \"."}},
        {"void f() { char c = 'ab'; }", {"memory( 1 ) error : line 1: ' expected after a"}},
        {"/* only", {"memory( 1 ) error : unexpected end of file, end of multiline comment was not found."}},
        // a closer left for its construct is reported once, not again as a statement
        {"void f() { int a; a = ); }",
         {"memory( 1 ) error : expected ';' after '=' found ')'", "memory( 1 ) error : unexpected ')'"}},
        {"void f() { f(1 \"a\nb\"); }",
         {"memory( 1 ) error : expected ')' after '1' found 'a\\nb'",
          "memory( 1 ) error : expected ';' after '1' found 'a\\nb'",
          "memory( 2 ) error : expected ';' after 'a\\nb' found ')'"}},
        {"namespace n { int a }\nint b;", {"memory( 1 ) error : expected ';' after 'a' found '}'"}},
        // a string spanning lines is quoted on one line
        {"int x = 5 \"ab\r\ncd\";", {"memory( 1 ) error : expected ';' after '5' found 'ab\\r\\ncd'",
                                      "memory( 2 ) error : expected name after 'ab\\r\\ncd' found ';'"}},
    };
    for (const auto& c : cases) {
        const sParsed parsed = Parse(c.source);
        EXPECT_EQ(parsed.messages, c.messages) << c.source;
        // Only error lines set the flag. The class-then-';' row has just a warning, so hasError is
        // false for it and the parser must agree.
        const bool hasError = std::any_of(c.messages.begin(), c.messages.end(), [](const std::string& m) {
            return m.find(") error : ") != std::string::npos;
        });
        EXPECT_EQ(parsed.error, hasError) << c.source;
    }
}

// A text using namespaces, references, for, if/else, do/while, strings and chars must parse
// without a single message.
TEST(ScriptParserMessages, ValidSourceHasNoMessages)
{
    const sParsed parsed = Parse(
        "// two functions\n"
        "namespace ui {\n"
        "  int counter = 0;\n"
        "  void OnClick(int button, float& weight) {\n"
        "    for (int i = 0; i < button; ++i) { counter += i; weight = weight * 2.0; }\n"
        "    if (counter > 10) counter = 0; else { Log(\"big\", 'c'); }\n"
        "  }\n"
        "}\n"
        "int Twice(const int& x) { do { x = x; } while (x != x); return x + x; }\n");
    // The streamed front() is evaluated only when the check fails, that is, only when the list is
    // non-empty.
    EXPECT_TRUE(parsed.messages.empty()) << parsed.messages.front();
    EXPECT_FALSE(parsed.error);
    // The two top-level children are the ui namespace and Twice; what the namespace holds is not
    // counted at this level.
    EXPECT_EQ(parsed.root->GetChildCount(), 2u);

    // The text a script builds for one compiled function.
    EXPECT_TRUE(Parse("namespace ui{ void OnClick(){ }}").messages.empty());
}

TEST(ScriptParserMessages, FileSourceNameAndMissingFile)
{
    testsupport::TempDir dir;
    const std::string path = dir.File("script.txt");
    testsupport::WriteFileBytes(path, "int a;\nint b = ;\n");

    cScriptParser parser;
    cCompileMessages messages;
    auto root = parser.ParseFile(path, messages);
    ASSERT_EQ(messages.GetMessages().size(), 1u);
    EXPECT_EQ(messages.GetMessages()[0].text, path + "( 2 ) error : unexpected ';'");
    EXPECT_EQ(messages.GetMessages()[0].line, 2u);
    EXPECT_TRUE(messages.GetMessages()[0].error);
    // Parsing went on past the fault, so both declarations are still in the tree.
    EXPECT_EQ(root->GetChildCount(), 2u);
    EXPECT_EQ(parser.GetSourceName(), path);

    // The parser is reusable and a missing file is an error, not a throw.
    const std::string missing = dir.File("missing.txt");
    cCompileMessages second;
    root = parser.ParseFile(missing, second);
    EXPECT_EQ(root->GetType(), quorbel::script::SNT_SCRIPT);
    EXPECT_EQ(root->GetChildCount(), 0u);
    ASSERT_EQ(second.GetMessages().size(), 1u);
    EXPECT_EQ(second.GetMessages()[0].text, missing + "( 0 ) error : failed to open '" + missing + "'");
    EXPECT_TRUE(parser.HasError());

    cCompileMessages third;
    // HasError reflects only the latest parse, so a clean text after the failed file clears it.
    parser.ParseText("int c;", third);
    EXPECT_FALSE(parser.HasError());
    EXPECT_TRUE(third.GetMessages().empty());
}

TEST(ScriptParserMessages, MessagesSortByLineAndPrint)
{
    cCompileMessages messages;
    // Add takes a source, a line, an error flag and a printf-style format followed by its
    // arguments.
    messages.Add("string", 7, true, "'%s' : no matching operator found", "=");
    messages.Add("memory", 2, false, "redundant semicolon");
    messages.Add("memory", 7, false, "second on line %d", 7);
    // The 5000-character argument is cut, so the text after its 20-character prefix holds kMaxText
    // - 1 characters.
    messages.Add("memory", 1, true, "%s", std::string(5000, 'x').c_str());
    // Only the two entries added with the error flag set are counted, whatever their source.
    EXPECT_EQ(messages.GetErrorCount(), 2u);

    // Entries are ordered by line, and equal lines keep insertion order: both line-7 entries stay
    // string then memory.
    messages.SortByLine();
    const auto& list = messages.GetMessages();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].text.size(), std::string("memory( 1 ) error : ").size() + cCompileMessages::kMaxText - 1);
    EXPECT_EQ(list[1].text, "memory( 2 ) warning : redundant semicolon");
    EXPECT_EQ(list[2].text, "string( 7 ) error : '=' : no matching operator found");
    EXPECT_EQ(list[3].text, "memory( 7 ) warning : second on line 7");

    // Print writes each text followed by a newline to standard output, in the current sorted
    // order.
    testing::internal::CaptureStdout();
    messages.Print();
    const std::string printed = testing::internal::GetCapturedStdout();
    std::string expected;
    for (const auto& message : list)
        expected += message.text + "\n";
    EXPECT_EQ(printed, expected);
}

TEST(ScriptParserMessages, TreeListingPrintsToStandardOutput)
{
    // List returns the tree listing as a string, and Print must write exactly that text.
    const sParsed parsed = Parse("int a;");
    testing::internal::CaptureStdout();
    parsed.root->Print();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), parsed.root->List());
}

} // namespace
