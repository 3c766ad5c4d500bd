/*
 * Owns one script: its namespace under the environment's root, a zero-filled memory block, its
 * instruction vector, an interpreter and a non-native registrator. The constructor wires these
 * together, giving the interpreter two bounded cells: the script memory and the environment's
 * native method table. Each compile goes through CompileSource, which parses, builds a code tree,
 * generates code and rolls back the whole attempt after any error; the interpreter is reloaded
 * either way. Calls by pointer or by name first check that the function was declared under this
 * script's namespace, then hand the variable arguments to the interpreter.
 */
#include "script/script.h"

#include <cstdarg>
#include <new>

#include "core/exception.h"
#include "core/log.h"
#include "script/code_generator.h"
#include "script/code_tree.h"
#include "script/compile_messages.h"
#include "script/compile_transaction.h"
#include "script/func_def.h"
#include "script/namespace.h"
#include "script/operator.h"
#include "script/script_compiler.h"
#include "script/script_env.h"
#include "script/script_parser.h"
#include "script/syntax_node.h"
#include "script/script_test_hooks.h"
#include "script/type_def.h"
#include "script/variable.h"

namespace quorbel::script {

namespace {

// One-shot switch: set by FailNextScriptMemoryAllocation and cleared by the next allocation, so
// exactly one allocation returns null.
bool g_failNextMemoryAllocation = false;

// Returns a zero-initialised block of bytes, or null when the switch is set or the nothrow new
// fails; the constructor turns null into an exception.
u8* AllocateScriptMemory(u32 bytes)
{
    if (g_failNextMemoryAllocation) {
        g_failNextMemoryAllocation = false;
        return nullptr;
    }
    return new (std::nothrow) u8[bytes]();
}

// Ends a va_list also when an exception passes.
class cArgumentsGuard
{
public:
    explicit cArgumentsGuard(va_list& arguments) : m_arguments(arguments) {}
    ~cArgumentsGuard() { va_end(m_arguments); }
    cArgumentsGuard(const cArgumentsGuard&) = delete;
    cArgumentsGuard& operator=(const cArgumentsGuard&) = delete;

private:
    va_list& m_arguments;
};

} // namespace

// Arms the one-shot failure so that the next cScript constructor takes its out-of-memory throw.
void FailNextScriptMemoryAllocation()
{
    g_failNextMemoryAllocation = true;
}

// The initializer list dereferences environment to find the root namespace, so environment must be
// non-null here, although Release and DetachEnvironment allow it to become null later.
cScript::cScript(cScriptEnv* environment, const std::string& name, u32 memoryBytes, u32 dataBytes,
                 u32 controlBytes)
    : m_environment(environment),
      m_namespace(std::make_unique<cNamespace>(&environment->GetRootNamespace(), name))
{
    m_memoryBlock.reset(AllocateScriptMemory(memoryBytes));
    if (!m_memoryBlock)
        ThrowException("cScript::cScript : failed to allocate script memory, %d bytes needed",
                       static_cast<int>(memoryBytes));
    // The compiler hands out globals, constants and function slots from this block in order,
    // starting at offset 0.
    m_memory = {m_memoryBlock.get(), memoryBytes, 0};
    // The interpreter reaches script memory through this cell, bounded below to memoryBytes bytes.
    m_memoryCell = m_memoryBlock.get();
    m_interpreter = std::make_unique<cInterpreter>(m_code, dataBytes, controlBytes);
    m_interpreter->AddBoundedCell(&m_memoryCell, m_memoryBlock.get(), memoryBytes);
    sSlotBlock& table = environment->GetNativeTable();
    // The native method table is shared by the environment's scripts; its cell and bounds come
    // from the environment.
    m_interpreter->AddBoundedCell(environment->GetNativeTableCell(), table.data, table.capacity);
    // Not native: the registrator works in this script's namespace and takes its slots from the
    // script memory.
    m_registrator = std::make_unique<cRegistrator>(m_namespace.get(), &m_memory, false);
    AddBuiltinOperators(*m_namespace);
}

cScript::~cScript() = default;

// Unlinks from the environment unless it has been detached, then deletes itself, so the object
// must come from new and must not be touched after this call.
void cScript::Release()
{
    if (m_environment)
        m_environment->RemoveScript(this);
    delete this;
}

// Each "::" in name opens one namespace, and one brace per namespace closes the source. Example:
// "int", "a::b::f", "int x", "{return x;}" gives "namespace a{ namespace b{ int f(int x){return
// x;}}}".
std::string cScript::BuildSource(const std::string& returnType, const std::string& name,
                                 const std::string& arguments, const std::string& body)
{
    std::string source;
    std::string rest = name;
    int opened = 0;
    for (std::size_t split = rest.find("::"); split != std::string::npos; split = rest.find("::")) {
        source += "namespace " + rest.substr(0, split) + "{ ";
        rest.erase(0, split + 2);
        ++opened;
    }
    source += returnType + " " + rest + "(" + arguments + ")" + body;
    source.append(static_cast<std::size_t>(opened), '}');
    return source;
}

bool cScript::Compile(const std::string& returnType, const std::string& name, const std::string& arguments,
                      const std::string& body)
{
    return CompileText(BuildSource(returnType, name, arguments, body));
}

// A compile error ends the dump before anything is logged; otherwise each instruction is logged
// with its opcode name and both offsets, followed by the memory bytes in use.
bool cScript::Dump(const std::string& fileName)
{
    if (!CompileFile(fileName, true))
        return false;
    for (const sInstruction& in : m_code)
        Log("%s : %d, %d\n", GetOpcodeName(in.opcode), static_cast<int>(in.offA), static_cast<int>(in.offB));
    Log("'%s' : %d bytes used\n", fileName.c_str(), static_cast<int>(m_memory.used));
    return true;
}

bool cScript::CompileText(const std::string& text)
{
    return CompileSource(text, false, false);
}

bool cScript::CompileFile(const std::string& fileName, bool listings)
{
    return CompileSource(fileName, true, listings);
}

bool cScript::CompileSource(const std::string& source, bool fromFile, bool listings)
{
    // The machine reads the code in place while it runs.
    if (m_interpreter->IsRunning()) {
        LogError("cScript::Compile : the script is running, nothing compiled\n");
        return false;
    }
    cCompileMessages messages;
    cScriptParser parser;
    // source is a file name when fromFile is set, otherwise the text itself; a null root after
    // parse errors reaches no compile step.
    std::unique_ptr<cSyntaxNode> root = fromFile ? parser.ParseFile(source, messages) : parser.ParseText(source, messages);
    if (listings && root)
        root->Print();

    // Built before any compile step so that Rollback can undo everything the compiler and
    // generator add.
    cCompileTransaction transaction(*this);
    bool succeeded = !parser.HasError() && !messages.HasErrors();
    std::string fault;
    if (succeeded) {
        try {
            cCodeTree tree;
            // Text sources are reported in messages under the name "string".
            cScriptCompiler compiler(*this, messages, fromFile ? source : std::string("string"));
            const sCodeNode* code = compiler.CompileScript(root.get(), tree);
            if (listings)
                tree.Print();
            succeeded = !compiler.HasError();
            // Code is generated only when the compiler reported no error.
            if (succeeded)
                cCodeGenerator(*this).GenerateCode(code);
        } catch (const cException& exception) {
            fault = exception.GetMessage();
            succeeded = false;
        } catch (const std::bad_alloc&) {
            fault = "cScript::Compile : out of memory";
            succeeded = false;
        }
    }
    if (!succeeded)
        transaction.Rollback();
    // Reloaded after a success and after a rollback, so the machine always sees the current code.
    m_interpreter->Reload();
    messages.SortByLine();
    if (!fault.empty())
        messages.AddFormatted(0, true, fault);
    messages.Print();
    return succeeded;
}

// Looks only in the script's own namespace, not in its parents; the second argument is ignored.
void* cScript::GetVariable(const std::string& name, u32)
{
    cVariable* variable = m_namespace->FindVariable(name, false);
    return variable ? variable->GetData() : nullptr;
}

cFuncDef* cScript::FindVariable(const std::string& path)
{
    cStringParser parser(m_namespace.get());
    std::string last;
    // The path is read relative to the script's namespace; only its last part is searched with
    // parents.
    cNamespace* scope = parser.ParseNamespace(path, last);
    cVariable* variable = scope->FindVariable(last, true);
    return variable ? variable->GetFunction() : nullptr;
}

// A function of another script would run this script's code at its start
// index: it is refused before anything runs.
void cScript::CheckOwnFunction(const cFuncDef* function) const
{
    // Starts at the parent of the function's own namespace, where it was declared, and climbs; any
    // ancestor equal to this script's namespace accepts it.
    for (const cNamespace* scope = function->GetNamespace().GetParent(); scope; scope = scope->GetParent())
        if (scope == m_namespace.get())
            return;
    ThrowException("cScript::CallFunction : function '%s' isn't a function of script '%s'", function->GetName().c_str(),
                   m_namespace->GetName().c_str());
}

void cScript::CallFunction(const cFuncDef* function, ...)
{
    if (!function)
        ThrowException("cScript::CallFunction : NULL pointer to function");
    // Checked before va_start, so a throw here leaves no started va_list.
    CheckOwnFunction(function);
    va_list arguments;
    va_start(arguments, function);
    // The guard runs va_end even if the interpreter throws.
    cArgumentsGuard guard(arguments);
    m_interpreter->CallFunction(function, arguments);
}

void cScript::CallFunction(const char* name, ...)
{
    // A null name becomes an empty text, which is then reported as not found.
    const std::string text = name ? name : "";
    const cVariable* variable = m_namespace->FindVariable(text, true);
    const cFuncDef* function = variable ? variable->GetFunction() : nullptr;
    if (!function)
        ThrowException("cScript::CallFunction : function '%s' not found", text.c_str());
    CheckOwnFunction(function);
    va_list arguments;
    va_start(arguments, name);
    {
        cArgumentsGuard guard(arguments);
        m_interpreter->CallFunction(function, arguments);
    }
    LogVariables();
}

sScriptValue cScript::CallFunctionWith(const cFuncDef* function, const std::vector<sScriptValue>& arguments)
{
    // A null function skips the ownership check and goes to the interpreter as it is.
    if (function)
        CheckOwnFunction(function);
    return m_interpreter->CallFunction(function, arguments);
}

void cScript::LogVariables() const
{
    Log("+------------- Variables -------------+\n");
    // Only variables stored directly in the script's namespace are logged, not those of nested
    // namespaces.
    for (const auto& entry : m_namespace->GetVariables())
        Log("%s", m_namespace->FormatVariableInfo(entry.second.get()).c_str());
    Log("+-------------------------------------+\n");
}

} // namespace quorbel::script
