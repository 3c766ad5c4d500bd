#pragma once

#include <string>

#include "core/types.h"

namespace quorbel::script {

class cNamespace;
class cTypeDef;

enum eOperatorFlags : u32
{
    OPERATOR_FLAG_BINARY = 0x02,
    OPERATOR_FLAG_UNARY = 0x04,   // prefix: the first operand type is null
    OPERATOR_FLAG_ASSIGNS = 0x10, // writes its left operand
};

// An operator of the language: its machine opcode and its types.
class cOperator
{
public:
    cOperator(const std::string& name, u32 opcode, u32 group, u32 flags,
              cTypeDef* result, cTypeDef* left, cTypeDef* right);

    const std::string& GetName() const { return m_name; }
    u32 GetOpcode() const { return m_opcode; }
    u32 GetGroup() const { return m_group; }
    u32 GetFlags() const { return m_flags; }
    bool IsUnary() const { return (m_flags & OPERATOR_FLAG_UNARY) != 0; }
    cTypeDef* GetResultType() const { return m_types[0]; }
    cTypeDef* GetLeftType() const { return m_types[1]; }
    cTypeDef* GetRightType() const { return m_types[2]; }
    // Slot 0 result, 1 left, 2 right.
    cTypeDef* GetType(int slot) const { return m_types[slot]; }

    // Same name and unary mark, each type slot equal or null on either side.
    bool Matches(const std::string& name, bool unary,
                 const cTypeDef* result, const cTypeDef* left, const cTypeDef* right) const;

private:
    std::string m_name;
    u32 m_opcode;
    u32 m_group;
    u32 m_flags;
    cTypeDef* m_types[3];
};

// Adds the language's built-in operators (assignments, arithmetic,
// comparisons, bit operations, negation and not) to a namespace.
void AddBuiltinOperators(cNamespace& target);

} // namespace quorbel::script
