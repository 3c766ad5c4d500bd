/*
 * Implements script types: each one registers itself in the cTypeDef handle table for its
 * lifetime, owns a member namespace, and for a class keeps its direct bases with the offset of
 * each base's part. Sizes and offsets grow as bases and fields are added, so the layout follows
 * the order of those calls. Alignment is cached per class and kept current through a process-wide
 * stamp that RaiseAlignment advances. Member and part lookups walk the bases depth first in
 * declaration order, adding base offsets on the way back up.
 */
#include "script/type_def.h"

#include <algorithm>
#include <array>

#include "core/exception.h"
#include "script/func_def.h"
#include "script/handle_table.h"
#include "script/namespace.h"
#include "script/variable.h"

namespace quorbel::script {

cTypeDef::cTypeDef(const std::string& name, u32 id, u32 size, u8 flags, cNamespace* scope)
    : m_members(std::make_unique<cNamespace>(scope, name)),
      m_name(name),
      m_id(id),
      m_size(size),
      m_flags(flags),
      m_handle(cHandleTable<cTypeDef>::Instance().Add(this))
{
}

cTypeDef::~cTypeDef()
{
    cHandleTable<cTypeDef>::Instance().Remove(m_handle);
}

cTypeDef* cTypeDef::FromHandle(u32 handle)
{
    return cHandleTable<cTypeDef>::Instance().Get(handle);
}

namespace {

// Changes whenever a class whose alignment others may have taken raises
// it: every remembered alignment is worked out again once.
u64& AlignmentStamp()
{
    static u64 stamp = 1;
    return stamp;
}

} // namespace

u32 cTypeDef::GetAlignment() const
{
    // Records that some caller has relied on this value, so a later raise must also drop the
    // caches of other classes.
    m_alignmentTaken = true;
    // The cache is current only while its stamp equals the global one; 0 never matches, since the
    // global stamp starts at 1 and only grows.
    if (m_alignmentStamp != AlignmentStamp()) {
        u32 alignment = m_alignment;
        for (const cTypeDef* base : m_bases)
            alignment = std::max(alignment, base->GetAlignment());
        m_classAlignment = alignment;
        m_alignmentStamp = AlignmentStamp();
    }
    return m_classAlignment;
}

void cTypeDef::RaiseAlignment(u32 alignment)
{
    if (alignment <= m_alignment)
        return;
    m_alignment = alignment;
    // Once taken, derived classes may have folded in the old value, so every cache is dropped;
    // otherwise only this class's own cache is reset. Example: A at 4 is queried through derived
    // B, then A is raised to 8; the stamp advances and B's next query yields 8.
    if (m_alignmentTaken)
        ++AlignmentStamp();
    else
        m_alignmentStamp = 0;
}

bool cTypeDef::IsInheritedFrom(const cTypeDef* type) const
{
    if (!type)
        ThrowException("cTypeDef::IsInheritedFrom : NULL-pointer to type\n");
    for (const cTypeDef* base : m_bases)
        if (base == type)
            return true;
    return false;
}

bool cTypeDef::AddBase(cTypeDef* base, bool growSize)
{
    if (!base)
        ThrowException("cTypeDef::AddBase : NULL-pointer to type");
    if (IsInheritedFrom(base))
        return false;
    u32 offset = 0;
    if (growSize) {
        // The part starts at the next multiple of the base's alignment: size 5 with alignment 4
        // gives offset 8, and a base of size 12 then brings the class to 20.
        offset = AlignUp(m_size, base->GetAlignment());
        m_size = offset + base->GetSize();
    }
    m_bases.push_back(base);
    m_baseOffsets.push_back(offset);
    // Forces this class to work out its alignment again with the new base included.
    m_alignmentStamp = 0;
    return true;
}

std::vector<u32> cTypeDef::GetPartOffsets(const cTypeDef* part) const
{
    if (this == part)
        return {0};
    // A class smaller than part can't hold it.
    if (m_size < part->m_size)
        return {};
    std::vector<u32> offsets;
    // A base reached through several paths contributes one offset per path: for D with bases B at
    // 0 and C at 16, both deriving from A at 0, the offsets of A are 0 and 16.
    for (size_t i = 0; i < m_bases.size(); ++i)
        for (u32 offset : m_bases[i]->GetPartOffsets(part))
            offsets.push_back(m_baseOffsets[i] + offset);
    return offsets;
}

bool cTypeDef::FindPart(const cTypeDef* part, u32& offset) const
{
    std::set<const cTypeDef*> searched;
    return FindPart(part, offset, searched);
}

// Classes searched in vain are not searched again through another path.
bool cTypeDef::FindPart(const cTypeDef* part, u32& offset, std::set<const cTypeDef*>& searched) const
{
    if (this == part) {
        offset = 0;
        return true;
    }
    // insert fails for a class already searched, and a class searched once cannot yield part a
    // second time.
    if (!searched.insert(this).second)
        return false;
    for (size_t i = 0; i < m_bases.size(); ++i) {
        if (m_bases[i]->FindPart(part, offset, searched)) {
            // offset is 0 where part is found and grows by each base offset as the recursion
            // unwinds.
            offset += m_baseOffsets[i];
            return true;
        }
    }
    return false;
}

cVariable* cTypeDef::AddField(cTypeDef* type, const std::string& name, s32 offset, u16 flags)
{
    cVariable* field = type ? m_members->AllocateVariable(type, name, flags | VAR_FLAG_MEMBER) : nullptr;
    if (!field)
        ThrowException("cTypeDef::AddField : failed to add class field");
    // An object inside an object is placed, and aligned, like any object.
    const bool object = type->IsClass() && !field->IsReference();
    if (object)
        RaiseAlignment(type->GetAlignment());
    // An explicit offset is kept as given and leaves the size unchanged.
    if (offset >= 0) {
        field->SetOffset(static_cast<u32>(offset));
        return field;
    }
    // Otherwise the field goes at the end, aligned up when it is an object: size 6 with an object
    // aligned to 4 gives offset 8, and the class grows by the field's storage size.
    if (object)
        m_size = AlignUp(m_size, type->GetAlignment());
    field->SetOffset(m_size);
    m_size += field->GetStorageSize();
    return field;
}

cVariable* cTypeDef::AddMethod(const std::string& name, cTypeDef* returnType, bool returnsReference)
{
    if (m_members->FindVariable(name, false))
        ThrowException("cTypeDef::AddMethod : NULL pointer");
    cFuncDef* function = m_members->AllocateFunctionDef(name, returnType, returnsReference);
    if (!function)
        ThrowException("cTypeDef::AddMethod : NULL pointer");
    const u16 flags = VAR_FLAG_METHOD | VAR_FLAG_MEMBER | VAR_FLAG_CONST;
    cVariable* method = m_members->AllocateVariable(GetBuiltinType(TYPE_FUNCTION), name, flags, function);
    // The definition is no host storage.
    method->SetFlags(flags);
    return method;
}

cVariable* cTypeDef::FindMember(const std::string& name, u32* part) const
{
    // A member declared in the class itself hides any in its bases and lies in the part at offset
    // 0.
    if (cVariable* member = m_members->FindVariable(name, false)) {
        if (part)
            *part = 0;
        return member;
    }
    if (m_bases.empty())
        return nullptr;
    // The class itself is marked entered first, so it is never searched again as one of its own
    // bases.
    std::set<const cTypeDef*> entered{this};
    return FindInBases(name, part, entered);
}

// Depth first in declaration order; a class entered through one path is
// not searched again through another (a shared base is found, or not, the
// first time).
cVariable* cTypeDef::FindInBases(const std::string& name, u32* part, std::set<const cTypeDef*>& entered) const
{
    for (size_t i = 0; i < m_bases.size(); ++i) {
        const cTypeDef* base = m_bases[i];
        if (!entered.insert(base).second)
            continue;
        cVariable* member = base->m_members->FindVariable(name, false);
        if (member) {
            if (part)
                *part = 0;
        } else {
            member = base->FindInBases(name, part, entered);
        }
        if (member) {
            // Offsets add up on the way out: A at 4 inside B and B at 8 inside C give part 12 for
            // a member of A found from C.
            if (part)
                *part += m_baseOffsets[i];
            return member;
        }
    }
    return nullptr;
}

void cTypeDef::AddEnumValue(const std::string& name, s32 value)
{
    // A repeated name replaces the earlier value.
    m_enumValues[name] = value;
}

bool cTypeDef::FindEnumValue(const std::string& name, s32& value) const
{
    auto it = m_enumValues.find(name);
    if (it == m_enumValues.end())
        return false;
    value = it->second;
    return true;
}

cTypeDef* GetBuiltinType(u32 id)
{
    struct sBuiltins
    {
        cTypeDef unknownType{"unknown", TYPE_UNKNOWN, 0, TYPE_FLAG_BUILTIN};
        cTypeDef voidType{"void", TYPE_VOID, 0, TYPE_FLAG_BUILTIN};
        cTypeDef boolType{"bool", TYPE_BOOL, 1, TYPE_FLAG_BUILTIN};
        cTypeDef intType{"int", TYPE_INT, 4, TYPE_FLAG_BUILTIN};
        cTypeDef floatType{"float", TYPE_FLOAT, 4, TYPE_FLAG_BUILTIN};
        cTypeDef stringType{"string", TYPE_STRING, kStringSize, TYPE_FLAG_BUILTIN};
        cTypeDef typeType{"type", TYPE_TYPE, kHandleSize, TYPE_FLAG_BUILTIN};
        cTypeDef functionType{"function", TYPE_FUNCTION, kHandleSize, TYPE_FLAG_BUILTIN};
    };
    // Built on the first call and kept for the rest of the process; each built-in type takes its
    // handle at that point.
    static sBuiltins builtins;
    switch (id) {
    case TYPE_UNKNOWN: return &builtins.unknownType;
    case TYPE_VOID: return &builtins.voidType;
    case TYPE_BOOL: return &builtins.boolType;
    case TYPE_INT: return &builtins.intType;
    case TYPE_FLOAT: return &builtins.floatType;
    case TYPE_STRING: return &builtins.stringType;
    case TYPE_TYPE: return &builtins.typeType;
    case TYPE_FUNCTION: return &builtins.functionType;
    // Id 3 and any id not listed here give null.
    default: return nullptr;
    }
}

} // namespace quorbel::script
