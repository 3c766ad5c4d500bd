/*
 * Implements the syntax-tree node: construction from text or from a tokenizer token, ownership of
 * children with parent links, and an indented text listing of a subtree. List recurses through the
 * children, and Print writes that listing to standard output.
 */
#include "script/syntax_node.h"

#include <cstdio>
#include <utility>

#include "core/tokenizer.h"

namespace quorbel::script {

namespace {

// Indexed by node kind, so the entries must stay in the enum's order and match its count.
const char* const kNodeTypeNames[SNT_COUNT] = {
    "SNT_UNKNOWN",     "SNT_SCRIPT",        "SNT_NAMESPACE",    "SNT_CLASS",
    "SNT_ENUM",        "SNT_TOKEN",         "SNT_TYPE",         "SNT_TYPEOF",
    "SNT_IF",          "SNT_WHILE",         "SNT_DO",           "SNT_FOR",
    "SNT_CONDITION",   "SNT_THEN",          "SNT_ELSE",         "SNT_BREAK",
    "SNT_RETURN",      "SNT_CONTINUE",      "SNT_EXPRESSION",   "SNT_NUMBER",
    "SNT_STRING",      "SNT_LITERAL",       "SNT_IDENTIFIER",   "SNT_FUNCTION_CALL",
    "SNT_OPERATOR",    "SNT_PRE_OPERATOR",  "SNT_POST_OPERATOR", "SNT_DECLARATION",
    "SNT_FUNCTION_ARGUMENTS", "SNT_STATEMENT_BLOCK", "SNT_CLASS_DEFINITION",
};

// Kinds whose listing line shows the node's text.
bool ListsText(u32 type)
{
    switch (type) {
    case SNT_NAMESPACE:
    case SNT_CLASS:
    case SNT_TOKEN:
    case SNT_TYPE:
    case SNT_TYPEOF:
    case SNT_NUMBER:
    case SNT_STRING:
    case SNT_LITERAL:
    case SNT_IDENTIFIER:
    case SNT_OPERATOR:
        return true;
    default:
        return false;
    }
}

void Indent(std::string& out, u32 depth)
{
    // Two spaces per level, so depth 3 gives six spaces.
    out.append(static_cast<size_t>(depth) * 2, ' ');
}

} // namespace

const char* GetSyntaxNodeTypeName(u32 type)
{
    // Out-of-range kinds print as SNT_UNKNOWN instead of reading past the table.
    return type < SNT_COUNT ? kNodeTypeNames[type] : kNodeTypeNames[SNT_UNKNOWN];
}

cSyntaxNode::cSyntaxNode(u32 type, std::string text, u32 line)
    : m_type(type), m_text(std::move(text)), m_line(line)
{
}

cSyntaxNode::cSyntaxNode(u32 type, const sToken& token)
    : m_type(type),
      m_text(token.text),
      m_line(token.line),
      m_tokenType(token.kind),
      m_tokenFlags(token.flags),
      m_tokenPosition(token.position)
{
}

cSyntaxNode::~cSyntaxNode() = default;

cSyntaxNode* cSyntaxNode::GetChild(size_t index) const
{
    return index < m_children.size() ? m_children[index].get() : nullptr;
}

cSyntaxNode* cSyntaxNode::AddChild(std::unique_ptr<cSyntaxNode> child)
{
    // A null child is still stored, keeping the positions of the children after it; it has no
    // parent to set.
    if (child)
        child->m_parent = this;
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

std::string cSyntaxNode::List(u32 depth) const
{
    std::string out;
    Indent(out, depth);
    out += GetSyntaxNodeTypeName(m_type);
    if (ListsText(m_type))
        out += "\t'" + m_text + "'";
    out += '\n';

    for (const auto& child : m_children) {
        if (child) {
            out += child->List(depth + 1);
        } else {
            Indent(out, depth + 1);
            out += "null\n";
        }
    }
    return out;
}

void cSyntaxNode::Print() const
{
    std::fputs(List().c_str(), stdout);
}

} // namespace quorbel::script
