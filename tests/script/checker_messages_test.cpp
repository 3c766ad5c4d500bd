/*
 * Checks the syntax checker's error and warning texts, each in the form "memory( line ) kind :
 * text". StructuralFaults parses real sources through the fixture's Parse and compares the full
 * message list. MalformedTrees builds syntax trees by hand that the parser does not produce, and
 * feeds them straight to CheckNode to reach its defensive paths. One of those paths throws an
 * exception instead of reporting a message.
 */
#include <gtest/gtest.h>

#include "core/exception.h"
#include "parser_fixture.h"
#include "script/syntax_checker.h"

using namespace parsertest;
using namespace quorbel::script;
using quorbel::u32;

namespace {

using tMessages = std::vector<std::string>;

TEST(SyntaxChecker, StructuralFaults)
{
    // A declaration without a body is accepted at the top level but is an error for a class
    // method. Uninitialised consts and references are errors, and a const reference gets both
    // messages, const first.
    const struct
    {
        const char* source;
        tMessages messages;
    } cases[] = {
        {"class A { void m(); int n; void k() { } }", {"memory( 1 ) error : class method 'm' must be defined"}},
        {"void m();", {}},
        {"const int c;", {"memory( 1 ) error : const object 'c' must be initialized"}},
        {"int& r;", {"memory( 1 ) error : reference 'r' must be initialized"}},
        {"const int& r;", {"memory( 1 ) error : const object 'r' must be initialized",
                           "memory( 1 ) error : reference 'r' must be initialized"}},
        {"int a, &c;", {"memory( 1 ) error : reference 'c' must be initialized"}},
        {"int& f() { return x; }", {}},
        {"int if;", {"memory( 1 ) error : 'if' isn't a valid name"}},
        {"void f(int while) { }", {"memory( 1 ) error : 'while' isn't a valid name"}},
        {"void f(int) { }", {"memory( 1 ) error : argument name expected in function definition"}},
        {"void f(int);", {}},
        {"void f() { while (x); }", {"memory( 1 ) error : 'while' has no statements"}},
        {"void f() { do ; while (y); }", {"memory( 1 ) error : 'do' has no statements"}},
        {"void f() { if (x) ; else ; for (;;) ; }", {}},
        {"void f() { x = 1 + ; }", {"memory( 1 ) error : unexpected ';'"}},
        {"void f() { g(1, ); }", {"memory( 1 ) error : unexpected ')'"}},
        {"enum E { A }", {"memory( 1 ) warning : cSyntaxChecker::CheckNode : unhandled node type 4"}},
        {"class A { int& r; }", {"memory( 1 ) error : reference 'r' must be initialized"}},
        // nested items, blocks and loop parts are examined, at their own lines
        {"namespace a {\n namespace b {\n  const int c;\n }\n}", {"memory( 3 ) error : const object 'c' must be initialized"}},
        {"void f()\n{\n  { int& r; }\n  for (const int i; ;) { const int k; }\n  while (a) { int& q; }\n}",
         {"memory( 3 ) error : reference 'r' must be initialized",
          "memory( 4 ) error : const object 'i' must be initialized",
          "memory( 4 ) error : const object 'k' must be initialized",
          "memory( 5 ) error : reference 'q' must be initialized"}},
    };
    // An empty expected list means the source must check without any message.
    for (const auto& c : cases) {
        const sParsed parsed = Parse(c.source);
        EXPECT_EQ(parsed.messages, c.messages) << c.source;
    }
}

std::unique_ptr<cSyntaxNode> Node(u32 type, const char* text = "")
{
    return std::make_unique<cSyntaxNode>(type, text, 4);
}

// A function "f" whose body holds the given statement.
std::unique_ptr<cSyntaxNode> Function(std::unique_ptr<cSyntaxNode> statement)
{
    // Children go in fixed slots: slots 0 and 2 stay null, then the return type, the name "f", the
    // argument list and the body block.
    auto declaration = Node(SNT_DECLARATION);
    declaration->AddChild(nullptr);
    declaration->AddChild(Node(SNT_IDENTIFIER, "void"));
    declaration->AddChild(nullptr);
    declaration->AddChild(Node(SNT_IDENTIFIER, "f"));
    declaration->AddChild(Node(SNT_FUNCTION_ARGUMENTS));
    // AddChild returns the new child, so the statement is placed inside the body block. A null
    // statement leaves that block holding an empty node.
    declaration->AddChild(Node(SNT_STATEMENT_BLOCK))->AddChild(std::move(statement));
    return declaration;
}

// Trees the parser never builds still get a clear message.
TEST(SyntaxChecker, MalformedTrees)
{
    // The checker is built from a parser, so an empty text is parsed first. Messages from the
    // checker then go into the list given to ParseText.
    cScriptParser parser;
    cCompileMessages messages;
    parser.ParseText("", messages);
    cSyntaxChecker checker(parser);

    checker.CheckNode(nullptr);
    checker.CheckNode(Function(nullptr).get());
    // A class inside a function body is a statement type the block check does not handle, and the
    // warning names it by type number and line.
    checker.CheckNode(Function(Node(SNT_CLASS, "X")).get());
    auto badClass = Node(SNT_CLASS, "K");
    badClass->AddChild(nullptr);
    badClass->AddChild(nullptr);
    badClass->AddChild(Node(SNT_NUMBER, "1"));
    // This class's null child and its number child give two separate warnings that name the class.
    checker.CheckNode(badClass.get());

    auto loop = Node(SNT_WHILE);
    loop->AddChild(Node(SNT_STATEMENT_BLOCK));
    loop->AddChild(Node(SNT_STATEMENT_BLOCK));
    // A while made of two blocks ends in an error, not a warning.
    checker.CheckNode(Function(std::move(loop)).get());

    std::vector<std::string> texts;
    for (const auto& message : messages.GetMessages())
        texts.push_back(message.text);
    EXPECT_EQ(texts, (tMessages{
                         "memory( 1 ) warning : cSyntaxChecker::CheckNode : NULL-pointer to node",
                         "memory( 1 ) warning : cSyntaxChecker::CheckStatementBlock : trying to check empty node",
                         "memory( 4 ) warning : cSyntaxChecker::CheckStatementBlock : unhandled node type 3, line 4",
                         "memory( 4 ) warning : class 'K' has an empty node",
                         "memory( 4 ) warning : class 'K' has unknown node",
                         "memory( 4 ) error : unhandled node type 29",
                     }));

    // A do node with only one child is treated as an internal fault: CheckNode throws cException
    // instead of adding a message.
    auto shortLoop = Node(SNT_DO);
    shortLoop->AddChild(nullptr);
    try {
        checker.CheckNode(Function(std::move(shortLoop)).get());
        // Reached only if no exception was thrown.
        FAIL() << "no exception";
    } catch (const quorbel::cException& e) {
        EXPECT_STREQ(e.GetMessage(), "internal compiler error, 'do' statement has 1 children");
    }
}

} // namespace
