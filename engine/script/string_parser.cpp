/*
 * Resolves the host's declaration strings against a namespace tree. Text is split into tokens by
 * the core tokenizer, and the tokens are read as "::"-joined paths. Walk steps through namespaces,
 * using a class's member namespace where no namespace matches, and either throws on a missing step
 * or creates it. Type declarations resolve their path through ParseNamespace and look up the last
 * name with parent search. Argument lists repeat this for each ","-separated entry, and
 * AddArguments turns each result into an argument variable of a function.
 */
#include "script/string_parser.h"

#include <cctype>

#include "core/exception.h"
#include "script/func_def.h"
#include "script/namespace.h"
#include "script/type_def.h"
#include "script/variable.h"

namespace quorbel::script {

namespace {

bool IsName(const std::string& text)
{
    if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_'))
        return false;
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

// The path tokens from index: name { "::" name }.
std::string ReadPath(const std::vector<std::string>& tokens, std::size_t& index)
{
    // Takes one token, then continues only while "::" follows it. A trailing "::" is kept: tokens
    // "a", "::" give "a::" with index 2.
    std::string path;
    while (index < tokens.size()) {
        path += tokens[index++];
        if (index < tokens.size() && tokens[index] == "::")
            path += tokens[index++];
        else
            break;
    }
    return path;
}

} // namespace

cStringParser::cStringParser(cNamespace* scope) : m_scope(scope)
{
    // Lists the separators that the paths, references and argument lists are split on.
    m_parser.AddDelimiter(":: , &");
}

std::vector<std::string> cStringParser::Tokenize(const std::string& text)
{
    std::vector<std::string> tokens;
    m_parser.SetSource(text, "declaration");
    while (!m_parser.IsEnd()) {
        tokens.push_back(m_parser.GetCurrentToken().text);
        m_parser.NextToken();
    }
    return tokens;
}

cNamespace* cStringParser::Walk(const std::string& path, std::string& name, bool create)
{
    const std::vector<std::string> tokens = Tokenize(path);
    cNamespace* current = m_scope;
    // Names sit at even indices and "::" at odd ones. For "a::b::c" the tokens are a, ::, b, ::,
    // c, so the loop descends into a and b and returns b's namespace with name "c".
    for (std::size_t i = 0;; i += 2) {
        if (i >= tokens.size() || !IsName(tokens[i]))
            ThrowException("cStringParser::ParseNamespace : invalid name in '%s'", path.c_str());
        name = tokens[i];
        if (i + 1 == tokens.size())
            return current;
        if (tokens[i + 1] != "::")
            ThrowException("cStringParser::ParseNamespace : unexpected '%s' in '%s'", tokens[i + 1].c_str(),
                           path.c_str());
        // Only the first step may be found in a parent namespace, and not when creating, so
        // created namespaces always hang below the scope.
        const bool searchParents = !create && i == 0;
        cNamespace* next = current->FindNamespace(name, searchParents);
        if (!next) {
            // A class name also serves as a step through its members. When creating, a found class
            // still wins over adding a namespace.
            if (cTypeDef* type = current->FindType(name, searchParents))
                next = &type->GetMembers();
        }
        if (!next && create)
            next = current->AddNamespace(name);
        if (!next)
            ThrowException("cStringParser::ParseNamespace : '%s' isn't a member of '%s'", name.c_str(),
                           current->GetName().c_str());
        current = next;
    }
}

cNamespace* cStringParser::ParseNamespace(const std::string& path, std::string& name)
{
    return Walk(path, name, false);
}

cNamespace* cStringParser::CreateNamespace(const std::string& path, std::string& name)
{
    return Walk(path, name, true);
}

sTypeDecl cStringParser::ParseTypeTokens(const std::vector<std::string>& tokens, std::size_t& index)
{
    sTypeDecl decl;
    if (index < tokens.size() && tokens[index] == "const") {
        decl.isConst = true;
        ++index;
    }
    decl.name = ReadPath(tokens, index);
    if (index < tokens.size() && tokens[index] == "&") {
        decl.isReference = true;
        ++index;
    }
    // Empty text, or only "const", gives a declaration with no name and no type, which ParseType
    // accepts.
    if (decl.name.empty())
        return decl;
    std::string last;
    cNamespace* scope = ParseNamespace(decl.name, last);
    // A missing final name leaves type null, while a missing earlier step throws from
    // ParseNamespace.
    decl.type = scope->FindType(last, true);
    return decl;
}

sTypeDecl cStringParser::ParseType(const std::string& text)
{
    const std::vector<std::string> tokens = Tokenize(text);
    std::size_t index = 0;
    sTypeDecl decl = ParseTypeTokens(tokens, index);
    // Leftover tokens are an error, e.g. "int x" stops with index at "x".
    if (index < tokens.size())
        ThrowException("cStringParser::ParseType : unexpected '%s' in '%s'", tokens[index].c_str(), text.c_str());
    return decl;
}

std::vector<sTypeDecl> cStringParser::ParseArgumentTypes(const std::string& text)
{
    const std::vector<std::string> tokens = Tokenize(text);
    std::vector<sTypeDecl> arguments;
    std::size_t index = 0;
    while (index < tokens.size()) {
        sTypeDecl decl = ParseTypeTokens(tokens, index);
        // Unlike ParseType, an unresolved type is an error here. Empty text yields an empty list.
        if (!decl.type)
            ThrowException("cStringParser::ParseArguments : '%s' isn't a valid type", decl.name.c_str());
        arguments.push_back(decl);
        if (index == tokens.size())
            break;
        // A trailing ",", as in "int,", is rejected because index + 1 reaches the end.
        if (tokens[index] != "," || index + 1 == tokens.size())
            ThrowException("cStringParser::ParseArguments : unexpected '%s' in '%s'", tokens[index].c_str(),
                           text.c_str());
        ++index;
    }
    return arguments;
}

void cStringParser::AddArguments(const std::vector<sTypeDecl>& arguments, cFuncDef* function)
{
    if (!function)
        ThrowException("cStringParser::ParseArguments : NULL pointer to function");
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const sTypeDecl& decl = arguments[i];
        u16 flags = VAR_FLAG_ARGUMENT;
        if (decl.isReference)
            flags |= VAR_FLAG_REFERENCE;
        if (decl.isConst)
            flags |= VAR_FLAG_CONST;
        // Arguments are named by position, e.g. the third is "arg2".
        const std::string name = "arg" + std::to_string(i);
        cVariable* argument = function->GetNamespace().AllocateVariable(decl.type, name, flags);
        function->AddLocal(argument);
    }
}

void cStringParser::ParseArguments(const std::string& text, cFuncDef* function)
{
    AddArguments(ParseArgumentTypes(text), function);
}

} // namespace quorbel::script
