/*
 * Keeps a function's frame layout and registration. Each definition owns a namespace nested in the
 * enclosing scope, and for its whole lifetime it holds a handle in the shared function handle
 * table. AddLocal lays out arguments and locals one after another in the frame, and AddTemporary
 * appends the temporaries area once code generation knows how large it must be.
 */
#include "script/func_def.h"

#include "core/exception.h"
#include "script/handle_table.h"
#include "script/namespace.h"
#include "script/type_def.h"
#include "script/native_method.h"
#include "script/variable.h"

namespace quorbel::script {

cFuncDef::cFuncDef(const std::string& name, cNamespace* scope)
    : m_name(name),
      m_namespace(std::make_unique<cNamespace>(scope, name)),
      m_handle(cHandleTable<cFuncDef>::Instance().Add(this))
{
}

cFuncDef::~cFuncDef()
{
    cHandleTable<cFuncDef>::Instance().Remove(m_handle);
}

void cFuncDef::SetReturnType(cTypeDef* type, bool reference)
{
    m_returnType = type;
    m_returnsReference = reference;
}

void cFuncDef::SetNative(std::unique_ptr<cNativeMethod> native)
{
    m_native = std::move(native);
}

void cFuncDef::AddLocal(cVariable* variable)
{
    if (!variable)
        ThrowException("cFuncDef::AddLocal : NULL pointer to variable");
    // References and non-class values go at the current frame end; a class object after 5 frame
    // bytes with alignment 8 goes at offset 8, and 16 bytes of object end the frame at 24.
    const u32 size = variable->GetStorageSize();
    const cTypeDef* type = variable->GetType();
    // Frames start at multiples of kMaxObjectAlignment, so an object placed
    // at a multiple of its alignment within the frame is aligned.
    const u32 offset = !variable->IsReference() && type && type->IsClass()
                           ? AlignUp(m_frameBytes, type->GetAlignment())
                           : m_frameBytes;
    // The argument bytes include the alignment gap before each argument, which in that example is
    // 3 + 16 = 19.
    if (variable->HasFlag(VAR_FLAG_ARGUMENT)) {
        m_argumentBytes += offset - m_frameBytes + size;
        m_arguments.push_back(variable);
    }
    variable->SetOffset(offset);
    m_frameBytes = offset + size;
}

u32 cFuncDef::AddTemporary(u32 bytes)
{
    // Returns where the added bytes start, which is the old end of the frame.
    const u32 offset = m_frameBytes;
    m_frameBytes += bytes;
    return offset;
}

} // namespace quorbel::script
