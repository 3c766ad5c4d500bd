/*
 * Checks the trees the script parser builds, using the fixture's Parse, Show and List helpers.
 * Each test parses a text and compares either the compact prefix form from Show or the indented
 * listing from List, which prints one node per line with its type and token text. Each test also
 * checks the collected messages. Expressions and statements are wrapped in "void f() { ... }" so
 * that FirstStatement can reach the first statement of that function body. Child slots of a node
 * keep fixed positions, and an empty slot lists as "null".
 */
#include <gtest/gtest.h>

#include "parser_fixture.h"

using namespace parsertest;
using namespace quorbel::script;
using quorbel::u32;

namespace {

// One expression case: the statement text and the prefix form Show must print for it.
struct sExpressionCase
{
    const char* source;
    const char* tree;
};

// Binary operators of one priority group to the left, assignments to the
// right, prefix operators bind tighter than binary ones.
TEST(ScriptParserTree, ExpressionPrecedenceAndGrouping)
{
    // In Show's form, binary nodes print as "(op left right)", prefix operators print with no
    // space, as "(-a)", and calls print as name(args). Char and boolean literals print with a
    // "lit:" prefix. "a | b ^ c & d" groups strictly left to right, so "|", "^" and "&" share one
    // priority group here, while "==" binds tighter than "&" and "<", ">=" bind tighter than "==".
    const sExpressionCase cases[] = {
        {"a - b - c", "(- (- a b) c)"},
        {"10 - 4 - 3", "(- (- 10 4) 3)"},
        {"a / b * c", "(* (/ a b) c)"},
        {"a = b = c", "(= a (= b c))"},
        {"a += b -= c", "(+= a (-= b c))"},
        {"a = b + c * d", "(= a (+ b (* c d)))"},
        {"(a + b) * c", "(* (+ a b) c)"},
        {"!a && b", "(&& (!a) b)"},
        {"-a + b", "(+ (-a) b)"},
        {"-a * b", "(* (-a) b)"},
        {"- -a", "(-(-a))"},
        {"a || b && c", "(|| a (&& b c))"},
        {"x = a & b == c", "(= x (& a (== b c)))"},
        {"a < b == c >= d", "(== (< a b) (>= c d))"},
        {"a | b ^ c & d", "(& (^ (| a b) c) d)"},
        {"a.b.c", "(. (. a b) c)"},
        {"p->x = 1", "(= (-> p x) 1)"},
        {"a::b::c = 2", "(= (:: (:: a b) c) 2)"},
        {"::g = 1", "(= (::g) 1)"},
        {"++a.b", "(++(. a b))"},
        {"x = f(a, b + 1) * 2", "(= x (* f(a, (+ b 1)) 2))"},
        {"o.m(1)", "(. o m(1))"},
        {"t = typeof(x)", "(= t typeof(x))"},
        {"s = \"text\"", "(= s \"text\")"},
        {"c = 'q'", "(= c lit:q)"},
        {"b = true || false", "(= b (|| lit:true lit:false))"},
        {"v = 1.5 + 2", "(= v (+ 1.5 2))"},
    };
    for (const auto& c : cases) {
        // The source has no semicolon of its own, so one is appended before the closing brace.
        const sParsed parsed = Parse(std::string("void f() { ") + c.source + "; }");
        EXPECT_TRUE(parsed.messages.empty()) << c.source << ": " << parsed.messages.front();
        EXPECT_EQ(Show(FirstStatement(parsed)), c.tree) << c.source;
    }
}

TEST(ScriptParserTree, LiteralKinds)
{
    // Five global declarations become root children 0 to 4, and child 5 of a declaration holds its
    // initializer.
    const sParsed parsed = Parse("int a = 7; float b = 2.5; string s = \"x\"; char c = 'y'; bool t = false;");
    ASSERT_TRUE(parsed.messages.empty());
    // Ints and floats share SNT_NUMBER, and chars and booleans share SNT_LITERAL. Token flags and
    // token type tell them apart, as the next two checks show.
    const u32 expected[] = {SNT_NUMBER, SNT_NUMBER, SNT_STRING, SNT_LITERAL, SNT_LITERAL};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(parsed.root->GetChild(i)->GetChild(5)->GetType(), expected[i]) << i;
    EXPECT_EQ(parsed.root->GetChild(1)->GetChild(5)->GetTokenFlags(), 2u); // float form
    EXPECT_EQ(parsed.root->GetChild(4)->GetChild(5)->GetTokenType(), quorbel::TOKEN_BOOLEAN);
}

TEST(ScriptParserTree, ListingOfDeclarations)
{
    // A declaration lists, in order, the const token, type, reference token, name, argument list
    // and initializer. Each further declarator after a comma adds four more slots: reference,
    // name, arguments and initializer. That is why "s" sits at child 7 with nulls around it.
    const sParsed parsed = Parse("const int& r = x, s;\na::T v;");
    EXPECT_EQ(parsed.root->List(),
              "SNT_SCRIPT\n"
              "  SNT_DECLARATION\n"
              "    SNT_TOKEN\t'const'\n"
              "    SNT_IDENTIFIER\t'int'\n"
              "    SNT_TOKEN\t'&'\n"
              "    SNT_IDENTIFIER\t'r'\n"
              "    null\n"
              "    SNT_IDENTIFIER\t'x'\n"
              "    null\n"
              "    SNT_IDENTIFIER\t's'\n"
              "    null\n"
              "    null\n"
              "  SNT_DECLARATION\n"
              "    null\n"
              "    SNT_OPERATOR\t'::'\n"
              "      SNT_IDENTIFIER\t'a'\n"
              "      SNT_IDENTIFIER\t'T'\n"
              "    null\n"
              "    SNT_IDENTIFIER\t'v'\n"
              "    null\n"
              "    null\n");
    // s is const and has no initializer
    EXPECT_EQ(parsed.messages, std::vector<std::string>{"memory( 1 ) error : const object 's' must be initialized"});
}

TEST(ScriptParserTree, ListingOfFunctionWithArguments)
{
    // Each function argument takes four slots: const token, type, reference token and name. The
    // unnamed "int" leaves its name slot null and yields the error, yet the tree is still
    // complete. Argument types list as SNT_TYPE, while the return type of a declaration lists as
    // SNT_IDENTIFIER or a "::" operator.
    const sParsed parsed = Parse("a::T f(int, const float& w) { return w; }");
    EXPECT_EQ(parsed.root->List(),
              "SNT_SCRIPT\n"
              "  SNT_DECLARATION\n"
              "    null\n"
              "    SNT_OPERATOR\t'::'\n"
              "      SNT_IDENTIFIER\t'a'\n"
              "      SNT_IDENTIFIER\t'T'\n"
              "    null\n"
              "    SNT_IDENTIFIER\t'f'\n"
              "    SNT_FUNCTION_ARGUMENTS\n"
              "      null\n"
              "      SNT_TYPE\t'int'\n"
              "      null\n"
              "      null\n"
              "      SNT_TOKEN\t'const'\n"
              "      SNT_TYPE\t'float'\n"
              "      SNT_TOKEN\t'&'\n"
              "      SNT_IDENTIFIER\t'w'\n"
              "    SNT_STATEMENT_BLOCK\n"
              "      SNT_RETURN\n"
              "        SNT_IDENTIFIER\t'w'\n");
    EXPECT_EQ(parsed.messages,
              std::vector<std::string>{"memory( 1 ) error : argument name expected in function definition"});
}

// Inside a block a statement is a declaration when a (scoped) word is
// followed by a word or "&"; otherwise an expression or a call.
TEST(ScriptParserTree, DeclarationsAgainstExpressions)
{
    struct sCase
    {
        const char* statement;
        u32 type;
    };
    // "x = y & z" and "a::b = 1" are expressions because the (scoped) word is followed by "=".
    // "int& r" is a declaration because "int" is followed by "&".
    const sCase cases[] = {
        {"int x;", SNT_DECLARATION},
        {"int& r = x;", SNT_DECLARATION},
        {"const int c = 1;", SNT_DECLARATION},
        {"a::b::T v;", SNT_DECLARATION},
        {"x = y & z;", SNT_OPERATOR},
        {"a::b = 1;", SNT_OPERATOR},
        {"f(1, 2);", SNT_FUNCTION_CALL},
        {"-x;", SNT_PRE_OPERATOR},
        {"x;", SNT_IDENTIFIER},
    };
    for (const auto& c : cases) {
        const sParsed parsed = Parse(std::string("void f() { ") + c.statement + " }");
        EXPECT_TRUE(parsed.messages.empty()) << c.statement << ": " << parsed.messages.front();
        const cSyntaxNode* statement = FirstStatement(parsed);
        ASSERT_NE(statement, nullptr) << c.statement;
        EXPECT_EQ(statement->GetType(), c.type) << c.statement;
    }

    // Here the first "&" fills the reference slot, child 2, and the second "&" is a binary
    // operator inside the initializer in child 5.
    const sParsed reference = Parse("void f() { int& r = x & y; }");
    const cSyntaxNode* declaration = FirstStatement(reference);
    ASSERT_NE(declaration->GetChild(2), nullptr);
    EXPECT_EQ(declaration->GetChild(2)->GetText(), "&");
    EXPECT_EQ(Show(declaration->GetChild(1)), "int");
    EXPECT_EQ(Show(declaration->GetChild(5)), "(& x y)");
}

TEST(ScriptParserTree, ForIfWhileDo)
{
    const sParsed parsed = Parse(
        "void f() {\n"
        "  for (;;) x = 1;\n"
        "  for (int i = 0; i < 3; ++i) { }\n"
        "  if (a) b = 1; else b = 2;\n"
        "  if (a) ;\n"
        "  while (a) a = a - 1;\n"
        "  do a = 1; while (a);\n"
        "}");
    EXPECT_TRUE(parsed.messages.empty()) << parsed.messages.front();
    // The body of f is child 5 of the first root declaration.
    const cSyntaxNode* body = parsed.root->GetChild(0)->GetChild(5);
    // List(1) indents by one level. A for node has four slots: init, condition, step and body,
    // with each missing part shown as null. An if node holds its condition, an SNT_THEN and an
    // SNT_ELSE, and the else is null when absent; a lone ";" makes the THEN child null. A while
    // node puts the condition before the body, a do node puts it after.
    EXPECT_EQ(body->List(1),
              "  SNT_STATEMENT_BLOCK\n"
              "    SNT_FOR\n"
              "      null\n"
              "      null\n"
              "      null\n"
              "      SNT_OPERATOR\t'='\n"
              "        SNT_IDENTIFIER\t'x'\n"
              "        SNT_NUMBER\t'1'\n"
              "    SNT_FOR\n"
              "      SNT_DECLARATION\n"
              "        null\n"
              "        SNT_IDENTIFIER\t'int'\n"
              "        null\n"
              "        SNT_IDENTIFIER\t'i'\n"
              "        null\n"
              "        SNT_NUMBER\t'0'\n"
              "      SNT_OPERATOR\t'<'\n"
              "        SNT_IDENTIFIER\t'i'\n"
              "        SNT_NUMBER\t'3'\n"
              "      SNT_PRE_OPERATOR\n"
              "        SNT_IDENTIFIER\t'i'\n"
              "      SNT_STATEMENT_BLOCK\n"
              "    SNT_IF\n"
              "      SNT_IDENTIFIER\t'a'\n"
              "      SNT_THEN\n"
              "        SNT_OPERATOR\t'='\n"
              "          SNT_IDENTIFIER\t'b'\n"
              "          SNT_NUMBER\t'1'\n"
              "      SNT_ELSE\n"
              "        SNT_OPERATOR\t'='\n"
              "          SNT_IDENTIFIER\t'b'\n"
              "          SNT_NUMBER\t'2'\n"
              "    SNT_IF\n"
              "      SNT_IDENTIFIER\t'a'\n"
              "      SNT_THEN\n"
              "        null\n"
              "      null\n"
              "    SNT_WHILE\n"
              "      SNT_IDENTIFIER\t'a'\n"
              "      SNT_OPERATOR\t'='\n"
              "        SNT_IDENTIFIER\t'a'\n"
              "        SNT_OPERATOR\t'-'\n"
              "          SNT_IDENTIFIER\t'a'\n"
              "          SNT_NUMBER\t'1'\n"
              "    SNT_DO\n"
              "      SNT_OPERATOR\t'='\n"
              "        SNT_IDENTIFIER\t'a'\n"
              "        SNT_NUMBER\t'1'\n"
              "      SNT_IDENTIFIER\t'a'\n");
}

TEST(ScriptParserTree, NamespacesClassesAndEnums)
{
    // Class D and the enum have no closing semicolon and are accepted, while the "};" after class
    // A draws a warning.
    const sParsed parsed = Parse(
        "namespace ui {\n"
        "  class A : B, n::C {\n"
        "    int x;\n"
        "    void M() { }\n"
        "  };\n"
        "  class D { }\n"
        "}\n"
        "enum E { one, two = 2 }\n");
    // A class lists its base types first, as SNT_TYPE with the qualified text kept whole as
    // 'n::C', then its members. An empty class has a single null child. The enum lists each value
    // as a name followed by its value slot, which is null when no value is given.
    EXPECT_EQ(parsed.root->List(),
              "SNT_SCRIPT\n"
              "  SNT_NAMESPACE\t'ui'\n"
              "    SNT_CLASS\t'A'\n"
              "      SNT_TYPE\t'B'\n"
              "      SNT_TYPE\t'n::C'\n"
              "      SNT_DECLARATION\n"
              "        null\n"
              "        SNT_IDENTIFIER\t'int'\n"
              "        null\n"
              "        SNT_IDENTIFIER\t'x'\n"
              "        null\n"
              "        null\n"
              "      SNT_DECLARATION\n"
              "        null\n"
              "        SNT_IDENTIFIER\t'void'\n"
              "        null\n"
              "        SNT_IDENTIFIER\t'M'\n"
              "        SNT_FUNCTION_ARGUMENTS\n"
              "        SNT_STATEMENT_BLOCK\n"
              "    SNT_CLASS\t'D'\n"
              "      null\n"
              "  SNT_ENUM\n"
              "    SNT_IDENTIFIER\t'one'\n"
              "    null\n"
              "    SNT_IDENTIFIER\t'two'\n"
              "    SNT_NUMBER\t'2'\n");
    // The enum's name is not shown in the listing but is kept as the node's text.
    EXPECT_EQ(parsed.root->GetChild(1)->GetText(), "E");
    // Messages carry the source line in parentheses. The second warning comes from the syntax
    // checker on the enum's line.
    EXPECT_EQ(parsed.messages, (std::vector<std::string>{
                                   "memory( 5 ) warning : redundant semicolon",
                                   "memory( 8 ) warning : cSyntaxChecker::CheckNode : unhandled node type 4",
                               }));
    // Warnings alone leave the error flag unset.
    EXPECT_FALSE(parsed.error);
}

TEST(ScriptParserTree, NodesKnowParentLineAndToken)
{
    const sParsed parsed = Parse("int a;\n\nint b = c + d;");
    const cSyntaxNode* declaration = parsed.root->GetChild(1);
    const cSyntaxNode* sum = declaration->GetChild(5);
    EXPECT_EQ(sum->GetLine(), 3u);
    EXPECT_EQ(sum->GetParent(), declaration);
    // Top-level declarations point back at the root node owned by the parse result.
    EXPECT_EQ(declaration->GetParent(), parsed.root.get());
    EXPECT_EQ(sum->GetChild(1)->GetText(), "d");
    // The position is a 0-based character offset in the whole text: "int a;" and two newlines take
    // 8 characters, and "d" sits 12 further on, at 20.
    EXPECT_EQ(sum->GetChild(1)->GetTokenPosition(), 20u);
    EXPECT_EQ(GetSyntaxNodeTypeName(SNT_CLASS_DEFINITION), std::string("SNT_CLASS_DEFINITION"));
    // A value outside the known node types maps to "SNT_UNKNOWN".
    EXPECT_EQ(GetSyntaxNodeTypeName(99), std::string("SNT_UNKNOWN"));
}

} // namespace
