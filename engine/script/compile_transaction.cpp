/*
 * Takes a snapshot of a script before a compile and can undo that compile. The constructor records
 * the code length, the used script memory and, for each namespace recursively, the names of its
 * variables, types and functions plus its operator count. Rollback cuts code and memory back to
 * those marks and removes every name added since. Names that existed before are left in place with
 * whatever they hold now.
 */
#include "script/compile_transaction.h"

#include <cstring>
#include <vector>

#include "script/namespace.h"
#include "script/script.h"

namespace quorbel::script {

namespace {

// Returns each key of the map that is missing from the recorded set, that is, each entry added
// since the snapshot.
template <class Map>
std::vector<std::string> NamesAddedTo(const Map& map, const std::set<std::string>& before)
{
    std::vector<std::string> added;
    for (const auto& entry : map)
        if (!before.count(entry.first))
            added.push_back(entry.first);
    return added;
}

} // namespace

cCompileTransaction::cCompileTransaction(cScript& script)
    : m_script(script), m_codeSize(script.GetCode().size()), m_memoryUsed(script.GetMemory().used)
{
    Record(script.GetNamespace(), m_names);
}

cCompileTransaction::~cCompileTransaction() = default;

void cCompileTransaction::Record(const cNamespace& scope, sScopeNames& names)
{
    for (const auto& entry : scope.GetVariables())
        names.variables.insert(entry.first);
    for (const auto& entry : scope.GetTypes())
        names.types.insert(entry.first);
    for (const auto& entry : scope.GetFunctionDefs())
        names.functions.insert(entry.first);
    // Operators are recorded only as a count, so Restore removes just those appended after the
    // mark.
    names.operators = scope.GetOperators().size();
    for (const auto& entry : scope.GetNamespaces()) {
        auto child = std::make_unique<sScopeNames>();
        Record(*entry.second, *child);
        names.children.emplace(entry.first, std::move(child));
    }
}

void cCompileTransaction::Restore(cNamespace& scope, const sScopeNames& names)
{
    for (const std::string& name : NamesAddedTo(scope.GetVariables(), names.variables))
        scope.RemoveVariable(name);
    for (const std::string& name : NamesAddedTo(scope.GetFunctionDefs(), names.functions))
        scope.RemoveFunctionDef(name);
    for (const std::string& name : NamesAddedTo(scope.GetTypes(), names.types))
        scope.RemoveType(name);
    scope.TruncateOperators(names.operators);
    // Added namespaces are gathered first and removed after the loop, so the namespace map is not
    // changed while it is being iterated.
    std::vector<std::string> added;
    for (const auto& entry : scope.GetNamespaces()) {
        // Namespaces that existed before are restored recursively; new ones are dropped whole.
        auto kept = names.children.find(entry.first);
        if (kept == names.children.end())
            added.push_back(entry.first);
        else
            Restore(*entry.second, *kept->second);
    }
    for (const std::string& name : added)
        scope.RemoveNamespace(name);
}

void cCompileTransaction::Rollback()
{
    m_script.GetCode().resize(m_codeSize);
    sSlotBlock& memory = m_script.GetMemory();
    // Only memory past the old mark is zeroed, so slots freed by the rollback read as zero when
    // they are used again.
    if (memory.used > m_memoryUsed)
        std::memset(memory.data + m_memoryUsed, 0, memory.used - m_memoryUsed);
    memory.used = m_memoryUsed;
    Restore(m_script.GetNamespace(), m_names);
}

} // namespace quorbel::script
