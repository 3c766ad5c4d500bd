/*
 * Runs decoded script code on a data stack of frames and a control stack of packed records, one
 * record per function call or open loop. A host call pushes its arguments, Enter opens a frame and
 * its record, and Execute dispatches until the control stack empties; cRunGuard resets both stacks
 * on exit. Decode turns each instruction into an sOp of frame offsets or fixed addresses, and
 * marks the frame room needed up to the next ret, reti, loop or brk. Execute runs direct handlers
 * where that room exists, and otherwise, or for undecodable instructions, goes through
 * ExecuteInstruction.
 */
#include "script/interpreter.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "core/exception.h"
#include "core/log.h"
#include "script/func_def.h"
#include "script/script_test_hooks.h"
#include "script/type_def.h"
#include "script/variable.h"

namespace quorbel::script {

namespace {

// How many instructions one Execute may run; 0 means no limit. Execute copies it at its start, so
// a change reaches only later calls.
u64 g_instructionBudget = 0;

// Reads through memcpy because values sit at any byte offset, such as a record's resume field at
// offset 13, where a cast pointer could be misaligned.
template <class T>
T Load(const u8* at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

template <class T>
void Store(u8* at, T value)
{
    std::memcpy(at, &value, sizeof(T));
}

// Copies a value of a few bytes without a library call; the two places
// may overlap.
void CopyValue(u8* to, const u8* from, u32 size)
{
    // Sizes 1, 4 and 8 are loaded whole before the store, so overlap can't mix old and new bytes;
    // other sizes go to memmove, which allows overlap.
    switch (size) {
    case 1: *to = *from; return;
    case 4: Store<u32>(to, Load<u32>(from)); return;
    case 8: Store<u64>(to, Load<u64>(from)); return;
    default: std::memmove(to, from, size);
    }
}

// Zeroes the locals of a new frame, most of them a few bytes.
void ZeroBytes(u8* at, u32 size)
{
    // Two stores that may overlap cover a whole size class: 12 bytes take 8-byte stores at 0 and
    // 4, and 5 bytes take 4-byte stores at 0 and 1.
    if (size >= 8 && size <= 16) {
        Store<u64>(at, 0);
        Store<u64>(at + size - 8, 0);
    } else if (size >= 4 && size < 8) {
        Store<u32>(at, 0);
        Store<u32>(at + size - 4, 0);
    } else if (size < 4) {
        for (u32 i = 0; i < size; ++i)
            at[i] = 0;
    } else {
        std::memset(at, 0, size);
    }
}

// A fault of the running code, kept out of the paths that do not fail.
[[noreturn, gnu::cold, gnu::noinline]] void Fail(const char* message)
{
    ThrowException("%s", message);
}

[[noreturn, gnu::cold, gnu::noinline]] void FailFor(const char* format, const cFuncDef* function)
{
    ThrowException(format, function->GetName().c_str());
}

// Two's-complement wrap-around without signed overflow.
s32 Wrap(u32 value)
{
    return static_cast<s32>(value);
}

s32 Divide(s32 a, s32 b)
{
    // Both cases would be undefined in C++: a zero divisor, and INT_MIN / -1, whose 2147483648
    // doesn't fit in s32.
    if (b == 0)
        ThrowException("cScript::Execute : division by zero");
    if (a == INT_MIN && b == -1)
        ThrowException("cScript::Execute : division overflow");
    return a / b;
}

// Serves the checked path for plain and assigning forms alike; ExecuteInteger decides whether the
// value goes to A or to R.
s32 IntegerOp(u32 opcode, s32 a, s32 b)
{
    const u32 ua = static_cast<u32>(a);
    const u32 ub = static_cast<u32>(b);
    switch (opcode) {
    // All but division run on unsigned copies so they wrap: 0x7FFFFFFF + 1 gives 0x80000000, which
    // Wrap returns as INT_MIN.
    case OP_ADD: case OP_MADD: return Wrap(ua + ub);
    case OP_SUB: case OP_MSUB: return Wrap(ua - ub);
    case OP_MUL: case OP_MMUL: return Wrap(ua * ub);
    case OP_DIV: case OP_MDIV: return Divide(a, b);
    case OP_BITAND: return Wrap(ua & ub);
    case OP_BITXOR: return Wrap(ua ^ ub);
    case OP_BITOR: return Wrap(ua | ub);
    // Reached only for OP_NEG; 0u - 0x80000000 is 0x80000000 again, so INT_MIN negates to itself
    // instead of overflowing.
    default: return Wrap(0u - ua); // OP_NEG
    }
}

// Float counterpart of IntegerOp; the one opcode ExecuteFloat passes that isn't listed, OP_NEGF,
// negates a.
f32 FloatOp(u32 opcode, f32 a, f32 b)
{
    switch (opcode) {
    case OP_ADDF: case OP_MADDF: return a + b;
    case OP_SUBF: case OP_MSUBF: return a - b;
    case OP_MULF: case OP_MMULF: return a * b;
    case OP_DIVF: case OP_MDIVF: return a / b;
    default: return -a; // OP_NEGF
    }
}

// kind is an opcode's distance from OP_LT or OP_LTF: 0 lt, 1 le, 2 gt, 3 ge, 4 eq and any other
// value nq, the order both enum groups keep.
template <class T>
bool Compare(u32 kind, T a, T b)
{
    switch (kind) {
    case 0: return a < b;
    case 1: return a <= b;
    case 2: return a > b;
    case 3: return a >= b;
    case 4: return a == b;
    default: return a != b;
    }
}

// The m-forms store back into operand A, e.g. madd leaves A + B in A, instead of writing the
// result cell.
bool IsAssigning(u32 opcode)
{
    return (opcode >= OP_MADD && opcode <= OP_MDIV) || (opcode >= OP_MADDF && opcode <= OP_MDIVF);
}

u32 PushSize(u32 extra)
{
    return extra ? extra : 4;
}

} // namespace

void SetScriptInstructionBudget(u64 instructions)
{
    g_instructionBudget = instructions;
}

// Resets the stacks on entry and on every exit of an outermost call.
class cInterpreter::cRunGuard
{
public:
    // If Begin throws because a run is going, the constructor doesn't finish and no destructor
    // runs, so the outer run's stacks and running flag stay intact.
    explicit cRunGuard(cInterpreter& machine) : m_machine(machine) { m_machine.Begin(); }
    ~cRunGuard()
    {
        // Runs on return and while an exception unwinds, so a failed script still leaves the
        // machine ready for the next call.
        m_machine.Reset();
        m_machine.m_running = false;
    }
    cRunGuard(const cRunGuard&) = delete;
    cRunGuard& operator=(const cRunGuard&) = delete;

private:
    cInterpreter& m_machine;
};

cInterpreter::cInterpreter(const std::vector<sInstruction>& code, u32 dataBytes, u32 controlBytes)
    : m_code(code), m_data(dataBytes), m_control(controlBytes)
{
    // One saved frame a function record: no allocation while running.
    m_savedFrames.reserve(controlBytes / kRecordSize + 1);
    // Each value cell and the return cell start at their own fixed block, which DecodeOperand can
    // then resolve to absolute addresses.
    m_valueCells[0] = m_valueBlocks[0];
    m_valueCells[1] = m_valueBlocks[1];
    m_returnCell = m_returnBlock;
    m_frameCell = m_data.data();
    // Registration lets Address range-check operands reached through these cells; the frame cell's
    // range is the whole data stack, not a single frame.
    m_bounded.push_back({&m_frameCell, m_data.data(), dataBytes});
    m_bounded.push_back({&m_valueCells[0], m_valueBlocks[0], kNativeResultSize});
    m_bounded.push_back({&m_valueCells[1], m_valueBlocks[1], kNativeResultSize});
    m_bounded.push_back({&m_returnCell, m_returnBlock, kNativeResultSize});
}

void cInterpreter::AddBoundedCell(void** cell, const void* begin, u32 bytes)
{
    // Refused during a run; after adding, Reload marks the ops stale so the next run decodes with
    // the new cell.
    if (m_running)
        ThrowException("cInterpreter::AddBoundedCell : the script is running");
    m_bounded.push_back({cell, static_cast<const u8*>(begin), bytes});
    Reload();
}

// Only clears the decoded size, so RunFromHost decodes again before its next run. During a run it
// logs and returns false, changing nothing.
bool cInterpreter::Reload()
{
    if (m_running) {
        LogError("cInterpreter::Reload : the script is running, nothing reloaded\n");
        return false;
    }
    m_decodedSize = kNotDecoded;
    return true;
}

void cInterpreter::Reset()
{
    m_dataBase = m_dataTop = m_dataFloor = 0;
    m_controlBase = m_controlTop = 0;
    m_savedFrames.clear();
    m_objectCell = nullptr;
    m_referenceCells[0] = m_referenceCells[1] = nullptr;
    m_function = nullptr;
    UpdateFrameCell();
}

void cInterpreter::Begin()
{
    if (m_running)
        ThrowException("cInterpreter::CallFunction : script is already running");
    Reset();
    // A script function that ends without reti then returns zero, false or 0.0, unless a native
    // called during the run wrote this block.
    std::memset(m_returnBlock, 0, sizeof(m_returnBlock));
    m_running = true;
}

// Frame operands are reached through this cell, so it must follow m_dataBase after each Enter,
// Leave and Reset.
void cInterpreter::UpdateFrameCell()
{
    m_frameCell = m_data.data() + m_dataBase;
}

// ---------------------------------------------------------------- host calls

void cInterpreter::PushHostArgument(const cTypeDef* type, bool reference, const sScriptValue& value)
{
    // References take TYPE_UNKNOWN, so they reach the error; a bool is pushed as one byte, an int
    // or float as four.
    const u32 id = reference ? TYPE_UNKNOWN : type->GetId();
    if (id == TYPE_BOOL) {
        const u8 byte = value.boolValue ? 1 : 0;
        Push(&byte, 1);
    } else if (id == TYPE_INT) {
        Push(&value.intValue, 4);
    } else if (id == TYPE_FLOAT) {
        Push(&value.floatValue, 4);
    } else {
        ThrowException("cInterpreter::ExecuteFunction : unhandled argument type '%s%s'", type->GetName().c_str(),
                       reference ? "&" : "");
    }
}

// Rejects host functions, decodes only when the decoded size differs from the code's, enters with
// no object and runs until the control stack is empty.
void cInterpreter::RunFromHost(const cFuncDef* function)
{
    if (function->GetNative())
        ThrowException("cInterpreter::CallFunction : '%s' isn't a script function", function->GetName().c_str());
    if (m_decodedSize != m_code.size())
        Decode();
    Enter(function, nullptr);
    Execute();
}

// Read in declaration order under variadic promotion: bool and int come as int, float as double.
// Any other argument takes nothing from the list and PushHostArgument rejects it.
void cInterpreter::CallFunction(const cFuncDef* function, va_list arguments)
{
    if (!function)
        ThrowException("cInterpreter::CallFunction : NULL pointer to function");
    cRunGuard guard(*this);
    for (const cVariable* argument : function->GetArguments()) {
        const cTypeDef* type = argument->GetType();
        sScriptValue value;
        if (!argument->IsReference() && type->GetId() == TYPE_BOOL)
            value = sScriptValue(va_arg(arguments, int) != 0);
        else if (!argument->IsReference() && type->GetId() == TYPE_INT)
            value = sScriptValue(static_cast<s32>(va_arg(arguments, int)));
        else if (!argument->IsReference() && type->GetId() == TYPE_FLOAT)
            value = sScriptValue(va_arg(arguments, double));
        PushHostArgument(type, argument->IsReference(), value);
    }
    RunFromHost(function);
}

// The count is checked before the run starts; a bool, int or float value argument must carry that
// kind, so an Int given for a float throws rather than converting.
sScriptValue cInterpreter::CallFunction(const cFuncDef* function, const std::vector<sScriptValue>& arguments)
{
    if (!function)
        ThrowException("cInterpreter::CallFunction : NULL pointer to function");
    const std::vector<cVariable*>& declared = function->GetArguments();
    if (declared.size() != arguments.size())
        ThrowException("cInterpreter::CallFunction : function '%s' takes %d arguments, not %d",
                       function->GetName().c_str(), static_cast<int>(declared.size()),
                       static_cast<int>(arguments.size()));
    cRunGuard guard(*this);
    for (std::size_t i = 0; i < declared.size(); ++i) {
        const cTypeDef* type = declared[i]->GetType();
        const sScriptValue::eKind wanted = type->GetId() == TYPE_BOOL    ? sScriptValue::eKind::Bool
                                           : type->GetId() == TYPE_INT   ? sScriptValue::eKind::Int
                                           : type->GetId() == TYPE_FLOAT ? sScriptValue::eKind::Float
                                                                         : sScriptValue::eKind::Void;
        if (wanted != sScriptValue::eKind::Void && !declared[i]->IsReference() && arguments[i].kind != wanted)
            ThrowException("cInterpreter::CallFunction : function '%s' takes '%s' as %d argument",
                           function->GetName().c_str(), type->GetName().c_str(), static_cast<int>(i + 1));
        PushHostArgument(type, declared[i]->IsReference(), arguments[i]);
    }
    RunFromHost(function);
    return GetReturnValue(function->GetReturnType());
}

// Reads the start of m_returnBlock as the given type; a null type and any type but bool, int or
// float give an empty value.
sScriptValue cInterpreter::GetReturnValue(const cTypeDef* type) const
{
    if (!type)
        return sScriptValue();
    switch (type->GetId()) {
    case TYPE_BOOL: return sScriptValue(m_returnBlock[0] != 0);
    case TYPE_INT: return sScriptValue(Load<s32>(m_returnBlock));
    case TYPE_FLOAT: return sScriptValue(Load<f32>(m_returnBlock));
    default: return sScriptValue();
    }
}

// ---------------------------------------------------------------- operands

u8* cInterpreter::Address(void** cell, u32 offset, u32 size) const
{
    if (!cell || !*cell)
        ThrowException("cScript::Execute : NULL operand");
    u8* address = static_cast<u8*>(*cell) + offset;
    // A registered cell must keep [address, address + size) inside its block; the first entry for
    // it decides. Frame cell at base 100 of a 256-byte stack, offset 150, size 4: 6 bytes remain,
    // so it passes; offset 154 leaves 2 and throws.
    for (const sBoundedCell& bounded : m_bounded) {
        if (bounded.cell != cell)
            continue;
        const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(bounded.begin);
        const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(*cell) + offset;
        if (at < begin || at - begin > bounded.bytes || bounded.bytes - (at - begin) < size)
            ThrowException("cScript::Execute : operand out of range");
        break;
    }
    return address;
}

// A target equal to the code's size is allowed and lands at the end of the body; larger ones, or
// ones past the decoded code, throw.
u32 cInterpreter::ReadLabel(void** cell) const
{
    const u32 target = Load<u32>(Address(cell, 0, 4));
    if (target > m_code.size() || target > m_decodedSize)
        ThrowException("cScript::Execute : jump target %u out of range", target);
    return target;
}

// Checked against both the live and the decoded size, since the code list can change under a
// native call while m_ops stays as decoded.
const sInstruction& cInterpreter::Fetch(u32 index) const
{
    if (index >= m_code.size() || index >= m_decodedSize)
        Fail("cScript::Execute : the code was changed while it ran");
    return m_code[index];
}

const cFuncDef* cInterpreter::ReadFunction(const sInstruction& in, bool fromB) const
{
    return FunctionAt(fromB ? OperandB(in, kHandleSize) : OperandA(in, kHandleSize));
}

const cFuncDef* cInterpreter::FunctionAt(const u8* slot) const
{
    // A handle of 0, one past the table, or one whose definition was removed resolves to null and
    // fails here.
    const cFuncDef* function = cFuncDef::FromHandle(Load<u32>(slot));
    if (!function)
        Fail("cScript::Execute : invalid function");
    return function;
}

// ---------------------------------------------------------------- decoding

namespace {

// The operands an opcode reads or writes, with their sizes; false when the
// opcode always takes the checked path.
struct sOperandUse
{
    bool a, b, r;
    u32 sizeA, sizeB, sizeR;
};

// Sizes are the bytes each operand covers, which DecodeOperand checks against its block: add takes
// three 4-byte operands, a comparison writes one result byte.
bool OperandUse(const sInstruction& in, sOperandUse& use)
{
    use = {false, false, false, 0, 0, 0};
    switch (in.opcode) {
    case OP_MOV: case OP_MOVF: case OP_MADD: case OP_MSUB: case OP_MMUL: case OP_MDIV:
    case OP_MADDF: case OP_MSUBF: case OP_MMULF: case OP_MDIVF:
        use = {true, true, false, 4, 4, 0};
        return true;
    case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV: case OP_BITAND: case OP_BITXOR: case OP_BITOR:
    case OP_ADDF: case OP_SUBF: case OP_MULF: case OP_DIVF:
        use = {true, true, true, 4, 4, 4};
        return true;
    case OP_NEG: case OP_NEGF:
        use = {true, false, true, 4, 0, 4};
        return true;
    case OP_LT: case OP_LE: case OP_GT: case OP_GE: case OP_EQ: case OP_NQ:
    case OP_LTF: case OP_LEF: case OP_GTF: case OP_GEF: case OP_EQF: case OP_NQF:
        use = {true, true, true, 4, 4, 1};
        return true;
    case OP_NOT: case OP_NOTF:
        use = {true, false, true, 4, 0, 1};
        return true;
    case OP_NOTB:
        use = {true, false, true, 1, 0, 1};
        return true;
    case OP_ANDB: case OP_ORB:
        use = {true, true, true, 1, 1, 1};
        return true;
    case OP_PUSH:
        use = {true, false, false, PushSize(in.extra), 0, 0};
        return true;
    case OP_PUSHR:
        // pushr uses only A's address, so no bytes there need to lie in range.
        use = {true, false, false, 0, 0, 0};
        return true;
    case OP_RET: case OP_CALL:
        use = {true, false, false, kHandleSize, 0, 0};
        return true;
    case OP_RETI:
        use = {true, true, false, PushSize(in.extra), kHandleSize, 0};
        // A value too large for the return block stays checked, where ExecuteInstruction throws.
        return PushSize(in.extra) <= kNativeResultSize;
    case OP_MTDCALL:
        use = {true, true, false, kHandleSize, 0, 0};
        return true;
    case OP_LOOP: case OP_BRK:
        return true;
    default: // unref, jmp, gto, the invalid opcodes
        return false;
    }
}

} // namespace

// A frame operand keeps its offset and an all-ones mask, so Execute adds the current frame: frame
// 0x1000 with offset 8 gives 0x1008. A fixed cell's operand becomes an absolute address with mask
// 0.
bool cInterpreter::DecodeOperand(void** cell, u32 offset, u32 size, sOperand& operand, u32& frameEnd) const
{
    const u64 end = u64{offset} + size;
    // Tested before m_bounded: the frame cell is registered too, but moves with every frame, so
    // only its offset can be kept. frameEnd grows to the largest end, the room the instruction
    // needs.
    if (cell == &m_frameCell) {
        if (m_data.empty() || end > m_data.size())
            return false;
        operand = {offset, ~std::uintptr_t(0)};
        frameEnd = std::max(frameEnd, static_cast<u32>(end));
        return true;
    }
    for (const sBoundedCell& bounded : m_bounded) {
        if (bounded.cell != cell)
            continue;
        // Only a cell still at its block's start resolves now; one moved elsewhere, or an
        // unregistered cell, leaves the instruction checked.
        if (*cell != bounded.begin || !bounded.begin || end > bounded.bytes)
            return false;
        operand = {reinterpret_cast<std::uintptr_t>(bounded.begin) + offset, 0};
        return true;
    }
    return false;
}

// Keeps the kChecked opcode when OperandUse declines, an operand fails to resolve or the loop's
// indexes are invalid; the real opcode is set only after all pass.
cInterpreter::sOp cInterpreter::DecodeInstruction(const sInstruction& in) const
{
    sOp op{kChecked, false, 0, 0, 0, {}, {}, {}};
    sOperandUse use;
    if (!OperandUse(in, use))
        return op;
    u32 frameEnd = 0;
    if ((use.a && !DecodeOperand(in.baseA, in.offA, use.sizeA, op.a, frameEnd)) ||
        (use.b && !DecodeOperand(in.baseB, in.offB, use.sizeB, op.b, frameEnd)) ||
        (use.r && !DecodeOperand(in.result, 0, use.sizeR, op.r, frameEnd)))
        return op;
    if (in.opcode == OP_LOOP) {
        if (!IsValidLoop(in))
            return op;
        // A loop's start, end and condition indexes ride in the operand offsets, where op_loop
        // reads them without checking again.
        op.a.offset = in.offA;
        op.b.offset = in.offB;
        op.r.offset = in.extra;
    }
    op.opcode = static_cast<u16>(in.opcode);
    op.frameEnd = frameEnd;
    op.size = use.sizeA;
    // Tells the loop test in Execute whether the condition's byte can be read through R or must
    // come through the instruction's own result cell.
    op.resultDecoded = use.r;
    return op;
}

// An instruction after which the machine always reloads its control record.
bool EndsSegment(u32 opcode)
{
    // After each of these, Execute passes through reload or resumed, which pick the handler table
    // anew.
    return opcode == OP_RET || opcode == OP_RETI || opcode == OP_LOOP || opcode == OP_BRK;
}

void cInterpreter::Decode()
{
    m_decodedSize = kNotDecoded;
    m_ops.clear();
    m_ops.reserve(m_code.size());
    for (const sInstruction& in : m_code)
        m_ops.push_back(DecodeInstruction(in));
    // Without a reload or a jump, execution goes on in order up to such an
    // instruction, so one comparison of reach with the frame's room covers
    // the frame operands of everything it runs until then.
    u32 reach = 0;
    // Walking backward, reach restarts at each segment end and otherwise keeps the largest
    // frameEnd ahead. frameEnds 8, 20, 4 (a ret), 16 at indexes 0 to 3 give reach 20, 20, 4, 16.
    for (std::size_t i = m_ops.size(); i-- > 0;) {
        sOp& op = m_ops[i];
        reach = EndsSegment(op.opcode) ? op.frameEnd : std::max(reach, op.frameEnd);
        op.reach = reach;
    }
    // Matching the code's size marks the ops current, so RunFromHost decodes again only after
    // Reload or a change of size.
    m_decodedSize = m_code.size();
}

// ---------------------------------------------------------------- stacks

void cInterpreter::Push(const void* bytes, u32 size)
{
    // Compared as size against the free room, so no sum can overflow; the bytes land at the
    // current frame's top.
    if (size > m_data.size() - m_dataBase - m_dataTop)
        Fail("cScript::Execute : data stack overflow");
    CopyValue(m_data.data() + m_dataBase + m_dataTop, static_cast<const u8*>(bytes), size);
    m_dataTop += size;
}

u8 cInterpreter::PopByte()
{
    // The floor is the end of the current frame's locals, 0 outside any frame, so pops never take
    // frame bytes.
    if (m_dataTop <= m_dataFloor)
        ThrowException("cScript::Execute : data stack underflow");
    --m_dataTop;
    return m_data[m_dataBase + m_dataTop];
}

cInterpreter::sRecord cInterpreter::LoadRecord() const
{
    // Records are packed: start at 0, end at 4, condition at 8, kind at 12, resume at 13, hence
    // the unaligned Load.
    const u8* at = m_control.data() + m_controlBase;
    return sRecord{Load<u32>(at), Load<u32>(at + 4), Load<u32>(at + 8), at[12], Load<u32>(at + 13)};
}

void cInterpreter::SetResume(u32 resume)
{
    // The resume index of the top record, where a return or a finished loop above it continues.
    Store<u32>(m_control.data() + m_controlBase + 13, resume);
}

// Records lie back to back, so the base and top saved for a record are
// those of the record before it (0 and 0 below the first).
void cInterpreter::PushRecord(const sRecord& record)
{
    const u32 base = m_controlBase + m_controlTop;
    if (kRecordSize > m_control.size() - base)
        Fail("cScript::Execute : control stack overflow");
    m_controlBase = base;
    u8* at = m_control.data() + base;
    Store<u32>(at, record.start);
    Store<u32>(at + 4, record.end);
    Store<u32>(at + 8, record.condition);
    at[12] = record.kind;
    Store<u32>(at + 13, record.resume);
    // m_controlTop is only ever 0 for an empty stack or kRecordSize, the size of the top record.
    m_controlTop = kRecordSize;
}

void cInterpreter::PopControl()
{
    if (m_controlTop == 0)
        Fail("cScript::Execute : control stack underflow");
    // With records at 0, R and 2R, pops go to R, then 0, then empty; one more throws.
    if (m_controlBase >= kRecordSize) {
        m_controlBase -= kRecordSize;
    } else {
        m_controlBase = 0;
        m_controlTop = 0;
    }
}

void cInterpreter::Enter(const cFuncDef* function, void* object)
{
    // Code, argument and room checks all run before the first change, so a failure among them
    // leaves the caller's frame and records as they were.
    const u32 start = function->GetStartIndex();
    if (start >= m_decodedSize)
        FailFor("cScript::Execute : function '%s' has no code", function);
    const u32 argumentBytes = function->GetArgumentBytes();
    const u32 frameBytes = function->GetFrameBytes();
    if (argumentBytes > m_dataTop - m_dataFloor || frameBytes < argumentBytes)
        FailFor("cScript::Execute : missing arguments of '%s'", function);
    // The new frame begins at the arguments the caller pushed. Caller base 100, top 24, 8 argument
    // bytes and a 20-byte frame give base 116, arguments at 116 to 123, zeroed locals at 124 to
    // 135.
    const u32 base = m_dataBase + m_dataTop - argumentBytes;
    if (frameBytes > m_data.size() - base)
        Fail("cScript::Execute : data stack overflow");
    if (kRecordSize > m_control.size() - m_controlBase - m_controlTop)
        Fail("cScript::Execute : control stack overflow");

    // The saved entry keeps the caller's object; Leave restores it with base, top, floor and
    // function.
    m_savedFrames.push_back({m_dataBase, m_dataTop, m_dataFloor, m_function, object});
    m_dataBase = base;
    m_dataTop = frameBytes;
    // Top and floor start at the frame's end, so the callee's pushes go above its locals and pops
    // can't reach them.
    m_dataFloor = frameBytes;
    m_function = function;
    u8* frame = m_data.data() + base;
    ZeroBytes(frame + argumentBytes, frameBytes - argumentBytes);
    for (const sObjectHeader& header : function->GetObjectHeaders()) {
        // Each head must lie after the arguments and within the frame; the type handle goes at its
        // offset, the class size 4 bytes on.
        if (header.offset < argumentBytes || u64{header.offset} + kObjectSize > frameBytes)
            FailFor("cScript::Execute : object head outside the frame of '%s'", function);
        Store<u32>(frame + header.offset, header.type);
        Store<u32>(frame + header.offset + 4, header.size);
    }
    // The record covers the code from start to the decoded end and resumes at start; Execute's
    // entered label sets the same values itself.
    PushRecord({start, static_cast<u32>(m_decodedSize), 0, kFunctionRecord, start});
    UpdateFrameCell();
}

bool cInterpreter::Leave(const cFuncDef* function)
{
    // A null function, as when a body runs off its end, skips the check that it is the running
    // one.
    if (m_savedFrames.empty() || (function && function != m_function))
        Fail("cScript::Execute : return from a function that isn't running");
    // Loop records above the function's are dropped first, so a return from nested loops unwinds
    // them all.
    while (m_control[m_controlBase + 12] != kFunctionRecord)
        PopControl();
    PopControl();
    const sSavedFrame saved = m_savedFrames.back();
    m_savedFrames.pop_back();
    // Read before m_function is restored: the leaving function's arguments, which Enter took from
    // the caller's top, are removed from it here.
    const u32 argumentBytes = m_function->GetArgumentBytes();
    m_dataBase = saved.base;
    m_dataTop = saved.top - argumentBytes;
    m_dataFloor = saved.floor;
    m_function = saved.function;
    m_objectCell = saved.object;
    UpdateFrameCell();
    return m_controlTop == 0;
}

void cInterpreter::CallNative(const cFuncDef* function, void* object)
{
    const cNativeMethod* native = function->GetNative();
    const u32 argumentBytes = function->GetArgumentBytes();
    if (native->GetArgumentBytes() != argumentBytes || argumentBytes > m_dataTop - m_dataFloor)
        ThrowException("cScript::Execute : missing arguments of '%s'", function->GetName().c_str());
    if (native->IsMethod() && !object)
        ThrowException("cScript::Execute : NULL object for method '%s'", function->GetName().c_str());
    // The arguments stay where the caller pushed them; position adds the native offset to their
    // start, and argumentBytes must still fit from there.
    const u32 position = m_dataBase + m_dataTop - argumentBytes + function->GetNativeOffset();
    if (position > m_data.size() || m_data.size() - position < argumentBytes)
        ThrowException("cScript::Execute : missing arguments of '%s'", function->GetName().c_str());
    // The arguments are popped before Invoke, which writes any result into m_returnBlock.
    m_dataTop -= argumentBytes;
    native->Invoke(object, m_data.data() + position, m_returnBlock);
}

bool cInterpreter::IsValidLoop(const sInstruction& in) const
{
    // Needs start < end, end within both the code and the decoded code, and the condition in
    // [start, end): (10, 20, 12) passes, (10, 20, 20) fails.
    return in.offA < in.offB && in.offB <= std::min(m_code.size(), m_decodedSize) && in.extra >= in.offA &&
           in.extra < in.offB;
}

void cInterpreter::OpenLoop(const sInstruction& in, u32 pc)
{
    if (!IsValidLoop(in))
        ThrowException("cScript::Execute : invalid loop (%u, %u, %u)", in.offA, in.offB, in.extra);
    // The enclosing record resumes at the loop's end once the loop record is popped; the loop
    // record itself resumes at pc + 1.
    SetResume(in.offB);
    PushRecord({in.offA, in.offB, in.extra, kLoopRecord, pc + 1});
}

void cInterpreter::CloseLoop()
{
    // Only the top record is tested, so brk leaves the innermost loop, and the enclosing record
    // continues at that loop's end.
    if (LoadRecord().kind != kLoopRecord)
        ThrowException("cScript::Execute : 'brk' outside a loop");
    PopControl();
}

u32 cInterpreter::Jump(const sInstruction& in, u32 pc)
{
    // The condition is the previous instruction's result: the byte its result cell points at, or a
    // popped byte when that cell holds null. Nonzero takes A's label, zero B's.
    if (pc == 0 || !Fetch(pc - 1).result)
        ThrowException("cScript::Execute : NULL condition cell");
    void* condition = *Fetch(pc - 1).result;
    const u8 value = condition ? *static_cast<const u8*>(condition) : PopByte();
    return ReadLabel(value ? in.baseA : in.baseB);
}

// ---------------------------------------------------------------- dispatch

void cInterpreter::ExecuteInteger(const sInstruction& in)
{
    const s32 a = Load<s32>(OperandA(in, 4));
    // neg reads no B; IsAssigning sends the m-forms' result back to A.
    const s32 b = in.opcode == OP_NEG ? 0 : Load<s32>(OperandB(in, 4));
    const s32 value = IntegerOp(in.opcode, a, b);
    Store<s32>(IsAssigning(in.opcode) ? OperandA(in, 4) : Result(in, 4), value);
}

void cInterpreter::ExecuteFloat(const sInstruction& in)
{
    const f32 a = Load<f32>(OperandA(in, 4));
    const f32 b = in.opcode == OP_NEGF ? 0.0f : Load<f32>(OperandB(in, 4));
    const f32 value = FloatOp(in.opcode, a, b);
    Store<f32>(IsAssigning(in.opcode) ? OperandA(in, 4) : Result(in, 4), value);
}

void cInterpreter::ExecuteCompare(const sInstruction& in)
{
    bool value;
    // After the boolean and not cases, opcode <= OP_NQ picks the s32 comparisons; the rest are the
    // float ones from OP_LTF on.
    if (in.opcode == OP_NOTB)
        value = *OperandA(in, 1) == 0;
    else if (in.opcode == OP_ANDB)
        value = *OperandA(in, 1) != 0 && *OperandB(in, 1) != 0;
    else if (in.opcode == OP_ORB)
        value = *OperandA(in, 1) != 0 || *OperandB(in, 1) != 0;
    else if (in.opcode == OP_NOT)
        value = Load<s32>(OperandA(in, 4)) == 0;
    else if (in.opcode == OP_NOTF)
        value = Load<f32>(OperandA(in, 4)) == 0.0f;
    else if (in.opcode <= OP_NQ)
        value = Compare(in.opcode - OP_LT, Load<s32>(OperandA(in, 4)), Load<s32>(OperandB(in, 4)));
    else
        value = Compare(in.opcode - OP_LTF, Load<f32>(OperandA(in, 4)), Load<f32>(OperandB(in, 4)));
    *Result(in, 1) = value ? 1 : 0;
}

void cInterpreter::ExecuteStack(const sInstruction& in)
{
    if (in.opcode == OP_PUSH) {
        const u32 size = PushSize(in.extra);
        Push(OperandA(in, size), size);
    } else if (in.opcode == OP_PUSHR) {
        const void* address = OperandA(in, 0);
        Push(&address, sizeof(address));
    } else { // OP_UNREF
        // unref loads a pointer from A and may only write it into one of the two reference cells.
        if (in.result != &m_referenceCells[0] && in.result != &m_referenceCells[1])
            ThrowException("cScript::Execute : 'unref' needs a reference cell");
        *in.result = Load<void*>(OperandA(in, sizeof(void*)));
    }
}

// Executes one instruction. Returns true when the control record changed
// (the caller reloads it); pc is moved for jumps.
bool cInterpreter::ExecuteInstruction(const sInstruction& in, u32& pc)
{
    switch (in.opcode) {
    case OP_MOV: case OP_MOVF:
        std::memmove(OperandA(in, 4), OperandB(in, 4), 4);
        return false;
    case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV: case OP_MADD: case OP_MSUB: case OP_MMUL:
    case OP_MDIV: case OP_NEG: case OP_BITAND: case OP_BITXOR: case OP_BITOR:
        ExecuteInteger(in);
        return false;
    case OP_ADDF: case OP_SUBF: case OP_MULF: case OP_DIVF: case OP_MADDF: case OP_MSUBF: case OP_MMULF:
    case OP_MDIVF: case OP_NEGF:
        ExecuteFloat(in);
        return false;
    case OP_LT: case OP_LE: case OP_GT: case OP_GE: case OP_EQ: case OP_NQ: case OP_NOT:
    case OP_LTF: case OP_LEF: case OP_GTF: case OP_GEF: case OP_EQF: case OP_NQF: case OP_NOTF:
    case OP_NOTB: case OP_ANDB: case OP_ORB:
        ExecuteCompare(in);
        return false;
    case OP_PUSH: case OP_PUSHR: case OP_UNREF:
        ExecuteStack(in);
        return false;
    case OP_LOOP:
        OpenLoop(in, pc);
        return true;
    case OP_JMP:
        // Set one short of the target, since the caller adds 1; a label of 0 makes pc 0xFFFFFFFF,
        // which wraps back to 0.
        pc = Jump(in, pc) - 1;
        return false;
    case OP_GTO:
        pc = ReadLabel(in.baseA) - 1;
        return false;
    case OP_RET:
        Leave(ReadFunction(in, false));
        return true;
    case OP_RETI: {
        const u32 size = PushSize(in.extra);
        if (size > kNativeResultSize)
            ThrowException("cScript::Execute : return value too large");
        std::memmove(m_returnBlock, OperandA(in, size), size);
        Leave(ReadFunction(in, true));
        return true;
    }
    case OP_CALL: {
        const cFuncDef* function = ReadFunction(in, false);
        // Written before Enter, whose push puts the callee's record above this one, so a return
        // comes back after the call.
        SetResume(pc + 1);
        if (function->GetNative()) {
            CallNative(function, nullptr);
            return false;
        }
        // A plain call keeps m_objectCell, so the callee works on the caller's object.
        Enter(function, m_objectCell);
        return true;
    }
    case OP_MTDCALL: {
        const cFuncDef* function = ReadFunction(in, false);
        void* object = OperandB(in, 0);
        SetResume(pc + 1);
        if (function->GetNative()) {
            CallNative(function, object);
            return false;
        }
        Enter(function, m_objectCell);
        m_objectCell = object;
        return true;
    }
    case OP_BRK:
        CloseLoop();
        return true;
    default:
        ThrowException("cScript::Execute : invalid instruction '%s' (%d)", GetOpcodeName(in.opcode),
                       static_cast<int>(in.opcode));
    }
}

// Dispatch by computed goto (a GNU extension of GCC and Clang): each handler
// ends by fetching the next instruction itself. Per instruction, one
// comparison with watch covers both the loop's condition (tested after the
// instruction at its index) and the end of the running body.
void cInterpreter::Execute()
{
    // Indexed by opcode, with the last entry for kChecked, the opcode of ops that failed to
    // decode; unref, jmp, gto and retf always lead to checked.
    static const void* const kHandlers[] = {
        &&op_mov, &&op_mov, &&op_add, &&op_sub, &&op_mul, &&op_div, &&op_madd, &&op_msub, &&op_mmul,
        &&op_mdiv, &&op_neg, &&op_addf, &&op_subf, &&op_mulf, &&op_divf, &&op_maddf, &&op_msubf, &&op_mmulf,
        &&op_mdivf, &&op_negf, &&op_lt, &&op_le, &&op_gt, &&op_ge, &&op_eq, &&op_nq, &&op_not, &&op_ltf,
        &&op_lef, &&op_gtf, &&op_gef, &&op_eqf, &&op_nqf, &&op_notf, &&op_bitand, &&op_bitxor, &&op_bitor,
        &&op_push, &&op_pushr, &&checked, &&op_loop, &&checked, &&checked, &&op_ret, &&op_reti, &&checked,
        &&op_call, &&op_mtdcall, &&op_brk, &&op_notb, &&op_andb, &&op_orb, &&checked,
    };
    static_assert(sizeof(kHandlers) / sizeof(kHandlers[0]) == kChecked + 1, "one handler an opcode");

    // Where a frame operand may lie past the frame's room, each
    // instruction is checked on its own.
    static const void* const kGuarded[] = {
        &&guarded, &&guarded, &&guarded, &&guarded, &&guarded, &&guarded, &&guarded, &&guarded, &&guarded,
        &&guarded, &&guarded, &&guarded, &&guarded, &&guarded, &&guarded, &&guarded, &&guarded, &&guarded,
        &&guarded, &&guarded, &&guarded, &&guarded, &&guarded, &&guarded, &&guarded, &&guarded, &&guarded,
        &&guarded, &&guarded, &&guarded, &&guarded, &&guarded, &&guarded, &&guarded, &&guarded, &&guarded,
        &&guarded, &&guarded, &&guarded, &&guarded, &&guarded, &&guarded, &&guarded, &&guarded, &&guarded,
        &&guarded, &&guarded, &&guarded, &&guarded, &&guarded, &&guarded, &&guarded, &&guarded,
    };
    static_assert(sizeof(kGuarded) == sizeof(kHandlers), "one guard an opcode");

    // Under an instruction budget every instruction is counted, then
    // guarded.
    static const void* const kCounted[] = {
        &&counted, &&counted, &&counted, &&counted, &&counted, &&counted, &&counted, &&counted, &&counted,
        &&counted, &&counted, &&counted, &&counted, &&counted, &&counted, &&counted, &&counted, &&counted,
        &&counted, &&counted, &&counted, &&counted, &&counted, &&counted, &&counted, &&counted, &&counted,
        &&counted, &&counted, &&counted, &&counted, &&counted, &&counted, &&counted, &&counted, &&counted,
        &&counted, &&counted, &&counted, &&counted, &&counted, &&counted, &&counted, &&counted, &&counted,
        &&counted, &&counted, &&counted, &&counted, &&counted, &&counted, &&counted, &&counted,
    };
    static_assert(sizeof(kCounted) == sizeof(kHandlers), "one count an opcode");
    // Copied once per run; with a nonzero budget both tables count, otherwise fast runs direct
    // handlers while slow checks each frameEnd first.
    u64 budget = g_instructionBudget;
    const void* const* const fast = budget ? kCounted : kHandlers;
    const void* const* const slow = budget ? kCounted : kGuarded;

    const sOp* const ops = m_ops.data();
    const u32 dataBytes = static_cast<u32>(m_data.size());
    const void* const* handlers = kGuarded;
    const sOp* op = nullptr;
    // frame is the current frame's address, room the bytes from there to the stack's end.
    std::uintptr_t frame = 0;
    u32 room = 0;
    u32 pc = 0;
    // The pc value that stops dispatch: condition + 1 while a loop's test is due, otherwise end.
    u32 watch = 0;
    // The current record: its body [start, end) and, for a loop, the index
    // of its condition; testPending until that instruction has run.
    u32 start = 0;
    u32 end = 0;
    u32 condition = 0;
    bool loop = false;
    bool testPending = false;

// One formula for both kinds of decoded operand: a frame operand's mask keeps frame, a fixed one's
// zero mask leaves its absolute address.
#define QUORBEL_A reinterpret_cast<u8*>((frame & op->a.frameMask) + op->a.offset)
#define QUORBEL_B reinterpret_cast<u8*>((frame & op->b.frameMask) + op->b.offset)
#define QUORBEL_R reinterpret_cast<u8*>((frame & op->r.frameMask) + op->r.offset)
#define QUORBEL_DISPATCH()                                                                                 \
    do {                                                                                                   \
        op = ops + pc;                                                                                     \
        goto* handlers[op->opcode];                                                                        \
    } while (0)
// Only equality is tested, so whatever moves pc elsewhere must pass through resumed to set watch
// again.
#define QUORBEL_NEXT()                                                                                     \
    do {                                                                                                   \
        if (++pc == watch)                                                                                 \
            goto watched;                                                                                  \
        QUORBEL_DISPATCH();                                                                                \
    } while (0)
// Values stay u32, so results wrap as in IntegerOp; division alone goes through Divide's signed
// checks.
#define QUORBEL_INT(label, expression)                                                                     \
    label: {                                                                                               \
        const u32 a = Load<u32>(QUORBEL_A), b = Load<u32>(QUORBEL_B);                                      \
        Store<u32>(QUORBEL_R, expression);                                                                 \
        QUORBEL_NEXT();                                                                                    \
    }
#define QUORBEL_MINT(label, expression)                                                                    \
    label: {                                                                                               \
        u8* at = QUORBEL_A;                                                                                \
        const u32 a = Load<u32>(at), b = Load<u32>(QUORBEL_B);                                             \
        Store<u32>(at, expression);                                                                        \
        QUORBEL_NEXT();                                                                                    \
    }
#define QUORBEL_FLOAT(label, operator)                                                                     \
    label:                                                                                                 \
        Store<f32>(QUORBEL_R, Load<f32>(QUORBEL_A) operator Load<f32>(QUORBEL_B));                         \
        QUORBEL_NEXT();
#define QUORBEL_MFLOAT(label, operator)                                                                    \
    label: {                                                                                               \
        u8* at = QUORBEL_A;                                                                                \
        Store<f32>(at, Load<f32>(at) operator Load<f32>(QUORBEL_B));                                       \
        QUORBEL_NEXT();                                                                                    \
    }
#define QUORBEL_COMPARE(label, type, operator)                                                             \
    label:                                                                                                 \
        *QUORBEL_R = Load<type>(QUORBEL_A) operator Load<type>(QUORBEL_B) ? 1 : 0;                         \
        QUORBEL_NEXT();

reload:
    // An empty control stack means the outermost function has left; otherwise the top record and
    // the frame that Leave may have restored are loaded.
    if (m_controlTop == 0)
        return;
    {
        const sRecord record = LoadRecord();
        start = record.start;
        end = record.end;
        condition = record.condition;
        loop = record.kind == kLoopRecord;
        pc = record.resume;
    }
    frame = reinterpret_cast<std::uintptr_t>(m_data.data() + m_dataBase);
    room = dataBytes - m_dataBase;
    goto resumed;
entered:
    // The function record that Enter wrote, and the new frame.
    start = m_function->GetStartIndex();
    end = static_cast<u32>(m_decodedSize);
    loop = false;
    pc = start;
    frame = reinterpret_cast<std::uintptr_t>(m_data.data() + m_dataBase);
    room = dataBytes - m_dataBase;
resumed:
    // A loop may restart at start without coming back here, so the reach from start must fit as
    // well as the reach from pc.
    handlers = (!loop || ops[start].reach <= room) && (pc >= end || ops[pc].reach <= room) ? fast : slow;
    if (pc >= end)
        goto ended;
    // The test is due while pc hasn't passed the condition; resuming beyond it, as after a call
    // there, waits for end instead.
    testPending = loop && pc <= condition;
    watch = testPending ? condition + 1 : end;
    QUORBEL_DISPATCH();

watched:
    // op is still the condition instruction; its byte comes through R when decoded, or else
    // through that instruction's own result cell.
    if (testPending) {
        // op, the instruction at the loop's condition index, has run.
        if (*(op->resultDecoded ? QUORBEL_R : Result(Fetch(pc - 1), 1)) == 0) {
            // A false condition pops the loop; the enclosing record continues at the end that was
            // stored as its resume.
            PopControl();
            goto reload;
        }
        testPending = false;
        watch = end;
        // A condition at the body's last index leaves pc at end, so the body is done.
        if (pc != end)
            QUORBEL_DISPATCH();
    }
ended:
    // A function body run to its end returns as ret would, without naming the function.
    if (!loop) {
        Leave(nullptr);
        goto reload;
    }
    // A finished loop body starts over and its condition is tested again.
    pc = start;
    testPending = true;
    watch = condition + 1;
    QUORBEL_DISPATCH();

counted:
    // A budget of 3 lets three instructions pass; the fourth finds 0 and fails.
    if (budget-- == 0)
        Fail("cScript::Execute : instruction budget spent");
guarded:
    // An operand past the room would leave the data stack, so this instruction goes the checked
    // way.
    if (op->frameEnd > room)
        goto checked;
    goto* kHandlers[op->opcode];

op_mov:
    Store<u32>(QUORBEL_A, Load<u32>(QUORBEL_B));
    QUORBEL_NEXT();
QUORBEL_INT(op_add, a + b)
QUORBEL_INT(op_sub, a - b)
QUORBEL_INT(op_mul, a * b)
QUORBEL_INT(op_div, static_cast<u32>(Divide(static_cast<s32>(a), static_cast<s32>(b))))
QUORBEL_INT(op_bitand, a & b)
QUORBEL_INT(op_bitxor, a ^ b)
QUORBEL_INT(op_bitor, a | b)
QUORBEL_MINT(op_madd, a + b)
QUORBEL_MINT(op_msub, a - b)
QUORBEL_MINT(op_mmul, a * b)
QUORBEL_MINT(op_mdiv, static_cast<u32>(Divide(static_cast<s32>(a), static_cast<s32>(b))))
op_neg:
    Store<u32>(QUORBEL_R, 0u - Load<u32>(QUORBEL_A));
    QUORBEL_NEXT();
QUORBEL_FLOAT(op_addf, +)
QUORBEL_FLOAT(op_subf, -)
QUORBEL_FLOAT(op_mulf, *)
QUORBEL_FLOAT(op_divf, /)
QUORBEL_MFLOAT(op_maddf, +)
QUORBEL_MFLOAT(op_msubf, -)
QUORBEL_MFLOAT(op_mmulf, *)
QUORBEL_MFLOAT(op_mdivf, /)
op_negf:
    Store<f32>(QUORBEL_R, -Load<f32>(QUORBEL_A));
    QUORBEL_NEXT();
QUORBEL_COMPARE(op_lt, s32, <)
QUORBEL_COMPARE(op_le, s32, <=)
QUORBEL_COMPARE(op_gt, s32, >)
QUORBEL_COMPARE(op_ge, s32, >=)
QUORBEL_COMPARE(op_eq, s32, ==)
QUORBEL_COMPARE(op_nq, s32, !=)
QUORBEL_COMPARE(op_ltf, f32, <)
QUORBEL_COMPARE(op_lef, f32, <=)
QUORBEL_COMPARE(op_gtf, f32, >)
QUORBEL_COMPARE(op_gef, f32, >=)
QUORBEL_COMPARE(op_eqf, f32, ==)
QUORBEL_COMPARE(op_nqf, f32, !=)
op_not:
    *QUORBEL_R = Load<s32>(QUORBEL_A) == 0 ? 1 : 0;
    QUORBEL_NEXT();
op_notf:
    *QUORBEL_R = Load<f32>(QUORBEL_A) == 0.0f ? 1 : 0;
    QUORBEL_NEXT();
op_notb:
    *QUORBEL_R = *QUORBEL_A == 0 ? 1 : 0;
    QUORBEL_NEXT();
op_andb:
    *QUORBEL_R = *QUORBEL_A != 0 && *QUORBEL_B != 0 ? 1 : 0;
    QUORBEL_NEXT();
op_orb:
    *QUORBEL_R = *QUORBEL_A != 0 || *QUORBEL_B != 0 ? 1 : 0;
    QUORBEL_NEXT();
op_push:
    Push(QUORBEL_A, op->size);
    QUORBEL_NEXT();
op_pushr: {
    const void* address = QUORBEL_A;
    Push(&address, sizeof(address));
    QUORBEL_NEXT();
}
op_loop:
    // start, end and condition index, checked at decoding; the new record
    // is taken as written, the frame stays.
    start = static_cast<u32>(op->a.offset);
    end = static_cast<u32>(op->b.offset);
    condition = static_cast<u32>(op->r.offset);
    loop = true;
    SetResume(end);
    // pc moves past the loop instruction, and resumed picks the handlers and watch for the new
    // body.
    PushRecord({start, end, condition, kLoopRecord, ++pc});
    goto resumed;
op_ret:
    // The handle in A must name the running function, or Leave fails.
    Leave(FunctionAt(QUORBEL_A));
    goto reload;
op_reti:
    CopyValue(m_returnBlock, QUORBEL_A, op->size);
    Leave(FunctionAt(QUORBEL_B));
    goto reload;
op_call: {
    const cFuncDef* function = FunctionAt(QUORBEL_A);
    SetResume(pc + 1);
    if (function->GetNative()) {
        CallNative(function, nullptr);
        // A native leaves the frame and records as they were, so dispatch goes on in place.
        QUORBEL_NEXT();
    }
    Enter(function, m_objectCell);
    goto entered;
}
op_mtdcall: {
    const cFuncDef* function = FunctionAt(QUORBEL_A);
    void* object = QUORBEL_B;
    SetResume(pc + 1);
    if (function->GetNative()) {
        CallNative(function, object);
        QUORBEL_NEXT();
    }
    Enter(function, m_objectCell);
    m_objectCell = object;
    goto entered;
}
op_brk:
    // The loop record is popped; reload continues the enclosing record at the loop's end.
    CloseLoop();
    goto reload;

checked: {
    // Every cell read and checked as the instruction executes; a copy,
    // since a native it calls may change the code list.
    const sInstruction in = Fetch(pc);
    u32 next = pc;
    if (ExecuteInstruction(in, next))
        goto reload;
    if (in.opcode == OP_JMP || in.opcode == OP_GTO) {
        // The target may lie anywhere, so resumed works out handlers and watch again.
        pc = next + 1;
        goto resumed;
    }
    QUORBEL_NEXT();
}

#undef QUORBEL_COMPARE
#undef QUORBEL_MFLOAT
#undef QUORBEL_FLOAT
#undef QUORBEL_MINT
#undef QUORBEL_INT
#undef QUORBEL_NEXT
#undef QUORBEL_DISPATCH
#undef QUORBEL_R
#undef QUORBEL_B
#undef QUORBEL_A
}

} // namespace quorbel::script
