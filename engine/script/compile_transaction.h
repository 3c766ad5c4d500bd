#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "core/types.h"

namespace quorbel::script {

class cNamespace;
class cScript;

// Records what a script holds before a compile so that a failed compile
// can be undone: instructions and script memory past the recorded ends,
// and every variable, type, function, namespace and operator added to the
// script's namespaces since, are removed by Rollback.
class cCompileTransaction
{
public:
    explicit cCompileTransaction(cScript& script);
    ~cCompileTransaction();
    cCompileTransaction(const cCompileTransaction&) = delete;
    cCompileTransaction& operator=(const cCompileTransaction&) = delete;

    void Rollback();

private:
    struct sScopeNames
    {
        std::set<std::string> variables;
        std::set<std::string> types;
        std::set<std::string> functions;
        std::map<std::string, std::unique_ptr<sScopeNames>> children;
        size_t operators = 0;
    };

    static void Record(const cNamespace& scope, sScopeNames& names);
    static void Restore(cNamespace& scope, const sScopeNames& names);

    cScript& m_script;
    size_t m_codeSize;
    u32 m_memoryUsed;
    sScopeNames m_names;
};

} // namespace quorbel::script
