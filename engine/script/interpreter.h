#pragma once

#include <cstdarg>
#include <cstdint>
#include <vector>

#include "core/types.h"
#include "script/instruction.h"
#include "script/native_method.h"

namespace quorbel::script {

class cFuncDef;
class cTypeDef;

// A value handed to or returned from a script function by the host.
struct sScriptValue
{
    enum class eKind : u8
    {
        Void,
        Bool,
        Int,
        Float,
    };

    sScriptValue() = default;
    sScriptValue(bool value) : kind(eKind::Bool), boolValue(value) {}
    sScriptValue(s32 value) : kind(eKind::Int), intValue(value) {}
    sScriptValue(f32 value) : kind(eKind::Float), floatValue(value) {}
    sScriptValue(f64 value) : kind(eKind::Float), floatValue(static_cast<f32>(value)) {}

    eKind kind = eKind::Void;
    bool boolValue = false;
    s32 intValue = 0;
    f32 floatValue = 0.0f;
};

// The script machine: runs an instruction list with a data stack (arguments
// and locals) and a control stack of 17-byte records (function bodies and
// loops). Faults throw cException and leave the stacks empty.
//
// Before a run the machine decodes the code once: operands reached through
// the frame cell or through a cell that always holds the same block get
// their frame offset or address, range-checked against that block at
// decoding; frame operands are checked against the running frame once for
// each stretch of code that runs without a new control record. Instructions
// with other operands take the checked path, which reads and checks every
// cell as it executes.
class cInterpreter
{
public:
    static constexpr u32 kRecordSize = 17;
    static constexpr u8 kLoopRecord = 0;
    static constexpr u8 kFunctionRecord = 1;

    cInterpreter(const std::vector<sInstruction>& code, u32 dataBytes, u32 controlBytes);
    cInterpreter(const cInterpreter&) = delete;
    cInterpreter& operator=(const cInterpreter&) = delete;

    // Fixed cells that instructions name as operand bases.
    void** GetDefaultCell() { return &m_defaultCell; }
    void** GetValueCell(int index) { return &m_valueCells[index & 1]; }
    void** GetReturnCell() { return &m_returnCell; }
    void** GetFrameCell() { return &m_frameCell; }
    void** GetObjectCell() { return &m_objectCell; }
    // The only cells that "unref" writes.
    void** GetReferenceCell(int index) { return &m_referenceCells[index & 1]; }
    // A cell that holds begin for the machine's life; operands reached
    // through it must lie in [begin, begin + bytes).
    void AddBoundedCell(void** cell, const void* begin, u32 bytes);
    // The code was changed in place: decode it again before the next run
    // (appending or removing instructions is noticed without this). Refused
    // (false, with an error in the log) while a run is under way: the run
    // goes on with the code it decoded.
    bool Reload();

    // Runs a script function with C variable arguments (bool and int as
    // int, float as double), to its return.
    void CallFunction(const cFuncDef* function, va_list arguments);
    // The same with checked arguments; returns the function's result.
    sScriptValue CallFunction(const cFuncDef* function, const std::vector<sScriptValue>& arguments);

    // The return value cell's block after a call.
    const u8* GetReturnValue() const { return m_returnBlock; }
    sScriptValue GetReturnValue(const cTypeDef* type) const;
    bool IsRunning() const { return m_running; }

    u32 GetDataCapacity() const { return static_cast<u32>(m_data.size()); }
    u32 GetControlCapacity() const { return static_cast<u32>(m_control.size()); }
    u32 GetDataBase() const { return m_dataBase; }
    u32 GetDataTop() const { return m_dataTop; }
    u32 GetControlBase() const { return m_controlBase; }
    u32 GetControlTop() const { return m_controlTop; }

private:
    struct sRecord
    {
        u32 start;
        u32 end;
        u32 condition;
        u8 kind;
        u32 resume;
    };
    struct sSavedFrame
    {
        u32 base;
        u32 top;
        u32 floor;
        const cFuncDef* function;
        void* object;
    };
    struct sBoundedCell
    {
        void** cell;
        const u8* begin;
        u32 bytes;
    };
    // A decoded operand: the frame base masked by frameMask, plus offset
    // (an absolute address when frameMask is 0).
    struct sOperand
    {
        std::uintptr_t offset;
        std::uintptr_t frameMask;
    };
    // A decoded instruction. opcode is kChecked when the instruction must
    // run through the checked path.
    struct sOp
    {
        u16 opcode;
        bool resultDecoded;
        u32 frameEnd;   // bytes of the frame its operands reach
        u32 reach;      // the largest frameEnd from here to the next ret, reti, loop or brk
        u32 size;       // bytes of push and reti
        sOperand a;
        sOperand b;
        sOperand r;
    };
    static constexpr u32 kChecked = OP_COUNT;
    static constexpr std::size_t kNotDecoded = ~std::size_t(0);
    class cRunGuard;

    void Reset();
    void Begin();
    void PushHostArgument(const cTypeDef* type, bool reference, const sScriptValue& value);
    void RunFromHost(const cFuncDef* function);

    // Decoding.
    void Decode();
    sOp DecodeInstruction(const sInstruction& in) const;
    bool DecodeOperand(void** cell, u32 offset, u32 size, sOperand& operand, u32& frameEnd) const;

    // Dispatch.
    void Execute();
    bool ExecuteInstruction(const sInstruction& in, u32& pc);
    void ExecuteInteger(const sInstruction& in);
    void ExecuteFloat(const sInstruction& in);
    void ExecuteCompare(const sInstruction& in);
    void ExecuteStack(const sInstruction& in);

    // Operands.
    u8* Address(void** cell, u32 offset, u32 size) const;
    u8* OperandA(const sInstruction& in, u32 size) const { return Address(in.baseA, in.offA, size); }
    u8* OperandB(const sInstruction& in, u32 size) const { return Address(in.baseB, in.offB, size); }
    u8* Result(const sInstruction& in, u32 size) const { return Address(in.result, 0, size); }
    u32 ReadLabel(void** cell) const;
    // The instruction at index; the code list may have been shortened by a
    // native since the run began.
    const sInstruction& Fetch(u32 index) const;
    const cFuncDef* ReadFunction(const sInstruction& in, bool fromB) const;
    const cFuncDef* FunctionAt(const u8* slot) const;

    // Stacks.
    void Push(const void* bytes, u32 size);
    u8 PopByte();
    sRecord LoadRecord() const;
    void SetResume(u32 resume);
    void PushRecord(const sRecord& record);
    void PopControl();
    void Enter(const cFuncDef* function, void* object);
    bool Leave(const cFuncDef* function);
    void CallNative(const cFuncDef* function, void* object);
    bool IsValidLoop(const sInstruction& in) const;
    void OpenLoop(const sInstruction& in, u32 pc);
    void CloseLoop();
    u32 Jump(const sInstruction& in, u32 pc);
    void UpdateFrameCell();

    const std::vector<sInstruction>& m_code;
    std::vector<sOp> m_ops;
    std::size_t m_decodedSize = kNotDecoded;

    std::vector<u8> m_data;
    u32 m_dataBase = 0;
    u32 m_dataTop = 0;
    u32 m_dataFloor = 0;   // bytes of the running frame's arguments and locals
    std::vector<sSavedFrame> m_savedFrames;

    std::vector<u8> m_control;
    u32 m_controlBase = 0;
    u32 m_controlTop = 0;

    alignas(8) u8 m_valueBlocks[2][kNativeResultSize] = {};
    alignas(8) u8 m_returnBlock[kNativeResultSize] = {};
    void* m_defaultCell = nullptr;
    void* m_valueCells[2];
    void* m_returnCell;
    void* m_frameCell;
    void* m_objectCell = nullptr;
    void* m_referenceCells[2] = {};
    std::vector<sBoundedCell> m_bounded;

    const cFuncDef* m_function = nullptr;   // the running function
    bool m_running = false;
};

} // namespace quorbel::script
