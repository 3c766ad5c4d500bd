#include "script/interpreter.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "core/exception.h"
#include "script/func_def.h"
#include "script/type_def.h"
#include "script/variable.h"

namespace quorbel::script {

namespace {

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

// Two's-complement wrap-around without signed overflow.
s32 Wrap(u32 value)
{
    return static_cast<s32>(value);
}

s32 Divide(s32 a, s32 b)
{
    if (b == 0)
        ThrowException("cScript::Execute : division by zero");
    if (a == INT_MIN && b == -1)
        ThrowException("cScript::Execute : division overflow");
    return a / b;
}

s32 IntegerOp(u32 opcode, s32 a, s32 b)
{
    const u32 ua = static_cast<u32>(a);
    const u32 ub = static_cast<u32>(b);
    switch (opcode) {
    case OP_ADD: case OP_MADD: return Wrap(ua + ub);
    case OP_SUB: case OP_MSUB: return Wrap(ua - ub);
    case OP_MUL: case OP_MMUL: return Wrap(ua * ub);
    case OP_DIV: case OP_MDIV: return Divide(a, b);
    case OP_BITAND: return Wrap(ua & ub);
    case OP_BITXOR: return Wrap(ua ^ ub);
    case OP_BITOR: return Wrap(ua | ub);
    default: return Wrap(0u - ua); // OP_NEG
    }
}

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

bool IsAssigning(u32 opcode)
{
    return (opcode >= OP_MADD && opcode <= OP_MDIV) || (opcode >= OP_MADDF && opcode <= OP_MDIVF);
}

u32 PushSize(u32 extra)
{
    return extra ? extra : 4;
}

} // namespace

// Resets the stacks on entry and on every exit of an outermost call.
class cInterpreter::cRunGuard
{
public:
    explicit cRunGuard(cInterpreter& machine) : m_machine(machine) { m_machine.Begin(); }
    ~cRunGuard()
    {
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
    m_valueCells[0] = m_valueBlocks[0];
    m_valueCells[1] = m_valueBlocks[1];
    m_returnCell = m_returnBlock;
    m_frameCell = m_data.data();
    m_bounded.push_back({&m_frameCell, m_data.data(), dataBytes});
    m_bounded.push_back({&m_valueCells[0], m_valueBlocks[0], kNativeResultSize});
    m_bounded.push_back({&m_valueCells[1], m_valueBlocks[1], kNativeResultSize});
    m_bounded.push_back({&m_returnCell, m_returnBlock, kNativeResultSize});
}

void cInterpreter::AddBoundedCell(void** cell, const void* begin, u32 bytes)
{
    m_bounded.push_back({cell, static_cast<const u8*>(begin), bytes});
    Reload();
}

void cInterpreter::Reset()
{
    m_dataBase = m_dataTop = m_dataFloor = 0;
    m_controlBase = m_controlTop = 0;
    m_savedFrames.clear();
    m_savedControls.clear();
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
    std::memset(m_returnBlock, 0, sizeof(m_returnBlock));
    m_running = true;
}

void cInterpreter::UpdateFrameCell()
{
    m_frameCell = m_data.data() + m_dataBase;
}

// ---------------------------------------------------------------- host calls

void cInterpreter::PushHostArgument(const cTypeDef* type, bool reference, const sScriptValue& value)
{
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

void cInterpreter::RunFromHost(const cFuncDef* function)
{
    if (function->GetNative())
        ThrowException("cInterpreter::CallFunction : '%s' isn't a script function", function->GetName().c_str());
    if (m_decodedSize != m_code.size())
        Decode();
    Enter(function, nullptr);
    Execute();
}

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

u32 cInterpreter::ReadLabel(void** cell) const
{
    const u32 target = Load<u32>(Address(cell, 0, 4));
    if (target > m_code.size())
        ThrowException("cScript::Execute : jump target %u out of range", target);
    return target;
}

const cFuncDef* cInterpreter::ReadFunction(const sInstruction& in, bool fromB) const
{
    return FunctionAt(fromB ? OperandB(in, kHandleSize) : OperandA(in, kHandleSize));
}

const cFuncDef* cInterpreter::FunctionAt(const u8* slot)
{
    const cFuncDef* function = cFuncDef::FromHandle(Load<u32>(slot));
    if (!function)
        ThrowException("cScript::Execute : invalid function");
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
    case OP_PUSH:
        use = {true, false, false, PushSize(in.extra), 0, 0};
        return true;
    case OP_PUSHR:
        use = {true, false, false, 0, 0, 0};
        return true;
    case OP_RET: case OP_CALL:
        use = {true, false, false, kHandleSize, 0, 0};
        return true;
    case OP_RETI:
        use = {true, true, false, PushSize(in.extra), kHandleSize, 0};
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

bool cInterpreter::DecodeOperand(void** cell, u32 offset, u32 size, sOperand& operand, u32& frameEnd) const
{
    const u64 end = u64{offset} + size;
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
        if (*cell != bounded.begin || !bounded.begin || end > bounded.bytes)
            return false;
        operand = {reinterpret_cast<std::uintptr_t>(bounded.begin) + offset, 0};
        return true;
    }
    return false;
}

cInterpreter::sOp cInterpreter::DecodeInstruction(const sInstruction& in) const
{
    sOp op{kChecked, 0, 0, false, {}, {}, {}};
    sOperandUse use;
    if (!OperandUse(in, use))
        return op;
    u32 frameEnd = 0;
    if ((use.a && !DecodeOperand(in.baseA, in.offA, use.sizeA, op.a, frameEnd)) ||
        (use.b && !DecodeOperand(in.baseB, in.offB, use.sizeB, op.b, frameEnd)) ||
        (use.r && !DecodeOperand(in.result, 0, use.sizeR, op.r, frameEnd)))
        return op;
    op.opcode = in.opcode;
    op.frameEnd = frameEnd;
    op.size = use.sizeA;
    op.resultDecoded = use.r;
    return op;
}

void cInterpreter::Decode()
{
    m_ops.clear();
    m_ops.reserve(m_code.size());
    for (const sInstruction& in : m_code)
        m_ops.push_back(DecodeInstruction(in));
    m_decodedSize = m_code.size();
}

// ---------------------------------------------------------------- stacks

void cInterpreter::Push(const void* bytes, u32 size)
{
    if (size > m_data.size() - m_dataBase - m_dataTop)
        ThrowException("cScript::Execute : data stack overflow");
    std::memmove(m_data.data() + m_dataBase + m_dataTop, bytes, size);
    m_dataTop += size;
}

u8 cInterpreter::PopByte()
{
    if (m_dataTop <= m_dataFloor)
        ThrowException("cScript::Execute : data stack underflow");
    --m_dataTop;
    return m_data[m_dataBase + m_dataTop];
}

cInterpreter::sRecord cInterpreter::LoadRecord() const
{
    const u8* at = m_control.data() + m_controlBase;
    return sRecord{Load<u32>(at), Load<u32>(at + 4), Load<u32>(at + 8), at[12], Load<u32>(at + 13)};
}

void cInterpreter::SetResume(u32 resume)
{
    Store<u32>(m_control.data() + m_controlBase + 13, resume);
}

void cInterpreter::PushRecord(const sRecord& record)
{
    const u32 base = m_controlBase + m_controlTop;
    if (kRecordSize > m_control.size() - base)
        ThrowException("cScript::Execute : control stack overflow");
    m_savedControls.push_back({m_controlBase, m_controlTop});
    m_controlBase = base;
    u8* at = m_control.data() + base;
    Store<u32>(at, record.start);
    Store<u32>(at + 4, record.end);
    Store<u32>(at + 8, record.condition);
    at[12] = record.kind;
    Store<u32>(at + 13, record.resume);
    m_controlTop = kRecordSize;
}

void cInterpreter::PopControl()
{
    if (m_savedControls.empty())
        ThrowException("cScript::Execute : control stack underflow");
    m_controlBase = m_savedControls.back().base;
    m_controlTop = m_savedControls.back().top;
    m_savedControls.pop_back();
}

void cInterpreter::Enter(const cFuncDef* function, void* object)
{
    const u32 start = function->GetStartIndex();
    if (start >= m_code.size())
        ThrowException("cScript::Execute : function '%s' has no code", function->GetName().c_str());
    const u32 argumentBytes = function->GetArgumentBytes();
    const u32 frameBytes = function->GetFrameBytes();
    if (argumentBytes > m_dataTop - m_dataFloor || frameBytes < argumentBytes)
        ThrowException("cScript::Execute : missing arguments of '%s'", function->GetName().c_str());
    const u32 base = m_dataBase + m_dataTop - argumentBytes;
    if (frameBytes > m_data.size() - base)
        ThrowException("cScript::Execute : data stack overflow");
    if (kRecordSize > m_control.size() - m_controlBase - m_controlTop)
        ThrowException("cScript::Execute : control stack overflow");

    m_savedFrames.push_back({m_dataBase, m_dataTop, m_dataFloor, m_function, object});
    m_dataBase = base;
    m_dataTop = frameBytes;
    m_dataFloor = frameBytes;
    m_function = function;
    std::memset(m_data.data() + base + argumentBytes, 0, frameBytes - argumentBytes);
    PushRecord({start, static_cast<u32>(m_code.size()), 0, kFunctionRecord, start});
    UpdateFrameCell();
}

bool cInterpreter::Leave(const cFuncDef* function)
{
    if (m_savedFrames.empty() || (function && function != m_function))
        ThrowException("cScript::Execute : return from a function that isn't running");
    while (LoadRecord().kind != kFunctionRecord)
        PopControl();
    PopControl();
    const sSavedFrame saved = m_savedFrames.back();
    m_savedFrames.pop_back();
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
    const u32 position = m_dataBase + m_dataTop - argumentBytes + function->GetNativeOffset();
    if (position > m_data.size() || m_data.size() - position < argumentBytes)
        ThrowException("cScript::Execute : missing arguments of '%s'", function->GetName().c_str());
    m_dataTop -= argumentBytes;
    native->Invoke(object, m_data.data() + position, m_returnBlock);
}

void cInterpreter::OpenLoop(const sInstruction& in, u32 pc)
{
    const u32 start = in.offA;
    const u32 end = in.offB;
    if (start >= end || end > m_code.size() || in.extra < start || in.extra >= end)
        ThrowException("cScript::Execute : invalid loop (%u, %u, %u)", start, end, in.extra);
    SetResume(end);
    PushRecord({start, end, in.extra, kLoopRecord, pc + 1});
}

void cInterpreter::CloseLoop()
{
    if (LoadRecord().kind != kLoopRecord)
        ThrowException("cScript::Execute : 'brk' outside a loop");
    PopControl();
}

u32 cInterpreter::Jump(const sInstruction& in, u32 pc)
{
    if (pc == 0 || !m_code[pc - 1].result)
        ThrowException("cScript::Execute : NULL condition cell");
    void* condition = *m_code[pc - 1].result;
    const u8 value = condition ? *static_cast<const u8*>(condition) : PopByte();
    return ReadLabel(value ? in.baseA : in.baseB);
}

// ---------------------------------------------------------------- dispatch

void cInterpreter::ExecuteInteger(const sInstruction& in)
{
    const s32 a = Load<s32>(OperandA(in, 4));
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
    if (in.opcode == OP_NOT)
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
        ExecuteCompare(in);
        return false;
    case OP_PUSH: case OP_PUSHR: case OP_UNREF:
        ExecuteStack(in);
        return false;
    case OP_LOOP:
        OpenLoop(in, pc);
        return true;
    case OP_JMP:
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
        SetResume(pc + 1);
        if (function->GetNative()) {
            CallNative(function, nullptr);
            return false;
        }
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

// The condition of a loop: the byte at R of the instruction at pc.
const u8* cInterpreter::ConditionByte(u32 pc) const
{
    const sOp& op = m_ops[pc];
    if (!op.resultDecoded)
        return Result(m_code[pc], 1);
    const std::uintptr_t frame = reinterpret_cast<std::uintptr_t>(m_data.data() + m_dataBase);
    return reinterpret_cast<const u8*>((frame & op.r.frameMask) + op.r.offset);
}

void cInterpreter::Execute()
{
    const sOp* const ops = m_ops.data();
    const u32 dataBytes = static_cast<u32>(m_data.size());
    for (;;) {
        // (Re)load the current control record and the running frame.
        const sRecord record = LoadRecord();
        const u32 end = record.end;
        const u32 condition = record.kind == kLoopRecord ? record.condition : ~0u;
        const std::uintptr_t frame = reinterpret_cast<std::uintptr_t>(m_data.data() + m_dataBase);
        const u32 room = dataBytes - m_dataBase;
        u32 pc = record.resume;
        for (;;) {
            if (pc >= end) {
                if (record.kind == kFunctionRecord) {
                    if (Leave(nullptr))
                        return;
                    break;
                }
                pc = record.start;
            }
            const sOp& op = ops[pc];
            if (op.frameEnd > room)
                goto checked;
            {
#define QUORBEL_A reinterpret_cast<u8*>((frame & op.a.frameMask) + op.a.offset)
#define QUORBEL_B reinterpret_cast<u8*>((frame & op.b.frameMask) + op.b.offset)
#define QUORBEL_R reinterpret_cast<u8*>((frame & op.r.frameMask) + op.r.offset)
#define QUORBEL_INT(opcode, expression)                                                                    \
    case opcode: {                                                                                         \
        const u32 a = Load<u32>(QUORBEL_A), b = Load<u32>(QUORBEL_B);                                      \
        Store<u32>(QUORBEL_R, expression);                                                                 \
        break;                                                                                             \
    }
#define QUORBEL_MINT(opcode, expression)                                                                   \
    case opcode: {                                                                                         \
        u8* at = QUORBEL_A;                                                                                \
        const u32 a = Load<u32>(at), b = Load<u32>(QUORBEL_B);                                             \
        Store<u32>(at, expression);                                                                        \
        break;                                                                                             \
    }
#define QUORBEL_FLOAT(opcode, operator)                                                                    \
    case opcode: Store<f32>(QUORBEL_R, Load<f32>(QUORBEL_A) operator Load<f32>(QUORBEL_B)); break;
#define QUORBEL_MFLOAT(opcode, operator)                                                                   \
    case opcode: {                                                                                         \
        u8* at = QUORBEL_A;                                                                                \
        Store<f32>(at, Load<f32>(at) operator Load<f32>(QUORBEL_B));                                       \
        break;                                                                                             \
    }
#define QUORBEL_COMPARE(opcode, type, operator)                                                            \
    case opcode: *QUORBEL_R = Load<type>(QUORBEL_A) operator Load<type>(QUORBEL_B) ? 1 : 0; break;

                switch (op.opcode) {
                case OP_MOV:
                case OP_MOVF: Store<u32>(QUORBEL_A, Load<u32>(QUORBEL_B)); break;
                QUORBEL_INT(OP_ADD, a + b)
                QUORBEL_INT(OP_SUB, a - b)
                QUORBEL_INT(OP_MUL, a * b)
                QUORBEL_INT(OP_DIV, static_cast<u32>(Divide(static_cast<s32>(a), static_cast<s32>(b))))
                QUORBEL_INT(OP_BITAND, a & b)
                QUORBEL_INT(OP_BITXOR, a ^ b)
                QUORBEL_INT(OP_BITOR, a | b)
                QUORBEL_MINT(OP_MADD, a + b)
                QUORBEL_MINT(OP_MSUB, a - b)
                QUORBEL_MINT(OP_MMUL, a * b)
                QUORBEL_MINT(OP_MDIV, static_cast<u32>(Divide(static_cast<s32>(a), static_cast<s32>(b))))
                case OP_NEG: Store<u32>(QUORBEL_R, 0u - Load<u32>(QUORBEL_A)); break;
                QUORBEL_FLOAT(OP_ADDF, +)
                QUORBEL_FLOAT(OP_SUBF, -)
                QUORBEL_FLOAT(OP_MULF, *)
                QUORBEL_FLOAT(OP_DIVF, /)
                QUORBEL_MFLOAT(OP_MADDF, +)
                QUORBEL_MFLOAT(OP_MSUBF, -)
                QUORBEL_MFLOAT(OP_MMULF, *)
                QUORBEL_MFLOAT(OP_MDIVF, /)
                case OP_NEGF: Store<f32>(QUORBEL_R, -Load<f32>(QUORBEL_A)); break;
                QUORBEL_COMPARE(OP_LT, s32, <)
                QUORBEL_COMPARE(OP_LE, s32, <=)
                QUORBEL_COMPARE(OP_GT, s32, >)
                QUORBEL_COMPARE(OP_GE, s32, >=)
                QUORBEL_COMPARE(OP_EQ, s32, ==)
                QUORBEL_COMPARE(OP_NQ, s32, !=)
                QUORBEL_COMPARE(OP_LTF, f32, <)
                QUORBEL_COMPARE(OP_LEF, f32, <=)
                QUORBEL_COMPARE(OP_GTF, f32, >)
                QUORBEL_COMPARE(OP_GEF, f32, >=)
                QUORBEL_COMPARE(OP_EQF, f32, ==)
                QUORBEL_COMPARE(OP_NQF, f32, !=)
                case OP_NOT: *QUORBEL_R = Load<s32>(QUORBEL_A) == 0 ? 1 : 0; break;
                case OP_NOTF: *QUORBEL_R = Load<f32>(QUORBEL_A) == 0.0f ? 1 : 0; break;
                case OP_PUSH: Push(QUORBEL_A, op.size); break;
                case OP_PUSHR: {
                    const void* address = QUORBEL_A;
                    Push(&address, sizeof(address));
                    break;
                }
                case OP_LOOP:
                    OpenLoop(m_code[pc], pc);
                    goto reload;
                case OP_RET:
                    if (Leave(FunctionAt(QUORBEL_A)))
                        return;
                    goto reload;
                case OP_RETI:
                    std::memmove(m_returnBlock, QUORBEL_A, op.size);
                    if (Leave(FunctionAt(QUORBEL_B)))
                        return;
                    goto reload;
                case OP_CALL: {
                    const cFuncDef* function = FunctionAt(QUORBEL_A);
                    SetResume(pc + 1);
                    if (function->GetNative()) {
                        CallNative(function, nullptr);
                        break;
                    }
                    Enter(function, m_objectCell);
                    goto reload;
                }
                case OP_MTDCALL: {
                    const cFuncDef* function = FunctionAt(QUORBEL_A);
                    void* object = QUORBEL_B;
                    SetResume(pc + 1);
                    if (function->GetNative()) {
                        CallNative(function, object);
                        break;
                    }
                    Enter(function, m_objectCell);
                    m_objectCell = object;
                    goto reload;
                }
                case OP_BRK:
                    CloseLoop();
                    goto reload;
                default:
                    goto checked;
                }
#undef QUORBEL_COMPARE
#undef QUORBEL_MFLOAT
#undef QUORBEL_FLOAT
#undef QUORBEL_MINT
#undef QUORBEL_INT
#undef QUORBEL_R
#undef QUORBEL_B
#undef QUORBEL_A
            }
        next:
            if (pc == condition && *ConditionByte(pc) == 0) {
                PopControl();
                break;
            }
            ++pc;
            continue;
        checked: {
            // Every cell read and checked as the instruction executes.
            const sInstruction& in = m_code[pc];
            if (ExecuteInstruction(in, pc))
                goto reload;
            if (in.opcode == OP_JMP || in.opcode == OP_GTO) {
                ++pc;
                continue;
            }
            goto next;
        }
        }
        continue;
    reload:
        if (m_controlTop == 0)
            return;
    }
}

} // namespace quorbel::script
