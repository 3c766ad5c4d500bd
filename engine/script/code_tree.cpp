/*
 * Builds code trees and lists them as text: AllocateNode creates nodes that the tree owns,
 * AddChild links them through parent pointers, and List prints a depth-first outline, one node per
 * line, made of the kind name and a detail that depends on the kind.
 */
#include "script/code_tree.h"

#include <cstdarg>
#include <cstdio>
#include <new>

#include "core/exception.h"
#include "script/operator.h"
#include "script/variable.h"

namespace quorbel::script {

namespace {

// Indexed by node kind, so the entries must follow the enum's order and count.
const char* const kCodeNodeTypeNames[CNT_COUNT] = {
    "CNT_UNKNOWN",      "CNT_SCRIPT",      "CNT_FUNCTION",      "CNT_FUNCTION_CALL", "CNT_METHOD_CALL",
    "CNT_STATEMENT_BLOCK", "CNT_IF",       "CNT_WHILE",         "CNT_DO",            "CNT_FOR",
    "CNT_BREAK",        "CNT_CONTINUE",    "CNT_RETURN",        "CNT_OPERATOR",      "CNT_PRE_OPERATOR",
    "CNT_POST_OPERATOR", "CNT_VARIABLE",   "CNT_CONST_INT",     "CNT_CONST_FLOAT",   "CNT_CONST_STRING",
    "CNT_CONST_CHAR",   "CNT_CONST_BOOL",
};

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* format, ...)
{
    // Output longer than the 1023 characters the buffer holds is cut off by vsnprintf.
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

std::string Details(const sCodeNode& node, u32 depth)
{
    switch (node.kind) {
    case CNT_OPERATOR:
    case CNT_PRE_OPERATOR:
    case CNT_POST_OPERATOR:
        return node.op ? "\t" + node.op->GetName() : "\tnull";
    case CNT_VARIABLE:
        // The number printed after a variable's name is its depth in the listing, not a value
        // stored in the node.
        return node.variable ? Format("\t%s : %d", node.variable->GetName().c_str(), static_cast<int>(depth))
                             : "\tnull";
    case CNT_CONST_INT: return Format("\t'%d'", static_cast<int>(node.intValue));
    case CNT_CONST_FLOAT: return Format("\t'%2.4f'", static_cast<double>(node.floatValue));
    case CNT_CONST_STRING: return Format("\t'%s'", node.text.c_str());
    case CNT_CONST_CHAR: return Format("\t'%c'", static_cast<char>(node.intValue));
    case CNT_CONST_BOOL: return Format("\t'%s'", node.intValue ? "true" : "false");
    default: return std::string();
    }
}

} // namespace

const char* GetCodeNodeTypeName(u32 type)
{
    // Kinds out of range are listed as CNT_UNKNOWN instead of being read past the table.
    return type < CNT_COUNT ? kCodeNodeTypeNames[type] : kCodeNodeTypeNames[CNT_UNKNOWN];
}

void sCodeNode::AddChild(sCodeNode* child)
{
    // A null child is still appended, keeping positional slots such as a for node's missing
    // initializer.
    if (child)
        child->parent = this;
    children.push_back(child);
}

sCodeNode* cCodeTree::AllocateNode(u32 kind, cTypeDef* type)
{
    // The tree owns every node through m_nodes; the raw pointers it hands out stay valid as long
    // as the tree does.
    std::unique_ptr<sCodeNode> node(new (std::nothrow) sCodeNode);
    if (!node)
        ThrowException("cCodeTree::AllocateNode : out of memory");
    node->kind = kind;
    node->type = type;
    m_nodes.push_back(std::move(node));
    return m_nodes.back().get();
}

std::string cCodeTree::List(const sCodeNode* node, u32 depth)
{
    const std::string indent(depth * 2, ' ');
    // Absent children print as null at their indentation, so positional slots stay visible.
    if (!node)
        return indent + "null\n";
    std::string out = indent + GetCodeNodeTypeName(node->kind) + Details(*node, depth) + "\n";
    for (const sCodeNode* child : node->children)
        out += List(child, depth + 1);
    return out;
}

std::string cCodeTree::List() const
{
    return List(m_root, 0);
}

void cCodeTree::Print() const
{
    std::fputs(List().c_str(), stdout);
}

} // namespace quorbel::script
