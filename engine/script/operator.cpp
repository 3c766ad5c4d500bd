/*
 * Describes the language's operators and seeds a namespace with the built-in ones. Each cOperator
 * holds its name, opcode, group, flags and three type slots (result, left, right).
 * AddBuiltinOperators turns every row of a fixed table into one. Matches lets a lookup leave any
 * slot null to accept whatever type the operator has in that slot.
 */
#include "script/operator.h"

#include <memory>

#include "script/instruction.h"
#include "script/namespace.h"
#include "script/type_def.h"

namespace quorbel::script {

namespace {

// Null on either side acts as a wildcard. A query with no result type matches an operator of any
// result, and a unary operator's null left slot matches any left query.
bool SlotMatches(const cTypeDef* query, const cTypeDef* own)
{
    return !query || !own || query == own;
}

// One row of the built-in table; operands and result are builtin type ids, resolved when the
// operators are added.
struct sBuiltinOperator
{
    const char* name;
    u32 operands;   // TYPE_INT, TYPE_FLOAT or TYPE_BOOL
    u32 result;
    u32 opcode;
    u32 group;
    u32 flags;
};

constexpr u32 kAssign = OPERATOR_FLAG_ASSIGNS | OPERATOR_FLAG_BINARY;
constexpr u32 kBinary = OPERATOR_FLAG_BINARY;
constexpr u32 kUnary = OPERATOR_FLAG_UNARY;

// Names repeat across operand types, and "-" and "!" also appear as unary rows; the UNARY flag and
// the operand slots tell them apart. Assignments return TYPE_VOID; comparisons and not return
// TYPE_BOOL.
const sBuiltinOperator kBuiltinOperators[] = {
    {"=", TYPE_INT, TYPE_VOID, OP_MOV, 0, kAssign},
    {"=", TYPE_FLOAT, TYPE_VOID, OP_MOVF, 0, kAssign},
    {"+=", TYPE_INT, TYPE_VOID, OP_MADD, 0, kAssign},
    {"-=", TYPE_INT, TYPE_VOID, OP_MSUB, 0, kAssign},
    {"*=", TYPE_INT, TYPE_VOID, OP_MMUL, 0, kAssign},
    {"/=", TYPE_INT, TYPE_VOID, OP_MDIV, 0, kAssign},
    {"+=", TYPE_FLOAT, TYPE_VOID, OP_MADDF, 0, kAssign},
    {"-=", TYPE_FLOAT, TYPE_VOID, OP_MSUBF, 0, kAssign},
    {"*=", TYPE_FLOAT, TYPE_VOID, OP_MMULF, 0, kAssign},
    {"/=", TYPE_FLOAT, TYPE_VOID, OP_MDIVF, 0, kAssign},
    {"==", TYPE_INT, TYPE_BOOL, OP_EQ, 6, kBinary},
    {"!=", TYPE_INT, TYPE_BOOL, OP_NQ, 6, kBinary},
    {"==", TYPE_FLOAT, TYPE_BOOL, OP_EQF, 6, kBinary},
    {"!=", TYPE_FLOAT, TYPE_BOOL, OP_NQF, 6, kBinary},
    {"<", TYPE_INT, TYPE_BOOL, OP_LT, 7, kBinary},
    {"<=", TYPE_INT, TYPE_BOOL, OP_LE, 7, kBinary},
    {">", TYPE_INT, TYPE_BOOL, OP_GT, 7, kBinary},
    {">=", TYPE_INT, TYPE_BOOL, OP_GE, 7, kBinary},
    {"<", TYPE_FLOAT, TYPE_BOOL, OP_LTF, 7, kBinary},
    {"<=", TYPE_FLOAT, TYPE_BOOL, OP_LEF, 7, kBinary},
    {">", TYPE_FLOAT, TYPE_BOOL, OP_GTF, 7, kBinary},
    {">=", TYPE_FLOAT, TYPE_BOOL, OP_GEF, 7, kBinary},
    {"+", TYPE_INT, TYPE_INT, OP_ADD, 8, kBinary},
    {"-", TYPE_INT, TYPE_INT, OP_SUB, 8, kBinary},
    {"+", TYPE_FLOAT, TYPE_FLOAT, OP_ADDF, 8, kBinary},
    {"-", TYPE_FLOAT, TYPE_FLOAT, OP_SUBF, 8, kBinary},
    {"*", TYPE_INT, TYPE_INT, OP_MUL, 9, kBinary},
    {"/", TYPE_INT, TYPE_INT, OP_DIV, 9, kBinary},
    {"*", TYPE_FLOAT, TYPE_FLOAT, OP_MULF, 9, kBinary},
    {"/", TYPE_FLOAT, TYPE_FLOAT, OP_DIVF, 9, kBinary},
    {"&", TYPE_INT, TYPE_INT, OP_BITAND, 10, kBinary},
    {"^", TYPE_INT, TYPE_INT, OP_BITXOR, 10, kBinary},
    {"|", TYPE_INT, TYPE_INT, OP_BITOR, 10, kBinary},
    {"-", TYPE_INT, TYPE_INT, OP_NEG, 11, kUnary},
    {"-", TYPE_FLOAT, TYPE_FLOAT, OP_NEGF, 11, kUnary},
    {"!", TYPE_INT, TYPE_BOOL, OP_NOT, 12, kUnary},
    {"!", TYPE_FLOAT, TYPE_BOOL, OP_NOTF, 12, kUnary},
    {"!", TYPE_BOOL, TYPE_BOOL, OP_NOTB, 12, kUnary},
    // Both operands are evaluated.
    {"&&", TYPE_BOOL, TYPE_BOOL, OP_ANDB, 13, kBinary},
    {"||", TYPE_BOOL, TYPE_BOOL, OP_ORB, 13, kBinary},
};

} // namespace

cOperator::cOperator(const std::string& name, u32 opcode, u32 group, u32 flags,
                     cTypeDef* result, cTypeDef* left, cTypeDef* right)
    : m_name(name), m_opcode(opcode), m_group(group), m_flags(flags), m_types{result, left, right}
{
}

bool cOperator::Matches(const std::string& name, bool unary, const cTypeDef* result,
                        const cTypeDef* left, const cTypeDef* right) const
{
    // Example: Matches("+", false, nullptr, int, int) finds the int "+" row, while a float left
    // operand fails SlotMatches against that row's int slot.
    return name == m_name && unary == IsUnary() && SlotMatches(result, m_types[0]) &&
           SlotMatches(left, m_types[1]) && SlotMatches(right, m_types[2]);
}

void AddBuiltinOperators(cNamespace& target)
{
    for (const sBuiltinOperator& entry : kBuiltinOperators) {
        cTypeDef* operand = GetBuiltinType(entry.operands);
        // A unary row keeps its single operand in the right slot and leaves left null, so unary
        // "-" on int becomes (int, null, int).
        cTypeDef* left = (entry.flags & OPERATOR_FLAG_UNARY) ? nullptr : operand;
        target.AddOperator(std::make_unique<cOperator>(entry.name, entry.opcode, entry.group, entry.flags,
                                                       GetBuiltinType(entry.result), left, operand));
    }
}

} // namespace quorbel::script
