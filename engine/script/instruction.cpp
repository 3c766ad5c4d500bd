/*
 * Turns an opcode number into its mnemonic for messages, such as the interpreter's report of an
 * invalid instruction.
 */
#include "script/instruction.h"

namespace quorbel::script {

namespace {

// Kept in eOpcode order, so each opcode's value is the index of its name.
const char* const kOpcodeNames[OP_COUNT] = {
    "mov", "movf", "add", "sub", "mul", "div", "madd", "msub", "mmul", "mdiv",
    "neg", "addf", "subf", "mulf", "divf", "maddf", "msubf", "mmulf", "mdivf", "negf",
    "lt", "le", "gt", "ge", "eq", "nq", "not",
    "ltf", "lef", "gtf", "gef", "eqf", "nqf", "notf",
    "bitand", "bitxor", "bitor",
    "push", "pushr", "unref", "loop", "jmp", "gto",
    "ret", "reti", "retf", "call", "mtdcall", "brk",
    "notb", "andb", "orb",
};

} // namespace

const char* GetOpcodeName(u32 opcode)
{
    return opcode < OP_COUNT ? kOpcodeNames[opcode] : "unknown";
}

} // namespace quorbel::script
