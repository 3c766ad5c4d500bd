#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/types.h"

namespace quorbel::script {

class cCodeTree;
class cCompileMessages;
class cFuncDef;
class cNamespace;
class cScript;
class cSyntaxNode;
class cTypeDef;
class cVariable;
struct sCodeNode;
struct sObjectHeader;

// Walks a syntax tree: enters namespaces, classes, functions and variables
// into the script's namespace, allocates globals, constants and function
// slots in the script memory, resolves names and operators, and builds the
// code tree for the generator. Faults in the source are collected as
// messages; only internal faults throw.
class cScriptCompiler
{
public:
    enum eContextFlags : u16
    {
        CONTEXT_ARGUMENTS = 0x02,
        CONTEXT_CONDITION = 0x04,
        CONTEXT_FUNCTION = 0x08,
        CONTEXT_ERROR = 0x100,
    };

    cScriptCompiler(cScript& script, cCompileMessages& messages, const std::string& sourceName);
    cScriptCompiler(const cScriptCompiler&) = delete;
    cScriptCompiler& operator=(const cScriptCompiler&) = delete;

    // Compiles the items of an SNT_SCRIPT root into tree; returns its CNT_SCRIPT root.
    sCodeNode* CompileScript(const cSyntaxNode* root, cCodeTree& tree);
    bool HasError() const { return (m_flags & CONTEXT_ERROR) != 0; }

private:
    struct sFunction
    {
        cFuncDef* definition;
        cVariable* variable;
        cTypeDef* owner;   // the class of a method, else null
    };
    using tNodes = std::vector<sCodeNode*>;
    // A name as the code reaches it.
    struct sName
    {
        cVariable* variable = nullptr;   // a reference stands for the variable it was bound to
        u32 part = 0;                    // a member of the current object: the offset of its part
        bool readOnly = false;           // reached through a const name or reference
        const sCodeNode* bound = nullptr;   // a local reference: the place it was bound to
    };

    // Messages.
    void Error(u32 line, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void Warning(u32 line, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // Stacks.
    cNamespace* CurrentNamespace() const;
    void PushNamespace(cNamespace* scope);
    void PopNamespace();
    void PushClass(cTypeDef* type);
    void PopClass();
    void PushFunction(const sFunction& function);
    void PopFunction();
    void PushLocalScope();
    void PopLocalScope();
    const sFunction* CurrentFunction() const { return m_functions.empty() ? nullptr : &m_functions.back(); }
    cTypeDef* CurrentClass() const { return m_classes.empty() ? nullptr : m_classes.back(); }
    bool InFunction() const { return !m_functions.empty(); }

    // Items.
    void CompileItem(const cSyntaxNode* node, sCodeNode* parent);
    void CompileNamespace(const cSyntaxNode& node, sCodeNode* parent);
    void CompileClass(const cSyntaxNode& node, sCodeNode* parent);
    bool AddBases(const cSyntaxNode& node, cTypeDef* type);
    void CompileDeclaration(const cSyntaxNode& node, tNodes& out, int pass = -1);
    sCodeNode* CompileFunction(const cSyntaxNode& node, size_t at, cTypeDef* type, bool reference);
    cVariable* CreateFunction(const std::string& name, cTypeDef* type, bool reference, u32 line);
    void CompileArguments(const cSyntaxNode* node);
    sCodeNode* CompileInitializer(cVariable* variable, const cSyntaxNode* initializer, u32 line);
    bool BindsConst(const cVariable& reference, bool readOnly, u32 line);
    void InitializeGlobal(cVariable* variable, const cSyntaxNode& initializer, u32 line);

    // Storage.
    cVariable* AllocateVariable(cTypeDef* type, const std::string& name, u16 flags, u32 line);
    cVariable* AllocateGlobal(cTypeDef* type, const std::string& name, u16 flags, u32 line);
    bool ObjectHeaders(const cTypeDef* type, u32 offset, const std::string& name, u32 line,
                       std::vector<sObjectHeader>& headers);
    bool CollectHeaders(const cTypeDef* type, u32 offset, std::vector<sObjectHeader>& headers,
                        std::vector<const cTypeDef*>& path) const;
    bool CollectFieldHeaders(const cTypeDef* type, u32 offset, std::vector<sObjectHeader>& headers,
                             std::vector<const cTypeDef*>& path) const;
    bool HoldsHostConstructor(const cTypeDef* type);
    static bool HasHostConstructor(const cTypeDef* type);
    bool FitsInClass(const cTypeDef* owner, u32 bytes, u32 line);
    // The environment's "object" and where its parts lie in an object of type.
    cTypeDef* ObjectClass() const;
    std::vector<u32> ObjectParts(const cTypeDef* type) const;
    const cTypeDef* HostPart(const cTypeDef* type) const;
    // Offset of the next bytes of the script memory, zeroed; false when full.
    bool AllocateMemory(u32 bytes, u32 alignment, u32& offset);
    void WriteMemory(u32 offset, const void* bytes, u32 size);

    // Statements.
    sCodeNode* CompileBlock(const cSyntaxNode& node);
    sCodeNode* CompileBody(const cSyntaxNode* node);
    void CompileStatement(const cSyntaxNode* node, sCodeNode* block);
    sCodeNode* CompileExpressionStatement(const cSyntaxNode& node);
    sCodeNode* CompileIf(const cSyntaxNode& node);
    sCodeNode* CompileLoop(const cSyntaxNode& node, u32 kind);
    sCodeNode* CompileFor(const cSyntaxNode& node);
    sCodeNode* CompileCondition(const cSyntaxNode* node, u32 line);
    sCodeNode* CompileReturn(const cSyntaxNode& node);

    // Expressions; null after an error.
    sCodeNode* CompileExpression(const cSyntaxNode* node);
    sCodeNode* CompileOperator(const cSyntaxNode& node);
    sCodeNode* CompilePreOperator(const cSyntaxNode& node);
    sCodeNode* CompileIdentifier(const cSyntaxNode& node);
    sCodeNode* CompileScope(const cSyntaxNode& node);
    sCodeNode* CompileMember(const cSyntaxNode& node);
    sCodeNode* CompileCall(const cSyntaxNode& node, cNamespace* scope, cTypeDef* owner, sCodeNode* object);
    cVariable* NamedFunction(const cVariable& alias, u32 line);
    bool CurrentObjectPart(const cTypeDef* type, u32& offset) const;
    // negated: the number stands under a prefix minus.
    sCodeNode* CompileNumber(const cSyntaxNode& node, bool negated = false);
    sCodeNode* CompileLiteral(const cSyntaxNode& node);
    sCodeNode* MakeConstant(u32 kind, cTypeDef* type, u32 bits, const std::string& text, u32 line);
    sCodeNode* MakeVariableNode(cVariable* variable, sCodeNode* object, u32 line, u32 part = 0);
    sCodeNode* CopyVariableNode(const sCodeNode& node, u32 line);
    bool CheckAssignable(const sCodeNode* left, const std::string& op, u32 line);

    // Names.
    sName LookupName(const std::string& name) const;
    // The namespace (or class members) a scope expression names; null after an error.
    bool ResolveScope(const cSyntaxNode& node, cNamespace*& scope, cTypeDef*& type);
    cTypeDef* ResolveType(const std::string& path) const;
    static std::string TypeText(const cSyntaxNode* node);
    bool EvaluateConstant(const cSyntaxNode& node, cTypeDef* type, u32& bits, bool negated = false);
    u32 GetVariableValue(const cVariable& variable) const;

    cScript& m_script;
    cCompileMessages& m_messages;
    std::string m_sourceName;
    cCodeTree* m_tree = nullptr;

    std::vector<cNamespace*> m_namespaces;   // namespaces, classes, functions, local scopes
    std::vector<cTypeDef*> m_classes;
    std::vector<sFunction> m_functions;
    std::vector<cNamespace*> m_localScopes;
    // References stand for the place they were bound to (a variable node).
    std::map<const cVariable*, const sCodeNode*> m_aliases;
    // Classes known to hold (or not) a host class with a constructor.
    std::map<const cTypeDef*, bool> m_holdsConstructor;
    u16 m_flags = 0;
    int m_loops = 0;
    bool m_fromTop = false;   // the scope path started with "::"
};

} // namespace quorbel::script
