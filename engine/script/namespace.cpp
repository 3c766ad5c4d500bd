/*
 * Keeps each scope's variables, types, function definitions and child namespaces in name-keyed
 * maps, and its operators in a list searched in order. Every lookup can climb the parent chain,
 * and every add refuses a name already taken in this scope. Types sit in the map as raw pointers:
 * the ones that are not built in are deleted on removal and at destruction, while the other maps
 * free their entries themselves. Variables are logged as one line each, with the value read
 * according to the variable's type.
 */
#include "script/namespace.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/exception.h"
#include "core/log.h"
#include "script/func_def.h"
#include "script/operator.h"
#include "script/type_def.h"
#include "script/variable.h"

namespace quorbel::script {

namespace {

// Null when the name is absent.
template <class T>
T* FindIn(const std::map<std::string, T*>& map, const std::string& name)
{
    auto it = map.find(name);
    return it == map.end() ? nullptr : it->second;
}

// Hands out the held pointer; the map keeps ownership.
template <class T>
T* FindIn(const std::map<std::string, std::unique_ptr<T>>& map, const std::string& name)
{
    auto it = map.find(name);
    return it == map.end() ? nullptr : it->second.get();
}

// Lets the compiler check the arguments against the format string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* format, ...)
{
    // Output past 4095 characters is cut off by vsnprintf, which still ends the buffer with a
    // terminator.
    char buffer[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

// memcpy reads the value from storage that may not be aligned for T.
template <class T>
T ReadValue(const void* data)
{
    T value;
    std::memcpy(&value, data, sizeof(T));
    return value;
}

std::string FormatValue(const cVariable& variable)
{
    const void* data = variable.GetData();
    const cTypeDef* type = variable.GetType();
    // A reference shows the address stored in its data, or 0 when there is no data.
    if (variable.IsReference())
        return Format(" = 0x%" PRIxPTR, data ? ReadValue<std::uintptr_t>(data) : std::uintptr_t{0});
    // Checked before the data test, so a function variable without data still shows its name, or
    // '' when it has none.
    if (type->GetId() == TYPE_FUNCTION) {
        const cFuncDef* function = variable.GetFunction();
        return Format(" = '%s'", function ? function->GetName().c_str() : "");
    }
    // Any other kind without data shows no value.
    if (!data)
        return std::string();
    switch (type->GetId()) {
    // A bool is one byte, and any nonzero byte reads as true.
    case TYPE_BOOL: return Format(" = %s", ReadValue<u8>(data) ? "true" : "false");
    case TYPE_INT: return Format(" = %d", ReadValue<s32>(data));
    case TYPE_FLOAT: return Format(" = %2.4f", static_cast<double>(ReadValue<f32>(data)));
    // String data is taken to be a std::string object.
    case TYPE_STRING: return Format(" = '%s'", static_cast<const std::string*>(data)->c_str());
    case TYPE_TYPE: {
        // A type value is stored as a u32 handle; a handle that resolves to nothing shows ''.
        const cTypeDef* value = cTypeDef::FromHandle(ReadValue<u32>(data));
        return Format(" = '%s'", value ? value->GetName().c_str() : "");
    }
    default: return std::string();
    }
}

} // namespace

cNamespace::cNamespace(cNamespace* parent, const std::string& name)
    : m_parent(parent), m_name(!parent && name.empty() ? std::string("global") : name)
{
}

cNamespace::~cNamespace()
{
    // The owned entries are destroyed while the types they may refer to still exist.
    m_namespaces.clear();
    m_functions.clear();
    m_variables.clear();
    // Built-in types are only taken out of the map, never deleted here.
    for (auto& entry : m_types)
        if (!entry.second->IsBuiltin())
            delete entry.second;
    m_types.clear();
}

std::string cNamespace::GetPath() const
{
    // The root adds no name, so root→"a"→"b" gives "a::b", and the root's own path is empty.
    if (!m_parent)
        return std::string();
    std::string parentPath = m_parent->GetPath();
    return parentPath.empty() ? m_name : parentPath + "::" + m_name;
}

template <class Map>
auto cNamespace::FindInChain(Map cNamespace::*map, const std::string& name, bool searchParents) const
{
    // Without searchParents the loop looks at this scope only; with it, the nearest scope holding
    // the name wins.
    for (const cNamespace* scope = this; scope; scope = searchParents ? scope->m_parent : nullptr)
        if (auto* found = FindIn(scope->*map, name))
            return found;
    // A typed null that matches whichever FindIn overload the map selects.
    return decltype(FindIn(this->*map, name)){nullptr};
}

cVariable* cNamespace::FindVariable(const std::string& name, bool searchParents) const
{
    return FindInChain(&cNamespace::m_variables, name, searchParents);
}

cTypeDef* cNamespace::FindType(const std::string& name, bool searchParents) const
{
    return FindInChain(&cNamespace::m_types, name, searchParents);
}

cNamespace* cNamespace::FindNamespace(const std::string& name, bool searchParents) const
{
    return FindInChain(&cNamespace::m_namespaces, name, searchParents);
}

cFuncDef* cNamespace::FindFunctionDef(const std::string& name, bool searchParents) const
{
    return FindInChain(&cNamespace::m_functions, name, searchParents);
}

bool cNamespace::AddType(cTypeDef* type)
{
    if (!type)
        ThrowException("cNamespace::AddType : NULL-pointer to type");
    // emplace never overwrites, so a duplicate returns false and the type stays with the caller.
    return m_types.emplace(type->GetName(), type).second;
}

cTypeDef* cNamespace::CreateType(const std::string& name, u32 size, u8 flags)
{
    if (m_types.count(name))
        return nullptr;
    // The id comes from this scope's current type count: with 3 types present, the new one gets
    // kFirstUserTypeId + 3.
    const u32 id = kFirstUserTypeId + static_cast<u32>(m_types.size());
    auto type = std::make_unique<cTypeDef>(name, id, size, flags, this);
    // From here the map holds the only pointer, which the destructor or RemoveType deletes.
    m_types.emplace(name, type.get());
    return type.release();
}

cVariable* cNamespace::AllocateVariable(cTypeDef* type, const std::string& name, u16 flags, void* data)
{
    if (!type)
        ThrowException("cNamespace::AllocateVariable( %s ) : NULL-pointer to type", name.c_str());
    if (m_variables.count(name))
        return nullptr;
    // Data supplied by the caller marks the variable as host data.
    if (data)
        flags |= VAR_FLAG_HOST_DATA;
    auto variable = std::make_unique<cVariable>(name, type, flags, data);
    cVariable* result = variable.get();
    m_variables.emplace(name, std::move(variable));
    return result;
}

bool cNamespace::AddOperator(std::unique_ptr<cOperator> op)
{
    if (!op)
        ThrowException("cNamespace::AddOperator : NULL pointer to operator");
    // Duplicates are found with the same Matches test that lookup uses, in this scope only; a
    // rejected operator is destroyed when op goes out of scope.
    if (FindOperator(op->GetName(), op->IsUnary(), op->GetResultType(), op->GetLeftType(),
                     op->GetRightType(), false))
        return false;
    m_operators.push_back(std::move(op));
    return true;
}

cOperator* cNamespace::FindOperator(const std::string& name, bool unary, const cTypeDef* result,
                                    const cTypeDef* left, const cTypeDef* right, bool searchParents) const
{
    // The first match in insertion order wins, and nearer scopes are searched before their
    // parents.
    for (const cNamespace* scope = this; scope; scope = searchParents ? scope->m_parent : nullptr)
        for (const auto& op : scope->m_operators)
            if (op->Matches(name, unary, result, left, right))
                return op.get();
    return nullptr;
}

cNamespace* cNamespace::AddNamespace(const std::string& name)
{
    // Repeated calls with one name return the same child.
    if (cNamespace* existing = FindIn(m_namespaces, name))
        return existing;
    // nothrow turns a failed allocation into the engine's exception instead of std::bad_alloc.
    auto child = std::unique_ptr<cNamespace>(new (std::nothrow) cNamespace(this, name));
    if (!child)
        ThrowException("cNamespace::AddNamespace : failed to allocate memory for new namespace '%s'", name.c_str());
    cNamespace* result = child.get();
    m_namespaces.emplace(name, std::move(child));
    return result;
}

cFuncDef* cNamespace::AllocateFunctionDef(const std::string& name, cTypeDef* returnType, bool returnsReference)
{
    if (m_functions.count(name))
        return nullptr;
    auto function = std::unique_ptr<cFuncDef>(new (std::nothrow) cFuncDef(name, this));
    if (!function)
        ThrowException("cNamespace::AllocateFunctionDef : failed to allocate memory for function");
    function->SetReturnType(returnType, returnsReference);
    cFuncDef* result = function.get();
    m_functions.emplace(name, std::move(function));
    return result;
}

bool cNamespace::RemoveVariable(const std::string& name)
{
    return m_variables.erase(name) > 0;
}

bool cNamespace::RemoveType(const std::string& name)
{
    auto it = m_types.find(name);
    if (it == m_types.end())
        return false;
    if (!it->second->IsBuiltin())
        delete it->second;
    m_types.erase(it);
    return true;
}

bool cNamespace::RemoveFunctionDef(const std::string& name)
{
    return m_functions.erase(name) > 0;
}

bool cNamespace::RemoveNamespace(const std::string& name)
{
    return m_namespaces.erase(name) > 0;
}

void cNamespace::TruncateOperators(size_t count)
{
    // A count at or past the size keeps every operator; with 5 operators, a count of 3 drops the
    // last two.
    if (count < m_operators.size())
        m_operators.resize(count);
}

void cNamespace::PrintVariables() const
{
    for (const auto& entry : m_variables)
        Log("| %s", FormatVariableInfo(entry.second.get()).c_str());
    for (const auto& entry : m_namespaces)
        entry.second->PrintVariables();
}

void cNamespace::PrintVariableInfo(const cVariable* variable) const
{
    if (!variable)
        ThrowException("cNamespace::PrintVariableInfo : NULL-pointer to variable");
    Log("%s", FormatVariableInfo(variable).c_str());
}

std::string cNamespace::FormatVariableInfo(const cVariable* variable) const
{
    if (!variable)
        ThrowException("cNamespace::PrintVariableInfo : NULL-pointer to variable");
    // Root-level variables get no prefix; for example, a reference variable x in namespace a reads
    // "int& a::x = 0x…" followed by its size.
    const std::string path = GetPath();
    std::string line = Format("%s%s%s %s%s", variable->IsConst() ? "const " : "",
                              variable->GetType()->GetName().c_str(), variable->IsReference() ? "&" : "",
                              path.empty() ? "" : (path + "::").c_str(), variable->GetName().c_str());
    line += FormatValue(*variable);
    // The type size appears in parentheses, and the line ends with a newline.
    line += Format("( %d )\n", static_cast<int>(variable->GetType()->GetSize()));
    return line;
}

} // namespace quorbel::script
