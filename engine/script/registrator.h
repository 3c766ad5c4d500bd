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

// The registration operations that environments and scripts offer. Text
// arguments are declaration strings: paths joined by "::", type
// declarations ([const] type [&]) and argument lists ("int, float&").
class IScriptRegistration
{
public:
    virtual ~IScriptRegistration() = default;
    virtual bool RegisterNamespace(const std::string& path) = 0;
    virtual bool RegisterVariable(const std::string& type, const std::string& name, void* address) = 0;
    // Registers nothing; false.
    virtual bool RegisterFunction(const std::string& returnType, const std::string& name,
                                  const std::string& arguments, std::unique_ptr<cNativeMethod> function) = 0;
    // The class handle. A host class's size is final (it holds its base).
    virtual cTypeDef* RegisterClass(const std::string& name, u32 size, std::unique_ptr<cNativeMethod> constructor,
                                    const std::string& parent) = 0;
    virtual bool RegisterClassField(cTypeDef* handle, const std::string& type, const std::string& name,
                                    u32 offset) = 0;
    // method comes from NativeMethod(&Class::Method); its C++ signature must
    // match the declaration.
    virtual bool RegisterClassMethod(cTypeDef* handle, const std::string& returnType, const std::string& name,
                                     const std::string& arguments, std::unique_ptr<cNativeMethod> method) = 0;
    virtual cTypeDef* RegisterEnum(const std::string& name) = 0;
    // Registers nothing; false.
    virtual bool RegisterEnumValue(cTypeDef* handle, const std::string& name, s32 value) = 0;
};

// Exposes host variables, classes, fields, methods and enums in one
// namespace. Faults throw with the registrator's messages; nothing is
// registered in part except namespaces that a path created.
class cRegistrator : public IScriptRegistration
{
public:
    // native: set for the environment's registrator (flag 0x100 on members).
    cRegistrator(cNamespace* scope, sSlotBlock* methodSlots, bool native);

    bool RegisterNamespace(const std::string& path) override;
    bool RegisterVariable(const std::string& type, const std::string& name, void* address) override;
    bool RegisterFunction(const std::string& returnType, const std::string& name, const std::string& arguments,
                          std::unique_ptr<cNativeMethod> function) override;
    cTypeDef* RegisterClass(const std::string& name, u32 size, std::unique_ptr<cNativeMethod> constructor,
                            const std::string& parent) override;
    bool RegisterClassField(cTypeDef* handle, const std::string& type, const std::string& name,
                            u32 offset) override;
    bool RegisterClassMethod(cTypeDef* handle, const std::string& returnType, const std::string& name,
                             const std::string& arguments, std::unique_ptr<cNativeMethod> method) override;
    cTypeDef* RegisterEnum(const std::string& name) override;
    bool RegisterEnumValue(cTypeDef* handle, const std::string& name, s32 value) override;

    bool IsNative() const { return m_native != 0; }

private:
    void CheckClassHandle(cTypeDef* handle, const char* operation, const char* what, const std::string& name);
    void CheckSignature(const cNativeMethod* method, const sTypeDecl& result, const std::vector<sTypeDecl>& arguments,
                        const std::string& name);
    cTypeDef* CreateUniqueType(cNamespace* scope, const std::string& name, u32 size, u8 flags,
                               const char* operation);

    cStringParser m_parser;
    sSlotBlock* m_slots;
    u8 m_native;
};

// Implements an interface's registration operations by handing them to a
// registrator.
template <class Interface>
class cRegistrationForwarder : public Interface
{
public:
    bool RegisterNamespace(const std::string& path) override { return Registrator().RegisterNamespace(path); }
    bool RegisterVariable(const std::string& type, const std::string& name, void* address) override
    {
        return Registrator().RegisterVariable(type, name, address);
    }
    bool RegisterFunction(const std::string& returnType, const std::string& name, const std::string& arguments,
                          std::unique_ptr<cNativeMethod> function) override
    {
        return Registrator().RegisterFunction(returnType, name, arguments, std::move(function));
    }
    cTypeDef* RegisterClass(const std::string& name, u32 size, std::unique_ptr<cNativeMethod> constructor,
                            const std::string& parent) override
    {
        return Registrator().RegisterClass(name, size, std::move(constructor), parent);
    }
    bool RegisterClassField(cTypeDef* handle, const std::string& type, const std::string& name,
                            u32 offset) override
    {
        return Registrator().RegisterClassField(handle, type, name, offset);
    }
    bool RegisterClassMethod(cTypeDef* handle, const std::string& returnType, const std::string& name,
                             const std::string& arguments, std::unique_ptr<cNativeMethod> method) override
    {
        return Registrator().RegisterClassMethod(handle, returnType, name, arguments, std::move(method));
    }
    cTypeDef* RegisterEnum(const std::string& name) override { return Registrator().RegisterEnum(name); }
    bool RegisterEnumValue(cTypeDef* handle, const std::string& name, s32 value) override
    {
        return Registrator().RegisterEnumValue(handle, name, value);
    }

protected:
    virtual cRegistrator& Registrator() = 0;
};

} // namespace quorbel::script
