#pragma once

#include "core/types.h"

namespace quorbel::script {

enum eOpcode : u32
{
    OP_MOV = 0, OP_MOVF, OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_MADD, OP_MSUB, OP_MMUL, OP_MDIV,
    OP_NEG, OP_ADDF, OP_SUBF, OP_MULF, OP_DIVF, OP_MADDF, OP_MSUBF, OP_MMULF, OP_MDIVF, OP_NEGF,
    OP_LT, OP_LE, OP_GT, OP_GE, OP_EQ, OP_NQ, OP_NOT,
    OP_LTF, OP_LEF, OP_GTF, OP_GEF, OP_EQF, OP_NQF, OP_NOTF,
    OP_BITAND, OP_BITXOR, OP_BITOR,
    OP_PUSH, OP_PUSHR, OP_UNREF, OP_LOOP, OP_JMP, OP_GTO,
    OP_RET, OP_RETI, OP_RETF, OP_CALL, OP_MTDCALL, OP_BRK,
    OP_NOTB, OP_ANDB, OP_ORB,
    OP_COUNT
};

// "mov", "add", ...; "unknown" for a number out of range.
const char* GetOpcodeName(u32 opcode);

// One machine instruction. Operands are reached through pointer cells: a
// cell holds an address, and operand A is at (*baseA) + offA. Results go to
// the address that the result cell holds.
//
// Operand conventions:
// - neg, negf, not, notf, notb read operand A and write R.
// - notb, andb, orb read and write bools (one byte each).
// - push pushes `extra` bytes of A (0 means 4); reti copies `extra` bytes of
//   A (0 means 4) into the return value cell.
// - unref writes into one of the machine's reference cells only.
// - loop: offA start index, offB end index, extra condition index.
// - jmp, gto: a label is a 32-bit program index at the address a cell holds.
// - call, ret: A is a 32-bit function slot (a function handle); reti names
//   its function by B; mtdcall: A the method slot, B the object.
struct sInstruction
{
    u32 opcode = OP_MOV;
    void** result = nullptr;
    void** baseA = nullptr;
    void** baseB = nullptr;
    u32 extra = 0;
    u32 offA = 0;
    u32 offB = 0;
};

} // namespace quorbel::script
