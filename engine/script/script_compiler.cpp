/*
 * Turns a parsed syntax tree into a code tree for the code generator, deciding scopes, types and
 * storage on the way. Globals, constants and each function's handle slot are laid out in the
 * script memory at compile time, and global initializers are evaluated into it. Stacks of
 * namespaces, classes, functions and local scopes track where each declaration goes;
 * CurrentNamespace is the top of the namespace stack, or the script's namespace when it is empty.
 * User faults are reported through Error, which sets CONTEXT_ERROR, and compiling continues with a
 * null node, while broken internal state throws. Local and global references bound by an
 * initializer are kept in m_aliases, and LookupName replaces each use with the bound variable.
 */
#include "script/script_compiler.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <set>

#include "core/exception.h"
#include "core/tokenizer.h"
#include "script/code_tree.h"
#include "script/compile_messages.h"
#include "script/func_def.h"
#include "script/namespace.h"
#include "script/native_method.h"
#include "script/operator.h"
#include "script/script.h"
#include "script/script_env.h"
#include "script/syntax_node.h"
#include "script/type_def.h"
#include "script/variable.h"

namespace quorbel::script {

namespace {

// Declaration children: const, type, then groups of & name arguments tail.
constexpr size_t kFirstDeclarator = 2;
// A declarator takes four children: the reference marker, the name, the argument list (null for a
// variable) and the tail, an initializer or a function body.
constexpr size_t kDeclaratorSize = 4;
// An argument takes four children: const marker, type, reference marker and name.
constexpr size_t kArgumentSize = 4;

// Assignments can't be operands, call arguments or return values; this test is what those places
// use to refuse them.
bool IsAssignment(const sCodeNode* node)
{
    return node && node->kind == CNT_OPERATOR && node->op &&
           (node->op->GetFlags() & OPERATOR_FLAG_ASSIGNS) != 0;
}

bool IsCall(const sCodeNode* node)
{
    return node && (node->kind == CNT_FUNCTION_CALL || node->kind == CNT_METHOD_CALL);
}

// The 32 bits of a decimal integer constant that fits an int, or, under a
// minus, whose negation does; false otherwise.
bool IntegerBits(const std::string& text, bool negated, u32& bits)
{
    // errno is cleared so that ERANGE reports only this conversion. "2147483647" fits either way;
    // "2147483648" fits only under a minus, where its bits 0x80000000 are the smallest int.
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    const unsigned long long largest = negated ? 0x80000000ull : 0x7FFFFFFFull;
    if (errno == ERANGE || value > largest)
        return false;
    bits = static_cast<u32>(value);
    return true;
}

// The bits of a float constant; false when it lies past the float range.
bool FloatBits(const std::string& text, u32& bits)
{
    // An overflowing text yields infinity, which is refused; for example "1e39" gives false.
    const f32 value = std::strtof(text.c_str(), nullptr);
    if (std::isinf(value))
        return false;
    std::memcpy(&bits, &value, 4);
    return true;
}

// Null types are reported as "unknown" in messages.
std::string TypeName(const cTypeDef* type)
{
    return type ? type->GetName() : std::string("unknown");
}

// A field that holds an object of a class in its owner's own bytes.
bool IsObjectField(const cVariable& field)
{
    // Methods and references aren't stored inline, so only fields of class type pass.
    return !field.HasFlag(VAR_FLAG_METHOD) && !field.IsReference() && field.GetType()->IsClass();
}

} // namespace

cScriptCompiler::cScriptCompiler(cScript& script, cCompileMessages& messages, const std::string& sourceName)
    : m_script(script), m_messages(messages), m_sourceName(sourceName)
{
}

// ---------------------------------------------------------------- messages

void cScriptCompiler::Error(u32 line, const char* format, ...)
{
    // Error sets CONTEXT_ERROR in m_flags; Warning below only adds a message.
    va_list args;
    va_start(args, format);
    m_messages.AddV(m_sourceName.c_str(), line, true, format, args);
    va_end(args);
    m_flags |= CONTEXT_ERROR;
}

void cScriptCompiler::Warning(u32 line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    m_messages.AddV(m_sourceName.c_str(), line, false, format, args);
    va_end(args);
}

// ---------------------------------------------------------------- stacks

cNamespace* cScriptCompiler::CurrentNamespace() const
{
    // With an empty stack, declarations go into the script's own namespace.
    return m_namespaces.empty() ? &m_script.GetNamespace() : m_namespaces.back();
}

void cScriptCompiler::PushNamespace(cNamespace* scope)
{
    m_namespaces.push_back(scope);
}

void cScriptCompiler::PopNamespace()
{
    if (m_namespaces.empty())
        ThrowException("cScriptCompiler::PopNamespace : stack underflow");
    m_namespaces.pop_back();
}

// Pushes the class and its member namespace together; PopClass removes both, so pushes and pops
// must nest.
void cScriptCompiler::PushClass(cTypeDef* type)
{
    m_classes.push_back(type);
    m_namespaces.push_back(&type->GetMembers());
}

void cScriptCompiler::PopClass()
{
    if (m_classes.empty())
        ThrowException("cScriptCompiler::PopClass : stack underflow");
    m_classes.pop_back();
    PopNamespace();
}

// The function definition's namespace becomes current, so arguments and locals are stored there.
void cScriptCompiler::PushFunction(const sFunction& function)
{
    m_functions.push_back(function);
    PushNamespace(&function.definition->GetNamespace());
}

void cScriptCompiler::PopFunction()
{
    if (m_functions.empty())
        ThrowException("cScriptCompiler::PopFunction : stack underflow");
    m_functions.pop_back();
    PopNamespace();
}

void cScriptCompiler::PushLocalScope()
{
    cNamespace* current = CurrentNamespace();
    // The name uses the count of namespaces already under the current one, so blocks in sequence
    // get "local_0", "local_1" and so on.
    const std::string name = "local_" + std::to_string(current->GetNamespaces().size());
    cNamespace* local = current->AddNamespace(name);
    if (!local)
        ThrowException("cScriptCompiler::PushLocalScope : failed to allocate memory for local namespace");
    m_localScopes.push_back(local);
    PushNamespace(local);
}

void cScriptCompiler::PopLocalScope()
{
    if (m_localScopes.empty())
        ThrowException("cScriptCompiler::PopLocalScope : stack underflow");
    m_localScopes.pop_back();
    PopNamespace();
}

// ---------------------------------------------------------------- items

sCodeNode* cScriptCompiler::CompileScript(const cSyntaxNode* root, cCodeTree& tree)
{
    // Requires an SNT_SCRIPT root and sets m_tree, which every later node allocation uses, so this
    // is the entry point before any other compile method.
    if (!root)
        ThrowException("cScriptCompiler::CompileScript : NULL-pointer to syntax tree");
    if (root->GetType() != SNT_SCRIPT)
        ThrowException("cScriptCompiler::CompileScript : unexpected root node type, SNT_SCRIPT expected");
    m_tree = &tree;
    AddBuiltinOperators(m_script.GetNamespace());
    sCodeNode* code = tree.AllocateNode(CNT_SCRIPT);
    tree.SetRoot(code);
    // Null children only give a warning, and the remaining items are still compiled.
    for (size_t i = 0; i < root->GetChildCount(); ++i) {
        const cSyntaxNode* child = root->GetChild(i);
        if (!child) {
            Warning(root->GetLine(), "NULL pointer to child node with index %d\n", static_cast<int>(i));
            continue;
        }
        CompileItem(child, code);
    }
    return code;
}

void cScriptCompiler::CompileItem(const cSyntaxNode* node, sCodeNode* parent)
{
    if (!node) {
        Warning(0, "cScriptCompiler::CompileItem : NULL pointer to node");
        return;
    }
    // Only namespaces, classes and declarations may appear at this level; anything else is an
    // error.
    switch (node->GetType()) {
    case SNT_NAMESPACE: CompileNamespace(*node, parent); break;
    case SNT_CLASS: CompileClass(*node, parent); break;
    case SNT_DECLARATION: {
        tNodes out;
        CompileDeclaration(*node, out);
        for (sCodeNode* item : out)
            parent->AddChild(item);
        break;
    }
    default:
        Error(node->GetLine(), "unhandled syntax node type %d", static_cast<int>(node->GetType()));
        break;
    }
}

void cScriptCompiler::CompileNamespace(const cSyntaxNode& node, sCodeNode* parent)
{
    // A namespace adds no code node: its items are attached to the same parent node.
    cNamespace* scope = CurrentNamespace()->AddNamespace(node.GetText());
    PushNamespace(scope);
    for (size_t i = 0; i < node.GetChildCount(); ++i)
        CompileItem(node.GetChild(i), parent);
    PopNamespace();
}

void cScriptCompiler::CompileClass(const cSyntaxNode& node, sCodeNode* parent)
{
    cNamespace* scope = CurrentNamespace();
    const std::string& name = node.GetText();
    // Classes can't be declared inside a function or another class; this reports the node type as
    // unhandled.
    if (InFunction() || CurrentClass()) {
        Error(node.GetLine(), "unhandled syntax node type %d", static_cast<int>(node.GetType()));
        return;
    }
    // Only the current scope is checked, so a class may shadow a type or variable of an outer
    // namespace.
    if (scope->FindType(name, false) || scope->FindVariable(name, false)) {
        Error(node.GetLine(), "redefinition of '%s'", name.c_str());
        return;
    }
    // The class starts with size 0 and grows as bases and fields are added.
    cTypeDef* type = scope->CreateType(name, 0, TYPE_FLAG_CLASS);
    if (!AddBases(node, type))
        return;
    PushClass(type);
    // Fields first, so that every method sees all of them.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < node.GetChildCount(); ++i) {
            const cSyntaxNode* member = node.GetChild(i);
            if (!member || member->GetType() != SNT_DECLARATION)
                continue;
            tNodes out;
            CompileDeclaration(*member, out, pass);
            for (sCodeNode* item : out)
                parent->AddChild(item);
        }
    }
    PopClass();
}

// Bases are the SNT_TYPE children; each must be a class other than this one, listed once, and must
// keep the class within the size limit. A class without bases gets the environment's "object". The
// last loop then requires the one base holding a host part, if any, to lie at offset 0.
bool cScriptCompiler::AddBases(const cSyntaxNode& node, cTypeDef* type)
{
    bool listed = false;
    for (size_t i = 0; i < node.GetChildCount(); ++i) {
        const cSyntaxNode* base = node.GetChild(i);
        if (!base || base->GetType() != SNT_TYPE)
            continue;
        listed = true;
        cTypeDef* baseType = ResolveType(base->GetText());
        if (!baseType || !baseType->IsClass() || baseType == type) {
            Error(base->GetLine(), "invalid superclass '%s'", base->GetText().c_str());
            return false;
        }
        if (type->IsInheritedFrom(baseType)) {
            Error(base->GetLine(), "class '%s' : '%s' is already a base class", type->GetName().c_str(),
                  base->GetText().c_str());
            return false;
        }
        if (!FitsInClass(type, baseType->GetSize(), base->GetLine()))
            return false;
        type->AddBase(baseType);
    }
    if (!listed) {
        // The environment's "object", even where a script class shadows the name.
        cTypeDef* object = ObjectClass();
        if (!object || object == type)
            ThrowException("cScriptCompiler::CompileClass : class 'object' isn't registered");
        type->AddBase(object);
    }
    // A host object lies where its methods' object begins: one host part,
    // at the start.
    bool hosted = false;
    // Example: for class C : A, H with H a host class, H's part is at a nonzero offset and C is
    // refused; two bases that each hold a host part are refused at the second.
    for (size_t i = 0; i < type->GetBases().size(); ++i) {
        const cTypeDef* host = HostPart(type->GetBases()[i]);
        if (host && (hosted || type->GetBaseOffsets()[i] != 0)) {
            Error(node.GetLine(), "class '%s' : host class '%s' must begin the object", type->GetName().c_str(),
                  host->GetName().c_str());
            return false;
        }
        hosted = hosted || host;
    }
    return true;
}

// pass: -1 everything, 0 only variables, 1 only functions (class members).
void cScriptCompiler::CompileDeclaration(const cSyntaxNode& node, tNodes& out, int pass)
{
    // A non-null child 0 marks const, and child 1 is the type shared by every declarator.
    const bool isConst = node.GetChild(0) != nullptr;
    const std::string typeText = TypeText(node.GetChild(1));
    // at + 1 < count requires at least a name child for each declarator group.
    for (size_t at = kFirstDeclarator; at + 1 < node.GetChildCount(); at += kDeclaratorSize) {
        const cSyntaxNode* nameNode = node.GetChild(at + 1);
        const cSyntaxNode* arguments = node.GetChild(at + 2);
        const cSyntaxNode* tail = node.GetChild(at + 3);
        const bool isFunction = arguments != nullptr;
        // Pass -1, the default, compiles both variables and functions.
        if ((pass == 0 && isFunction) || (pass == 1 && !isFunction))
            continue;
        if (!nameNode)
            continue;
        const u32 line = nameNode->GetLine();
        const std::string& name = nameNode->GetText();
        cTypeDef* type = ResolveType(typeText);
        // An unknown type ends the whole declaration, so its later declarators aren't compiled.
        if (!type) {
            Error(line, "'%s' isn't a valid type", typeText.c_str());
            return;
        }
        const bool reference = node.GetChild(at) != nullptr;

        if (isFunction) {
            // Only definitions with a block body are compiled; a function without one is an error.
            if (!tail || tail->GetType() != SNT_STATEMENT_BLOCK) {
                Error(line, "function prototypes aren't supported yet");
                continue;
            }
            if (InFunction()) {
                Error(line, "'%s' : local function definitions are illegal", name.c_str());
                continue;
            }
            if (sCodeNode* function = CompileFunction(node, at, type, reference))
                out.push_back(function);
            continue;
        }

        // Scripts run no host constructors.
        if (type->IsClass() && !reference && HoldsHostConstructor(type)) {
            Error(line, "can't create an object of class '%s' in a script", type->GetName().c_str());
            continue;
        }
        // A field is a declaration made directly in a class, not in one of its methods.
        const bool isField = CurrentClass() && !InFunction();
        // Const and reference globals and locals need an initializer; fields are exempt, since
        // their initializers are refused below.
        if (!tail && !isField && (isConst || reference)) {
            if (isConst)
                Error(line, "constant object '%s' must be initialized", name.c_str());
            else
                Error(line, "reference '%s' must be initialized", name.c_str());
            continue;
        }
        u16 flags = 0;
        if (isConst)
            flags |= VAR_FLAG_CONST;
        if (reference)
            flags |= VAR_FLAG_REFERENCE;
        cVariable* variable = AllocateVariable(type, name, flags, line);
        // Without an initializer a global keeps the zeros AllocateMemory wrote.
        if (!variable || !tail)
            continue;
        if (isField) {
            // The field has already been added when its initializer is refused.
            Error(line, "initialization of class member '%s::%s' isn't supported", CurrentClass()->GetName().c_str(),
                  name.c_str());
            continue;
        }
        // A local's initializer becomes code that runs in place, while a global's is evaluated now
        // and written into script memory.
        if (InFunction()) {
            if (sCodeNode* init = CompileInitializer(variable, tail, line))
                out.push_back(init);
        } else {
            InitializeGlobal(variable, *tail, line);
        }
    }
}

// A method is added to the current class; a free function gets a function definition plus a global
// "function" variable in the current scope. In both cases a slot of kHandleSize bytes in script
// memory receives the function's handle, and the variable's offset points at that slot.
cVariable* cScriptCompiler::CreateFunction(const std::string& name, cTypeDef* type, bool reference, u32 line)
{
    cVariable* variable = nullptr;
    if (cTypeDef* owner = CurrentClass()) {
        if (owner->GetMembers().FindVariable(name, false)) {
            Error(line, "'%s::%s' has already been defined", owner->GetName().c_str(), name.c_str());
            return nullptr;
        }
        variable = owner->AddMethod(name, type, reference);
    } else {
        cNamespace* scope = CurrentNamespace();
        // A free function's name must be unused in the current scope as variable, function
        // definition and type.
        if (scope->FindVariable(name, false) || scope->FindFunctionDef(name, false) || scope->FindType(name, false)) {
            Error(line, "redefinition of '%s'", name.c_str());
            return nullptr;
        }
        cFuncDef* function = scope->AllocateFunctionDef(name, type, reference);
        variable = scope->AllocateVariable(GetBuiltinType(TYPE_FUNCTION), name, VAR_FLAG_GLOBAL, function);
        variable->SetFlags(VAR_FLAG_GLOBAL);
    }
    u32 slot = 0;
    if (!AllocateMemory(kHandleSize, 1, slot)) {
        Error(line, "'%s', out of memory", name.c_str());
        return nullptr;
    }
    const u32 handle = variable->GetFunction()->GetHandle();
    WriteMemory(slot, &handle, kHandleSize);
    variable->SetOffset(slot);
    return variable;
}

sCodeNode* cScriptCompiler::CompileFunction(const cSyntaxNode& node, size_t at, cTypeDef* type, bool reference)
{
    const cSyntaxNode* nameNode = node.GetChild(at + 1);
    // A result is handed back in the return value cell.
    if (type->IsClass() || type->GetSize() > kNativeResultSize) {
        Error(nameNode->GetLine(), "'%s' : '%s%s' return values aren't supported yet", nameNode->GetText().c_str(),
              type->GetName().c_str(), reference ? "&" : "");
        return nullptr;
    }
    cVariable* variable = CreateFunction(nameNode->GetText(), type, reference, nameNode->GetLine());
    if (!variable)
        return nullptr;
    cFuncDef* definition = variable->GetFunction();
    PushFunction({definition, variable, CurrentClass()});
    // CONTEXT_ARGUMENTS is set only while arguments are allocated, so AllocateVariable marks each
    // of them an argument.
    m_flags |= CONTEXT_ARGUMENTS;
    CompileArguments(node.GetChild(at + 2));
    m_flags &= static_cast<u16>(~CONTEXT_ARGUMENTS);
    m_flags |= CONTEXT_FUNCTION;
    // The tail was already checked to be a statement block by CompileDeclaration.
    sCodeNode* body = CompileBlock(*node.GetChild(at + 3));
    m_flags &= static_cast<u16>(~CONTEXT_FUNCTION);
    PopFunction();

    // The function node is built even when the body had errors; the node holds the function's
    // variable and the body block as its only child.
    sCodeNode* function = m_tree->AllocateNode(CNT_FUNCTION, type);
    function->variable = variable;
    function->line = nameNode->GetLine();
    function->AddChild(body);
    return function;
}

void cScriptCompiler::CompileArguments(const cSyntaxNode* node)
{
    if (!node)
        return;
    // An argument with an unknown type is skipped after an error, and the rest are still
    // allocated.
    for (size_t at = 0; at + 1 < node->GetChildCount(); at += kArgumentSize) {
        const cSyntaxNode* typeNode = node->GetChild(at + 1);
        const cSyntaxNode* nameNode = node->GetChild(at + 3);
        if (!typeNode || !nameNode)
            continue;
        cTypeDef* type = ResolveType(typeNode->GetText());
        if (!type) {
            Error(typeNode->GetLine(), "'%s' isn't a valid type", typeNode->GetText().c_str());
            continue;
        }
        u16 flags = VAR_FLAG_ARGUMENT;
        if (node->GetChild(at))
            flags |= VAR_FLAG_CONST;
        if (node->GetChild(at + 2))
            flags |= VAR_FLAG_REFERENCE;
        AllocateVariable(type, nameNode->GetText(), flags, nameNode->GetLine());
    }
}

// A local's initializer becomes an assignment that runs where it stands.
sCodeNode* cScriptCompiler::CompileInitializer(cVariable* variable, const cSyntaxNode* initializer, u32 line)
{
    sCodeNode* value = CompileExpression(initializer);
    if (!value)
        return nullptr;
    // A reference emits no code: the initializer must be a plain variable of exactly the same
    // type, and the binding is recorded so each later use of the name reaches that variable.
    if (variable->IsReference()) {
        if (value->kind != CNT_VARIABLE || value->variable->GetFunction()) {
            Error(line, "initialization, variable expected");
            return nullptr;
        }
        if (value->type != variable->GetType()) {
            Error(line, "initialization, can't convert from '%s' to '%s'", TypeName(value->type).c_str(),
                  TypeName(variable->GetType()).c_str());
            return nullptr;
        }
        if (!BindsConst(*variable, value->readOnly, line))
            return nullptr;
        // The whole place: the part and the object of a member too.
        m_aliases[variable] = value;
        return nullptr;
    }
    // Types must match exactly; there are no implicit conversions.
    if (value->type != variable->GetType()) {
        Error(line, "initialization, can't convert from '%s' to '%s'", TypeName(value->type).c_str(),
              TypeName(variable->GetType()).c_str());
        return nullptr;
    }
    // The assignment uses the "=" operator visible from the current scope for that type, as a
    // written assignment would.
    const cOperator* op = CurrentNamespace()->FindOperator("=", false, nullptr, value->type, value->type, true);
    if (!op) {
        Error(line, "'=' : no matching operator found");
        return nullptr;
    }
    sCodeNode* assign = m_tree->AllocateNode(CNT_OPERATOR, op->GetResultType());
    assign->op = op;
    assign->line = line;
    assign->AddChild(MakeVariableNode(variable, nullptr, line));
    assign->AddChild(value);
    return assign;
}

// A reference that isn't const can't be bound to a const value; false
// (after an error) when it would be.
bool cScriptCompiler::BindsConst(const cVariable& reference, bool readOnly, u32 line)
{
    // Example: with const int c, "int& r = c" is refused and "const int& r = c" is accepted.
    if (!readOnly || reference.IsConst())
        return true;
    const std::string type = TypeName(reference.GetType());
    Error(line, "initialization, can't convert from 'const %s' to '%s&'", type.c_str(), type.c_str());
    return false;
}

void cScriptCompiler::InitializeGlobal(cVariable* variable, const cSyntaxNode& initializer, u32 line)
{
    u8* memory = m_script.GetMemory().data;
    if (variable->IsReference()) {
        // A global reference can bind only to a plain global variable named by an identifier, not
        // to a member, function or reference.
        const sName found = initializer.GetType() == SNT_IDENTIFIER ? LookupName(initializer.GetText()) : sName{};
        cVariable* target = found.variable;
        if (!target || target->GetFunction() || target->HasFlag(VAR_FLAG_MEMBER) ||
            !target->HasFlag(VAR_FLAG_GLOBAL) || target->IsReference()) {
            Error(line, "initialization, variable expected");
            return;
        }
        if (target->GetType() != variable->GetType()) {
            Error(line, "initialization, can't convert from '%s' to '%s'", TypeName(target->GetType()).c_str(),
                  TypeName(variable->GetType()).c_str());
            return;
        }
        if (!BindsConst(*variable, found.readOnly, line))
            return;
        // The slot receives an absolute address: the host's data for a host variable, otherwise
        // the position in this script's memory block.
        void* address = target->HasFlag(VAR_FLAG_HOST_DATA) ? target->GetData() : memory + target->GetOffset();
        WriteMemory(variable->GetOffset(), &address, sizeof(address));
        m_aliases[variable] = MakeVariableNode(target, nullptr, line);
        return;
    }
    u32 bits = 0;
    // Only the type's first bytes are written, at most 4: a bool writes 1 byte of bits.
    if (EvaluateConstant(initializer, variable->GetType(), bits))
        WriteMemory(variable->GetOffset(), &bits, variable->GetType()->GetSize() < 4 ? variable->GetType()->GetSize() : 4);
}

// ---------------------------------------------------------------- storage

cVariable* cScriptCompiler::AllocateVariable(cTypeDef* type, const std::string& name, u16 flags, u32 line)
{
    // Script storage holds neither text objects nor function definitions.
    const u32 id = type->GetId();
    // Text and function objects aren't stored; references to them are allowed.
    if (!(flags & VAR_FLAG_REFERENCE) && (id == TYPE_STRING || id == TYPE_FUNCTION)) {
        Error(line, "'%s' : '%s' variables aren't supported yet", name.c_str(), type->GetName().c_str());
        return nullptr;
    }
    if (InFunction()) {
        cNamespace* scope = CurrentNamespace();
        const sFunction& function = m_functions.back();
        // Only the current scope is checked, so a local in an inner block may shadow an outer one.
        if (scope->FindVariable(name, false)) {
            Error(line, "redefinition of local variable '%s::%s'", function.definition->GetName().c_str(),
                  name.c_str());
            return nullptr;
        }
        if (m_flags & CONTEXT_ARGUMENTS)
            flags |= VAR_FLAG_ARGUMENT;
        // A local object must fit in the data stack, as a global must fit
        // in the script memory.
        const bool object = !(flags & VAR_FLAG_REFERENCE) && !(flags & VAR_FLAG_ARGUMENT) && type->IsClass();
        // Computed in 64 bits so the sum can't wrap. Example: a frame of 10 bytes and alignment 4
        // round to 12; a 20-byte object then needs 32 bytes of data stack.
        if (object && u64{AlignUp(function.definition->GetFrameBytes(), type->GetAlignment())} + type->GetSize() >
                          m_script.GetInterpreter().GetDataCapacity()) {
            Error(line, "'%s', out of memory", name.c_str());
            return nullptr;
        }
        cVariable* variable = scope->AllocateVariable(type, name, flags);
        if (!variable)
            ThrowException("cScriptCompiler::AllocateVariable : failed to allocate memory for local variable '%s'",
                           name.c_str());
        // A local reference is bound to its variable at compile time.
        if (!variable->IsReference() || variable->HasFlag(VAR_FLAG_ARGUMENT))
            function.definition->AddLocal(variable);
        // A local object gets its heads each time the function is entered
        // (an argument object comes with the caller's copy of them).
        if (object) {
            std::vector<sObjectHeader> headers;
            if (!ObjectHeaders(type, variable->GetOffset(), name, line, headers))
                return nullptr;
            for (const sObjectHeader& header : headers)
                function.definition->AddObjectHeader(header);
        }
        return variable;
    }
    // A declaration directly in a class, outside methods, becomes a field.
    if (cTypeDef* owner = CurrentClass()) {
        if (owner->GetMembers().FindVariable(name, false)) {
            Error(line, "'%s::%s' has already been defined", owner->GetName().c_str(), name.c_str());
            return nullptr;
        }
        const bool reference = (flags & VAR_FLAG_REFERENCE) != 0;
        // Classes declared before this one can't hold it.
        if (!reference && type == owner) {
            Error(line, "'%s::%s' : class '%s' can't contain an object of itself", owner->GetName().c_str(),
                  name.c_str(), owner->GetName().c_str());
            return nullptr;
        }
        // A reference field grows the class by kReferenceSize, an inline field by its type's size.
        if (!FitsInClass(owner, reference ? kReferenceSize : type->GetSize(), line))
            return nullptr;
        // An offset of -1 leaves the placement of the field to the class.
        return owner->AddField(type, name, -1, flags);
    }
    return AllocateGlobal(type, name, flags, line);
}

cVariable* cScriptCompiler::AllocateGlobal(cTypeDef* type, const std::string& name, u16 flags, u32 line)
{
    cNamespace* scope = CurrentNamespace();
    if (scope->FindVariable(name, false)) {
        Error(line, "redefinition of '%s'", name.c_str());
        return nullptr;
    }
    const bool reference = (flags & VAR_FLAG_REFERENCE) != 0;
    const u32 size = reference ? kReferenceSize : type->GetSize();
    // References take 4-byte alignment and classes at least 4, while other types are packed at
    // alignment 1. Example: with 5 bytes used, an int goes at 5, a class of alignment 8 at 8.
    const u32 alignment = reference ? 4 : type->IsClass() ? std::max<u32>(4, type->GetAlignment()) : 1;
    u32 offset = 0;
    if (!AllocateMemory(size, alignment, offset)) {
        Error(line, "'%s', out of memory", name.c_str());
        return nullptr;
    }
    const u16 globalFlags = static_cast<u16>(flags | VAR_FLAG_GLOBAL);
    cVariable* variable = scope->AllocateVariable(type, name, globalFlags, m_script.GetMemory().data + offset);
    // The data pointer shows the host where the value is; it is no host storage.
    variable->SetFlags(globalFlags);
    variable->SetOffset(offset);
    // Object heads are written now, each as two 32-bit words: type handle, then size.
    if (type->IsClass() && !reference) {
        std::vector<sObjectHeader> headers;
        if (!ObjectHeaders(type, offset, name, line, headers))
            return nullptr;
        for (const sObjectHeader& header : headers) {
            const u32 words[2] = {header.type, header.size};
            WriteMemory(header.offset, words, sizeof(words));
        }
    }
    return variable;
}

// The heads of an object of type at offset, each checked to lie inside the
// object; false (after an error) for a class that holds itself.
bool cScriptCompiler::ObjectHeaders(const cTypeDef* type, u32 offset, const std::string& name, u32 line,
                                    std::vector<sObjectHeader>& headers)
{
    std::vector<const cTypeDef*> path;
    // A class that holds itself through its fields or bases is reported here.
    if (!CollectHeaders(type, offset, headers, path)) {
        Error(line, "'%s' : class '%s' contains an object of itself", name.c_str(), type->GetName().c_str());
        return false;
    }
    // Each head must lie wholly inside the object: from offset to offset plus the type's size. A
    // head outside it means broken layout data and throws.
    for (const sObjectHeader& header : headers)
        if (header.offset < offset || u64{header.offset} + kObjectSize > u64{offset} + type->GetSize())
            ThrowException("cScriptCompiler::AllocateVariable : object head outside the object '%s'", name.c_str());
    return true;
}

// The heads of an object of type at offset and of the objects inside it
// (fields of its class and of its bases), innermost first: classes derived
// from "object" begin with their type handle and size. path holds the
// classes whose objects enclose this one; false when type is among them.
bool cScriptCompiler::CollectHeaders(const cTypeDef* type, u32 offset, std::vector<sObjectHeader>& headers,
                                     std::vector<const cTypeDef*>& path) const
{
    // path holds the classes enclosing this object; meeting type again means a class contains
    // itself.
    if (std::find(path.begin(), path.end(), type) != path.end())
        return false;
    // Too small for a head: nothing inside it has one either.
    if (type->GetSize() < kObjectSize)
        return true;
    path.push_back(type);
    const bool collected = CollectFieldHeaders(type, offset, headers, path);
    path.pop_back();
    // Each part of "object" in it, one for every base derived from it, is a
    // head that names the whole object.
    if (collected)
        for (u32 part : ObjectParts(type))
            headers.push_back({offset + part, type->GetHandle(), type->GetSize()});
    return collected;
}

bool cScriptCompiler::CollectFieldHeaders(const cTypeDef* type, u32 offset, std::vector<sObjectHeader>& headers,
                                          std::vector<const cTypeDef*>& path) const
{
    const std::vector<cTypeDef*>& bases = type->GetBases();
    // Bases are walked with CollectFieldHeaders, not CollectHeaders: their "object" parts are
    // covered by the enclosing type's ObjectParts, which name the whole object.
    for (size_t i = 0; i < bases.size(); ++i) {
        const cTypeDef* base = bases[i];
        if (std::find(path.begin(), path.end(), base) != path.end())
            return false;
        if (base->GetSize() < kObjectSize)
            continue;
        path.push_back(base);
        const bool collected = CollectFieldHeaders(base, offset + type->GetBaseOffsets()[i], headers, path);
        path.pop_back();
        if (!collected)
            return false;
    }
    // Each inline class field gets full heads of its own class, at the field's offset inside this
    // object.
    for (const auto& entry : type->GetMembers().GetVariables()) {
        const cVariable* field = entry.second.get();
        if (IsObjectField(*field) && !CollectHeaders(field->GetType(), offset + field->GetOffset(), headers, path))
            return false;
    }
    return true;
}

// Whether an object of type holds a part or an object of a host class
// with a constructor, type itself included: through its bases and the
// classes of its fields. Each class is looked at once a compile.
bool cScriptCompiler::HoldsHostConstructor(const cTypeDef* type)
{
    // Results are cached in m_holdsConstructor for the life of this compiler.
    auto known = m_holdsConstructor.find(type);
    if (known != m_holdsConstructor.end())
        return known->second;
    // A class met again on its own path adds nothing.
    m_holdsConstructor[type] = false;
    bool holds = HasHostConstructor(type);
    // The || stops the walk at the first class that holds a host constructor.
    for (const cTypeDef* base : type->GetBases())
        holds = holds || HoldsHostConstructor(base);
    for (const auto& entry : type->GetMembers().GetVariables()) {
        const cVariable* field = entry.second.get();
        holds = holds || (IsObjectField(*field) && HoldsHostConstructor(field->GetType()));
    }
    m_holdsConstructor[type] = holds;
    return holds;
}

// A class grows by at most bytes (and its alignment); false (after an
// error) when it would pass the largest size of an object.
bool cScriptCompiler::FitsInClass(const cTypeDef* owner, u32 bytes, u32 line)
{
    // kMaxObjectAlignment leaves room for padding. Example: a class of 0x7ffffff0 bytes can't take
    // a 16-byte field.
    constexpr u64 kMaxClassBytes = 0x7fffffff;
    if (u64{owner->GetSize()} + kMaxObjectAlignment + bytes <= kMaxClassBytes)
        return true;
    Error(line, "class '%s' is too large", owner->GetName().c_str());
    return false;
}

// A host class whose constructor creating an object would have to run.
bool cScriptCompiler::HasHostConstructor(const cTypeDef* type)
{
    // A host constructor is a member named like the class that is a function with a native
    // implementation.
    const cVariable* constructor = type->GetMembers().FindVariable(type->GetName(), false);
    return constructor && constructor->GetFunction() && constructor->GetFunction()->GetNative();
}

cTypeDef* cScriptCompiler::ObjectClass() const
{
    cScriptEnv* environment = m_script.GetEnvironment();
    // Only the environment's root namespace is searched, without parents, so a script class named
    // "object" is never taken; there is none without an environment.
    cTypeDef* object = environment ? environment->GetRootNamespace().FindType("object", false) : nullptr;
    return object && object->IsClass() ? object : nullptr;
}

std::vector<u32> cScriptCompiler::ObjectParts(const cTypeDef* type) const
{
    const cTypeDef* object = ObjectClass();
    // Offsets of every "object" part inside type, empty when the environment has no "object"
    // class.
    return object ? type->GetPartOffsets(object) : std::vector<u32>();
}

// The host class (other than "object") whose part an object of type holds,
// or null. A script class holds at most one, at its start: in its first
// base.
const cTypeDef* cScriptCompiler::HostPart(const cTypeDef* type) const
{
    const cTypeDef* object = ObjectClass();
    // Follows first bases only and stops at "object". Example: for S : T and T : H with H a host
    // class, the result is H.
    for (; type && type != object; type = type->GetBases().empty() ? nullptr : type->GetBases().front())
        if (type->IsHostClass())
            return type;
    return nullptr;
}

bool cScriptCompiler::AllocateMemory(u32 bytes, u32 alignment, u32& offset)
{
    sSlotBlock& memory = m_script.GetMemory();
    // Computed in 64 bits so that rounding and the bounds test can't wrap; alignment must be
    // nonzero. Example: used 5, alignment 4, 8 bytes: start 8, bytes 5 to 15 zeroed, used becomes
    // 16.
    const u64 start = (u64{memory.used} + alignment - 1) / alignment * alignment;
    if (start + bytes > memory.capacity)
        return false;
    std::memset(memory.data + memory.used, 0, static_cast<size_t>(start + bytes - memory.used));
    offset = static_cast<u32>(start);
    memory.used = static_cast<u32>(start + bytes);
    return true;
}

void cScriptCompiler::WriteMemory(u32 offset, const void* bytes, u32 size)
{
    // Callers pass offsets within memory already handed out by AllocateMemory.
    std::memcpy(m_script.GetMemory().data + offset, bytes, size);
}

// ---------------------------------------------------------------- statements

sCodeNode* cScriptCompiler::CompileBlock(const cSyntaxNode& node)
{
    // Each block gets its own local namespace, popped after its statements, so its locals are
    // invisible afterwards.
    PushLocalScope();
    sCodeNode* block = m_tree->AllocateNode(CNT_STATEMENT_BLOCK);
    block->line = node.GetLine();
    for (size_t i = 0; i < node.GetChildCount(); ++i)
        CompileStatement(node.GetChild(i), block);
    PopLocalScope();
    return block;
}

// The body of if, while, do and for: a block, or one statement.
sCodeNode* cScriptCompiler::CompileBody(const cSyntaxNode* node)
{
    if (!node)
        return nullptr;
    if (node->GetType() == SNT_STATEMENT_BLOCK)
        return CompileBlock(*node);
    // A single statement is wrapped in a block node without a new scope, so a declaration there
    // goes into the enclosing scope.
    sCodeNode* block = m_tree->AllocateNode(CNT_STATEMENT_BLOCK);
    block->line = node->GetLine();
    CompileStatement(node, block);
    return block;
}

void cScriptCompiler::CompileStatement(const cSyntaxNode* node, sCodeNode* block)
{
    if (!node) {
        Warning(block->line, "cScriptCompiler::CompileStatement : NULL pointer to node");
        return;
    }
    switch (node->GetType()) {
    case SNT_STATEMENT_BLOCK: block->AddChild(CompileBlock(*node)); break;
    case SNT_DECLARATION: {
        tNodes out;
        CompileDeclaration(*node, out);
        for (sCodeNode* item : out)
            block->AddChild(item);
        break;
    }
    case SNT_IF: block->AddChild(CompileIf(*node)); break;
    case SNT_WHILE: block->AddChild(CompileLoop(*node, CNT_WHILE)); break;
    case SNT_DO: block->AddChild(CompileLoop(*node, CNT_DO)); break;
    case SNT_FOR: block->AddChild(CompileFor(*node)); break;
    case SNT_RETURN: block->AddChild(CompileReturn(*node)); break;
    case SNT_BREAK:
    case SNT_CONTINUE: {
        const bool isBreak = node->GetType() == SNT_BREAK;
        // m_loops counts the loop bodies being compiled; conditions and for headers are outside
        // it.
        if (m_loops == 0) {
            Error(node->GetLine(), "illegal '%s' outside the loop", isBreak ? "break" : "continue");
            break;
        }
        sCodeNode* jump = m_tree->AllocateNode(isBreak ? CNT_BREAK : CNT_CONTINUE);
        jump->line = node->GetLine();
        block->AddChild(jump);
        break;
    }
    case SNT_NAMESPACE:
    case SNT_CLASS:
    case SNT_ENUM:
        Error(node->GetLine(), "unhandled syntax node type %d", static_cast<int>(node->GetType()));
        break;
    default:
        if (sCodeNode* expression = CompileExpressionStatement(*node))
            block->AddChild(expression);
        break;
    }
}

// Assignments and calls are kept; anything else is dropped with a warning.
sCodeNode* cScriptCompiler::CompileExpressionStatement(const cSyntaxNode& node)
{
    sCodeNode* expression = CompileExpression(&node);
    if (!expression)
        return nullptr;
    // Example: "a = 1;" and "f();" are kept, "a + 1;" is dropped.
    if (IsAssignment(expression) || IsCall(expression))
        return expression;
    Warning(node.GetLine(), "expression has no effect, ignoring");
    return nullptr;
}

sCodeNode* cScriptCompiler::CompileIf(const cSyntaxNode& node)
{
    sCodeNode* statement = m_tree->AllocateNode(CNT_IF);
    statement->line = node.GetLine();
    // Then and else nodes wrap their bodies as child 0; a missing branch leaves a null child, so
    // the if node always has three children.
    statement->AddChild(CompileCondition(node.GetChild(0), node.GetLine()));
    const cSyntaxNode* thenPart = node.GetChild(1);
    const cSyntaxNode* elsePart = node.GetChild(2);
    statement->AddChild(thenPart ? CompileBody(thenPart->GetChild(0)) : nullptr);
    statement->AddChild(elsePart ? CompileBody(elsePart->GetChild(0)) : nullptr);
    return statement;
}

sCodeNode* cScriptCompiler::CompileLoop(const cSyntaxNode& node, u32 kind)
{
    const bool isWhile = kind == CNT_WHILE;
    sCodeNode* loop = m_tree->AllocateNode(kind);
    loop->line = node.GetLine();
    // while has its condition at child 0 and body at 1, do the reverse; the loop node keeps that
    // source order.
    sCodeNode* condition = CompileCondition(node.GetChild(isWhile ? 0 : 1), node.GetLine());
    ++m_loops;
    sCodeNode* body = CompileBody(node.GetChild(isWhile ? 1 : 0));
    --m_loops;
    loop->AddChild(isWhile ? condition : body);
    loop->AddChild(isWhile ? body : condition);
    return loop;
}

sCodeNode* cScriptCompiler::CompileFor(const cSyntaxNode& node)
{
    sCodeNode* loop = m_tree->AllocateNode(CNT_FOR);
    loop->line = node.GetLine();
    // The scope opens before the initializer, so variables declared there live only within the
    // loop.
    PushLocalScope();
    const cSyntaxNode* initializer = node.GetChild(0);
    sCodeNode* init = nullptr;
    if (initializer && initializer->GetType() == SNT_DECLARATION) {
        tNodes out;
        CompileDeclaration(*initializer, out);
        // Several declarators in the initializer are grouped in one block node; null children keep
        // the four positions fixed.
        if (out.size() == 1) {
            init = out[0];
        } else if (out.size() > 1) {
            init = m_tree->AllocateNode(CNT_STATEMENT_BLOCK);
            for (sCodeNode* item : out)
                init->AddChild(item);
        }
    } else if (initializer) {
        init = CompileExpressionStatement(*initializer);
    }
    loop->AddChild(init);
    sCodeNode* condition = nullptr;
    if (!node.GetChild(1))
        Error(node.GetLine(), "'for' statement has no conditional expression");
    else
        condition = CompileCondition(node.GetChild(1), node.GetLine());
    loop->AddChild(condition);
    loop->AddChild(node.GetChild(2) ? CompileExpressionStatement(*node.GetChild(2)) : nullptr);
    ++m_loops;
    loop->AddChild(CompileBody(node.GetChild(3)));
    --m_loops;
    PopLocalScope();
    return loop;
}

// A condition ends in an instruction that writes a bool: a bool value is
// negated twice, anything else is compared with zero.
sCodeNode* cScriptCompiler::CompileCondition(const cSyntaxNode* node, u32 line)
{
    if (!node) {
        Warning(line, "cScriptCompiler::CompileCondition : NULL pointer to node");
        return nullptr;
    }
    const u16 saved = m_flags;
    m_flags |= CONTEXT_CONDITION;
    sCodeNode* condition = CompileExpression(node);
    // The caller's flags come back, but an error raised inside is kept.
    m_flags = static_cast<u16>((m_flags & CONTEXT_ERROR) | saved);
    if (!condition)
        return nullptr;
    cTypeDef* boolType = GetBuiltinType(TYPE_BOOL);
    if (condition->type == boolType) {
        // A bool operator result is used as it stands; a bool variable, call or constant gets two
        // "!" nodes.
        if (condition->kind == CNT_OPERATOR || condition->kind == CNT_PRE_OPERATOR)
            return condition;
        const cOperator* negate = CurrentNamespace()->FindOperator("!", true, nullptr, nullptr, boolType, true);
        if (!negate) {
            Error(node->GetLine(), "'!' : no matching operator found");
            return nullptr;
        }
        for (int twice = 0; twice < 2; ++twice) {
            sCodeNode* negated = m_tree->AllocateNode(CNT_PRE_OPERATOR, boolType);
            negated->op = negate;
            negated->line = node->GetLine();
            negated->AddChild(condition);
            condition = negated;
        }
        return condition;
    }
    // For an assignment such as "if (x = 5)", the comparison uses the assigned variable's type.
    cTypeDef* type = IsAssignment(condition) ? condition->GetChild(0)->type : condition->type;
    const cOperator* op = CurrentNamespace()->FindOperator("!=", false, nullptr, type, type, true);
    if (!op) {
        Error(node->GetLine(), "'!=' : no matching operator found");
        return nullptr;
    }
    // The zero takes 4 new bytes of script memory, like any other constant. Example: "while (n)"
    // with int n compiles as "n != 0".
    sCodeNode* zero = type == GetBuiltinType(TYPE_FLOAT) ? MakeConstant(CNT_CONST_FLOAT, type, 0, "0", line)
                                                         : MakeConstant(CNT_CONST_INT, type, 0, "0", line);
    if (!zero)
        return nullptr;
    sCodeNode* test = m_tree->AllocateNode(CNT_OPERATOR, op->GetResultType());
    test->op = op;
    test->line = node->GetLine();
    test->AddChild(condition);
    test->AddChild(zero);
    return test;
}

sCodeNode* cScriptCompiler::CompileReturn(const cSyntaxNode& node)
{
    // return outside a function is reported as an unhandled node type.
    const sFunction* function = CurrentFunction();
    if (!function) {
        Error(node.GetLine(), "unhandled syntax node type %d", static_cast<int>(node.GetType()));
        return nullptr;
    }
    const std::string& name = function->definition->GetName();
    cTypeDef* type = function->definition->GetReturnType();
    const bool isVoid = !type || type->GetId() == TYPE_VOID;
    const cSyntaxNode* valueNode = node.GetChild(0);
    if (isVoid && valueNode) {
        Error(node.GetLine(), "'%s' : 'void' function returning a value", name.c_str());
        return nullptr;
    }
    if (!isVoid && !valueNode) {
        Error(node.GetLine(), "'%s' : function must return a value", name.c_str());
        return nullptr;
    }
    sCodeNode* statement = m_tree->AllocateNode(CNT_RETURN, type);
    statement->line = node.GetLine();
    if (!valueNode)
        return statement;
    sCodeNode* value = CompileExpression(valueNode);
    if (!value)
        return nullptr;
    // The value must have exactly the return type, and an assignment can't be returned.
    if (value->type != type || IsAssignment(value)) {
        Error(node.GetLine(), "return, can't convert from '%s' to '%s'", TypeName(value->type).c_str(),
              TypeName(type).c_str());
        return nullptr;
    }
    statement->AddChild(value);
    return statement;
}

// ---------------------------------------------------------------- expressions

sCodeNode* cScriptCompiler::CompileExpression(const cSyntaxNode* node)
{
    if (!node) {
        Error(0, "cScriptCompiler::CompileExpression : NULL pointer to node");
        return nullptr;
    }
    switch (node->GetType()) {
    case SNT_NUMBER: return CompileNumber(*node);
    case SNT_LITERAL: return CompileLiteral(*node);
    case SNT_STRING:
        Error(node->GetLine(), "string constants aren't supported yet");
        return nullptr;
    case SNT_IDENTIFIER: return CompileIdentifier(*node);
    case SNT_FUNCTION_CALL: return CompileCall(*node, nullptr, nullptr, nullptr);
    case SNT_OPERATOR:
        // "::", "." and "->" are handled as scope and member access, not by operator lookup.
        if (node->GetText() == "::")
            return CompileScope(*node);
        if (node->GetText() == "." || node->GetText() == "->")
            return CompileMember(*node);
        return CompileOperator(*node);
    case SNT_PRE_OPERATOR: return CompilePreOperator(*node);
    case SNT_TOKEN:
        Error(node->GetLine(), "unexpected '%s'", node->GetText().c_str());
        return nullptr;
    default:
        Error(node->GetLine(), "unhandled syntax node type %d", static_cast<int>(node->GetType()));
        return nullptr;
    }
}

sCodeNode* cScriptCompiler::CompileOperator(const cSyntaxNode& node)
{
    const std::string& name = node.GetText();
    sCodeNode* left = CompileExpression(node.GetChild(0));
    // The right side is compiled only after the left succeeds, so one fault doesn't report twice.
    sCodeNode* right = left ? CompileExpression(node.GetChild(1)) : nullptr;
    if (!left || !right)
        return nullptr;
    if ((m_flags & CONTEXT_CONDITION) && name == "=")
        Warning(node.GetLine(), "assignment within conditional expression");
    // Operators are searched from the current namespace with both operand types exactly as they
    // are.
    const cOperator* op = (left->type && right->type && !IsAssignment(left) && !IsAssignment(right))
                              ? CurrentNamespace()->FindOperator(name, false, nullptr, left->type, right->type, true)
                              : nullptr;
    if (!op) {
        Error(node.GetLine(), "'%s' : no matching operator found", name.c_str());
        return nullptr;
    }
    if ((op->GetFlags() & OPERATOR_FLAG_ASSIGNS) && !CheckAssignable(left, name, node.GetLine()))
        return nullptr;
    sCodeNode* result = m_tree->AllocateNode(CNT_OPERATOR, op->GetResultType());
    result->op = op;
    result->line = node.GetLine();
    result->AddChild(left);
    result->AddChild(right);
    return result;
}

bool cScriptCompiler::CheckAssignable(const sCodeNode* left, const std::string& op, u32 line)
{
    // Only a variable node that isn't a function can be assigned, and only when it isn't
    // read-only.
    if (left->kind != CNT_VARIABLE || !left->variable || left->variable->GetFunction()) {
        Error(line, "'%s' : left operand must be l-value", op.c_str());
        return false;
    }
    if (left->readOnly) {
        Error(line, "'%s' : l-value specifies const object '%s'", op.c_str(), left->text.c_str());
        return false;
    }
    return true;
}

sCodeNode* cScriptCompiler::CompilePreOperator(const cSyntaxNode& node)
{
    const std::string& name = node.GetText();
    const cSyntaxNode* operandNode = node.GetChild(0);
    // Prefix "::" starts at the script's namespace, not the environment's root: identifiers are
    // then searched with parents, and a path sets m_fromTop for its leftmost name.
    if (name == "::") {
        cNamespace* top = &m_script.GetNamespace();
        if (operandNode && operandNode->GetType() == SNT_FUNCTION_CALL)
            return CompileCall(*operandNode, top, nullptr, nullptr);
        if (operandNode && operandNode->GetType() == SNT_IDENTIFIER) {
            cVariable* variable = top->FindVariable(operandNode->GetText(), true);
            if (!variable) {
                Error(node.GetLine(), "'%s' isn't a member of '%s'", operandNode->GetText().c_str(),
                      top->GetName().c_str());
                return nullptr;
            }
            return MakeVariableNode(variable, nullptr, node.GetLine());
        }
        if (operandNode && operandNode->GetType() == SNT_OPERATOR && operandNode->GetText() == "::") {
            m_fromTop = true;
            sCodeNode* result = CompileScope(*operandNode);
            m_fromTop = false;
            return result;
        }
        Error(node.GetLine(), "unexpected '::'");
        return nullptr;
    }
    // The smallest int is written as the negation of a constant.
    sCodeNode* operand = name == "-" && operandNode && operandNode->GetType() == SNT_NUMBER
                             ? CompileNumber(*operandNode, true)
                             : CompileExpression(operandNode);
    if (!operand)
        return nullptr;
    const cOperator* op = (operand->type && !IsAssignment(operand))
                              ? CurrentNamespace()->FindOperator(name, true, nullptr, nullptr, operand->type, true)
                              : nullptr;
    if (!op) {
        Error(node.GetLine(), "'%s' : no matching operator found", name.c_str());
        return nullptr;
    }
    sCodeNode* result = m_tree->AllocateNode(CNT_PRE_OPERATOR, op->GetResultType());
    result->op = op;
    result->line = node.GetLine();
    result->AddChild(operand);
    return result;
}

sCodeNode* cScriptCompiler::CompileIdentifier(const cSyntaxNode& node)
{
    const sName found = LookupName(node.GetText());
    if (!found.variable) {
        Error(node.GetLine(), "undeclared identifier '%s'", node.GetText().c_str());
        return nullptr;
    }
    // A bound reference is replaced by a fresh copy of its target's nodes, so each use gets nodes
    // of its own.
    sCodeNode* result = found.bound ? CopyVariableNode(*found.bound, node.GetLine())
                                    : MakeVariableNode(found.variable, nullptr, node.GetLine(), found.part);
    result->readOnly = result->readOnly || found.readOnly;
    result->text = node.GetText();
    return result;
}

sCodeNode* cScriptCompiler::CompileScope(const cSyntaxNode& node)
{
    cNamespace* scope = nullptr;
    cTypeDef* type = nullptr;
    // The left side names a namespace or a class; class members are searched through bases, with
    // part giving the base's offset.
    if (!node.GetChild(0) || !ResolveScope(*node.GetChild(0), scope, type))
        return nullptr;
    const cSyntaxNode* right = node.GetChild(1);
    const std::string owner = type ? type->GetName() : scope->GetName();
    if (right && right->GetType() == SNT_FUNCTION_CALL)
        return CompileCall(*right, type ? &type->GetMembers() : scope, type, nullptr);
    if (!right || right->GetType() != SNT_IDENTIFIER) {
        Error(node.GetLine(), "unexpected '::'");
        return nullptr;
    }
    u32 part = 0;
    cVariable* variable =
        type ? type->FindMember(right->GetText(), &part) : scope->FindVariable(right->GetText(), false);
    if (!variable) {
        Error(node.GetLine(), "'%s' isn't a member of '%s'", right->GetText().c_str(), owner.c_str());
        return nullptr;
    }
    // An instance member named as Class::name needs a current method whose class holds a Class
    // part, whose offset is added to part.
    if (variable->HasFlag(VAR_FLAG_MEMBER)) {
        u32 at = 0;
        if (!type || !CurrentObjectPart(type, at)) {
            Error(node.GetLine(), "illegal reference to class member '%s::%s'", owner.c_str(),
                  right->GetText().c_str());
            return nullptr;
        }
        part += at;
    }
    return MakeVariableNode(variable, nullptr, node.GetLine(), part);
}

// Where the current method's object holds its part of class type; false
// outside a method of type or of a class derived from it.
bool cScriptCompiler::CurrentObjectPart(const cTypeDef* type, u32& offset) const
{
    // FindPart gives where the method owner's object holds the part of type.
    const sFunction* function = CurrentFunction();
    return function && function->owner && function->owner->FindPart(type, offset);
}

sCodeNode* cScriptCompiler::CompileMember(const cSyntaxNode& node)
{
    const std::string& name = node.GetText();
    const cSyntaxNode* left = node.GetChild(0);
    // "." and "->" are compiled alike; the left side must be a variable node of class type, not a
    // function.
    if (!left || left->GetType() == SNT_TOKEN) {
        Error(node.GetLine(), "unexpected '%s'", name.c_str());
        return nullptr;
    }
    sCodeNode* object = CompileExpression(left);
    if (!object)
        return nullptr;
    if (object->kind != CNT_VARIABLE || !object->type || !object->type->IsClass() ||
        object->variable->GetFunction()) {
        Error(node.GetLine(), "unexpected '%s'", name.c_str());
        return nullptr;
    }
    cTypeDef* type = object->type;
    const cSyntaxNode* right = node.GetChild(1);
    if (right && right->GetType() == SNT_FUNCTION_CALL)
        return CompileCall(*right, &type->GetMembers(), type, object);
    if (!right || right->GetType() != SNT_IDENTIFIER) {
        Error(node.GetLine(), "unexpected '%s'", name.c_str());
        return nullptr;
    }
    u32 part = 0;
    cVariable* member = type->FindMember(right->GetText(), &part);
    if (!member) {
        Error(node.GetLine(), "'%s' isn't a member of '%s'", right->GetText().c_str(), type->GetName().c_str());
        return nullptr;
    }
    // The member node holds the object node as its child, and part gives the base part that holds
    // the member.
    return MakeVariableNode(member, object, node.GetLine(), part);
}

sCodeNode* cScriptCompiler::CompileCall(const cSyntaxNode& node, cNamespace* scope, cTypeDef* owner,
                                        sCodeNode* object)
{
    const std::string& name = node.GetText();
    const u32 line = node.GetLine();
    u32 part = 0;
    cVariable* variable = nullptr;
    // An owner searches class members through bases, a scope only its own variables, and neither
    // runs the normal name lookup.
    if (owner) {
        variable = owner->FindMember(name, &part);
    } else if (scope) {
        variable = scope->FindVariable(name, false);
    } else {
        const sName found = LookupName(name);
        variable = found.variable;
        part = found.part;
    }
    if (!variable) {
        if (owner)
            Error(line, "'%s' isn't a member of '%s'", name.c_str(), owner->GetName().c_str());
        else
            Error(line, "undeclared identifier '%s'", name.c_str());
        return nullptr;
    }
    cFuncDef* function = variable->GetFunction();
    // named is a variable of type "function" that isn't a method; a reference or host-data one
    // without a function can't be called.
    const bool named = variable->GetType()->GetId() == TYPE_FUNCTION && !variable->HasFlag(VAR_FLAG_METHOD);
    if (!function && named && variable->IsReference()) {
        Error(line, "'%s' : calls through a 'function&' aren't supported", name.c_str());
        return nullptr;
    }
    if (!function && named && variable->HasFlag(VAR_FLAG_HOST_DATA)) {
        Error(line, "'%s' names a function that no longer exists", name.c_str());
        return nullptr;
    }
    if (!function) {
        if (owner)
            Error(line, "'%s::%s' not a function", owner->GetName().c_str(), name.c_str());
        else
            Error(line, "'%s' isn't a function", name.c_str());
        return nullptr;
    }
    // A host "function" variable calls the function it names.
    if (variable->HasFlag(VAR_FLAG_HOST_DATA)) {
        variable = NamedFunction(*variable, line);
        if (!variable)
            return nullptr;
    }
    const bool method = variable->HasFlag(VAR_FLAG_METHOD);
    const char* what = method ? "method" : "function";
    if (method && !object) {
        // Inside a method, a method of its class, or one of a base named by
        // its scope, runs on the current object.
        const sFunction* current = CurrentFunction();
        u32 at = 0;
        // With an owner the current method must hold that class's part; otherwise the name must
        // resolve, through the current method's class, to this very method.
        const bool reached = owner ? CurrentObjectPart(owner, at)
                                   : current && current->owner && current->owner->FindMember(name) == variable;
        if (!reached) {
            Error(line, "illegal call of method '%s' without an object", name.c_str());
            return nullptr;
        }
        part += at;
    }
    // Script methods have no const; a host method that changes its object
    // isn't called on a const one.
    if (method && object && object->readOnly && function->GetNative() && !function->GetNative()->IsConst()) {
        Error(line, "method '%s' isn't const, it can't be called on const object '%s'", name.c_str(),
              object->text.c_str());
        return nullptr;
    }
    const std::vector<cVariable*>& parameters = function->GetArguments();
    // The argument count must match exactly; there are no defaults.
    if (parameters.size() != node.GetChildCount()) {
        Error(line, "%s '%s' takes %d arguments, not %d", what, name.c_str(), static_cast<int>(parameters.size()),
              static_cast<int>(node.GetChildCount()));
        return nullptr;
    }
    sCodeNode* call = m_tree->AllocateNode(method ? CNT_METHOD_CALL : CNT_FUNCTION_CALL, function->GetReturnType());
    call->variable = variable;
    call->line = line;
    call->part = part;
    if (method)
        call->AddChild(object);
    bool failed = false;
    // Every argument is compiled, even after a failure, so each fault is reported; the call is
    // dropped at the end.
    for (size_t i = 0; i < parameters.size(); ++i) {
        sCodeNode* argument = CompileExpression(node.GetChild(i));
        if (!argument) {
            failed = true;
            continue;
        }
        const cVariable* parameter = parameters[i];
        bool matches = argument->type == parameter->GetType() && !IsAssignment(argument);
        // A reference parameter needs a variable, not a function; a const variable binds only to a
        // const reference parameter.
        if (matches && parameter->IsReference())
            matches = argument->kind == CNT_VARIABLE && !argument->variable->GetFunction() &&
                      (parameter->IsConst() || !argument->readOnly);
        if (!matches) {
            Error(line, "%s '%s' takes '%s%s' as %d argument", what, name.c_str(),
                  TypeName(parameter->GetType()).c_str(), parameter->IsReference() ? "&" : "",
                  static_cast<int>(i + 1));
            failed = true;
            continue;
        }
        call->AddChild(argument);
    }
    return failed ? nullptr : call;
}

// The variable that holds the slot of the function a host "function"
// variable names; null (after an error) when this script can't call it: a
// script function runs only in the script that compiled it.
cVariable* cScriptCompiler::NamedFunction(const cVariable& alias, u32 line)
{
    const cFuncDef* function = alias.GetFunction();
    // The owning variable is looked up in the namespace that declared the function and must hold
    // the same function.
    const cNamespace* declaring = function->GetNamespace().GetParent();
    cVariable* own = declaring ? declaring->FindVariable(function->GetName(), false) : nullptr;
    bool callable = own && own->GetFunction() == function;
    // A native function passes; a script function only when its declaring namespace lies under
    // this script's namespace.
    if (callable && !function->GetNative()) {
        callable = false;
        for (const cNamespace* scope = declaring; scope && !callable; scope = scope->GetParent())
            callable = scope == &m_script.GetNamespace();
    }
    if (!callable) {
        Error(line, "'%s' names function '%s' of another script", alias.GetName().c_str(),
              function->GetName().c_str());
        return nullptr;
    }
    return own;
}

sCodeNode* cScriptCompiler::CompileNumber(const cSyntaxNode& node, bool negated)
{
    const std::string& text = node.GetText();
    // A constant is a float when the token says so or its text has a point; otherwise it is an
    // int.
    const bool isFloat = (node.GetTokenFlags() & NUMBER_FLAG_FLOAT) || text.find('.') != std::string::npos;
    u32 bits = 0;
    if (isFloat) {
        if (!FloatBits(text, bits)) {
            Error(node.GetLine(), "'%s' : floating-point constant too large", text.c_str());
            return nullptr;
        }
        return MakeConstant(CNT_CONST_FLOAT, GetBuiltinType(TYPE_FLOAT), bits, text, node.GetLine());
    }
    if (!IntegerBits(text, negated, bits)) {
        Error(node.GetLine(), "'%s' : integer constant too large", text.c_str());
        return nullptr;
    }
    return MakeConstant(CNT_CONST_INT, GetBuiltinType(TYPE_INT), bits, text, node.GetLine());
}

sCodeNode* cScriptCompiler::CompileLiteral(const cSyntaxNode& node)
{
    const std::string& text = node.GetText();
    if (text == "true" || text == "false")
        return MakeConstant(CNT_CONST_BOOL, GetBuiltinType(TYPE_BOOL), text == "true" ? 1 : 0, text,
                            node.GetLine());
    // Any other literal is an int holding the unsigned value of its first byte, 0 when the text is
    // empty.
    const u32 code = text.empty() ? 0 : static_cast<u8>(text[0]);
    return MakeConstant(CNT_CONST_CHAR, GetBuiltinType(TYPE_INT), code, text, node.GetLine());
}

// A constant takes the next 4 bytes of the script memory.
sCodeNode* cScriptCompiler::MakeConstant(u32 kind, cTypeDef* type, u32 bits, const std::string& text, u32 line)
{
    u32 offset = 0;
    // Alignment 1, so a constant takes the next 4 bytes whatever their position; position records
    // that offset for the generator.
    if (!AllocateMemory(4, 1, offset)) {
        Error(line, "'%s', out of memory", text.c_str());
        return nullptr;
    }
    WriteMemory(offset, &bits, 4);
    sCodeNode* node = m_tree->AllocateNode(kind, type);
    // The same bits are kept in both value fields, for int and float readers alike.
    node->intValue = static_cast<s32>(bits);
    std::memcpy(&node->floatValue, &bits, 4);
    node->text = text;
    node->position = offset;
    node->line = line;
    return node;
}

sCodeNode* cScriptCompiler::MakeVariableNode(cVariable* variable, sCodeNode* object, u32 line, u32 part)
{
    sCodeNode* node = m_tree->AllocateNode(CNT_VARIABLE, variable->GetType());
    node->variable = variable;
    node->line = line;
    node->part = part;
    node->text = variable->GetName();
    // A member of a const object is const.
    node->readOnly = variable->IsConst() || (object && object->readOnly);
    if (object)
        node->AddChild(object);
    return node;
}

// A copy of a variable node and of the object nodes it is reached through.
sCodeNode* cScriptCompiler::CopyVariableNode(const sCodeNode& node, u32 line)
{
    sCodeNode* copy = m_tree->AllocateNode(CNT_VARIABLE, node.type);
    copy->variable = node.variable;
    copy->part = node.part;
    copy->readOnly = node.readOnly;
    copy->text = node.text;
    copy->line = line;
    if (const sCodeNode* object = node.GetChild(0))
        copy->AddChild(CopyVariableNode(*object, line));
    return copy;
}

// ---------------------------------------------------------------- names

cScriptCompiler::sName cScriptCompiler::LookupName(const std::string& name) const
{
    const sFunction* function = CurrentFunction();
    const cTypeDef* owner = function ? function->owner : nullptr;
    // Climbs from the current namespace to the root; in the current method's class namespace,
    // FindMember also reaches base members and gives their part offset.
    for (const cNamespace* scope = CurrentNamespace(); scope; scope = scope->GetParent()) {
        u32 part = 0;
        cVariable* variable = owner && scope == &owner->GetMembers() ? owner->FindMember(name, &part)
                                                                     : scope->FindVariable(name, false);
        if (!variable)
            continue;
        auto alias = m_aliases.find(variable);
        if (alias == m_aliases.end())
            return {variable, part, variable->IsConst(), nullptr};
        const sCodeNode* bound = alias->second;
        // An alias yields its bound variable and part, const when either the reference or the
        // target is const.
        return {bound->variable, bound->part, variable->IsConst() || bound->readOnly, bound};
    }
    return {};
}

bool cScriptCompiler::ResolveScope(const cSyntaxNode& node, cNamespace*& scope, cTypeDef*& type)
{
    scope = nullptr;
    type = nullptr;
    cNamespace* outer = nullptr;
    const cSyntaxNode* nameNode = &node;
    // For "a::b", the left side is resolved first and b is searched only directly in it; the
    // leftmost name alone is searched with parents.
    if (node.GetType() == SNT_OPERATOR && node.GetText() == "::") {
        cTypeDef* outerType = nullptr;
        if (!node.GetChild(0) || !ResolveScope(*node.GetChild(0), outer, outerType))
            return false;
        if (outerType)
            outer = &outerType->GetMembers();
        nameNode = node.GetChild(1);
    } else if (node.GetType() == SNT_PRE_OPERATOR && node.GetText() == "::") {
        outer = &m_script.GetNamespace();
        nameNode = node.GetChild(0);
    }
    if (!nameNode || nameNode->GetType() != SNT_IDENTIFIER) {
        Error(node.GetLine(), "unexpected '::'");
        return false;
    }
    const std::string& name = nameNode->GetText();
    // m_fromTop applies only to the leftmost name of a path and is cleared once used.
    if (!outer && m_fromTop) {
        outer = &m_script.GetNamespace();
        m_fromTop = false;
    }
    cNamespace* start = outer ? outer : CurrentNamespace();
    // A namespace wins over a class of the same name.
    scope = start->FindNamespace(name, !outer);
    if (scope)
        return true;
    cTypeDef* found = start->FindType(name, !outer);
    if (found && found->IsClass()) {
        type = found;
        return true;
    }
    if (outer)
        Error(node.GetLine(), "'%s' isn't a member of '%s'", name.c_str(), outer->GetName().c_str());
    else
        Error(node.GetLine(), "undeclared identifier '%s'", name.c_str());
    return false;
}

cTypeDef* cScriptCompiler::ResolveType(const std::string& path) const
{
    if (path.empty())
        return nullptr;
    cNamespace* scope = CurrentNamespace();
    std::string rest = path;
    bool first = true;
    // An empty part comes from a leading "::" and restarts at the script's namespace. Example:
    // "::Outer::T" finds Outer directly in the script namespace and T directly in Outer.
    for (size_t split = rest.find("::"); split != std::string::npos; split = rest.find("::")) {
        const std::string part = rest.substr(0, split);
        rest.erase(0, split + 2);
        if (part.empty()) {
            scope = &m_script.GetNamespace();
            first = false;
            continue;
        }
        cNamespace* next = scope->FindNamespace(part, first);
        if (!next) {
            cTypeDef* type = scope->FindType(part, first);
            // A class can serve as a scope through its member namespace.
            next = type && type->IsClass() ? &type->GetMembers() : nullptr;
        }
        if (!next)
            return nullptr;
        scope = next;
        first = false;
    }
    return scope->FindType(rest, first);
}

std::string cScriptCompiler::TypeText(const cSyntaxNode* node)
{
    if (!node)
        return std::string();
    // Rebuilds a written type path, for example "a::T" or "::T", from its syntax nodes.
    if (node->GetType() == SNT_OPERATOR && node->GetText() == "::")
        return TypeText(node->GetChild(0)) + "::" + TypeText(node->GetChild(1));
    if (node->GetType() == SNT_PRE_OPERATOR && node->GetText() == "::")
        return "::" + TypeText(node->GetChild(0));
    if (node->GetType() == SNT_IDENTIFIER || node->GetType() == SNT_TYPE)
        return node->GetText();
    return node->GetText();
}

// The value of a global's initializer, which must be a constant.
bool cScriptCompiler::EvaluateConstant(const cSyntaxNode& node, cTypeDef* type, u32& bits, bool negated)
{
    const u32 line = node.GetLine();
    cTypeDef* source = nullptr;
    bool known = false;
    if (node.GetType() == SNT_NUMBER) {
        const bool isFloat = (node.GetTokenFlags() & NUMBER_FLAG_FLOAT) || node.GetText().find('.') != std::string::npos;
        // A float target reads any number text as a float, so "3" gives 3.0.
        if (type->GetId() == TYPE_FLOAT) {
            if (FloatBits(node.GetText(), bits))
                return true;
            Error(line, "'%s' : floating-point constant too large", node.GetText().c_str());
            return false;
        }
        source = GetBuiltinType(isFloat ? TYPE_FLOAT : TYPE_INT);
        // An int target refuses a float constant with a conversion error.
        if (!isFloat && type->GetId() == TYPE_INT) {
            if (IntegerBits(node.GetText(), negated, bits))
                return true;
            Error(line, "'%s' : integer constant too large", node.GetText().c_str());
            return false;
        }
        known = true;
    } else if (node.GetType() == SNT_PRE_OPERATOR && node.GetText() == "-" && node.GetChild(0) &&
               (type->GetId() == TYPE_INT || type->GetId() == TYPE_FLOAT)) {
        // The inner constant is read with negated set, so "-2147483648" gives bits 0x80000000 and
        // 0 - 0x80000000 leaves 0x80000000. A float's sign is flipped through its bits.
        if (!EvaluateConstant(*node.GetChild(0), type, bits, true))
            return false;
        if (type->GetId() == TYPE_INT) {
            bits = 0u - bits;
        } else {
            f32 value;
            std::memcpy(&value, &bits, 4);
            value = -value;
            std::memcpy(&bits, &value, 4);
        }
        return true;
    } else if (node.GetType() == SNT_LITERAL && (node.GetText() == "true" || node.GetText() == "false")) {
        source = GetBuiltinType(TYPE_BOOL);
        if (type->GetId() == TYPE_BOOL) {
            bits = node.GetText() == "true" ? 1 : 0;
            return true;
        }
        known = true;
    } else if (node.GetType() == SNT_IDENTIFIER) {
        const cVariable* variable = LookupName(node.GetText()).variable;
        // Only a const, non-reference global of the very same type can initialize another global;
        // its current value is copied.
        if (variable && variable->IsConst() && !variable->IsReference() && variable->HasFlag(VAR_FLAG_GLOBAL)) {
            source = variable->GetType();
            if (source == type) {
                bits = GetVariableValue(*variable);
                return true;
            }
            known = true;
        }
    }
    if (known)
        Error(line, "initialization, can't convert from '%s' to '%s'", TypeName(source).c_str(),
              TypeName(type).c_str());
    else
        Error(line, "initialization, constant expression expected");
    return false;
}

u32 cScriptCompiler::GetVariableValue(const cVariable& variable) const
{
    // A host variable is read at its data address, a script variable at its offset in script
    // memory.
    const u8* data = variable.HasFlag(VAR_FLAG_HOST_DATA) ? static_cast<const u8*>(variable.GetData())
                                                          : m_script.GetMemory().data + variable.GetOffset();
    u32 bits = 0;
    switch (variable.GetType()->GetId()) {
    // A bool reads one byte; int and float read 4 bytes; any other type throws.
    case TYPE_BOOL: bits = data[0]; break;
    case TYPE_INT:
    case TYPE_FLOAT: std::memcpy(&bits, data, 4); break;
    default:
        ThrowException("cScriptCompiler::GetVariableValue : variable '%s' has unhandled data type",
                       variable.GetName().c_str());
    }
    return bits;
}

} // namespace quorbel::script
