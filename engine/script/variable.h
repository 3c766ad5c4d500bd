#pragma once

#include <string>

#include "core/types.h"

namespace quorbel::script {

class cTypeDef;
class cFuncDef;

enum eVariableFlags : u16
{
    VAR_FLAG_CONST = 0x02,
    VAR_FLAG_ARGUMENT = 0x04,
    VAR_FLAG_GLOBAL = 0x08,      // lives outside any frame
    VAR_FLAG_HOST_DATA = 0x10,   // data pointer supplied at creation
    VAR_FLAG_MEMBER = 0x20,
    VAR_FLAG_METHOD = 0x40,
    VAR_FLAG_REFERENCE = 0x80,   // storage holds the address of the value
    VAR_FLAG_NATIVE = 0x100,     // registered through the environment
};

// A named value: global, host variable, argument, local, field or method.
// It never owns its storage.
class cVariable
{
public:
    cVariable(const std::string& name, cTypeDef* type, u16 flags, void* data = nullptr);

    const std::string& GetName() const { return m_name; }
    cTypeDef* GetType() const { return m_type; }
    u16 GetFlags() const { return m_flags; }
    void SetFlags(u16 flags) { m_flags = flags; }
    bool HasFlag(u16 flag) const { return (m_flags & flag) != 0; }
    bool IsReference() const { return HasFlag(VAR_FLAG_REFERENCE); }
    bool IsConst() const { return HasFlag(VAR_FLAG_CONST); }

    // Where the value lives; for a "function" variable the cFuncDef itself.
    void* GetData() const { return m_data; }
    void SetData(void* data) { m_data = data; }
    // The data pointer as a machine cell (host variables are addressed
    // through it).
    void** GetDataCell() { return &m_data; }
    // The definition a "function" variable stands for, else null (also for
    // a reference, whose storage holds only the address of a value).
    cFuncDef* GetFunction() const;
    // A host "function" variable names its definition by handle: one that
    // was destroyed (its script released) is then no function.
    void SetFunctionHandle(u32 handle) { m_functionHandle = handle; }

    u32 GetOffset() const { return m_offset; }
    void SetOffset(u32 offset) { m_offset = offset; }
    // Bytes the variable takes in a frame, an object or the script memory.
    u32 GetStorageSize() const;

private:
    std::string m_name;
    cTypeDef* m_type;
    u16 m_flags;
    void* m_data;
    u32 m_offset = 0;
    u32 m_functionHandle = 0;
};

} // namespace quorbel::script
