#pragma once

#include <vector>

#include "core/types.h"

namespace quorbel::script {

class cFuncDef;
class cScript;
class cVariable;
struct sCodeNode;

// Turns a code tree into machine instructions appended to the script's
// code. Operator and call results that a later part of the expression
// would overwrite are kept in temporaries of the running frame; reference
// operands are reached through the machine's reference cells. Statements
// without code generation (if, while, do, break, continue) throw.
class cCodeGenerator
{
public:
    explicit cCodeGenerator(cScript& script);
    cCodeGenerator(const cCodeGenerator&) = delete;
    cCodeGenerator& operator=(const cCodeGenerator&) = delete;

    void GenerateCode(const sCodeNode* node);

private:
    // Where an operand lives: the cell and the offset from its address.
    struct sOperand
    {
        void** cell;
        u32 offset;
    };
    // A value produced by Evaluate: either already computed into a cell, or
    // a leaf (variable, constant) addressed when it is used.
    struct sValue
    {
        const sCodeNode* leaf;
        sOperand operand;
    };

    u32 Emit(u32 opcode, void** result, void** baseA, u32 offA, void** baseB = nullptr, u32 offB = 0,
             u32 extra = 0);
    u32 Count() const;
    void Unhandled(const sCodeNode& node) const;

    void GenerateFunction(const sCodeNode& node);
    void GenerateFor(const sCodeNode& node);
    void GenerateReturn(const sCodeNode& node);
    void GenerateCall(const sCodeNode& node);
    sOperand CallSlot(const cVariable& variable);
    static bool ContainsCall(const sCodeNode* node);
    sOperand KeepValue(const sCodeNode& argument, u32 size);
    u32 PushArgument(const sCodeNode& argument, const cVariable& parameter, const sOperand& early, u32 pushed);

    sValue Evaluate(const sCodeNode& node, int side);
    sValue EvaluateOperator(const sCodeNode& node, int side);
    sOperand Resolve(const sValue& value, int referenceCell);
    // The value of a variable (references followed) and its storage.
    sOperand Address(const sCodeNode& variable, int referenceCell);
    sOperand Storage(const sCodeNode& variable, int referenceCell);
    static bool ProducesValue(const sCodeNode* node);
    cFuncDef& CurrentFunction() const;
    u32 FunctionSlot() const;
    // Frame offset of temporaries of the current function, in 4-byte words.
    u32 AllocateTemporary(u32 words = 1);

    static constexpr u32 kTemporarySize = 4;

    cScript& m_script;
    std::vector<const cVariable*> m_functions;
    // The current function's temporaries: they follow its locals.
    u32 m_temporaryBase = 0;
    u32 m_temporaryTop = 0;
    u32 m_temporaryPeak = 0;
};

} // namespace quorbel::script
