/*
 * A script object's header keeps its type as a handle and resolves it back to a cTypeDef for name
 * and size queries.
 */
#include "script/object.h"

#include "script/type_def.h"

namespace quorbel::script {

cObject::cObject(const cTypeDef* type)
    : m_typeHandle(type ? type->GetHandle() : 0), m_size(type ? static_cast<s32>(type->GetSize()) : 0)
{
}

const cTypeDef* cObject::GetType() const
{
    return cTypeDef::FromHandle(m_typeHandle);
}

const std::string& cObject::GetTypeName() const
{
    // Static, so the reference returned for an unset type stays valid.
    static const std::string kNone;
    const cTypeDef* type = GetType();
    return type ? type->GetName() : kNone;
}

s32 cObject::GetTypeSize(s32& size) const
{
    const cTypeDef* type = GetType();
    size = type ? static_cast<s32>(type->GetSize()) : 0;
    return size;
}

} // namespace quorbel::script
