/*
 * Checks how a wrapped C++ signature lines up with script types. NativeParamMatches and
 * NativeResultMatches compare one sNativeParam with a script type and its reference mark, and
 * GetArgumentBytes sums the stack sizes that Invoke decodes. The two throw helpers are defined
 * here so the header's templates need only their declarations.
 */
#include "script/native_method.h"

#include "core/exception.h"

namespace quorbel::script {

namespace {

bool KindMatches(eNativeKind kind, const cTypeDef* type)
{
    switch (kind) {
    case eNativeKind::Bool: return type->GetId() == TYPE_BOOL;
    // Enum types pass as int, so a C++ s32 parameter can take any script enum.
    case eNativeKind::Int: return type->GetId() == TYPE_INT || type->IsEnum();
    case eNativeKind::Float: return type->GetId() == TYPE_FLOAT;
    case eNativeKind::String: return type->GetId() == TYPE_STRING;
    // Other matches any non-builtin type; NativeParamMatches checks the reference mark separately.
    case eNativeKind::Other: return !type->IsBuiltin();
    case eNativeKind::Void: return false;
    }
    return false;
}

} // namespace

namespace native_detail {

void ThrowNullResult()
{
    ThrowException("cNativeMethod::Invoke : NULL reference returned");
}

void ThrowMisalignedObject()
{
    ThrowException("cNativeMethod::Invoke : object at a misaligned address");
}

} // namespace native_detail

u32 cNativeMethod::GetArgumentBytes() const
{
    // Example: (bool, s32, T&) takes 1 + 4 + kReferenceSize bytes, the same sum StackOffsets
    // walks.
    u32 bytes = 0;
    for (const sNativeParam& param : m_params) {
        if (param.reference)
            bytes += kReferenceSize;
        else
            bytes += param.kind == eNativeKind::Bool ? 1 : 4;
    }
    return bytes;
}

bool NativeParamMatches(const sNativeParam& param, const cTypeDef* type, bool reference)
{
    return type && param.reference == reference && KindMatches(param.kind, type);
}

bool NativeResultMatches(const sNativeParam& result, const cTypeDef* type, bool reference)
{
    if (!type)
        return false;
    if (type->GetId() == TYPE_VOID && !reference)
        return true;
    return NativeParamMatches(result, type, reference);
}

} // namespace quorbel::script
