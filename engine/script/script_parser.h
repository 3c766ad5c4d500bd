#pragma once

#include <memory>
#include <string>

#include "core/parser.h"
#include "core/types.h"
#include "script/syntax_node.h"

namespace quorbel::script {

class cCompileMessages;
class cSyntaxChecker;

// Recursive-descent parser of script source into a syntax tree. Syntax
// errors are collected (never thrown); each top-level item goes to the
// syntax checker as soon as it is complete.
class cScriptParser
{
public:
    cScriptParser();
    ~cScriptParser();
    cScriptParser(const cScriptParser&) = delete;
    cScriptParser& operator=(const cScriptParser&) = delete;

    // Both always return a root (SNT_SCRIPT); faults go into the messages.
    std::unique_ptr<cSyntaxNode> ParseFile(const std::string& fileName, cCompileMessages& messages);
    std::unique_ptr<cSyntaxNode> ParseText(const std::string& text, cCompileMessages& messages);

    // True once the last parse reported an error (checker errors included).
    bool HasError() const { return m_error; }
    const std::string& GetSourceName() const { return m_sourceName; }
    // Line of the current token (of the end of the text once it is reached).
    u32 GetCurrentLine() const;

    // Messages with the source name and the given line, added to the list
    // of the last parse (which must still exist).
    void Error(u32 line, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void Warning(u32 line, const char* format, ...) __attribute__((format(printf, 3, 4)));

    static bool IsReservedWord(const std::string& word);
    // Throws for a text that is not an operator.
    static int GetOperatorPriority(const std::string& op);

private:
    using tNode = std::unique_ptr<cSyntaxNode>;
    class cDepthGuard;
    class cLookahead;

    std::unique_ptr<cSyntaxNode> Parse(const std::string& text, const std::string& sourceName,
                                       cCompileMessages& messages);
    void Begin(const std::string& text, const std::string& sourceName, cCompileMessages& messages);

    // Tokens.
    bool AtEnd() const;
    const sToken& Token() const { return m_parser.GetCurrentToken(); }
    bool TokenIs(const char* text) const;
    bool TokenIsWord() const;
    bool TokenIsInfixOperator() const;
    bool TokenIsPrefixOperator() const;
    void Next();
    bool Accept(const char* text);
    void Expect(const char* text);
    // False at the end of the text or at the closing token.
    bool More(const char* closer) const;
    void ReportEnd(const char* expected);
    void SkipIfStuck(u64 start);
    void SkipReportedCloser(const char* kept);
    bool NextTokenIs(const char* text);
    bool StartsDeclaration();
    bool EnterNesting();
    tNode TakeToken(u32 type);
    tNode TakeOptional(const char* text);

    // Grammar.
    tNode ParseItem();
    tNode ParseNamespace();
    tNode ParseClass();
    tNode ParseEnum();
    tNode ParseDeclaration();
    bool ParseDeclarator(cSyntaxNode& declaration, bool first);
    tNode ParseArguments();
    tNode ParseTypeName();
    std::string ReadName();
    tNode ParseName();
    tNode ParseBlock();
    tNode ParseStatement();
    tNode ParseIf();
    tNode ParseWhile();
    tNode ParseDo();
    tNode ParseFor();
    tNode ParseJump(u32 type);
    tNode ParseParenthesised();
    tNode ParseExpression(int minPriority);
    tNode ParsePrimary();
    tNode ParseFunctionCall();

    cParser m_parser;
    std::unique_ptr<cSyntaxChecker> m_checker;
    cCompileMessages* m_messages = nullptr;
    std::string m_sourceName;
    sToken m_previous;
    bool m_hasPrevious = false;
    bool m_error = false;
    bool m_ended = false;        // a tokenizer fault ended the text
    bool m_endReported = false;  // "unexpected end of file" is said once
    int m_lookahead = 0;
    int m_depth = 0;
    u64 m_tokensRead = 0;
    u64 m_reportedAt = ~u64(0);  // tokens read when a token was last reported
};

} // namespace quorbel::script
