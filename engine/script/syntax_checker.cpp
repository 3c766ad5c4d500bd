/*
 * Walks a syntax tree that the parser has built, starting at a top-level item, and reports
 * structural faults through the parser's Warning and Error calls without changing the tree.
 * CheckNode dispatches items, CheckClass and CheckDeclaration descend into members and
 * declarators, function bodies go through CheckStatementBlock and CheckStatement, and every
 * expression ends in CheckExpression. Each node kind has a fixed child layout in which null
 * children stand for absent optional parts, so most checks read children by index rather than by
 * kind. Warnings mark tree shapes the checker does not expect; errors mark faults in the script.
 */
#include "script/syntax_checker.h"

#include "core/exception.h"
#include "script/script_parser.h"
#include "script/syntax_node.h"

namespace quorbel::script {

namespace {

// Declaration children: const, type, then groups of & name arguments tail.
constexpr size_t kFirstDeclarator = 2;
// Each declared name takes four children, so in a declaration with ten children the declarators
// start at 2 and 6.
constexpr size_t kDeclaratorSize = 4;
// Each function argument takes four children; a trailing group of fewer than four is not visited
// by CheckArguments.
constexpr size_t kArgumentSize = 4;

// Node kinds accepted where an expression is due, as a statement or a loop condition; SNT_TOKEN is
// included so that CheckExpression can report it as unexpected.
bool IsExpression(u32 type)
{
    switch (type) {
    case SNT_TOKEN:
    case SNT_TYPEOF:
    case SNT_NUMBER:
    case SNT_STRING:
    case SNT_LITERAL:
    case SNT_IDENTIFIER:
    case SNT_FUNCTION_CALL:
    case SNT_OPERATOR:
    case SNT_PRE_OPERATOR:
    case SNT_POST_OPERATOR:
        return true;
    default:
        return false;
    }
}

// Kinds that may appear among a class's members and are handed back to CheckNode.
bool IsItem(u32 type)
{
    return type == SNT_NAMESPACE || type == SNT_CLASS || type == SNT_ENUM;
}

} // namespace

cSyntaxChecker::cSyntaxChecker(cScriptParser& parser) : m_parser(parser)
{
}

void cSyntaxChecker::CheckNode(const cSyntaxNode* node)
{
    // A null node carries no line, so the warning uses the parser's current line.
    if (!node) {
        m_parser.Warning(m_parser.GetCurrentLine(), "cSyntaxChecker::CheckNode : NULL-pointer to node");
        return;
    }
    switch (node->GetType()) {
    case SNT_NAMESPACE: CheckNamespace(*node); break;
    case SNT_CLASS: CheckClass(*node); break;
    case SNT_DECLARATION: CheckDeclaration(*node, false); break;
    default:
        m_parser.Warning(node->GetLine(), "cSyntaxChecker::CheckNode : unhandled node type %d",
                         static_cast<int>(node->GetType()));
        break;
    }
}

void cSyntaxChecker::CheckNamespace(const cSyntaxNode& node)
{
    for (size_t i = 0; i < node.GetChildCount(); ++i)
        CheckNode(node.GetChild(i));
}

// Children: the bases (or one null when there are none), then the members.
void cSyntaxChecker::CheckClass(const cSyntaxNode& node)
{
    // Skips the single null that stands for no bases, then every SNT_TYPE base; for children null,
    // declaration, declaration the members start at index 1.
    size_t i = 0;
    if (node.GetChildCount() > 0 && !node.GetChild(0))
        ++i;
    while (i < node.GetChildCount() && node.GetChild(i) && node.GetChild(i)->GetType() == SNT_TYPE)
        ++i;

    const char* name = node.GetText().c_str();
    for (; i < node.GetChildCount(); ++i) {
        const cSyntaxNode* member = node.GetChild(i);
        if (!member)
            m_parser.Warning(node.GetLine(), "class '%s' has an empty node", name);
        else if (member->GetType() == SNT_DECLARATION)
            CheckDeclaration(*member, true);
        else if (IsItem(member->GetType()))
            CheckNode(member);
        else
            m_parser.Warning(member->GetLine(), "class '%s' has unknown node", name);
    }
}

void cSyntaxChecker::CheckDeclaration(const cSyntaxNode& node, bool inClass)
{
    // Child 1 is the type expression, checked like any expression, so a stray token in its place
    // is reported.
    CheckExpression(node.GetChild(1));
    // Only the presence of the const token matters; its text is not read.
    const bool isConst = node.GetChild(0) != nullptr;
    for (size_t first = kFirstDeclarator; first < node.GetChildCount(); first += kDeclaratorSize)
        CheckDeclarator(node, first, isConst, inClass);
}

// One declared name: children first.. are &, name, arguments, body or initializer.
void cSyntaxChecker::CheckDeclarator(const cSyntaxNode& node, size_t first, bool isConst, bool inClass)
{
    const cSyntaxNode* reference = node.GetChild(first);
    const cSyntaxNode* name = node.GetChild(first + 1);
    const cSyntaxNode* arguments = node.GetChild(first + 2);
    const cSyntaxNode* tail = node.GetChild(first + 3);
    if (!name)
        return; // the parser has reported it

    CheckName(*name);
    const char* text = name->GetText().c_str();
    // A non-null argument list makes the name a function, whose tail is either a body block or an
    // expression.
    if (arguments) {
        const bool hasBody = tail && tail->GetType() == SNT_STATEMENT_BLOCK;
        // A method inside a class must carry its body; outside a class a function without a body
        // is accepted.
        if (inClass && !hasBody)
            m_parser.Error(name->GetLine(), "class method '%s' must be defined", text);
        CheckArguments(*arguments, hasBody);
        if (hasBody)
            CheckStatementBlock(*tail);
        else
            CheckExpression(tail);
        return;
    }

    // Const objects and references need an initializer; both errors can be raised for the same
    // name.
    if (isConst && !tail)
        m_parser.Error(name->GetLine(), "const object '%s' must be initialized", text);
    if (reference && !tail)
        m_parser.Error(name->GetLine(), "reference '%s' must be initialized", text);
    CheckExpression(tail);
}

// Four children an argument: const, type, &, name.
void cSyntaxChecker::CheckArguments(const cSyntaxNode& node, bool definition)
{
    // i steps over whole four-child groups; child i + 3 is the argument's name.
    for (size_t i = 0; i + kArgumentSize <= node.GetChildCount(); i += kArgumentSize) {
        const cSyntaxNode* name = node.GetChild(i + 3);
        if (name) {
            CheckName(*name);
        } else if (definition) {
            const cSyntaxNode* type = node.GetChild(i + 1);
            m_parser.Error(type ? type->GetLine() : node.GetLine(), "argument name expected in function definition");
        }
    }
}

void cSyntaxChecker::CheckName(const cSyntaxNode& name)
{
    // Only reserved words are rejected by this check.
    if (cScriptParser::IsReservedWord(name.GetText()))
        m_parser.Error(name.GetLine(), "'%s' isn't a valid name", name.GetText().c_str());
}

void cSyntaxChecker::CheckStatementBlock(const cSyntaxNode& node)
{
    for (size_t i = 0; i < node.GetChildCount(); ++i)
        CheckStatement(node.GetChild(i));
}

void cSyntaxChecker::CheckStatement(const cSyntaxNode* node)
{
    if (!node) {
        m_parser.Warning(m_parser.GetCurrentLine(), "cSyntaxChecker::CheckStatementBlock : trying to check empty node");
        return;
    }
    const u32 type = node->GetType();
    switch (type) {
    case SNT_STATEMENT_BLOCK: CheckStatementBlock(*node); return;
    case SNT_DECLARATION: CheckDeclaration(*node, false); return;
    case SNT_IF: CheckIf(*node); return;
    case SNT_WHILE: CheckLoop(*node, "while"); return;
    case SNT_DO: CheckLoop(*node, "do"); return;
    case SNT_FOR: CheckFor(*node); return;
    // A return without a value has a null child, which CheckExpression ignores.
    case SNT_RETURN: CheckExpression(node->GetChild(0)); return;
    case SNT_BREAK:
    // break and continue have no children to check.
    case SNT_CONTINUE: return;
    default: break;
    }
    if (IsExpression(type))
        CheckExpression(node);
    else
        m_parser.Warning(node->GetLine(), "cSyntaxChecker::CheckStatementBlock : unhandled node type %d, line %d",
                         static_cast<int>(type), static_cast<int>(node->GetLine()));
}

// Children: condition, then part, else part (null when absent). An empty
// statement as either part is allowed.
void cSyntaxChecker::CheckIf(const cSyntaxNode& node)
{
    const cSyntaxNode* condition = node.GetChild(0);
    if (!condition)
        m_parser.Error(node.GetLine(), "'if' statement has no conditional expression");
    else
        CheckExpression(condition);
    // Children 1 and 2 are the SNT_THEN and SNT_ELSE parts, each wrapping one statement; a null
    // part or a part holding no statement is skipped.
    for (size_t i = 1; i < node.GetChildCount(); ++i) {
        const cSyntaxNode* part = node.GetChild(i);
        if (part && part->GetChild(0))
            CheckStatement(part->GetChild(0));
    }
}

// while: condition, statement; do: statement, condition.
void cSyntaxChecker::CheckLoop(const cSyntaxNode& node, const char* keyword)
{
    // A loop node with other than two children is thrown as an internal error instead of being
    // reported as a script message.
    if (node.GetChildCount() != 2)
        ThrowException("internal compiler error, '%s' statement has %d children", keyword,
                       static_cast<int>(node.GetChildCount()));
    // while keeps its condition first and do keeps it last, so the two indexes swap on the kind.
    const bool isWhile = node.GetType() == SNT_WHILE;
    const cSyntaxNode* condition = node.GetChild(isWhile ? 0 : 1);
    const cSyntaxNode* body = node.GetChild(isWhile ? 1 : 0);

    if (!condition)
        m_parser.Error(node.GetLine(), "'%s' statement has no conditional expression", keyword);
    else if (IsExpression(condition->GetType()))
        CheckExpression(condition);
    else
        m_parser.Error(condition->GetLine(), "unhandled node type %d", static_cast<int>(condition->GetType()));

    // Unlike a for loop, a while or do loop without a statement is an error.
    if (!body)
        m_parser.Error(node.GetLine(), "'%s' has no statements", keyword);
    else
        CheckStatement(body);
}

// Children: initializer, condition, increment, statement (each may be null).
void cSyntaxChecker::CheckFor(const cSyntaxNode& node)
{
    const cSyntaxNode* initializer = node.GetChild(0);
    // A declaration in the initializer is checked as a local one, not as a class member.
    if (initializer && initializer->GetType() == SNT_DECLARATION)
        CheckDeclaration(*initializer, false);
    else
        CheckExpression(initializer);
    CheckExpression(node.GetChild(1));
    CheckExpression(node.GetChild(2));
    // A null statement is an empty body and passes.
    if (node.GetChild(3))
        CheckStatement(node.GetChild(3));
}

// A null operand was reported by the parser (end of the text).
void cSyntaxChecker::CheckExpression(const cSyntaxNode* node)
{
    if (!node)
        return;
    // A bare token where an operand is due is reported, and its children are not visited.
    if (node->GetType() == SNT_TOKEN) {
        m_parser.Error(node->GetLine(), "unexpected '%s'", node->GetText().c_str());
        return;
    }
    // Operands, call arguments and other children are checked recursively; leaf kinds have none.
    for (size_t i = 0; i < node->GetChildCount(); ++i)
        CheckExpression(node->GetChild(i));
}

} // namespace quorbel::script
