/*
 * Builds the shared context for every script: a root namespace with the built-in types and a
 * registered "object" class, a registrator that enters host registrations into that namespace, and
 * a zeroed native method table. CreateScript makes scripts and keeps them in a list. A script
 * leaves that list through RemoveScript, or through ReleaseScripts, which the destructor also
 * runs; it detaches and releases each script still listed.
 */
#include "script/script_env.h"

#include <algorithm>
#include <new>

#include "core/exception.h"
#include "core/log.h"
#include "script/namespace.h"
#include "script/native_method.h"
#include "script/object.h"
#include "script/script.h"
#include "script/type_def.h"

namespace quorbel::script {

cScriptEnv::cScriptEnv()
    : m_root(std::make_unique<cNamespace>(nullptr)),
      m_nativeTableBlock(new u8[kNativeTableBytes]())
{
    // The slot block covers the whole zeroed block, and the cell holds the block's address, so
    // code given the cell's address reaches the table.
    m_nativeTable = {m_nativeTableBlock.get(), kNativeTableBytes, 0};
    m_nativeTableCell = m_nativeTableBlock.get();
    // Made after the table because the registrator is handed the table's address.
    m_registrator = std::make_unique<cRegistrator>(m_root.get(), &m_nativeTable, true);
    for (u32 id : {TYPE_VOID, TYPE_BOOL, TYPE_INT, TYPE_FLOAT, TYPE_STRING, TYPE_FUNCTION, TYPE_TYPE})
        m_root->AddType(GetBuiltinType(id));
    // Registered after the built-in types, since its field and method signatures name int and
    // string.
    RegisterObjectClass();
}

cScriptEnv::~cScriptEnv()
{
    ReleaseScripts();
}

void cScriptEnv::RegisterObjectClass()
{
    cTypeDef* object = m_registrator->RegisterClass("object", kObjectSize, nullptr, "");
    m_registrator->RegisterClassField(object, "const int", "size", 4);
    m_registrator->RegisterClassMethod(object, "const string&", "GetTypeName", "",
                                       NativeMethod(&cObject::GetTypeName));
    m_registrator->RegisterClassMethod(object, "void", "GetTypeSize", "int&", NativeMethod(&cObject::GetTypeSize));
}

void cScriptEnv::Release()
{
    // The destructor releases every remaining script; nothing may touch this object afterwards.
    delete this;
}

void cScriptEnv::ReleaseScripts()
{
    std::vector<cScript*> scripts;
    // Swapping first empties m_scripts, so a RemoveScript call made while a script is released
    // finds nothing to erase and cannot disturb this loop.
    scripts.swap(m_scripts);
    for (cScript* script : scripts) {
        script->DetachEnvironment();
        script->Release();
    }
}

void cScriptEnv::RemoveScript(cScript* script)
{
    // Drops every entry equal to script; a script not in the list leaves it unchanged.
    m_scripts.erase(std::remove(m_scripts.begin(), m_scripts.end(), script), m_scripts.end());
}

IScript* cScriptEnv::CreateScript(const std::string& name, u32 memoryBytes, u32 dataBytes, u32 controlBytes)
{
    Log("Creating script '%s'... ", name.c_str());
    cScript* script = nullptr;
    // A failing constructor yields null after the log line, and the script is listed only on
    // success.
    try {
        script = new cScript(this, name, memoryBytes, dataBytes, controlBytes);
    } catch (const std::bad_alloc&) {
        LogError("failed to allocate memory\n");
        return nullptr;
    } catch (const cException& exception) {
        LogError("%s\n", exception.GetMessage());
        return nullptr;
    }
    m_scripts.push_back(script);
    Log("succeeded\n");
    return script;
}

IScriptEnv* CreateScriptEnvironment()
{
    try {
        return new cScriptEnv();
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const cException& exception) {
        LogError("%s\n", exception.GetMessage());
        return nullptr;
    }
}

} // namespace quorbel::script
