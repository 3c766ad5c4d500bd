/*
 * Runs hand-assembled instruction lists on cInterpreter and checks results, fault messages and the
 * machine's state afterwards. MachineFixture owns the code vector and a 256-byte memory block that
 * instructions reach through bounded cells; Function declares a cFuncDef whose body starts at the
 * current end of the code and writes its handle into a 4-byte slot, Emit appends instructions,
 * Const stores operands, and Run calls the machine. A function must be declared before its body is
 * emitted, or given a new start index with SetStartIndex. After editing an instruction in place,
 * the tests call Reload before the next run. CodeChangeFixture adds natives that reload the
 * machine or empty the code in the middle of a run.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstring>
#include <memory>

#include "script/func_def.h"
#include "script/instruction.h"
#include "script/interpreter.h"
#include "script/namespace.h"
#include "script/type_def.h"
#include "script/variable.h"
#include "script_test_util.h"

using namespace quorbel;
using namespace quorbel::script;

namespace {

// Copies the float's bits into a u32 with memcpy, so float operands can be stored in memory words
// and results compared bit for bit.
u32 Bits(f32 value)
{
    u32 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Packs the trailing arguments into a va_list for the varargs CallFunction; va_end runs whether
// the call returns or throws, so every va_start is matched.
void CallWithVarargs(cInterpreter& machine, const cFuncDef* function, ...)
{
    va_list arguments;
    va_start(arguments, function);
    try {
        machine.CallFunction(function, arguments);
    } catch (...) {
        va_end(arguments);
        throw;
    }
    va_end(arguments);
}

// Hand-assembled programs over a 256-byte memory block that holds globals,
// constants, function slots and labels.
struct MachineFixture : testing::Test
{
    // The memory cell is bounded to exactly these bytes, so an operand that reaches past them
    // faults with "operand out of range".
    static constexpr u32 kMemory = 256;
    static constexpr u32 kResult = 8;      // where rCell points
    static constexpr u32 kCondition = 12;  // where condCell points

    // 64 control bytes is the size the control stack overflow test counts on.
    MachineFixture() { Machine(256, 64); }

    // Builds a new machine over the code vector and registers three bounded cells: the whole
    // block, 4 bytes at kResult and 1 byte at kCondition. An operand reached through a bounded
    // cell is range-checked against its bound, as the fault cases show.
    void Machine(u32 dataBytes, u32 controlBytes)
    {
        vm = std::make_unique<cInterpreter>(code, dataBytes, controlBytes);
        vm->AddBoundedCell(&memoryCell, memory, kMemory);
        vm->AddBoundedCell(&rCell, memory + kResult, 4);
        vm->AddBoundedCell(&condCell, memory + kCondition, 1);
    }

    // A function with arguments of the given types; its slot goes into memory.
    cFuncDef* Function(const char* name, std::initializer_list<u32> arguments = {}, u32 locals = 0,
                       u32 returnType = TYPE_INT)
    {
        // Arguments are added before the int locals and named a0, a1 and so on; the frame offsets
        // come from this order.
        cFuncDef* function = root.AllocateFunctionDef(name, GetBuiltinType(returnType), false);
        int index = 0;
        for (u32 type : arguments) {
            const std::string argument = "a" + std::to_string(index++);
            function->AddLocal(function->GetNamespace().AllocateVariable(GetBuiltinType(type), argument, VAR_FLAG_ARGUMENT));
        }
        for (u32 i = 0; i < locals; ++i)
            function->AddLocal(function->GetNamespace().AllocateVariable(GetBuiltinType(TYPE_INT), "l" + std::to_string(i), 0));
        // The body is expected to follow immediately; a function whose body comes later has its
        // start index set again.
        function->SetStartIndex(static_cast<u32>(code.size()));
        // Slots begin at offset 128 and take 4 bytes each, so CALL and RET name a function by the
        // memory offset of its handle.
        slots[function] = nextSlot;
        SetU32(nextSlot, function->GetHandle());
        nextSlot += 4;
        return function;
    }

    u32 Slot(const cFuncDef* function) { return slots.at(function); }

    // The aggregate's field order is opcode, result, baseA, baseB, extra, offA, offB, unlike the
    // parameter order. The returned reference becomes invalid at the next push_back.
    sInstruction& Emit(u32 opcode, void** result, void** baseA, u32 offA, void** baseB = nullptr, u32 offB = 0,
                       u32 extra = 0)
    {
        code.push_back({opcode, result, baseA, baseB, extra, offA, offB});
        return code.back();
    }
    // The slot operand tells the machine which function is returning.
    void Ret(const cFuncDef* function) { Emit(OP_RET, Default(), Mem(), Slot(function)); }
    void Reti(void** base, u32 offset, const cFuncDef* function)
    {
        // Returns the value at base plus offset; the function's slot travels in operand B.
        Emit(OP_RETI, Default(), base, offset, Mem(), Slot(function));
    }
    void Call(const cFuncDef* function) { Emit(OP_CALL, Default(), Mem(), Slot(function)); }
    // start is the first instruction inside the loop, end the first one after it, and condition
    // the index of the instruction that writes the condition cell; for example Loop(1, 5, 1) loops
    // over instructions 1 to 4 and tests the result of 1.
    void Loop(u32 start, u32 end, u32 condition) { Emit(OP_LOOP, Default(), Default(), start, Default(), end, condition); }
    // A constant in memory, returned as its offset.
    u32 Const(u32 value)
    {
        // Constants grow upward from offset 64 and share the block with the slots that start at
        // 128.
        SetU32(nextConst, value);
        nextConst += 4;
        return nextConst - 4;
    }

    sScriptValue Run(const cFuncDef* function, const std::vector<sScriptValue>& arguments = {})
    {
        return vm->CallFunction(function, arguments);
    }

    // Instructions hold a pointer to a cell rather than an address, so the base is read through
    // the cell when the instruction runs.
    void** Mem() { return &memoryCell; }
    // An operand taken through the default cell counts as NULL, as one of the fault cases shows.
    void** Default() { return vm->GetDefaultCell(); }
    void** R() { return &rCell; }
    void** Cond() { return &condCell; }

    // memcpy keeps the access free of alignment and aliasing rules.
    void SetU32(u32 offset, u32 value) { std::memcpy(memory + offset, &value, 4); }
    u32 GetU32(u32 offset) const
    {
        u32 value;
        std::memcpy(&value, memory + offset, 4);
        return value;
    }
    s32 ReturnInt() const
    {
        s32 value;
        std::memcpy(&value, vm->GetReturnValue(), 4);
        return value;
    }
    // All four stack pointers are zero and nothing runs, which shows that a run, normal or thrown,
    // left no frames or records behind.
    void ExpectIdle()
    {
        EXPECT_EQ(vm->GetDataTop(), 0u);
        EXPECT_EQ(vm->GetDataBase(), 0u);
        EXPECT_EQ(vm->GetControlTop(), 0u);
        EXPECT_EQ(vm->GetControlBase(), 0u);
        EXPECT_FALSE(vm->IsRunning());
    }

    std::vector<sInstruction> code;
    alignas(8) u8 memory[kMemory] = {};
    void* memoryCell = memory;
    void* rCell = memory + kResult;
    void* condCell = memory + kCondition;
    // Owns the function definitions that the tests declare.
    cNamespace root{nullptr};
    std::unique_ptr<cInterpreter> vm;
    std::map<const cFuncDef*, u32> slots;
    u32 nextSlot = 128;
    u32 nextConst = 64;
};

} // namespace

TEST_F(MachineFixture, OneInstructionPrograms)
{
    // A pattern no case produces, so a result word the opcode did not touch can be recognized.
    constexpr u32 kFill = 0xAAAAAAAAu;
    struct sCase { u32 opcode; u32 a; u32 b; bool writesA; u32 expected; };
    const auto I = [](s32 v) { return static_cast<u32>(v); };
    // Each case stores a at offset 0 and b at offset 4 and runs one opcode. writesA marks the M
    // opcodes, which write back into a and must leave the result word at its fill. Examples:
    // INT_MAX + 1 wraps to INT_MIN, 0x10000 * 0x10000 = 2^32 keeps only its low 32 bits, which are
    // 0, and -7 / 2 gives -3, so division truncates toward zero. Comparison results change one
    // byte and keep the other three bytes of fill.
    const sCase cases[] = {
        {OP_MOV, 1, I(-9), true, I(-9)},
        {OP_MOVF, 0, Bits(2.5f), true, Bits(2.5f)},
        {OP_ADD, 2, 3, false, 5},
        {OP_ADD, I(INT_MAX), 1, false, I(INT_MIN)},
        {OP_SUB, I(INT_MIN), 1, false, I(INT_MAX)},
        {OP_MUL, 0x10000, 0x10000, false, 0},
        {OP_MUL, I(-3), 7, false, I(-21)},
        {OP_DIV, I(-7), 2, false, I(-3)},
        {OP_DIV, 7, I(-2), false, I(-3)},
        {OP_MADD, 40, 2, true, 42},
        {OP_MSUB, 40, 2, true, 38},
        {OP_MMUL, I(INT_MIN), I(-1), true, I(INT_MIN)},
        {OP_MDIV, I(-9), 4, true, I(-2)},
        {OP_NEG, 5, 0, false, I(-5)},
        {OP_NEG, I(INT_MIN), 0, false, I(INT_MIN)},
        {OP_ADDF, Bits(1.5f), Bits(2.25f), false, Bits(3.75f)},
        {OP_SUBF, Bits(1.5f), Bits(2.25f), false, Bits(-0.75f)},
        {OP_MULF, Bits(1.5f), Bits(-2.0f), false, Bits(-3.0f)},
        {OP_DIVF, Bits(1.0f), Bits(4.0f), false, Bits(0.25f)},
        {OP_MADDF, Bits(1.0f), Bits(0.5f), true, Bits(1.5f)},
        {OP_MSUBF, Bits(1.0f), Bits(0.5f), true, Bits(0.5f)},
        {OP_MMULF, Bits(3.0f), Bits(0.5f), true, Bits(1.5f)},
        {OP_MDIVF, Bits(3.0f), Bits(2.0f), true, Bits(1.5f)},
        {OP_NEGF, Bits(2.0f), 0, false, Bits(-2.0f)},
        // Comparisons write one byte.
        {OP_LT, I(-1), 1, false, 0xAAAAAA01u},
        {OP_LT, 1, I(-1), false, 0xAAAAAA00u},
        {OP_LE, 3, 3, false, 0xAAAAAA01u},
        {OP_GT, I(-1), 1, false, 0xAAAAAA00u},
        {OP_GE, 3, 3, false, 0xAAAAAA01u},
        {OP_EQ, 3, 4, false, 0xAAAAAA00u},
        {OP_NQ, 3, 4, false, 0xAAAAAA01u},
        {OP_NOT, 0, 0, false, 0xAAAAAA01u},
        {OP_NOT, 7, 0, false, 0xAAAAAA00u},
        {OP_LTF, Bits(-1.5f), Bits(1.0f), false, 0xAAAAAA01u},
        {OP_LEF, Bits(1.0f), Bits(1.0f), false, 0xAAAAAA01u},
        {OP_GTF, Bits(1.0f), Bits(1.0f), false, 0xAAAAAA00u},
        {OP_GEF, Bits(1.0f), Bits(1.0f), false, 0xAAAAAA01u},
        {OP_EQF, Bits(0.5f), Bits(0.5f), false, 0xAAAAAA01u},
        {OP_NQF, Bits(0.5f), Bits(0.5f), false, 0xAAAAAA00u},
        {OP_NOTF, Bits(0.0f), 0, false, 0xAAAAAA01u},
        {OP_NOTF, Bits(0.1f), 0, false, 0xAAAAAA00u},
        {OP_BITAND, 0xF0F0F0F0u, 0xFF00FF00u, false, 0xF000F000u},
        {OP_BITXOR, 0xF0F0F0F0u, 0xFF00FF00u, false, 0x0FF00FF0u},
        {OP_BITOR, 0xF0F0F0F0u, 0x0F000000u, false, 0xFFF0F0F0u},
    };
    // Instruction 0 is the slot every case overwrites; the operand layout stays fixed and only the
    // opcode changes.
    cFuncDef* function = Function("f");
    Emit(OP_MOV, R(), Mem(), 0, Mem(), 4);
    Ret(function);
    for (const sCase& c : cases) {
        code[0].opcode = c.opcode;
        // The instruction was edited in place, so the machine reloads before it runs.
        vm->Reload();
        SetU32(0, c.a);
        SetU32(4, c.b);
        SetU32(kResult, kFill);
        Run(function);
        EXPECT_EQ(GetU32(c.writesA ? 0 : kResult), c.expected) << GetOpcodeName(c.opcode) << " " << c.a << " " << c.b;
        if (c.writesA) {
            EXPECT_EQ(GetU32(kResult), kFill) << GetOpcodeName(c.opcode);
        }
    }
    ExpectIdle();
}

TEST_F(MachineFixture, FaultsThrowAndLeaveTheMachineIdle)
{
    cFuncDef* function = Function("f");
    void* nullLabel = nullptr;
    // A label cell points at a word that holds the target instruction index; here that word holds
    // 999, which lies far past the two-instruction program.
    void* farLabel = memory + Const(999);
    struct sCase { sInstruction in; u32 a; u32 b; const char* message; };
    // The initializers follow the sInstruction field order. INT_MIN divided by -1 faults for DIV
    // and MDIV alike, a 4-byte read at kMemory - 2 crosses the bound, and offset 0xFFFFFFFF is
    // refused rather than wrapped. CALL through offset 0 finds the 0 stored there as a, which is
    // not a function handle.
    const sCase cases[] = {
        {{OP_DIV, R(), Mem(), Mem(), 0, 0, 4}, 1, 0, "cScript::Execute : division by zero"},
        {{OP_MDIV, R(), Mem(), Mem(), 0, 0, 4}, 0x80000000u, 0xFFFFFFFFu, "cScript::Execute : division overflow"},
        {{OP_DIV, R(), Mem(), Mem(), 0, 0, 4}, 0x80000000u, 0xFFFFFFFFu, "cScript::Execute : division overflow"},
        {{OP_RETF, R(), Mem(), Mem(), 0, 0, 4}, 0, 0, "cScript::Execute : invalid instruction 'retf' (45)"},
        {{77, R(), Mem(), Mem(), 0, 0, 4}, 0, 0, "cScript::Execute : invalid instruction 'unknown' (77)"},
        {{OP_ADD, R(), Default(), Mem(), 0, 0, 4}, 0, 0, "cScript::Execute : NULL operand"},
        {{OP_ADD, R(), Mem(), Mem(), 0, kMemory - 2, 4}, 0, 0, "cScript::Execute : operand out of range"},
        {{OP_ADD, R(), Mem(), Mem(), 0, 0, 0xFFFFFFFFu}, 0, 0, "cScript::Execute : operand out of range"},
        {{OP_UNREF, vm->GetValueCell(0), Mem(), nullptr, 0, 0, 0}, 0, 0, "cScript::Execute : 'unref' needs a reference cell"},
        {{OP_GTO, Default(), &farLabel, nullptr, 0, 0, 0}, 0, 0, "cScript::Execute : jump target 999 out of range"},
        {{OP_GTO, Default(), &nullLabel, nullptr, 0, 0, 0}, 0, 0, "cScript::Execute : NULL operand"},
        {{OP_BRK, Default(), nullptr, nullptr, 0, 0, 0}, 0, 0, "cScript::Execute : 'brk' outside a loop"},
        {{OP_LOOP, Default(), nullptr, nullptr, 0, 5, 1}, 0, 0, "cScript::Execute : invalid loop (5, 1, 0)"},
        {{OP_LOOP, Default(), nullptr, nullptr, 1, 0, 9}, 0, 0, "cScript::Execute : invalid loop (0, 9, 1)"},
        {{OP_JMP, Default(), nullptr, nullptr, 0, 0, 0}, 0, 0, "cScript::Execute : NULL condition cell"},
        {{OP_CALL, Default(), Mem(), nullptr, 0, 0, 0}, 0, 0, "cScript::Execute : invalid function"},
    };
    // An empty placeholder at index 0 that each case overwrites, with a RET behind it.
    code.push_back({});
    Ret(function);
    for (const sCase& c : cases) {
        code[0] = c.in;
        vm->Reload();
        SetU32(0, c.a);
        SetU32(4, c.b);
        EXPECT_EQ(ThrownMessage([&] { Run(function); }), c.message)
            << GetOpcodeName(c.in.opcode);
        // Each fault must still leave the stacks empty before the next case runs.
        ExpectIdle();
    }
}

TEST_F(MachineFixture, CallInsideALoopAtTheGuiStackSizes)
{
    // main: for (counter < limit) { inc(counter); counter += one; } return total;
    const u32 counter = 0, limit = 4, one = Const(1), total = 20;
    // Trace: the loop runs for counter 0, 1 and 2; each pass pushes counter as inc's argument and
    // inc adds it to total, so total = 0 + 1 + 2 = 3 and counter ends at 3.
    SetU32(limit, 3);
    cFuncDef* main = Function("main");
    cFuncDef* inc = Function("inc", {TYPE_INT});
    Loop(1, 5, 1);                                          // 0
    Emit(OP_LT, Cond(), Mem(), counter, Mem(), limit);      // 1 condition
    Emit(OP_PUSH, Default(), Mem(), counter);               // 2
    Call(inc);                                              // 3
    Emit(OP_MADD, Default(), Mem(), counter, Mem(), one);   // 4
    Reti(Mem(), total, main);                               // 5
    // inc was declared before main's body was emitted, so its start moves to where its body really
    // begins.
    inc->SetStartIndex(static_cast<u32>(code.size()));
    // Frame offset 0 is inc's only argument, the value pushed before the call.
    Emit(OP_MADD, Default(), Mem(), total, vm->GetFrameCell(), 0);
    Ret(inc);

    EXPECT_EQ(Run(main).intValue, 3);
    EXPECT_EQ(GetU32(counter), 3u);
    ExpectIdle();
    // The stacks are empty again: a second run works the same.
    SetU32(counter, 0);
    SetU32(total, 0);
    EXPECT_EQ(Run(main).intValue, 3);
}

TEST_F(MachineFixture, ControlStackOverflowEndsTheRunAndTheNextCallWorks)
{
    // recurse calls itself with no way out, so only the control stack limit ends the run.
    cFuncDef* recurse = Function("recurse");
    Call(recurse);
    Ret(recurse);
    cFuncDef* five = Function("five");
    // A fresh call after the overflow returns normally, which shows the failed run left nothing
    // behind.
    Reti(Mem(), Const(5), five);

    // 64 bytes hold three records; the fourth is refused without a write
    // (AddressSanitizer would see one past the buffer).
    EXPECT_EQ(ThrownMessage([&] { Run(recurse); }), "cScript::Execute : control stack overflow");
    ExpectIdle();
    EXPECT_EQ(Run(five).intValue, 5);
    ExpectIdle();
}

TEST_F(MachineFixture, DataStackOverflowAndFramesThatDoNotFit)
{
    const u32 one = Const(1);
    // The condition compares one with itself and is always true, so each pass pushes another 4
    // bytes until the 256-byte data stack is full.
    cFuncDef* pusher = Function("pusher");
    Loop(1, 3, 1);
    Emit(OP_EQ, Cond(), Mem(), one, Mem(), one);
    Emit(OP_PUSH, Default(), Mem(), one);
    Ret(pusher);
    EXPECT_EQ(ThrownMessage([&] { Run(pusher); }), "cScript::Execute : data stack overflow");
    ExpectIdle();

    // 65 int locals take 260 bytes and overflow the 256-byte data stack; 64 locals fill it exactly
    // and run.
    cFuncDef* big = Function("big", {}, 65);
    Ret(big);
    EXPECT_EQ(ThrownMessage([&] { Run(big); }), "cScript::Execute : data stack overflow");
    cFuncDef* fits = Function("fits", {}, 64);
    Ret(fits);
    EXPECT_NO_THROW(Run(fits));
    ExpectIdle();
}

// The same frame operand is in range in one frame and past the data stack
// in a deeper one.
TEST_F(MachineFixture, FrameOperandsAreCheckedInTheRunningFrame)
{
    // A 32-byte data stack: offset 24 plus a 4-byte read fits in a frame at the bottom of the
    // stack. Under outer, whose three int locals take 12 bytes, leaf's frame starts deeper, and
    // the same read passes byte 32.
    Machine(32, 64);
    cFuncDef* leaf = Function("leaf");
    Emit(OP_MOV, Default(), Mem(), 0, vm->GetFrameCell(), 24);
    Ret(leaf);
    cFuncDef* outer = Function("outer", {}, 3);
    Call(leaf);
    Ret(outer);
    EXPECT_NO_THROW(Run(leaf));
    EXPECT_EQ(ThrownMessage([&] { Run(outer); }), "cScript::Execute : operand out of range");
    ExpectIdle();
}

TEST_F(MachineFixture, ReturnInsideALoopLeavesTheFunction)
{
    // A larger control stack than the default, since calls run inside loops here and inner opens
    // its own loop.
    Machine(256, 128);
    // outer: for (counter < limit) { inner(); counter += one; } return total;
    // inner: for (;;) { total += one; return total; }
    const u32 counter = 0, limit = 4, one = Const(1), total = 20;
    SetU32(limit, 3);
    cFuncDef* outer = Function("outer");
    cFuncDef* inner = Function("inner");
    // Trace: each call of inner adds 1 to total and returns from inside its endless loop; three
    // outer passes give 3, and calling inner directly afterwards gives 4. Instruction 9 is never
    // reached.
    Loop(1, 4, 1);                                          // 0
    Emit(OP_LT, Cond(), Mem(), counter, Mem(), limit);      // 1
    Call(inner);                                            // 2
    Emit(OP_MADD, Default(), Mem(), counter, Mem(), one);   // 3
    Reti(Mem(), total, outer);                              // 4
    inner->SetStartIndex(static_cast<u32>(code.size()));    // 5
    Loop(6, 9, 6);
    Emit(OP_EQ, Cond(), Mem(), one, Mem(), one);            // 6
    Emit(OP_MADD, Default(), Mem(), total, Mem(), one);     // 7
    Reti(Mem(), total, inner);                              // 8
    Ret(inner);                                             // 9

    EXPECT_EQ(Run(outer).intValue, 3);
    EXPECT_EQ(GetU32(counter), 3u);
    ExpectIdle();
    EXPECT_EQ(Run(inner).intValue, 4);
    ExpectIdle();
}

TEST_F(MachineFixture, BreakEndsTheInnermostLoop)
{
    const u32 one = Const(1), total = 20;
    cFuncDef* function = Function("f");
    // The condition is always true; BRK ends the loop after the first pass, so RETI returns total
    // = 1.
    Loop(1, 4, 1);                                          // 0
    Emit(OP_EQ, Cond(), Mem(), one, Mem(), one);            // 1
    Emit(OP_MADD, Default(), Mem(), total, Mem(), one);     // 2
    Emit(OP_BRK, Default(), nullptr, 0);                    // 3
    Reti(Mem(), total, function);                           // 4
    EXPECT_EQ(Run(function).intValue, 1);
    ExpectIdle();
}

TEST_F(MachineFixture, FunctionsWithoutRetReturnAtTheirEnd)
{
    const u32 total = 20;
    cFuncDef* caller = Function("caller");
    cFuncDef* callee = Function("callee");
    Call(callee);                                           // 0
    Reti(Mem(), total, caller);                             // 1
    callee->SetStartIndex(static_cast<u32>(code.size()));
    // With no RET, running off the end of the code list returns to caller, which then returns the
    // 77 just stored.
    Emit(OP_MOV, Default(), Mem(), total, Mem(), Const(77)); // 2, then the end of the list
    EXPECT_EQ(Run(caller).intValue, 77);
    ExpectIdle();
}

TEST_F(MachineFixture, JumpsTakeTheirConditionFromTheInstructionBefore)
{
    cFuncDef* function = Function("f");
    // Label words hold instruction indices: 4 for the true branch and 3 for the false one.
    void* toTrue = memory + Const(4);
    void* toFalse = memory + Const(3);
    Emit(OP_LT, R(), Mem(), 0, Mem(), 4);                   // 0
    // JMP reads the comparison written by the instruction before it: 1 < 2 takes index 4 and
    // returns 10, then 2 < 2 takes index 3 and returns 20. JMP always leaves, so instruction 2
    // never runs.
    Emit(OP_JMP, Default(), &toTrue, 0, &toFalse, 0);       // 1
    Emit(OP_GTO, Default(), &toFalse, 0);                   // 2 never reached
    Reti(Mem(), Const(20), function);                       // 3 false
    Reti(Mem(), Const(10), function);                       // 4 true
    SetU32(0, 1);
    SetU32(4, 2);
    EXPECT_EQ(Run(function).intValue, 10);
    SetU32(0, 2);
    EXPECT_EQ(Run(function).intValue, 20);

    // Without a result, the condition is popped from the data stack.
    cFuncDef* popping = Function("popping", {}, 1);
    const u32 flag = Const(1);
    // The index of popping's first instruction, so its labels point at its own RETIs: at + 3
    // returns 10 and at + 2 returns 20.
    const u32 at = static_cast<u32>(code.size());
    void* popTrue = memory + Const(at + 3);
    void* popFalse = memory + Const(at + 2);
    Emit(OP_PUSH, Default(), Mem(), flag, nullptr, 0, 1);
    Emit(OP_JMP, Default(), &popTrue, 0, &popFalse, 0);
    Reti(Mem(), Const(20), popping);
    Reti(Mem(), Const(10), popping);
    EXPECT_EQ(Run(popping).intValue, 10);
    SetU32(flag, 0);
    EXPECT_EQ(Run(popping).intValue, 20);
    code[at].opcode = OP_MOV; // nothing pushed: the pop would go below the frame
    // MOV needs a source operand, which the PUSH left as nullptr.
    code[at].baseB = Mem();
    vm->Reload();
    EXPECT_EQ(ThrownMessage([&] { Run(popping); }), "cScript::Execute : data stack underflow");
    ExpectIdle();
}

TEST_F(MachineFixture, HostArgumentsAndTheReturnValue)
{
    cFuncDef* function = Function("f", {TYPE_INT, TYPE_FLOAT, TYPE_BOOL});
    // int and float take 4 bytes each and bool takes 1, giving 9 argument bytes.
    EXPECT_EQ(function->GetArgumentBytes(), 9u);
    void** frame = vm->GetFrameCell();
    Emit(OP_MOV, Default(), Mem(), 0, frame, 0);
    Emit(OP_MOVF, Default(), Mem(), 4, frame, 4);
    // The two pushes are still on the data stack at the return; the ExpectIdle call that follows
    // shows the return removed them.
    Emit(OP_PUSH, Default(), frame, 8, nullptr, 0, 1);
    Emit(OP_PUSH, Default(), frame, 8, nullptr, 0, 1);
    Emit(OP_BITAND, R(), Mem(), 0, Mem(), 0);
    Reti(frame, 0, function);

    // Under C default promotions, 0.1 arrives as a double and true as an int; the machine stores
    // the float argument as 0.1f.
    CallWithVarargs(*vm, function, 7, 0.1, true);
    EXPECT_EQ(GetU32(0), 7u);
    EXPECT_EQ(GetU32(4), Bits(0.1f));
    EXPECT_EQ(ReturnInt(), 7);
    ExpectIdle();

    // The vector form checks each value's kind against the declared argument types and returns a
    // typed result.
    const sScriptValue result = Run(function, {s32(-3), 2.5f, false});
    EXPECT_EQ(result.kind, sScriptValue::eKind::Int);
    EXPECT_EQ(result.intValue, -3);
    EXPECT_EQ(GetU32(4), Bits(2.5f));

    EXPECT_EQ(ThrownMessage([&] { Run(function, {s32(1), 2.5f}); }),
              "cInterpreter::CallFunction : function 'f' takes 3 arguments, not 2");
    EXPECT_EQ(ThrownMessage([&] { Run(function, {s32(1), s32(2), true}); }),
              "cInterpreter::CallFunction : function 'f' takes 'float' as 2 argument");
    EXPECT_EQ(ThrownMessage([&] { Run(nullptr); }),
              "cInterpreter::CallFunction : NULL pointer to function");
    // The varargs path refuses a string argument, and the machine still ends idle.
    cFuncDef* text = Function("text", {TYPE_STRING});
    Ret(text);
    EXPECT_EQ(ThrownMessage([&] { CallWithVarargs(*vm, text, 0); }),
              "cInterpreter::ExecuteFunction : unhandled argument type 'string'");
    ExpectIdle();
}

TEST_F(MachineFixture, BoolArgumentsTakeOneByte)
{
    // Arguments land at the frame offsets the definition gives them.
    cFuncDef* function = Function("g", {TYPE_BOOL, TYPE_INT});
    // A bool takes one byte, so the int argument that follows it lies at offset 1 with no padding.
    ASSERT_EQ(function->GetArguments()[1]->GetOffset(), 1u);
    Reti(vm->GetFrameCell(), 1, function);
    EXPECT_EQ(Run(function, {true, s32(1234)}).intValue, 1234);
}

TEST_F(MachineFixture, UnrefRedirectsAReferenceCell)
{
    s32 host = 41;
    s32* pointer = &host;
    // The first bytes of memory hold a host pointer for UNREF to load.
    std::memcpy(memory + 0, &pointer, sizeof(pointer));
    cFuncDef* function = Function("f");
    // Loads the pointer at offset 0 into reference cell 0, so later operands through that cell
    // address host itself.
    Emit(OP_UNREF, vm->GetReferenceCell(0), Mem(), 0);
    Emit(OP_MADD, Default(), vm->GetReferenceCell(0), 0, Mem(), Const(1));
    Emit(OP_PUSHR, Default(), Mem(), 16);
    // Reads through the reference cell: 41 + 1 = 42, and the addition changed host itself.
    Reti(vm->GetReferenceCell(0), 0, function);
    EXPECT_EQ(Run(function).intValue, 42);
    EXPECT_EQ(host, 42);
}

namespace {

// Natives that touch the machine or its code list in the middle of a run.
struct CodeChangeFixture : MachineFixture
{
    // Natives take no arguments, so this static pointer is how their bodies reach the fixture; it
    // is cleared again in the destructor.
    CodeChangeFixture() { current = this; }
    ~CodeChangeFixture() override { current = nullptr; }

    cFuncDef* Native(const char* name, void (*body)())
    {
        // A void function whose body is a host function; its slot is filled like any other.
        cFuncDef* native = Function(name, {}, 0, TYPE_VOID);
        native->SetNative(NativeFunction(body));
        return native;
    }

    // Records what Reload returned while the run was still going; the test expects false.
    static void Reload() { current->reloaded = current->vm->Reload(); }
    static void Empty()
    {
        // Clears the vector and frees its storage, so a later read of the old instructions would
        // touch freed memory.
        current->code.clear();
        current->code.shrink_to_fit();
    }

    static CodeChangeFixture* current;
    bool reloaded = true;
};

CodeChangeFixture* CodeChangeFixture::current = nullptr;

} // namespace

TEST_F(CodeChangeFixture, ReloadDuringARunIsRefused)
{
    cFuncDef* outer = Function("outer");
    cFuncDef* inner = Function("inner", {}, 0, TYPE_VOID);
    cFuncDef* reload = Native("reload", &CodeChangeFixture::Reload);
    // The reload native runs during outer; the refusal is printed to stdout and the run goes on,
    // so inner still stores 1 and outer returns 5.
    Call(reload);                                        // 0
    Call(inner);                                         // 1
    Reti(Mem(), Const(5), outer);                        // 2
    inner->SetStartIndex(static_cast<u32>(code.size()));
    Emit(OP_MOV, Default(), Mem(), 0, Mem(), Const(1));  // 3, then the end of the code
    testing::internal::CaptureStdout();
    EXPECT_EQ(Run(outer).intValue, 5);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("cInterpreter::Reload : the script is running"),
              std::string::npos);
    EXPECT_FALSE(reloaded);
    EXPECT_EQ(GetU32(0), 1u);
    // Once the run has ended, the same Reload succeeds.
    EXPECT_TRUE(vm->Reload());
    EXPECT_EQ(Run(outer).intValue, 5);
    ExpectIdle();
}

TEST_F(CodeChangeFixture, ARunNeverReadsPastTheCodeANativeShortened)
{
    // The call goes through the checked path (its slot's cell isn't bounded);
    // the rest runs as decoded.
    cFuncDef* function = Function("f");
    cFuncDef* empty = Native("empty", &CodeChangeFixture::Empty);
    // A plain cell pointing at memory, not a bounded one, so this CALL takes the checked path.
    void* slots = memory;
    Emit(OP_CALL, Default(), &slots, Slot(empty));
    Reti(Mem(), Const(5), function);
    // The code vector was emptied by the native, yet the RETI already decoded still returns 5.
    EXPECT_EQ(Run(function).intValue, 5);
    EXPECT_TRUE(code.empty());
    ExpectIdle();

    // An instruction that always runs checked, after the code was emptied.
    cFuncDef* jumping = Function("jumping");
    // The label word holds 2, the index of jumping's RETI, which no longer exists once the native
    // has run.
    void* label = memory + Const(2);
    Call(empty);
    Emit(OP_GTO, Default(), &label, 0);
    Reti(Mem(), Const(5), jumping);
    EXPECT_EQ(ThrownMessage([&] { Run(jumping); }), "cScript::Execute : the code was changed while it ran");
    ExpectIdle();
}
