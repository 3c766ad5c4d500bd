#pragma once

#include <string>
#include <vector>

#include "core/parser.h"
#include "core/types.h"

namespace quorbel::script {

class cNamespace;
class cTypeDef;
class cFuncDef;

// A parsed type declaration: [ "const" ] path [ "&" ].
struct sTypeDecl
{
    cTypeDef* type = nullptr;   // null when the path names no type
    bool isConst = false;
    bool isReference = false;
    std::string name;           // the type's text as written (the path)
};

// Reads the host's declaration strings: paths joined by "::", type
// declarations and argument lists, relative to one namespace.
class cStringParser
{
public:
    explicit cStringParser(cNamespace* scope);

    cNamespace* GetScope() const { return m_scope; }

    // Walks a path from the scope (the first name may be found in a parent
    // namespace); returns the namespace the last name is declared in, and
    // that name. Throws when a step names no namespace or class.
    cNamespace* ParseNamespace(const std::string& path, std::string& name);
    // The same, creating missing namespaces in the scope (never in parents).
    cNamespace* CreateNamespace(const std::string& path, std::string& name);

    // Throws on malformed text; a type that is not found leaves type null.
    sTypeDecl ParseType(const std::string& text);
    // An empty list or type declarations separated by ","; throws
    // "cStringParser::ParseArguments : '%s' isn't a valid type".
    std::vector<sTypeDecl> ParseArgumentTypes(const std::string& text);
    // Creates the arguments "arg0", "arg1", ... of a function definition.
    void AddArguments(const std::vector<sTypeDecl>& arguments, cFuncDef* function);
    void ParseArguments(const std::string& text, cFuncDef* function);

private:
    std::vector<std::string> Tokenize(const std::string& text);
    cNamespace* Walk(const std::string& path, std::string& name, bool create);
    sTypeDecl ParseTypeTokens(const std::vector<std::string>& tokens, std::size_t& index);

    cNamespace* m_scope;
    cParser m_parser;
};

} // namespace quorbel::script
