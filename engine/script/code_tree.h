#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/types.h"

namespace quorbel::script {

class cOperator;
class cTypeDef;
class cVariable;

// Kinds of code-tree nodes.
enum eCodeNodeType : u32
{
    CNT_UNKNOWN = 0,
    CNT_SCRIPT,
    CNT_FUNCTION,
    CNT_FUNCTION_CALL,
    CNT_METHOD_CALL,
    CNT_STATEMENT_BLOCK,
    CNT_IF,
    CNT_WHILE,
    CNT_DO,
    CNT_FOR,
    CNT_BREAK,
    CNT_CONTINUE,
    CNT_RETURN,
    CNT_OPERATOR,
    CNT_PRE_OPERATOR,
    CNT_POST_OPERATOR,
    CNT_VARIABLE,
    CNT_CONST_INT,
    CNT_CONST_FLOAT,
    CNT_CONST_STRING,
    CNT_CONST_CHAR,
    CNT_CONST_BOOL,
    CNT_COUNT
};

const char* GetCodeNodeTypeName(u32 type);

// One node of the code tree. Children by kind:
//   CNT_SCRIPT, CNT_STATEMENT_BLOCK: the statements
//   CNT_FUNCTION (variable: the function): the body block
//   CNT_FUNCTION_CALL (variable: the function): the arguments
//   CNT_METHOD_CALL (variable: the method): the object (null for the
//     current object), then the arguments
//   CNT_FOR: initializer, condition, increment, body (each may be null)
//   CNT_IF: condition, then, else; CNT_WHILE: condition, body; CNT_DO: body, condition
//   CNT_RETURN: the value or null
//   CNT_OPERATOR (op): left, right; CNT_PRE_OPERATOR (op): the operand
//   CNT_VARIABLE (variable): none, or for a member reached through an
//     object the object's CNT_VARIABLE; a member and a method call carry
//     the offset of the part of the object that declares the member
//   constants: none; int and float constants carry their position in the
//     script memory
struct sCodeNode
{
    u32 kind = CNT_UNKNOWN;
    sCodeNode* parent = nullptr;
    std::vector<sCodeNode*> children;
    cTypeDef* type = nullptr;
    const cOperator* op = nullptr;
    cVariable* variable = nullptr;
    s32 intValue = 0;
    f32 floatValue = 0.0f;
    std::string text;
    u32 position = 0;   // constants: offset in the script memory
    u32 part = 0;       // members and method calls: offset of the declaring class's part
    bool readOnly = false;   // variables reached through a const name, reference or object
    u32 line = 0;

    sCodeNode* GetChild(size_t index) const { return index < children.size() ? children[index] : nullptr; }
    // Appends the child (may be null) and becomes its parent.
    void AddChild(sCodeNode* child);
};

// Owns the nodes of one compile.
class cCodeTree
{
public:
    // Throws "cCodeTree::AllocateNode : out of memory" when it cannot.
    sCodeNode* AllocateNode(u32 kind, cTypeDef* type = nullptr);

    sCodeNode* GetRoot() const { return m_root; }
    void SetRoot(sCodeNode* root) { m_root = root; }

    // Depth-first listing, two blanks a level.
    std::string List() const;
    static std::string List(const sCodeNode* node, u32 depth);
    // Prints the listing to standard output.
    void Print() const;

private:
    std::vector<std::unique_ptr<sCodeNode>> m_nodes;
    sCodeNode* m_root = nullptr;
};

} // namespace quorbel::script
