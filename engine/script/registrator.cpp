/*
 * Registers host data with the script runtime: namespaces, global variables, classes with fields
 * and native methods, and enums. Type strings go through the parser, which also splits a qualified
 * name into its scope and its last part. Each method's function handle is appended to a shared
 * slot block whose used count grows by kHandleSize per method, and the method's variable records
 * its offset there. Most invalid input throws through ThrowException, with a message naming the
 * failing operation.
 */
#include "script/registrator.h"

#include <cstring>

#include "core/exception.h"
#include "script/func_def.h"
#include "script/handle_table.h"
#include "script/namespace.h"
#include "script/native_method.h"
#include "script/type_def.h"
#include "script/variable.h"

namespace quorbel::script {

// The native mark is kept so every field and method registered through this object gets
// VAR_FLAG_NATIVE.
cRegistrator::cRegistrator(cNamespace* scope, sSlotBlock* methodSlots, bool native)
    : m_parser(scope), m_slots(methodSlots), m_native(native ? 1 : 0)
{
}

bool cRegistrator::RegisterNamespace(const std::string& path)
{
    std::string last;
    // CreateNamespace resolves all but the last part of path and hands that part back in last,
    // which becomes the new namespace.
    cNamespace* scope = m_parser.CreateNamespace(path, last);
    return scope->AddNamespace(last) != nullptr;
}

bool cRegistrator::RegisterVariable(const std::string& type, const std::string& name, void* address)
{
    if (!address)
        ThrowException("cRegistrator::RegisterVariable( %s ) : NULL pointer to variable", name.c_str());
    const sTypeDecl decl = m_parser.ParseType(type);
    if (!decl.type)
        ThrowException("cRegistrator::RegisterVariable( %s ) : '%s' isn't a valid type", name.c_str(), type.c_str());
    // A "function" value is a definition, kept by handle: it may belong to
    // a script that is released before the variable.
    const bool function = decl.type->GetId() == TYPE_FUNCTION && !decl.isReference;
    // Only a by-value function type is looked up by address in the handle table; other types leave
    // the handle 0. A zero result from Find means the address is no known function.
    const u32 handle = function ? cHandleTable<cFuncDef>::Instance().Find(static_cast<cFuncDef*>(address)) : 0;
    if (function && !handle)
        ThrowException("cRegistrator::RegisterVariable( %s ) : no function at this address", name.c_str());
    std::string last;
    cNamespace* scope = m_parser.CreateNamespace(name, last);
    u16 flags = VAR_FLAG_GLOBAL | VAR_FLAG_HOST_DATA;
    if (decl.isReference)
        flags |= VAR_FLAG_REFERENCE;
    if (decl.isConst)
        flags |= VAR_FLAG_CONST;
    // The handle is set only on a variable that was actually allocated; a null result is returned
    // as false.
    cVariable* variable = scope->AllocateVariable(decl.type, last, flags, address);
    if (variable)
        variable->SetFunctionHandle(handle);
    return variable != nullptr;
}

bool cRegistrator::RegisterFunction(const std::string&, const std::string&, const std::string&,
                                    std::unique_ptr<cNativeMethod>)
{
    return false;
}

cTypeDef* cRegistrator::CreateUniqueType(cNamespace* scope, const std::string& name, u32 size, u8 flags,
                                         const char* operation)
{
    // A duplicate name throws instead of returning the existing type, and operation names the
    // caller in the message.
    if (scope->FindType(name, false))
        ThrowException("cRegistrator::%s : redefinition of '%s'", operation, name.c_str());
    return scope->CreateType(name, size, flags);
}

cTypeDef* cRegistrator::RegisterClass(const std::string& name, u32 size, std::unique_ptr<cNativeMethod> constructor,
                                      const std::string& parent)
{
    cTypeDef* base = nullptr;
    if (!parent.empty()) {
        const sTypeDecl decl = m_parser.ParseType(parent);
        if (decl.isConst || decl.isReference)
            ThrowException("cRegistrator::RegisterClass : invalid parent type '%s'", parent.c_str());
        if (!decl.type)
            ThrowException("cRegistrator::RegisterClass : '%s' isn't a valid type", parent.c_str());
        if (!decl.type->IsClass())
            ThrowException("cRegistrator::RegisterClass : '%s' isn't a valid type for inheritance", parent.c_str());
        base = decl.type;
        // The object holds its parent's part, head included, at its start.
        if (size < base->GetSize())
            ThrowException("cRegistrator::RegisterClass : size %u of '%s' is smaller than its parent '%s' (%u bytes)",
                           size, name.c_str(), parent.c_str(), base->GetSize());
    }
    // The slot and alignment checks repeat what RegisterClassMethod will check, so they fail
    // before the type is created rather than after.
    if (constructor && m_slots->used + kHandleSize > m_slots->capacity)
        ThrowException("cRegistrator::RegisterClass : method table is full, constructor of '%s'", name.c_str());
    // Only a no-argument constructor is accepted, because it is registered below with an empty
    // argument list.
    if (constructor && !constructor->GetParams().empty())
        ThrowException("cRegistrator::RegisterClass : constructor of '%s' must take no arguments", name.c_str());
    if (constructor && constructor->GetObjectAlignment() > kMaxObjectAlignment)
        ThrowException("cRegistrator::RegisterClass : class '%s' needs %u-byte alignment, script storage gives %u",
                       name.c_str(), constructor->GetObjectAlignment(), kMaxObjectAlignment);

    // The constructor is a member named after the class: it must not meet
    // one of the parent's, or the class would be left registered without it.
    std::string last;
    cNamespace* scope = m_parser.CreateNamespace(name, last);
    if (constructor && base && base->FindMember(last))
        ThrowException("cRegistrator::RegisterClass : redefinition of class member '%s::%s'", last.c_str(),
                       last.c_str());

    cTypeDef* type = CreateUniqueType(scope, last, size, TYPE_FLAG_CLASS, "RegisterClass");
    type->SetHostClass();
    if (base)
        type->AddBase(base, false);
    if (constructor)
        RegisterClassMethod(type, "void", type->GetName(), "", std::move(constructor));
    return type;
}

// Shared by field and method registration: a null handle, a non-class type or a name already among
// its members each throw.
void cRegistrator::CheckClassHandle(cTypeDef* handle, const char* operation, const char* what,
                                    const std::string& name)
{
    if (!handle)
        ThrowException("cRegistrator::%s : invalid class handle, %s '%s'", operation, what, name.c_str());
    if (!handle->IsClass())
        ThrowException("cRegistrator::%s : '%s' isn't an object", operation, handle->GetName().c_str());
    if (handle->FindMember(name))
        ThrowException("cRegistrator::%s : redefinition of class member '%s::%s'", operation,
                       handle->GetName().c_str(), name.c_str());
}

bool cRegistrator::RegisterClassField(cTypeDef* handle, const std::string& type, const std::string& name, u32 offset)
{
    CheckClassHandle(handle, "RegisterClassField", "field", name);
    const sTypeDecl decl = m_parser.ParseType(type);
    if (!decl.type)
        ThrowException("cRegistrator::RegisterClassField : '%s' isn't a valid type", type.c_str());
    // Computed in 64 bits so a large offset cannot wrap. Example: an int at offset 12 of a 16-byte
    // class ends at 16 and passes; at offset 14 it ends at 18 and throws. A reference field counts
    // kReferenceSize whatever its type.
    const u64 end = u64{offset} + (decl.isReference ? kReferenceSize : decl.type->GetSize());
    if (end > handle->GetSize())
        ThrowException("cRegistrator::RegisterClassField : field '%s' lies outside class '%s'", name.c_str(),
                       handle->GetName().c_str());
    u16 flags = 0;
    if (decl.isConst)
        flags |= VAR_FLAG_CONST;
    if (decl.isReference)
        flags |= VAR_FLAG_REFERENCE;
    if (m_native)
        flags |= VAR_FLAG_NATIVE;
    handle->AddField(decl.type, name, static_cast<s32>(offset), flags);
    return true;
}

void cRegistrator::CheckSignature(const cNativeMethod* method, const sTypeDecl& result,
                                  const std::vector<sTypeDecl>& arguments, const std::string& name)
{
    // Checks the result first, then the argument count, then each parameter in order, and stops at
    // the first mismatch. Example: a declared int argument against a C++ f32 parameter fails,
    // since Float matches only TYPE_FLOAT.
    bool matches = NativeResultMatches(method->GetResult(), result.type, result.isReference) &&
                   method->GetParams().size() == arguments.size();
    for (std::size_t i = 0; matches && i < arguments.size(); ++i)
        matches = NativeParamMatches(method->GetParams()[i], arguments[i].type, arguments[i].isReference);
    if (!matches)
        ThrowException("cRegistrator::RegisterClassMethod : native signature of '%s' doesn't match its declaration",
                       name.c_str());
}

bool cRegistrator::RegisterClassMethod(cTypeDef* handle, const std::string& returnType, const std::string& name,
                                       const std::string& arguments, std::unique_ptr<cNativeMethod> method)
{
    CheckClassHandle(handle, "RegisterClassMethod", "method", name);
    const sTypeDecl result = m_parser.ParseType(returnType);
    if (!result.type)
        ThrowException("cRegistrator::RegisterClassMethod : '%s' isn't a valid type", returnType.c_str());
    const std::vector<sTypeDecl> argumentTypes = m_parser.ParseArgumentTypes(arguments);
    if (!method)
        ThrowException("cRegistrator::RegisterClassMethod : NULL pointer to method '%s'", name.c_str());
    CheckSignature(method.get(), result, argumentTypes, name);
    // Every check comes before the first change to the class, which is RaiseAlignment below.
    if (method->GetObjectAlignment() > kMaxObjectAlignment)
        ThrowException("cRegistrator::RegisterClassMethod : class '%s' needs %u-byte alignment, script storage gives %u",
                       handle->GetName().c_str(), method->GetObjectAlignment(), kMaxObjectAlignment);
    if (m_slots->used + kHandleSize > m_slots->capacity)
        ThrowException("cRegistrator::RegisterClassMethod : method table is full, method '%s::%s'",
                       handle->GetName().c_str(), name.c_str());

    // Script memory and frames place objects of the class for its methods.
    handle->RaiseAlignment(method->GetObjectAlignment());
    // AddMethod gives the variable that owns the method's cFuncDef; the native wrapper and the
    // parsed arguments are attached to it.
    cVariable* variable = handle->AddMethod(name, result.type, result.isReference);
    cFuncDef* function = variable->GetFunction();
    function->SetNative(std::move(method));
    m_parser.AddArguments(argumentTypes, function);
    if (m_native)
        variable->SetFlags(variable->GetFlags() | VAR_FLAG_NATIVE);

    // The function handle is copied with memcpy because data plus used need not be aligned.
    // Example: with used at 8, the handle is written at byte 8, the variable's offset becomes 8,
    // and used moves to 8 + kHandleSize.
    const u32 slot = function->GetHandle();
    std::memcpy(m_slots->data + m_slots->used, &slot, sizeof(slot));
    variable->SetOffset(m_slots->used);
    m_slots->used += kHandleSize;
    return true;
}

cTypeDef* cRegistrator::RegisterEnum(const std::string& name)
{
    std::string last;
    cNamespace* scope = m_parser.CreateNamespace(name, last);
    // Enums are 4-byte types, the width a C++ s32 takes on the stack, and KindMatches lets them
    // pass as int.
    return CreateUniqueType(scope, last, 4, TYPE_FLAG_ENUM, "RegisterEnum");
}

bool cRegistrator::RegisterEnumValue(cTypeDef*, const std::string&, s32)
{
    return false;
}

} // namespace quorbel::script
