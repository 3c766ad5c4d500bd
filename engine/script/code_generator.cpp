/*
 * Walks a code tree and appends interpreter instructions to the script's code vector through Emit,
 * which returns each new instruction's index so that loops can be patched afterwards. GenerateCode
 * dispatches statements. Evaluate handles expressions: it leaves variables and constants as leaves
 * with no code, and Resolve, Address and Storage later turn a leaf into a cell and offset,
 * emitting an unreference for reference variables. Calls push their arguments through PushArgument
 * and pick their target through CallSlot. The function being generated sits at the back of
 * m_functions, and its temporaries are stacked above its locals, with the peak folded into its
 * frame at the end.
 */
#include "script/code_generator.h"

#include <algorithm>
#include <new>

#include "core/exception.h"
#include "script/code_tree.h"
#include "script/func_def.h"
#include "script/instruction.h"
#include "script/interpreter.h"
#include "script/operator.h"
#include "script/script.h"
#include "script/script_env.h"
#include "script/type_def.h"
#include "script/variable.h"

namespace quorbel::script {

namespace {

// True only for a binary operator node whose operator carries the assigning flag; such a node
// evaluates to its left operand instead of its result cell.
bool IsAssignment(const sCodeNode& node)
{
    return node.kind == CNT_OPERATOR && node.op && (node.op->GetFlags() & OPERATOR_FLAG_ASSIGNS) != 0;
}

// Untyped values count as zero bytes, which a return of such a value passes as its size.
u32 ValueSize(const cTypeDef* type)
{
    return type ? type->GetSize() : 0;
}

} // namespace

cCodeGenerator::cCodeGenerator(cScript& script) : m_script(script)
{
}

u32 cCodeGenerator::Count() const
{
    return static_cast<u32>(m_script.GetCode().size());
}

// Returns the new instruction's index, the count before the push, which GenerateFor keeps to patch
// the loop instruction later; the aggregate order is opcode, result, both bases, extra, then both
// offsets.
u32 cCodeGenerator::Emit(u32 opcode, void** result, void** baseA, u32 offA, void** baseB, u32 offB, u32 extra)
{
    try {
        m_script.GetCode().push_back({opcode, result, baseA, baseB, extra, offA, offB});
    } catch (const std::bad_alloc&) {
        // An allocation failure of the code vector is rethrown as the engine's exception with its
        // own message.
        ThrowException("cCodeGenerator::EmitInstruction : failed to allocate memory");
    }
    return Count() - 1;
}

void cCodeGenerator::Unhandled(const sCodeNode& node) const
{
    // Reached for any kind that GenerateCode or Evaluate has no case for, such as if, while, do,
    // break, continue and post operators; the message shows the numeric kind.
    ThrowException("cCodeGenerator::GenerateCode : unhandled node type %d", static_cast<int>(node.kind));
}

// Temporaries are taken and given back in stack order within a function.
u32 cCodeGenerator::AllocateTemporary(u32 words)
{
    // Called for its throw: temporaries need a function frame to live in.
    CurrentFunction();
    // Temporaries sit above the locals: with 12 frame bytes and 4 bytes already taken, one word
    // lands at offset 16 and the top moves to 8.
    const u32 offset = m_temporaryBase + m_temporaryTop;
    m_temporaryTop += words * kTemporarySize;
    // The peak, not the final top, sizes the frame, since the top falls back as temporaries are
    // released.
    m_temporaryPeak = std::max(m_temporaryPeak, m_temporaryTop);
    return offset;
}

cFuncDef& cCodeGenerator::CurrentFunction() const
{
    // An empty stack means code at script level, which has no frame for temporaries and no return
    // slot.
    if (m_functions.empty())
        ThrowException("cCodeGenerator::GenerateCode : code outside a function");
    return *m_functions.back()->GetFunction();
}

u32 cCodeGenerator::FunctionSlot() const
{
    CurrentFunction();
    // The function variable's offset is its slot in script memory, which the return instructions
    // receive.
    return m_functions.back()->GetOffset();
}

void cCodeGenerator::GenerateCode(const sCodeNode* node)
{
    // Null children stand for absent parts, such as an empty for initializer, and generate
    // nothing.
    if (!node)
        return;
    switch (node->kind) {
    case CNT_SCRIPT:
    case CNT_STATEMENT_BLOCK:
        for (const sCodeNode* child : node->children)
            GenerateCode(child);
        break;
    case CNT_FUNCTION: GenerateFunction(*node); break;
    case CNT_FUNCTION_CALL:
    case CNT_METHOD_CALL: GenerateCall(*node); break;
    case CNT_FOR: GenerateFor(*node); break;
    case CNT_RETURN: GenerateReturn(*node); break;
    case CNT_OPERATOR:
    // An expression statement is evaluated on side 0 and its result is left unused.
    case CNT_PRE_OPERATOR: Evaluate(*node, 0); break;
    default: Unhandled(*node);
    }
}

void cCodeGenerator::GenerateFunction(const sCodeNode& node)
{
    const cVariable* variable = node.variable;
    cFuncDef* function = variable ? variable->GetFunction() : nullptr;
    if (!function)
        ThrowException("cCodeGenerator::GenerateCode : NULL pointer to function");
    m_functions.push_back(variable);
    // Temporaries begin after every argument and local added so far, and the counters restart for
    // this function.
    m_temporaryBase = function->GetFrameBytes();
    m_temporaryTop = 0;
    m_temporaryPeak = 0;
    // The start index is taken before the body and the end index after the closing return, so the
    // range covers the whole function.
    function->SetStartIndex(Count());
    GenerateCode(node.GetChild(0));
    // The closing return is emitted unconditionally, so a body without a return statement still
    // leaves the function, through the same memory slot that GenerateReturn uses.
    Emit(OP_RET, m_script.GetInterpreter().GetDefaultCell(), m_script.GetMemoryCell(), variable->GetOffset());
    function->SetEndIndex(Count());
    // Temporaries of one statement are gone by the next: the frame holds
    // as many as the deepest expression needs at once. A whole frame is a
    // multiple of kMaxObjectAlignment, so the frames of the calls it makes
    // start at such multiples too.
    const u32 used = function->GetFrameBytes() + m_temporaryPeak;
    // Were the alignment 8, 20 frame bytes and a peak of 8 would give 28, rounded up to 32, so 12
    // bytes would be added as temporaries.
    function->AddTemporary(AlignUp(used, kMaxObjectAlignment) - function->GetFrameBytes());
    // Popping makes the enclosing function current again for CurrentFunction and FunctionSlot.
    m_functions.pop_back();
}

// init; loop; condition (its last instruction decides); body; increment.
void cCodeGenerator::GenerateFor(const sCodeNode& node)
{
    GenerateCode(node.GetChild(0));
    const sCodeNode* condition = node.GetChild(1);
    if (!condition)
        ThrowException("cCodeGenerator::GenerateCode : 'for' without condition");
    // The loop instruction is emitted with empty operands and patched at the end, once the
    // positions of the condition, body and increment are known.
    const u32 loop = Emit(OP_LOOP, m_script.GetInterpreter().GetDefaultCell(), nullptr, 0);
    const u32 start = Count();
    Evaluate(*condition, 0);
    // A condition that is a bare variable or constant emits nothing, because Evaluate leaves
    // leaves unaddressed, so for (; x;) fails here; so does a condition whose last instruction
    // writes no result cell.
    if (Count() == start || !m_script.GetCode().back().result)
        ThrowException("cCodeGenerator::GenerateCode : loop condition without result");
    // The condition's last instruction is the one whose result decides the loop; its index goes
    // into extra.
    const u32 test = Count() - 1;
    // Child 3 is the body and child 2 the increment, so the body's code comes first even though
    // the tree stores the increment earlier.
    GenerateCode(node.GetChild(3));
    GenerateCode(node.GetChild(2));
    // The reference is taken only now because the emits above may reallocate the code vector.
    sInstruction& in = m_script.GetCode()[loop];
    in.offA = start;
    // offA marks the first condition instruction and offB the first instruction after the loop.
    in.offB = Count();
    in.extra = test;
}

void cCodeGenerator::GenerateReturn(const sCodeNode& node)
{
    void** memory = m_script.GetMemoryCell();
    void** none = m_script.GetInterpreter().GetDefaultCell();
    // Read before anything is emitted, so a return outside a function throws at once.
    const u32 slot = FunctionSlot();
    const sCodeNode* value = node.GetChild(0);
    if (!value) {
        Emit(OP_RET, none, memory, slot);
        return;
    }
    // The size passed comes from the returned expression's type, not from the function's declared
    // return type.
    const sOperand operand = Resolve(Evaluate(*value, 1), 0);
    Emit(OP_RETI, none, operand.cell, operand.offset, memory, slot, ValueSize(value->type));
}

void cCodeGenerator::GenerateCall(const sCodeNode& node)
{
    const cVariable* variable = node.variable;
    const cFuncDef* function = variable ? variable->GetFunction() : nullptr;
    if (!function)
        ThrowException("cCodeGenerator::GenerateCode : NULL pointer to function");
    // For a method the first child is the object (null meaning the current object), and the
    // arguments follow it.
    const bool method = node.kind == CNT_METHOD_CALL;
    const size_t first = method ? 1 : 0;
    const std::vector<cVariable*>& parameters = function->GetArguments();
    // Each parameter needs exactly one argument; calling a two-parameter function with one
    // argument throws here.
    if (node.children.size() != first + parameters.size())
        ThrowException("cCodeGenerator::GenerateCode : call of '%s' with a wrong argument count",
                       function->GetName().c_str());

    // Arguments that call functions run before anything is pushed, so that
    // every call's arguments start at the top of its caller's frame; the
    // others are read as they are pushed.
    const u32 temporaries = m_temporaryTop;
    // A null cell marks an argument that is evaluated while it is pushed.
    std::vector<sOperand> early(parameters.size(), sOperand{nullptr, 0});
    // Only by-value arguments whose expression holds a call are evaluated early; reference
    // arguments must be variables.
    for (size_t i = 0; i < parameters.size(); ++i)
        if (!parameters[i]->IsReference() && ContainsCall(node.children[first + i]))
            early[i] = KeepValue(*node.children[first + i], parameters[i]->GetStorageSize());
    // pushed counts the bytes written to the new frame so far, which lets each argument pad up to
    // its parameter's offset.
    u32 pushed = 0;
    for (size_t i = 0; i < parameters.size(); ++i)
        pushed = PushArgument(*node.children[first + i], *parameters[i], early[i], pushed);
    // The early temporaries are released together once every argument has been pushed from them.
    m_temporaryTop = temporaries;

    void** none = m_script.GetInterpreter().GetDefaultCell();
    const sOperand slot = CallSlot(*variable);
    if (!method) {
        Emit(OP_CALL, none, slot.cell, slot.offset);
        return;
    }
    // The method gets the address of the part of the object that declares it.
    const sCodeNode* objectNode = node.children[0];
    // A named object is addressed through reference cell 1; a null object means the object the
    // current method runs on.
    const sOperand object = objectNode ? Address(*objectNode, 1)
                                       : sOperand{m_script.GetInterpreter().GetObjectCell(), 0};
    // Adding part gives the callee the declaring class's part of the object rather than the
    // object's start.
    Emit(OP_MTDCALL, none, slot.cell, slot.offset, object.cell, object.offset + node.part);
}

// The slot that holds the handle of a called function: in the native
// method table, in the script memory, or, for a host method registered
// through a script (its slot may lie in another script's memory), the
// definition's own handle.
cCodeGenerator::sOperand cCodeGenerator::CallSlot(const cVariable& variable)
{
    cFuncDef* function = variable.GetFunction();
    // The native flag is checked first, so a native-table entry takes precedence over a host
    // method on the same definition.
    if (variable.HasFlag(VAR_FLAG_NATIVE)) {
        cScriptEnv* environment = m_script.GetEnvironment();
        if (!environment)
            ThrowException("cCodeGenerator::GenerateCode : no environment for native method '%s'",
                           function->GetName().c_str());
        return {environment->GetNativeTableCell(), variable.GetOffset()};
    }
    // A host method is called through its definition's own handle cell at offset 0.
    if (function->GetNative())
        return {function->GetHandleCell(), 0};
    return {m_script.GetMemoryCell(), variable.GetOffset()};
}

bool cCodeGenerator::ContainsCall(const sCodeNode* node)
{
    if (!node)
        return false;
    if (node->kind == CNT_FUNCTION_CALL || node->kind == CNT_METHOD_CALL)
        return true;
    // Only operator nodes are searched further; any other kind that is not a call, including a
    // variable, counts as call-free.
    if (node->kind != CNT_OPERATOR && node->kind != CNT_PRE_OPERATOR)
        return false;
    for (const sCodeNode* child : node->children)
        if (ContainsCall(child))
            return true;
    return false;
}

// Evaluates an argument into temporaries of the frame.
cCodeGenerator::sOperand cCodeGenerator::KeepValue(const sCodeNode& argument, u32 size)
{
    cInterpreter& machine = m_script.GetInterpreter();
    // The value ends up in value cell 1 or the return cell and is copied out before another
    // argument's evaluation reuses that cell.
    const sOperand value = Resolve(Evaluate(argument, 1), 0);
    // Sizes round up to whole words: 10 bytes take 3 words, or 12 bytes of temporaries.
    const u32 words = (size + kTemporarySize - 1) / kTemporarySize;
    const u32 temporary = AllocateTemporary(words);
    for (u32 word = 0; word < words; ++word)
        Emit(OP_MOV, machine.GetDefaultCell(), machine.GetFrameCell(), temporary + word * kTemporarySize, value.cell,
             value.offset + word * kTemporarySize);
    return {machine.GetFrameCell(), temporary};
}

// Pushes one argument, sized by its parameter, after the padding that puts
// an object at its offset in the new frame; returns the bytes pushed so far.
u32 cCodeGenerator::PushArgument(const sCodeNode& argument, const cVariable& parameter, const sOperand& early,
                                 u32 pushed)
{
    cInterpreter& machine = m_script.GetInterpreter();
    void** none = machine.GetDefaultCell();
    // A parameter placed past the pushed bytes, such as an aligned object, is preceded by padding:
    // with 4 bytes pushed and the parameter at offset 8, 4 bytes of padding are pushed.
    if (parameter.GetOffset() > pushed) {
        const u32 padding = parameter.GetOffset() - pushed;
        // The padding is read from value cell 0, and more than kNativeResultSize bytes of it is
        // refused.
        if (padding > kNativeResultSize)
            ThrowException("cCodeGenerator::GenerateCode : argument '%s' out of place", parameter.GetName().c_str());
        Emit(OP_PUSH, none, machine.GetValueCell(0), 0, nullptr, 0, padding);
    }
    // The returned end, offset plus storage size, is where the next parameter's padding is
    // measured from.
    const u32 end = parameter.GetOffset() + parameter.GetStorageSize();
    if (parameter.IsReference()) {
        // A reference parameter needs a variable to point at; an expression such as a + 1 throws.
        if (argument.kind != CNT_VARIABLE)
            ThrowException("cCodeGenerator::GenerateCode : reference argument '%s' needs a variable",
                           parameter.GetName().c_str());
        // A reference variable already stores an address, so its stored reference is pushed as
        // kReferenceSize bytes instead of being followed.
        if (argument.variable->IsReference()) {
            const sOperand storage = Storage(argument, 0);
            Emit(OP_PUSH, none, storage.cell, storage.offset, nullptr, 0, kReferenceSize);
        } else {
            const sOperand address = Address(argument, 0);
            Emit(OP_PUSHR, none, address.cell, address.offset);
        }
        return end;
    }
    // Arguments kept early are pushed from their temporaries; the others are evaluated just before
    // their push.
    const sOperand operand = early.cell ? early : Resolve(Evaluate(argument, 1), 0);
    Emit(OP_PUSH, none, operand.cell, operand.offset, nullptr, 0, parameter.GetStorageSize());
    return end;
}

// side chooses the value cell that an operator writes, so the results of a binary operator's left
// side (0) and right side (1) do not share a cell.
cCodeGenerator::sValue cCodeGenerator::Evaluate(const sCodeNode& node, int side)
{
    switch (node.kind) {
    case CNT_OPERATOR:
    case CNT_PRE_OPERATOR: return EvaluateOperator(node, side);
    case CNT_FUNCTION_CALL:
    case CNT_METHOD_CALL:
        GenerateCall(node);
        // Every call's result is read from the interpreter's return cell, so a later call
        // overwrites it unless EvaluateOperator has kept it.
        return {nullptr, {m_script.GetInterpreter().GetReturnCell(), 0}};
    case CNT_VARIABLE:
    case CNT_CONST_INT:
    case CNT_CONST_FLOAT:
    case CNT_CONST_CHAR:
    // Leaves emit no code; Resolve addresses them only when an instruction needs them.
    case CNT_CONST_BOOL: return {&node, {nullptr, 0}};
    default: Unhandled(node);
    }
    return {nullptr, {nullptr, 0}};
}

cCodeGenerator::sValue cCodeGenerator::EvaluateOperator(const sCodeNode& node, int side)
{
    cInterpreter& machine = m_script.GetInterpreter();
    void** result = machine.GetValueCell(side);
    if (!node.op)
        ThrowException("cCodeGenerator::GenerateCode : NULL pointer to operator");
    if (node.kind == CNT_PRE_OPERATOR) {
        const sOperand a = Resolve(Evaluate(*node.GetChild(0), 0), 0);
        Emit(node.op->GetOpcode(), result, a.cell, a.offset);
        return {nullptr, {result, 0}};
    }
    const sCodeNode* left = node.GetChild(0);
    const sCodeNode* right = node.GetChild(1);
    if (!left || !right)
        ThrowException("cCodeGenerator::GenerateCode : NULL pointer to operand");
    sValue a = Evaluate(*left, 0);
    // A computed left value is at risk only when the right side computes something too: in (a + b)
    // * ((c + d) + e), the inner c + d is evaluated on side 0 and would overwrite a + b.
    const bool kept = !a.leaf && ProducesValue(right);
    if (kept) {
        // The right side would overwrite the left's result: keep it in the frame.
        const u32 temporary = AllocateTemporary();
        Emit(OP_MOV, machine.GetDefaultCell(), machine.GetFrameCell(), temporary, a.operand.cell, a.operand.offset);
        a.operand = {machine.GetFrameCell(), temporary};
    }
    const sValue b = Evaluate(*right, 1);
    // Both operands are resolved only after the right side's code, so an unreference for a left
    // reference variable is emitted after all of the right side's instructions; the right operand
    // uses reference cell 1.
    const sOperand operandA = Resolve(a, 0);
    const sOperand operandB = Resolve(b, 1);
    Emit(node.op->GetOpcode(), result, operandA.cell, operandA.offset, operandB.cell, operandB.offset);
    // The kept word is released in stack order once the operator has read it.
    if (kept)
        m_temporaryTop -= kTemporarySize;
    // An assignment's value is its left operand.
    if (IsAssignment(node))
        return {left, {nullptr, 0}};
    // Any other operator's value stays in its result cell; an assignment returned its left node as
    // a leaf instead, so that x = y = 3 reads y itself.
    return {nullptr, {result, 0}};
}

cCodeGenerator::sOperand cCodeGenerator::Resolve(const sValue& value, int referenceCell)
{
    // A computed value is already in its cell and needs no code.
    if (!value.leaf)
        return value.operand;
    const sCodeNode& leaf = *value.leaf;
    if (leaf.kind == CNT_VARIABLE)
        return Address(leaf, referenceCell);
    // The remaining leaves are constants, read from their position in script memory.
    return {m_script.GetMemoryCell(), leaf.position};
}

cCodeGenerator::sOperand cCodeGenerator::Address(const sCodeNode& variable, int referenceCell)
{
    const sOperand storage = Storage(variable, referenceCell);
    if (!variable.variable->IsReference())
        return storage;
    // The storage holds an address; OP_UNREF loads it into the chosen reference cell, and the
    // value is then read at offset 0 of that cell.
    void** cell = m_script.GetInterpreter().GetReferenceCell(referenceCell);
    Emit(OP_UNREF, cell, storage.cell, storage.offset);
    return {cell, 0};
}

cCodeGenerator::sOperand cCodeGenerator::Storage(const sCodeNode& node, int referenceCell)
{
    cVariable* variable = node.variable;
    if (!variable)
        ThrowException("cCodeGenerator::GenerateCode : NULL pointer to variable");
    cInterpreter& machine = m_script.GetInterpreter();
    // A member reached through an object lies at the object's address plus the part offset plus
    // the member offset: for an object at frame offset 16, a part at 8 and a member at 4, that is
    // frame offset 28.
    if (const sCodeNode* object = node.GetChild(0)) {
        const sOperand base = Address(*object, referenceCell);
        return {base.cell, base.offset + node.part + variable->GetOffset()};
    }
    // Without an object, a member belongs to the object the current method runs on.
    if (variable->HasFlag(VAR_FLAG_MEMBER))
        return {machine.GetObjectCell(), node.part + variable->GetOffset()};
    if (variable->HasFlag(VAR_FLAG_HOST_DATA))
        return {variable->GetDataCell(), 0};
    // Host data is checked before the global flag; anything not yet matched and not global is an
    // argument or local in the current frame.
    if (!variable->HasFlag(VAR_FLAG_GLOBAL))
        return {machine.GetFrameCell(), variable->GetOffset()};
    // Native globals live in the environment's native table, so a script without an environment
    // cannot reach them.
    if (variable->HasFlag(VAR_FLAG_NATIVE)) {
        cScriptEnv* environment = m_script.GetEnvironment();
        if (!environment)
            ThrowException("cCodeGenerator::GenerateCode : no environment for '%s'", variable->GetName().c_str());
        return {environment->GetNativeTableCell(), variable->GetOffset()};
    }
    return {m_script.GetMemoryCell(), variable->GetOffset()};
}

bool cCodeGenerator::ProducesValue(const sCodeNode* node)
{
    // Tells whether evaluating a right operand emits code; leaves and null emit none.
    if (!node)
        return false;
    switch (node->kind) {
    case CNT_OPERATOR:
    case CNT_PRE_OPERATOR:
    case CNT_FUNCTION_CALL:
    case CNT_METHOD_CALL: return true;
    default: return false;
    }
}

} // namespace quorbel::script
