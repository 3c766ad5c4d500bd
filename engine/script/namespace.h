#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/types.h"

namespace quorbel::script {

class cTypeDef;
class cVariable;
class cFuncDef;
class cOperator;

// A scope: variables, types, function definitions, operators and child
// namespaces by name. It owns all of them except the built-in types.
class cNamespace
{
public:
    // A namespace without parent and without name is named "global".
    explicit cNamespace(cNamespace* parent, const std::string& name = std::string());
    ~cNamespace();
    cNamespace(const cNamespace&) = delete;
    cNamespace& operator=(const cNamespace&) = delete;

    cNamespace* GetParent() const { return m_parent; }
    const std::string& GetName() const { return m_name; }
    // Names from below the root down to this one joined by "::".
    std::string GetPath() const;

    cVariable* FindVariable(const std::string& name, bool searchParents) const;
    cTypeDef* FindType(const std::string& name, bool searchParents) const;
    cNamespace* FindNamespace(const std::string& name, bool searchParents) const;
    cFuncDef* FindFunctionDef(const std::string& name, bool searchParents) const;

    // Adds a type under its name unless one of that name is here; the
    // namespace owns an added type that is not built in. Throws on null.
    bool AddType(cTypeDef* type);
    // A new type with the next id; null if the name is taken here.
    cTypeDef* CreateType(const std::string& name, u32 size, u8 flags);

    // A new variable (flag 0x10 when data is given); null if the name is
    // taken here, since compiled code may hold the old one's storage.
    // Throws on a null type.
    cVariable* AllocateVariable(cTypeDef* type, const std::string& name, u16 flags, void* data = nullptr);

    // Appends an operator unless an equal one is here; owns it either way.
    bool AddOperator(std::unique_ptr<cOperator> op);
    cOperator* FindOperator(const std::string& name, bool unary, const cTypeDef* result,
                            const cTypeDef* left, const cTypeDef* right, bool searchParents) const;
    const std::vector<std::unique_ptr<cOperator>>& GetOperators() const { return m_operators; }

    // The child of that name, created when absent.
    cNamespace* AddNamespace(const std::string& name);
    // A new function definition; null if the name is taken here.
    cFuncDef* AllocateFunctionDef(const std::string& name, cTypeDef* returnType, bool returnsReference);

    // Removal by name, to undo a failed compile; false when absent. A
    // removed type is destroyed unless it is built in.
    bool RemoveVariable(const std::string& name);
    bool RemoveType(const std::string& name);
    bool RemoveFunctionDef(const std::string& name);
    bool RemoveNamespace(const std::string& name);
    // Drops the operators after the first count.
    void TruncateOperators(size_t count);

    const std::map<std::string, std::unique_ptr<cFuncDef>>& GetFunctionDefs() const { return m_functions; }
    const std::map<std::string, std::unique_ptr<cVariable>>& GetVariables() const { return m_variables; }
    const std::map<std::string, cTypeDef*>& GetTypes() const { return m_types; }
    const std::map<std::string, std::unique_ptr<cNamespace>>& GetNamespaces() const { return m_namespaces; }

    // Logs "| " and the line of every variable, then those of the children.
    void PrintVariables() const;
    // Logs one variable: const mark, type, reference mark, path, name,
    // value and type size. Throws on null.
    void PrintVariableInfo(const cVariable* variable) const;
    // The line PrintVariableInfo logs, without the log.
    std::string FormatVariableInfo(const cVariable* variable) const;

private:
    // The entry of that name in one of the maps, here or up the parents.
    template <class Map>
    auto FindInChain(Map cNamespace::*map, const std::string& name, bool searchParents) const;

    cNamespace* m_parent;
    std::string m_name;
    std::vector<std::unique_ptr<cOperator>> m_operators;
    std::map<std::string, std::unique_ptr<cVariable>> m_variables;
    std::map<std::string, cTypeDef*> m_types;
    std::map<std::string, std::unique_ptr<cFuncDef>> m_functions;
    std::map<std::string, std::unique_ptr<cNamespace>> m_namespaces;
};

} // namespace quorbel::script
