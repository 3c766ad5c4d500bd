#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/types.h"
#include "script/instruction.h"
#include "script/interpreter.h"
#include "script/registrator.h"

namespace quorbel::script {

class cFuncDef;
class cNamespace;
class cNativeMethod;
class cScriptEnv;
class cTypeDef;

// One script: its namespace (below the environment's root), its memory, its
// instructions and its machine.
class IScript : public IScriptRegistration
{
public:
    virtual void Release() = 0;
    // Compiles one function; false (and nothing added) after an error.
    virtual bool Compile(const std::string& returnType, const std::string& name, const std::string& arguments,
                         const std::string& body) = 0;
    // Data of a variable of the script's own namespace, or null.
    virtual void* GetVariable(const std::string& name, u32 unused = 0) = 0;
    // The function a path names, or null when it names no "function".
    virtual cFuncDef* FindVariable(const std::string& path) = 0;
    // Compiles a file with the tree listings, then lists the code.
    virtual bool Dump(const std::string& fileName) = 0;
    // Runs a script function; bool and int arguments as int, float as double.
    virtual void CallFunction(const cFuncDef* function, ...) = 0;
    // The same by name (parents searched), then logs the variables.
    virtual void CallFunction(const char* name, ...) = 0;
    // Checked call: argument count and kinds must match; returns the result.
    virtual sScriptValue CallFunctionWith(const cFuncDef* function, const std::vector<sScriptValue>& arguments) = 0;
    // The return value cell after the last call.
    virtual const u8* GetReturnValue() const = 0;
};

class cScript : public cRegistrationForwarder<IScript>
{
public:
    cScript(cScriptEnv* environment, const std::string& name, u32 memoryBytes, u32 dataBytes, u32 controlBytes);
    ~cScript() override;
    cScript(const cScript&) = delete;
    cScript& operator=(const cScript&) = delete;

    void Release() override;
    bool Compile(const std::string& returnType, const std::string& name, const std::string& arguments,
                 const std::string& body) override;
    void* GetVariable(const std::string& name, u32 unused = 0) override;
    cFuncDef* FindVariable(const std::string& path) override;
    bool Dump(const std::string& fileName) override;
    // The compile chain: parse, compile, generate; messages printed sorted
    // by line. A failed compile is undone.
    bool CompileText(const std::string& text);
    bool CompileFile(const std::string& fileName, bool listings);
    void CallFunction(const cFuncDef* function, ...) override;
    void CallFunction(const char* name, ...) override;
    sScriptValue CallFunctionWith(const cFuncDef* function, const std::vector<sScriptValue>& arguments) override;
    const u8* GetReturnValue() const override { return m_interpreter->GetReturnValue(); }

    // The source text Compile builds: namespaces of the qualified name
    // around "<returnType> <name>(<arguments>)<body>".
    static std::string BuildSource(const std::string& returnType, const std::string& name,
                                   const std::string& arguments, const std::string& body);

    cScriptEnv* GetEnvironment() const { return m_environment; }
    cNamespace& GetNamespace() { return *m_namespace; }
    std::vector<sInstruction>& GetCode() { return m_code; }
    cInterpreter& GetInterpreter() { return *m_interpreter; }
    // Globals, constants and function slots, handed out in order.
    sSlotBlock& GetMemory() { return m_memory; }
    // The cell holding the script memory's address.
    void** GetMemoryCell() { return &m_memoryCell; }
    // Forgets the environment (it is releasing its scripts).
    void DetachEnvironment() { m_environment = nullptr; }

protected:
    cRegistrator& Registrator() override { return *m_registrator; }

private:
    void CheckOwnFunction(const cFuncDef* function) const;
    void LogVariables() const;
    bool CompileSource(const std::string& source, bool fromFile, bool listings);

    cScriptEnv* m_environment;
    std::vector<sInstruction> m_code;
    std::unique_ptr<cNamespace> m_namespace;
    std::unique_ptr<cInterpreter> m_interpreter;
    std::unique_ptr<u8[]> m_memoryBlock;
    sSlotBlock m_memory;
    void* m_memoryCell = nullptr;
    std::unique_ptr<cRegistrator> m_registrator;
};

} // namespace quorbel::script
