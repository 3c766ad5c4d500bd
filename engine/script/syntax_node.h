#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/types.h"

namespace quorbel {
struct sToken;
}

namespace quorbel::script {

// Kinds of syntax-tree nodes; the numbers are part of the messages.
enum eSyntaxNodeType : u32
{
    SNT_UNKNOWN = 0,
    SNT_SCRIPT,
    SNT_NAMESPACE,
    SNT_CLASS,
    SNT_ENUM,
    SNT_TOKEN,
    SNT_TYPE,
    SNT_TYPEOF,
    SNT_IF,
    SNT_WHILE,
    SNT_DO,
    SNT_FOR,
    SNT_CONDITION,
    SNT_THEN,
    SNT_ELSE,
    SNT_BREAK,
    SNT_RETURN,
    SNT_CONTINUE,
    SNT_EXPRESSION,
    SNT_NUMBER,
    SNT_STRING,
    SNT_LITERAL,
    SNT_IDENTIFIER,
    SNT_FUNCTION_CALL,
    SNT_OPERATOR,
    SNT_PRE_OPERATOR,
    SNT_POST_OPERATOR,
    SNT_DECLARATION,
    SNT_FUNCTION_ARGUMENTS,
    SNT_STATEMENT_BLOCK,
    SNT_CLASS_DEFINITION,
    SNT_COUNT
};

// Name of a node kind as the tree listing prints it ("SNT_UNKNOWN" if out of range).
const char* GetSyntaxNodeTypeName(u32 type);

// One node of the syntax tree. A node owns its children; a null child stands
// for an optional part that is absent. Children by kind:
//   SNT_SCRIPT, SNT_NAMESPACE (text: name): the items
//   SNT_CLASS (text: name): the bases as SNT_TYPE (or one null), the declarations
//   SNT_ENUM (text: name): per value its SNT_IDENTIFIER and its expression or null
//   SNT_DECLARATION: const token, type expression, then per declared name:
//     & token, SNT_IDENTIFIER, SNT_FUNCTION_ARGUMENTS, body block or initializer
//   SNT_FUNCTION_ARGUMENTS: per argument const token, SNT_TYPE, & token, SNT_IDENTIFIER
//   SNT_STATEMENT_BLOCK: the statements (empty statements are left out)
//   SNT_IF: condition, SNT_THEN, SNT_ELSE; SNT_THEN and SNT_ELSE: one statement
//   SNT_WHILE: condition, statement; SNT_DO: statement, condition
//   SNT_FOR: initializer (declaration or expression), condition, increment, statement
//   SNT_RETURN: the value; SNT_BREAK, SNT_CONTINUE: none
//   SNT_OPERATOR (text: operator): left, right; SNT_PRE_OPERATOR: the operand
//   SNT_FUNCTION_CALL (text: name): the arguments
//   SNT_TYPEOF (text: name), SNT_IDENTIFIER, SNT_NUMBER, SNT_STRING, SNT_LITERAL
//   (characters, true and false), SNT_TOKEN (a token where an operand is due): none
class cSyntaxNode
{
public:
    cSyntaxNode(u32 type, std::string text, u32 line);
    cSyntaxNode(u32 type, const sToken& token);
    ~cSyntaxNode();
    cSyntaxNode(const cSyntaxNode&) = delete;
    cSyntaxNode& operator=(const cSyntaxNode&) = delete;

    u32 GetType() const { return m_type; }
    const std::string& GetText() const { return m_text; }
    void SetText(const std::string& text) { m_text = text; }
    u32 GetLine() const { return m_line; }
    u32 GetTokenType() const { return m_tokenType; }
    u32 GetTokenFlags() const { return m_tokenFlags; }
    u32 GetTokenPosition() const { return m_tokenPosition; }
    cSyntaxNode* GetParent() const { return m_parent; }

    size_t GetChildCount() const { return m_children.size(); }
    // Null for an absent part or an index past the end.
    cSyntaxNode* GetChild(size_t index) const;
    // Appends the node (may be null) and becomes its parent; returns it.
    cSyntaxNode* AddChild(std::unique_ptr<cSyntaxNode> child);

    // The listing of this node and everything below it, one node a line.
    std::string List(u32 depth = 0) const;
    // Prints the listing to standard output.
    void Print() const;

private:
    u32 m_type;
    std::string m_text;
    u32 m_line;
    u32 m_tokenType = 0;
    u32 m_tokenFlags = 0;
    u32 m_tokenPosition = 0;
    cSyntaxNode* m_parent = nullptr;
    std::vector<std::unique_ptr<cSyntaxNode>> m_children;
};

} // namespace quorbel::script
