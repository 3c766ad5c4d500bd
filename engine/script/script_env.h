#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/types.h"
#include "script/registrator.h"

namespace quorbel::script {

class IScript;
class cNamespace;
class cNativeMethod;
class cScript;
class cTypeDef;

// The host's door into the script language: registrations visible to every
// script, and the scripts themselves.
class IScriptEnv : public IScriptRegistration
{
public:
    virtual void Release() = 0;
    // Releases every script the environment made.
    virtual void ReleaseScripts() = 0;
    // A new script (memory, data stack and control stack in bytes), or null
    // when it cannot be allocated. The environment keeps it until it is
    // released.
    virtual IScript* CreateScript(const std::string& name, u32 memoryBytes, u32 dataBytes, u32 controlBytes) = 0;
};

class cScriptEnv : public cRegistrationForwarder<IScriptEnv>
{
public:
    static constexpr u32 kNativeTableBytes = 512;

    cScriptEnv();
    ~cScriptEnv() override;
    cScriptEnv(const cScriptEnv&) = delete;
    cScriptEnv& operator=(const cScriptEnv&) = delete;

    void Release() override;
    void ReleaseScripts() override;
    IScript* CreateScript(const std::string& name, u32 memoryBytes, u32 dataBytes, u32 controlBytes) override;

    cNamespace& GetRootNamespace() { return *m_root; }
    // The native method table (128 slots of function handles) and the
    // cell that holds its address.
    sSlotBlock& GetNativeTable() { return m_nativeTable; }
    void** GetNativeTableCell() { return &m_nativeTableCell; }
    const std::vector<cScript*>& GetScripts() const { return m_scripts; }
    // Called by a script that its owner releases.
    void RemoveScript(cScript* script);

protected:
    cRegistrator& Registrator() override { return *m_registrator; }

private:
    void RegisterObjectClass();

    std::vector<cScript*> m_scripts;
    std::unique_ptr<cNamespace> m_root;
    std::unique_ptr<cRegistrator> m_registrator;
    std::unique_ptr<u8[]> m_nativeTableBlock;
    sSlotBlock m_nativeTable;
    void* m_nativeTableCell = nullptr;
};

// Makes a script environment for the engine; null when it cannot be
// allocated. The caller owns it and ends it with Release.
IScriptEnv* CreateScriptEnvironment();

} // namespace quorbel::script
