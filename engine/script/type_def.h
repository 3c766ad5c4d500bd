#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/types.h"

namespace quorbel::script {

class cNamespace;
class cVariable;

// Type ids of the built-in types; 3 is unused.
enum eTypeId : u32
{
    TYPE_UNKNOWN = 0,
    TYPE_VOID = 1,
    TYPE_BOOL = 2,
    TYPE_INT = 4,
    TYPE_FLOAT = 5,
    TYPE_STRING = 6,
    TYPE_TYPE = 7,
    TYPE_FUNCTION = 8,
};

// Ids of types created in a namespace: this plus the types it already holds.
constexpr u32 kFirstUserTypeId = 11;

enum eTypeFlags : u8
{
    TYPE_FLAG_BUILTIN = 0x02,
    TYPE_FLAG_CLASS = 0x04,
    TYPE_FLAG_ENUM = 0x08,
};

// A reference stores the address of its value.
constexpr u32 kReferenceSize = sizeof(void*);
// Function and type values are 32-bit handles.
constexpr u32 kHandleSize = 4;
constexpr u32 kStringSize = sizeof(std::string);
// An object starts with its type handle and its "size" field.
constexpr u32 kObjectSize = 8;
// Script memory and frames place objects at multiples of their class's
// alignment, up to this; a host class that needs more is refused.
constexpr u32 kMaxObjectAlignment = 8;

constexpr u32 AlignUp(u32 value, u32 alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// A type: built-in, class (with bases and members) or enum (with values).
class cTypeDef
{
public:
    // scope is where the type is declared; its member namespace (named after
    // the type) looks up names there.
    cTypeDef(const std::string& name, u32 id, u32 size, u8 flags, cNamespace* scope = nullptr);
    ~cTypeDef();
    cTypeDef(const cTypeDef&) = delete;
    cTypeDef& operator=(const cTypeDef&) = delete;

    const std::string& GetName() const { return m_name; }
    u32 GetId() const { return m_id; }
    u32 GetSize() const { return m_size; }
    void SetSize(u32 size) { m_size = size; }
    u8 GetFlags() const { return m_flags; }
    bool IsBuiltin() const { return (m_flags & TYPE_FLAG_BUILTIN) != 0; }
    bool IsClass() const { return (m_flags & TYPE_FLAG_CLASS) != 0; }
    bool IsEnum() const { return (m_flags & TYPE_FLAG_ENUM) != 0; }
    // What the storage of an object of this class must be a multiple of:
    // its own (raised by host methods and object fields) and its bases'.
    // Values of other types are packed; theirs stays 1.
    u32 GetAlignment() const;
    void RaiseAlignment(u32 alignment);
    // The 32-bit handle that objects and "type" values hold.
    u32 GetHandle() const { return m_handle; }
    static cTypeDef* FromHandle(u32 handle);

    const std::vector<cTypeDef*>& GetBases() const { return m_bases; }
    // Where each direct base's part lies in an object of this class.
    const std::vector<u32>& GetBaseOffsets() const { return m_baseOffsets; }
    // True when type is a direct base. Throws on null.
    bool IsInheritedFrom(const cTypeDef* type) const;
    // Appends a direct base; false if it already is one. With growSize the
    // base's part follows what the class holds so far, at a multiple of its
    // alignment, and the class grows by it (a script class); else the part
    // is at offset 0 and the size stays (a host class whose given size
    // already holds its base).
    bool AddBase(cTypeDef* base, bool growSize = true);
    // The offsets of every part of class part in an object of this class
    // (the class itself at 0), depth first in declaration order; empty when
    // the class doesn't derive from part.
    std::vector<u32> GetPartOffsets(const cTypeDef* part) const;
    // The first of them; false when there is none.
    bool FindPart(const cTypeDef* part, u32& offset) const;
    // A class registered by the host: its layout is the host's.
    bool IsHostClass() const { return m_hostClass; }
    void SetHostClass() { m_hostClass = true; }

    cNamespace& GetMembers() { return *m_members; }
    const cNamespace& GetMembers() const { return *m_members; }
    // Adds a field; offset -1 places it at the end of the class and grows it.
    cVariable* AddField(cTypeDef* type, const std::string& name, s32 offset, u16 flags);
    // Adds a method: a function definition and a "function" member variable.
    cVariable* AddMethod(const std::string& name, cTypeDef* returnType, bool returnsReference);
    // A member of this class or, depth first, of its bases; null if none.
    // part, when given, receives the offset of the part that declares it.
    cVariable* FindMember(const std::string& name, u32* part = nullptr) const;

    void AddEnumValue(const std::string& name, s32 value);
    bool FindEnumValue(const std::string& name, s32& value) const;
    const std::map<std::string, s32>& GetEnumValues() const { return m_enumValues; }

private:
    bool FindPart(const cTypeDef* part, u32& offset, std::set<const cTypeDef*>& searched) const;
    cVariable* FindInBases(const std::string& name, u32* part, std::set<const cTypeDef*>& entered) const;

    std::vector<cTypeDef*> m_bases;
    std::vector<u32> m_baseOffsets;
    std::unique_ptr<cNamespace> m_members;
    std::map<std::string, s32> m_enumValues;
    std::string m_name;
    u32 m_id;
    u32 m_size;
    u8 m_flags;
    u32 m_handle;
    u32 m_alignment = 1;   // its own, without the bases'
    // The class's alignment, bases included, as last worked out.
    mutable u32 m_classAlignment = 1;
    mutable u64 m_alignmentStamp = 0;
    mutable bool m_alignmentTaken = false;
    bool m_hostClass = false;
};

// The process-wide built-in types by id (TYPE_VOID ... TYPE_FUNCTION,
// TYPE_UNKNOWN); null for an id that is no built-in type.
cTypeDef* GetBuiltinType(u32 id);

} // namespace quorbel::script
