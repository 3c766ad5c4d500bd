#pragma once

#include <memory>
#include <string>

#include "core/types.h"
#include "script/string_parser.h"

namespace quorbel::script {

class cNamespace;
class cTypeDef;
class cNativeMethod;

// A block of 32-bit slots handed out in order and never freed one by one:
// the environment's native method table, or a script's memory.
struct sSlotBlock
{
    u8* data = nullptr;
    u32 capacity = 0;
    u32 used = 0;
};

// Exposes host variables, classes, fields, methods and enums in one
// namespace. Faults throw with the registrator's messages; nothing is
// registered in part except namespaces that a path created.
class cRegistrator
{
public:
    // native: set for the environment's registrator (flag 0x100 on members).
    cRegistrator(cNamespace* scope, sSlotBlock* methodSlots, bool native);
    virtual ~cRegistrator() = default;

    virtual bool RegisterNamespace(const std::string& path);
    virtual bool RegisterVariable(const std::string& type, const std::string& name, void* address);
    virtual bool RegisterFunction(const std::string& returnType, const std::string& name,
                                  const std::string& arguments, std::unique_ptr<cNativeMethod> function);
    virtual cTypeDef* RegisterClass(const std::string& name, u32 size, std::unique_ptr<cNativeMethod> constructor,
                                    const std::string& parent);
    virtual bool RegisterClassField(cTypeDef* handle, const std::string& type, const std::string& name, u32 offset);
    virtual bool RegisterClassMethod(cTypeDef* handle, const std::string& returnType, const std::string& name,
                                     const std::string& arguments, std::unique_ptr<cNativeMethod> method);
    virtual cTypeDef* RegisterEnum(const std::string& name);
    virtual bool RegisterEnumValue(cTypeDef* handle, const std::string& name, s32 value);

    bool IsNative() const { return m_native != 0; }

private:
    void CheckClassHandle(cTypeDef* handle, const char* operation, const char* what, const std::string& name);
    void CheckSignature(const cNativeMethod* method, const sTypeDecl& result, const std::vector<sTypeDecl>& arguments,
                        const std::string& name);
    cTypeDef* CreateUniqueType(const std::string& name, u32 size, u8 flags, const char* operation);

    cStringParser m_parser;
    sSlotBlock* m_slots;
    u8 m_native;
};

} // namespace quorbel::script
