/*
 * Implements the two derived queries of a variable: the function definition it stands for and the
 * bytes its storage takes.
 */
#include "script/variable.h"

#include "script/func_def.h"
#include "script/type_def.h"

namespace quorbel::script {

cVariable::cVariable(const std::string& name, cTypeDef* type, u16 flags, void* data)
    : m_name(name), m_type(type), m_flags(flags), m_data(data)
{
}

cFuncDef* cVariable::GetFunction() const
{
    if (!m_type || m_type->GetId() != TYPE_FUNCTION || IsReference())
        return nullptr;
    // A handle, when set, is used in preference to the data pointer.
    if (m_functionHandle)
        return cFuncDef::FromHandle(m_functionHandle);
    return static_cast<cFuncDef*>(m_data);
}

u32 cVariable::GetStorageSize() const
{
    if (IsReference())
        return kReferenceSize;
    return m_type ? m_type->GetSize() : 0;
}

} // namespace quorbel::script
