#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/types.h"
#include "script/handle_table.h"

namespace quorbel::script {

class cNamespace;
class cTypeDef;
class cVariable;
class cNativeMethod;

// The head of an object in a frame, written when the function is entered:
// the handle and the size of the object's class at a frame offset.
struct sObjectHeader
{
    u32 offset;
    u32 type;
    u32 size;
};

// A function or method: its arguments and locals, its code range and, for a
// host function, the native call.
class cFuncDef
{
public:
    static constexpr u32 kNoIndex = 0xFFFFFFFFu;

    // scope is the declaring namespace; the function's own namespace (named
    // after it) is its child for lookups.
    cFuncDef(const std::string& name, cNamespace* scope);
    ~cFuncDef();
    cFuncDef(const cFuncDef&) = delete;
    cFuncDef& operator=(const cFuncDef&) = delete;

    const std::string& GetName() const { return m_name; }
    cTypeDef* GetReturnType() const { return m_returnType; }
    bool ReturnsReference() const { return m_returnsReference; }
    void SetReturnType(cTypeDef* type, bool reference);

    cNamespace& GetNamespace() { return *m_namespace; }
    const cNamespace& GetNamespace() const { return *m_namespace; }
    const std::vector<cVariable*>& GetArguments() const { return m_arguments; }

    // Arguments (flag 0x04) are appended to the argument list and counted in
    // the argument bytes; every local takes the next frame offset (an object
    // the next multiple of its class's alignment).
    void AddLocal(cVariable* variable);
    // Object heads the machine writes into a new frame.
    void AddObjectHeader(const sObjectHeader& header) { m_headers.push_back(header); }
    const std::vector<sObjectHeader>& GetObjectHeaders() const { return m_headers; }
    // Unnamed frame bytes after the locals (expression temporaries); returns
    // their offset.
    u32 AddTemporary(u32 bytes);

    u32 GetStartIndex() const { return m_start; }
    void SetStartIndex(u32 index) { m_start = index; }
    u32 GetEndIndex() const { return m_end; }
    void SetEndIndex(u32 index) { m_end = index; }

    const cNativeMethod* GetNative() const { return m_native.get(); }
    void SetNative(std::unique_ptr<cNativeMethod> native);

    u32 GetFrameBytes() const { return m_frameBytes; }
    u32 GetArgumentBytes() const { return m_argumentBytes; }
    u32 GetNativeOffset() const { return m_nativeOffset; }
    void SetNativeOffset(u32 offset) { m_nativeOffset = offset; }

    // The 32-bit handle that function slots hold.
    u32 GetHandle() const { return m_handle; }
    // A cell that holds the address of the handle: a call through it
    // reaches the definition from any script.
    void** GetHandleCell() { return &m_handleAddress; }
    static cFuncDef* FromHandle(u32 handle) { return cHandleTable<cFuncDef>::Instance().Get(handle); }

private:
    std::string m_name;
    cTypeDef* m_returnType = nullptr;
    bool m_returnsReference = false;
    std::unique_ptr<cNamespace> m_namespace;
    std::vector<cVariable*> m_arguments;
    u32 m_start = kNoIndex;
    u32 m_end = kNoIndex;
    std::unique_ptr<cNativeMethod> m_native;
    u32 m_frameBytes = 0;
    u32 m_argumentBytes = 0;
    u32 m_nativeOffset = 0;
    u32 m_handle;
    void* m_handleAddress = &m_handle;
    std::vector<sObjectHeader> m_headers;
};

} // namespace quorbel::script
