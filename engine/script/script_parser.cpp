/*
 * Turns script text into a cSyntaxNode tree. The tokenizer in m_parser yields tokens, recursive
 * descent reads items, statements and expressions, and a priority-climbing loop builds operator
 * nodes. Each top-level item goes to the syntax checker as soon as it is read. Faults in the text
 * never throw out of Parse: they become messages, the offending token is taken as read or stepped
 * over, and parsing goes on. m_reportedAt with SkipIfStuck and SkipReportedCloser keeps
 * repetitions from looping or reporting one closer twice. Lookahead saves and restores all reading
 * state, and a depth count stops the parse before deep nesting exhausts the stack.
 */
#include "script/script_parser.h"

#include <cstdarg>
#include <utility>

#include "core/exception.h"
#include "core/tokenizer.h"
#include "script/compile_messages.h"
#include "script/syntax_checker.h"

namespace quorbel::script {

namespace {

// Given to the tokenizer in the constructor; several-character operators such as "+=" and "::" are
// listed with the single characters.
const char* const kDelimiters =
    "= + - * / += -= *= /= < > <= >= && || == != ++ -- ! , ; ( ) { } [ ] :: : . -> & | ^";

const char* const kReservedWords[] = {
    "void",  "bool",     "char",   "int",    "float",     "function", "string",
    "type",  "do",       "while",  "for",    "break",     "continue", "return",
    "if",    "else",     "typedef", "const", "namespace", "class",    "private",
    "public", "protected", "virtual", "typeof",
};

// Tokens that end a construct: ParsePrimary leaves them in place as a leaf, and SkipReportedCloser
// steps over one left after a report.
const char* const kClosers[] = {";", ")", "}", "]", ","};

// "::" as a prefix starts a path from the top scope.
const char* const kPrefixOperators[] = {"-", "++", "--", "!", "::"};

// Only these continue an expression in ParseExpression; each needs an entry in kPriorities, or
// GetOperatorPriority throws.
const char* const kInfixOperators[] = {
    "=", "+=", "-=", "*=", "/=", "==", "!=", "||", "&&", "<", "<=", ">",
    ">=", "+", "-", "*", "/", "::", ".", "->", "&", "^", "|",
};

struct sPriority
{
    const char* op;
    int priority;
};

// A higher number binds tighter: in a + b * c, "*" (7) outranks "+" (6), so b * c is grouped
// first.
const sPriority kPriorities[] = {
    {"=", 0},  {"+=", 0}, {"-=", 0},     {"*=", 0},     {"/=", 0},    {"||", 1},
    {"&&", 2}, {"&", 3},  {"^", 3},      {"|", 3},      {"==", 4},    {"!=", 4},
    {"<", 5},  {"<=", 5}, {">", 5},      {">=", 5},     {"+", 6},     {"-", 6},
    {"*", 7},  {"/", 7},  {"!", 8},      {"int", 9},    {"string", 9}, {"float", 9},
    {"++", 10}, {"--", 10}, {".", 11},   {"->", 11},    {"::", 12},
};

// The one priority whose right operand is read at the same level, which makes assignments group to
// the right.
constexpr int kAssignmentPriority = 0;
// The priority of "::": ParseExpression(12) takes only "::" chains and stops at "." and "->" (11)
// as at any other operator.
constexpr int kScopePriority = 12;
// Deeper nesting than this stops the parse instead of the stack.
constexpr int kMaxDepth = 200;

// A linear search comparing the text to each entry.
template <size_t N>
bool Contains(const char* const (&table)[N], const std::string& text)
{
    for (const char* entry : table)
        if (text == entry)
            return true;
    return false;
}

// A token's text as messages quote it: a string that spans lines is shown
// with its line breaks escaped, so that each message stays on one line.
std::string Shown(const std::string& text)
{
    std::string shown;
    for (char c : text) {
        if (c == '\n')
            shown += "\\n";
        else if (c == '\r')
            shown += "\\r";
        else
            shown += c;
    }
    return shown;
}

// Prefix "-" binds like "!", tighter than every binary operator.
int GetPrefixPriority(const std::string& op)
{
    // Example: in -x * y the operand is read at priority 8, which stops before "*" (7), giving
    // (-x) * y.
    return cScriptParser::GetOperatorPriority(op == "-" ? "!" : op);
}

} // namespace

// Counts one level of nesting while it lives.
class cScriptParser::cDepthGuard
{
public:
    // The count rises even when Enter then fails; the destructor lowers it on every return path.
    explicit cDepthGuard(cScriptParser& parser) : m_parser(parser) { ++m_parser.m_depth; }
    ~cDepthGuard() { --m_parser.m_depth; }
    cDepthGuard(const cDepthGuard&) = delete;
    cDepthGuard& operator=(const cDepthGuard&) = delete;

    // False (after stopping the parse) when the nesting is too deep.
    bool Enter() { return m_parser.EnterNesting(); }

private:
    cScriptParser& m_parser;
};

// Reads ahead and gives the tokens back when it ends.
class cScriptParser::cLookahead
{
public:
    // Copies the parser's own reading state and has the tokenizer save its state, so every token
    // read ahead is read again once the lookahead ends.
    explicit cLookahead(cScriptParser& parser)
        : m_parser(parser),
          m_previous(parser.m_previous),
          m_hasPrevious(parser.m_hasPrevious),
          m_ended(parser.m_ended),
          m_tokensRead(parser.m_tokensRead)
    {
        m_parser.m_parser.SaveState();
        // While this is nonzero, Next reports no tokenizer fault; the real read reaches it later
        // and reports it then.
        ++m_parser.m_lookahead;
    }
    ~cLookahead()
    {
        --m_parser.m_lookahead;
        // The tokenizer goes back first, then the parser fields copied in the constructor.
        m_parser.m_parser.RestoreState();
        m_parser.m_previous = std::move(m_previous);
        m_parser.m_hasPrevious = m_hasPrevious;
        m_parser.m_ended = m_ended;
        m_parser.m_tokensRead = m_tokensRead;
    }
    cLookahead(const cLookahead&) = delete;
    cLookahead& operator=(const cLookahead&) = delete;

private:
    cScriptParser& m_parser;
    sToken m_previous;
    bool m_hasPrevious;
    bool m_ended;
    u64 m_tokensRead;
};

cScriptParser::cScriptParser()
    : m_checker(std::make_unique<cSyntaxChecker>(*this))
{
    m_parser.AddDelimiter(kDelimiters);
}

cScriptParser::~cScriptParser() = default;

bool cScriptParser::IsReservedWord(const std::string& word)
{
    return Contains(kReservedWords, word);
}

int cScriptParser::GetOperatorPriority(const std::string& op)
{
    for (const sPriority& entry : kPriorities)
        if (op == entry.op)
            return entry.priority;
    // Reached only for an operator missing from kPriorities; this is an internal fault, not a
    // source fault.
    ThrowException("cScriptParser::GetOperatorPriority : '%s' isn't a valid operator", op.c_str());
}

std::unique_ptr<cSyntaxNode> cScriptParser::ParseFile(const std::string& fileName, cCompileMessages& messages)
{
    std::string text;
    try {
        cTokenizer loader;
        loader.LoadFile(fileName.c_str());
        text = loader.GetText();
    } catch (const cException& e) {
        Begin(std::string(), fileName, messages);
        Error(0, "%s", e.GetMessage());
        return std::make_unique<cSyntaxNode>(SNT_SCRIPT, std::string(), 0);
    }
    return Parse(text, fileName, messages);
}

std::unique_ptr<cSyntaxNode> cScriptParser::ParseText(const std::string& text, cCompileMessages& messages)
{
    // Messages for text parsed this way name their source "memory".
    return Parse(text, "memory", messages);
}

std::unique_ptr<cSyntaxNode> cScriptParser::Parse(const std::string& text, const std::string& sourceName,
                                                   cCompileMessages& messages)
{
    // Begin resets all reading state, so one parser can read several texts in turn.
    Begin(text, sourceName, messages);
    auto root = std::make_unique<cSyntaxNode>(SNT_SCRIPT, std::string(), 1);
    while (!AtEnd()) {
        // No closer is kept at the top level, so a stray "}" reported at the end of the previous
        // item is stepped over here.
        SkipReportedCloser(nullptr);
        if (AtEnd())
            break;
        const u64 start = m_tokensRead;
        // Each item is checked as soon as it is read, before the next item is parsed.
        cSyntaxNode* item = root->AddChild(ParseItem());
        m_checker->CheckNode(item);
        // An item that read no token steps over its first token, so the loop always moves on.
        SkipIfStuck(start);
    }
    return root;
}

void cScriptParser::Begin(const std::string& text, const std::string& sourceName, cCompileMessages& messages)
{
    m_messages = &messages;
    m_sourceName = sourceName;
    m_previous = sToken();
    m_hasPrevious = false;
    m_error = false;
    m_ended = false;
    m_endReported = false;
    m_lookahead = 0;
    m_depth = 0;
    m_tokensRead = 0;
    // No token count matches this, so SkipReportedCloser does nothing until a report sets
    // m_reportedAt.
    m_reportedAt = ~u64(0);
    try {
        m_parser.SetSource(text, sourceName.c_str());
    } catch (const cException& e) {
        // The first token could not be read (unclosed comment or string).
        m_ended = true;
        m_endReported = true;
        m_error = true;
        messages.AddFormatted(GetCurrentLine(), true, e.GetMessage());
    }
}

u32 cScriptParser::GetCurrentLine() const
{
    return Token().line;
}

// m_error is set even when no message list is attached.
void cScriptParser::Error(u32 line, const char* format, ...)
{
    m_error = true;
    if (!m_messages)
        return;
    va_list args;
    va_start(args, format);
    m_messages->AddV(m_sourceName.c_str(), line, true, format, args);
    va_end(args);
}

void cScriptParser::Warning(u32 line, const char* format, ...)
{
    if (!m_messages)
        return;
    va_list args;
    va_start(args, format);
    m_messages->AddV(m_sourceName.c_str(), line, false, format, args);
    va_end(args);
}

// ---------------------------------------------------------------- tokens

bool cScriptParser::AtEnd() const
{
    // m_ended also covers a tokenizer fault or a stopped parse, when the tokenizer may still hold
    // text.
    return m_ended || m_parser.IsEnd();
}

bool cScriptParser::TokenIs(const char* text) const
{
    if (AtEnd())
        return false;
    const sToken& token = Token();
    // Only separators and words match, so a string literal whose text is "if" is never taken for
    // the keyword.
    return (token.kind == TOKEN_SEPARATOR || token.kind == TOKEN_WORD) && token.text == text;
}

bool cScriptParser::TokenIsWord() const
{
    return !AtEnd() && Token().kind == TOKEN_WORD;
}

bool cScriptParser::TokenIsInfixOperator() const
{
    return !AtEnd() && Token().kind == TOKEN_SEPARATOR && Contains(kInfixOperators, Token().text);
}

bool cScriptParser::TokenIsPrefixOperator() const
{
    return !AtEnd() && Token().kind == TOKEN_SEPARATOR && Contains(kPrefixOperators, Token().text);
}

// At the end nothing changes, m_tokensRead included; m_previous keeps the last token read for
// messages.
void cScriptParser::Next()
{
    if (AtEnd())
        return;
    m_previous = Token();
    m_hasPrevious = true;
    ++m_tokensRead;
    try {
        m_parser.NextToken();
    } catch (const cException& e) {
        // An unclosed comment, string or character literal ends the text.
        m_ended = true;
        // A fault met during a lookahead is left for the real read, since the lookahead's end
        // restores m_ended to false.
        if (m_lookahead == 0) {
            m_endReported = true;
            m_error = true;
            m_messages->AddFormatted(GetCurrentLine(), true, e.GetMessage());
        }
    }
}

bool cScriptParser::Accept(const char* text)
{
    if (!TokenIs(text))
        return false;
    Next();
    return true;
}

// At the end the missing token is reported once. On a mismatch nothing is read. Example: in { x =
// 1 } the "}" is reported as found where ";" was expected; the block then keeps it as its own
// closer.
void cScriptParser::Expect(const char* text)
{
    if (AtEnd()) {
        ReportEnd(text);
        return;
    }
    if (TokenIs(text)) {
        Next();
        return;
    }
    // Taken as read: parsing goes on at the current token.
    if (m_hasPrevious)
        Error(GetCurrentLine(), "expected '%s' after '%s' found '%s'", text, Shown(m_previous.text).c_str(),
              Shown(Token().text).c_str());
    else
        Error(GetCurrentLine(), "expected '%s' found '%s'", text, Shown(Token().text).c_str());
    // Marks the report at the current token count, so SkipReportedCloser can tell the token was
    // already reported.
    m_reportedAt = m_tokensRead;
}

bool cScriptParser::More(const char* closer) const
{
    // False at the end, so every loop over a repetition ends with the text.
    return !AtEnd() && !TokenIs(closer);
}

void cScriptParser::ReportEnd(const char* expected)
{
    // The end of the text is reported at most once per parse.
    if (m_endReported)
        return;
    m_endReported = true;
    if (expected)
        Error(GetCurrentLine(), "unexpected end of file, '%s' expected", expected);
    else
        Error(GetCurrentLine(), "unexpected end of file");
}

// A repetition whose round read nothing steps over the offending token
// (already reported) so that it cannot loop.
void cScriptParser::SkipIfStuck(u64 start)
{
    // Example: an item that stops at a reported "]" without reading it would otherwise be read
    // again from the same place forever.
    if (m_tokensRead == start)
        Next();
}

// A closing token that a construct left in place after reporting it is
// stepped over before the next round of a repetition, instead of being
// read, and reported, again as a statement of its own; the repetition's own
// closer (kept) stays.
void cScriptParser::SkipReportedCloser(const char* kept)
{
    // Acts only on a separator when no token has been read since the report.
    if (AtEnd() || m_reportedAt != m_tokensRead || Token().kind != TOKEN_SEPARATOR)
        return;
    if (Contains(kClosers, Token().text) && !(kept && Token().text == kept))
        Next();
}

bool cScriptParser::NextTokenIs(const char* text)
{
    // A peek of one token; the lookahead's destructor puts the current token back.
    cLookahead lookahead(*this);
    Next();
    return TokenIs(text);
}

// "const", or a word (a::b::c allowed) followed by a word or "&".
bool cScriptParser::StartsDeclaration()
{
    // Example: "a::b c" and "int& r" start a declaration; "a = 1" and "a::" do not.
    if (TokenIs("const"))
        return true;
    if (!TokenIsWord())
        return false;
    cLookahead lookahead(*this);
    Next();
    while (TokenIs("::")) {
        Next();
        if (!TokenIsWord())
            return false;
        Next();
    }
    return TokenIsWord() || TokenIs("&");
}

bool cScriptParser::EnterNesting()
{
    // The count is checked after the guard raised it, so a depth of 201 stops the parse.
    if (m_depth <= kMaxDepth)
        return true;
    // Reported once: after the stop, m_ended makes AtEnd true and every loop winds down.
    if (!m_ended) {
        Error(GetCurrentLine(), "nesting too deep, parsing stopped");
        m_ended = true;
        m_endReported = true;
    }
    return false;
}

cScriptParser::tNode cScriptParser::TakeToken(u32 type)
{
    // The node copies the current token's kind, text and line before the token is read.
    auto node = std::make_unique<cSyntaxNode>(type, Token());
    Next();
    return node;
}

cScriptParser::tNode cScriptParser::TakeOptional(const char* text)
{
    // A null child keeps each child at a fixed position when the word is absent.
    return TokenIs(text) ? TakeToken(SNT_TOKEN) : nullptr;
}

// ---------------------------------------------------------------- items

cScriptParser::tNode cScriptParser::ParseItem()
{
    cDepthGuard guard(*this);
    if (!guard.Enter())
        return nullptr;
    if (TokenIs("namespace"))
        return ParseNamespace();
    if (TokenIs("class"))
        return ParseClass();
    if (TokenIs("enum"))
        return ParseEnum();
    return ParseDeclaration();
}

cScriptParser::tNode cScriptParser::ParseNamespace()
{
    auto node = std::make_unique<cSyntaxNode>(SNT_NAMESPACE, Token());
    Next();
    node->SetText(ReadName());
    Expect("{");
    while (More("}")) {
        const u64 start = m_tokensRead;
        node->AddChild(ParseItem());
        SkipIfStuck(start);
        SkipReportedCloser("}");
    }
    Expect("}");
    return node;
}

cScriptParser::tNode cScriptParser::ParseClass()
{
    auto node = std::make_unique<cSyntaxNode>(SNT_CLASS, Token());
    Next();
    node->SetText(ReadName());
    if (Accept(":")) {
        do
            node->AddChild(ParseTypeName());
        while (Accept(","));
    } else {
        // A null child stands for "no bases", so the member declarations always follow the name's
        // base list.
        node->AddChild(nullptr);
    }
    Expect("{");
    while (More("}")) {
        const u64 start = m_tokensRead;
        node->AddChild(ParseDeclaration());
        SkipIfStuck(start);
        SkipReportedCloser("}");
    }
    Expect("}");
    // A ";" after the closing brace is accepted with a warning.
    if (TokenIs(";")) {
        Warning(GetCurrentLine(), "redundant semicolon");
        Next();
    }
    return node;
}

cScriptParser::tNode cScriptParser::ParseEnum()
{
    auto node = std::make_unique<cSyntaxNode>(SNT_ENUM, Token());
    Next();
    node->SetText(ReadName());
    Expect("{");
    // The children come in pairs: a name, then its value expression or null. At least one name is
    // read, so an empty brace pair is reported as a missing name.
    do {
        node->AddChild(ParseName());
        node->AddChild(Accept("=") ? ParseExpression(0) : nullptr);
    } while (Accept(","));
    Expect("}");
    return node;
}

// Children: const, type, &, name, arguments, body or initializer; then
// &, name, arguments, initializer for each further name.
cScriptParser::tNode cScriptParser::ParseDeclaration()
{
    // The node takes the line of the declaration's first token.
    auto node = std::make_unique<cSyntaxNode>(SNT_DECLARATION, Token());
    node->AddChild(TakeOptional("const"));
    // Read at the priority of "::": a::b is a type, "&" and "=" end it.
    node->AddChild(ParseExpression(kScopePriority));
    node->AddChild(TakeOptional("&"));
    node->AddChild(ParseName());
    // A function with a body ends the declaration here, with no ";" after it.
    if (ParseDeclarator(*node, true))
        return node;
    // Each further name adds four children. Example: int a, &b = c; gives const null, int, null,
    // a, null, null, then &, b, null, c.
    while (Accept(",")) {
        node->AddChild(TakeOptional("&"));
        node->AddChild(ParseName());
        if (ParseDeclarator(*node, false))
            return node;
    }
    Expect(";");
    return node;
}

// Arguments and body or initializer of one declared name; true when a
// function body ended the declaration.
bool cScriptParser::ParseDeclarator(cSyntaxNode& declaration, bool first)
{
    tNode arguments;
    if (TokenIs("(")) {
        arguments = ParseArguments();
        if (TokenIs("{")) {
            // A later name with a body is still read as a function after the report, so parsing
            // stays in step.
            if (!first)
                Error(GetCurrentLine(), "unexpected function definition");
            declaration.AddChild(std::move(arguments));
            declaration.AddChild(ParseBlock());
            return true;
        }
    }
    // The argument list of a prototype is kept; it is null when no "(" follows the name.
    declaration.AddChild(std::move(arguments));
    declaration.AddChild(Accept("=") ? ParseExpression(0) : nullptr);
    return false;
}

// Four children an argument: const, type, &, name (each may be null but the type).
cScriptParser::tNode cScriptParser::ParseArguments()
{
    auto node = std::make_unique<cSyntaxNode>(SNT_FUNCTION_ARGUMENTS, Token());
    Expect("(");
    if (More(")")) {
        do {
            node->AddChild(TakeOptional("const"));
            node->AddChild(ParseTypeName());
            node->AddChild(TakeOptional("&"));
            // The name of an argument may be left out.
            node->AddChild(TokenIsWord() ? TakeToken(SNT_IDENTIFIER) : nullptr);
        } while (Accept(","));
    }
    Expect(")");
    return node;
}

// A type name, a::b allowed; the text is empty when no name stands there.
cScriptParser::tNode cScriptParser::ParseTypeName()
{
    auto node = std::make_unique<cSyntaxNode>(SNT_TYPE, Token());
    std::string name = ReadName();
    // Example: "a::b::c" becomes one name. If no name follows a "::", ReadName reports it and the
    // name read so far stays.
    while (!name.empty() && TokenIs("::")) {
        Next();
        const std::string part = ReadName();
        if (part.empty())
            break;
        name += "::" + part;
    }
    node->SetText(name);
    return node;
}

std::string cScriptParser::ReadName()
{
    if (TokenIsWord()) {
        std::string name = Token().text;
        Next();
        return name;
    }
    if (AtEnd())
        ReportEnd(nullptr);
    else if (m_hasPrevious)
        Error(GetCurrentLine(), "expected name after '%s' found '%s'", Shown(m_previous.text).c_str(),
              Shown(Token().text).c_str());
    else
        Error(GetCurrentLine(), "expected name found '%s'", Shown(Token().text).c_str());
    // On failure nothing is read; the report is marked so that SkipReportedCloser can step over
    // the token.
    m_reportedAt = m_tokensRead;
    return std::string();
}

cScriptParser::tNode cScriptParser::ParseName()
{
    if (TokenIsWord())
        return TakeToken(SNT_IDENTIFIER);
    // Called only for its report; the result is null.
    ReadName();
    return nullptr;
}

// ---------------------------------------------------------------- statements

cScriptParser::tNode cScriptParser::ParseBlock()
{
    auto node = std::make_unique<cSyntaxNode>(SNT_STATEMENT_BLOCK, Token());
    Expect("{");
    while (More("}")) {
        const u64 start = m_tokensRead;
        tNode statement = ParseStatement();
        // A null statement, from a ";" or a stopped parse, adds no child.
        if (statement)
            node->AddChild(std::move(statement));
        SkipIfStuck(start);
        SkipReportedCloser("}");
    }
    Expect("}");
    return node;
}

// Null for an empty statement.
cScriptParser::tNode cScriptParser::ParseStatement()
{
    cDepthGuard guard(*this);
    if (!guard.Enter())
        return nullptr;
    if (TokenIs("{"))
        return ParseBlock();
    if (Accept(";"))
        return nullptr;
    if (TokenIs("if"))
        return ParseIf();
    if (TokenIs("while"))
        return ParseWhile();
    if (TokenIs("do"))
        return ParseDo();
    if (TokenIs("for"))
        return ParseFor();
    if (TokenIs("return")) {
        auto node = TakeToken(SNT_RETURN);
        // "return;" gets a null child.
        node->AddChild(TokenIs(";") ? nullptr : ParseExpression(0));
        Expect(";");
        return node;
    }
    if (TokenIs("break"))
        return ParseJump(SNT_BREAK);
    if (TokenIs("continue"))
        return ParseJump(SNT_CONTINUE);
    // A word followed by "(" is read as a call statement before any declaration test.
    if (TokenIsWord() && NextTokenIs("(")) {
        tNode call = ParseFunctionCall();
        Expect(";");
        return call;
    }
    if (StartsDeclaration())
        return ParseDeclaration();
    tNode expression = ParseExpression(0);
    Expect(";");
    return expression;
}

cScriptParser::tNode cScriptParser::ParseIf()
{
    // Children: the condition, a then-node wrapping the statement, and an else-node or null.
    auto node = TakeToken(SNT_IF);
    node->AddChild(ParseParenthesised());

    // The then-node takes the line of the first token after the condition.
    auto thenPart = std::make_unique<cSyntaxNode>(SNT_THEN, Token());
    thenPart->AddChild(ParseStatement());
    node->AddChild(std::move(thenPart));

    if (TokenIs("else")) {
        auto elsePart = TakeToken(SNT_ELSE);
        elsePart->AddChild(ParseStatement());
        node->AddChild(std::move(elsePart));
    } else {
        node->AddChild(nullptr);
    }
    return node;
}

cScriptParser::tNode cScriptParser::ParseWhile()
{
    auto node = TakeToken(SNT_WHILE);
    node->AddChild(ParseParenthesised());
    node->AddChild(ParseStatement());
    return node;
}

// Children: the statement, then the condition.
cScriptParser::tNode cScriptParser::ParseDo()
{
    auto node = TakeToken(SNT_DO);
    node->AddChild(ParseStatement());
    Expect("while");
    node->AddChild(ParseParenthesised());
    return node;
}

// Children: initializer, condition, increment (each may be null), statement.
cScriptParser::tNode cScriptParser::ParseFor()
{
    auto node = TakeToken(SNT_FOR);
    Expect("(");
    // An empty initializer's ";" is read here, and a declaration reads its own; only an expression
    // needs the Expect.
    if (Accept(";")) {
        node->AddChild(nullptr);
    } else if (StartsDeclaration()) {
        node->AddChild(ParseDeclaration());
    } else {
        node->AddChild(ParseExpression(0));
        Expect(";");
    }
    // An empty condition or increment gives a null child.
    node->AddChild(TokenIs(";") ? nullptr : ParseExpression(0));
    Expect(";");
    node->AddChild(TokenIs(")") ? nullptr : ParseExpression(0));
    Expect(")");
    node->AddChild(ParseStatement());
    return node;
}

cScriptParser::tNode cScriptParser::ParseJump(u32 type)
{
    auto node = TakeToken(type);
    Expect(";");
    return node;
}

// ---------------------------------------------------------------- expressions

cScriptParser::tNode cScriptParser::ParseParenthesised()
{
    Expect("(");
    tNode expression = ParseExpression(0);
    Expect(")");
    return expression;
}

// Priority climbing: binary operators group to the left, assignments to
// the right.
cScriptParser::tNode cScriptParser::ParseExpression(int minPriority)
{
    tNode left = ParsePrimary();
    int chain = 0;
    while (TokenIsInfixOperator()) {
        const std::string op = Token().text;
        const int priority = GetOperatorPriority(op);
        // An operator binding less tightly is left for an outer call.
        if (priority < minPriority)
            break;
        // Each operator in a chain deepens the left subtree, so it counts as one nesting level.
        // The level is raised without a guard and taken back after the loop, including the one
        // whose check failed.
        ++m_depth;
        ++chain;
        if (!EnterNesting())
            break;

        tNode node = TakeToken(SNT_OPERATOR);
        // Example: a - b - c reads b at priority 7, which stops at the second "-", so the loop
        // builds (a - b) - c; a = b = c reads b at priority 0, giving a = (b = c).
        tNode right = ParseExpression(priority == kAssignmentPriority ? priority : priority + 1);
        node->AddChild(std::move(left));
        node->AddChild(std::move(right));
        left = std::move(node);
    }
    m_depth -= chain;
    return left;
}

cScriptParser::tNode cScriptParser::ParsePrimary()
{
    // At the end a missing operand is reported once and given as null.
    if (AtEnd()) {
        ReportEnd(nullptr);
        return nullptr;
    }
    cDepthGuard guard(*this);
    if (!guard.Enter())
        return nullptr;

    // Parentheses add no node: the inner expression stands in their place.
    if (TokenIs("("))
        return ParseParenthesised();
    if (TokenIs("typeof")) {
        // Takes one plain name, not a "::" path.
        auto node = TakeToken(SNT_TYPEOF);
        Expect("(");
        node->SetText(ReadName());
        Expect(")");
        return node;
    }
    if (TokenIsPrefixOperator()) {
        const std::string op = Token().text;
        auto node = TakeToken(SNT_PRE_OPERATOR);
        // Prefix "-" reads its operand at the priority of "!"; other prefix operators use their
        // own.
        node->AddChild(ParseExpression(GetPrefixPriority(op)));
        return node;
    }
    if (TokenIsWord() && NextTokenIs("("))
        return ParseFunctionCall();

    // A closing token where an operand is due stays for its construct.
    if (Token().kind == TOKEN_SEPARATOR && Contains(kClosers, Token().text))
        return std::make_unique<cSyntaxNode>(SNT_TOKEN, Token());

    // Other tokens are read as a leaf of their kind, and character and boolean literals share
    // SNT_LITERAL. A separator that is neither a closer nor a prefix operator, such as "{",
    // becomes an SNT_TOKEN leaf and is read.
    switch (Token().kind) {
    case TOKEN_NUMBER: return TakeToken(SNT_NUMBER);
    case TOKEN_CHARACTER: return TakeToken(SNT_LITERAL);
    case TOKEN_BOOLEAN: return TakeToken(SNT_LITERAL);
    case TOKEN_STRING: return TakeToken(SNT_STRING);
    case TOKEN_WORD: return TakeToken(SNT_IDENTIFIER);
    default: return TakeToken(SNT_TOKEN);
    }
}

cScriptParser::tNode cScriptParser::ParseFunctionCall()
{
    // The node's text is the called name, and its children are the argument expressions. "," is no
    // infix operator, so each argument ends before the next comma.
    auto node = TakeToken(SNT_FUNCTION_CALL);
    Expect("(");
    if (More(")")) {
        do
            node->AddChild(ParseExpression(0));
        while (Accept(","));
    }
    Expect(")");
    return node;
}

} // namespace quorbel::script
