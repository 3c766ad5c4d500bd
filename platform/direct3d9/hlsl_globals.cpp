#include "hlsl_globals.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace quorbel::d3d {
namespace {

struct sToken
{
    std::string_view text;
    size_t offset = 0;
    bool number = false;
};

bool IsIdentifierStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Identifiers, numbers and single punctuation characters; comments,
// preprocessor lines and strings are left out.
std::vector<sToken> Tokenise(std::string_view s)
{
    std::vector<sToken> tokens;
    bool lineStart = true;
    size_t i = 0;
    while (i < s.size())
    {
        const char c = s[i];
        if (c == '\n')
        {
            lineStart = true;
            ++i;
        }
        else if (std::isspace(static_cast<unsigned char>(c)))
        {
            ++i;
        }
        else if (c == '/' && i + 1 < s.size() && s[i + 1] == '/')
        {
            i = s.find('\n', i);
            i = i == std::string_view::npos ? s.size() : i;
        }
        else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*')
        {
            const size_t end = s.find("*/", i + 2);
            i = end == std::string_view::npos ? s.size() : end + 2;
        }
        else if (c == '#' && lineStart)
        {
            // A directive, with its continued lines.
            while (i < s.size() && s[i] != '\n')
                i += (s[i] == '\\' && i + 1 < s.size()) ? 2 : 1;
        }
        else if (c == '"')
        {
            for (++i; i < s.size() && s[i] != '"' && s[i] != '\n'; ++i)
                if (s[i] == '\\')
                    ++i;
            ++i;
            lineStart = false;
        }
        else
        {
            const size_t start = i;
            bool number = false;
            if (IsIdentifierStart(c))
            {
                while (i < s.size() && IsIdentifierChar(s[i]))
                    ++i;
            }
            else if (std::isdigit(static_cast<unsigned char>(c)) ||
                     (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))))
            {
                number = true;
                while (i < s.size() && (IsIdentifierChar(s[i]) || s[i] == '.' ||
                                        ((s[i] == '+' || s[i] == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E') &&
                                         !(s[start] == '0' && start + 1 < s.size() &&
                                           (s[start + 1] == 'x' || s[start + 1] == 'X')))))
                    ++i;
            }
            else
            {
                ++i;
            }
            tokens.push_back({s.substr(start, i - start), start, number});
            lineStart = false;
        }
    }
    return tokens;
}

// Index of the token that closes the bracket at `open`, or tokens.size().
size_t Matching(const std::vector<sToken>& tokens, size_t open)
{
    const char opening = tokens[open].text[0];
    const char closing = opening == '(' ? ')' : opening == '[' ? ']' : opening == '<' ? '>' : '}';
    int depth = 0;
    for (size_t i = open; i < tokens.size(); ++i)
    {
        if (tokens[i].text.size() != 1)
            continue;
        if (tokens[i].text[0] == opening)
            ++depth;
        else if (tokens[i].text[0] == closing && --depth == 0)
            return i;
    }
    return tokens.size();
}

bool Is(const sToken& token, std::string_view text)
{
    return token.text == text;
}

bool IsOpening(const sToken& token)
{
    return Is(token, "(") || Is(token, "[") || Is(token, "{");
}

// The numeric base type named by a type token ("int3", "bool", "float4x4",
// "half2"); false for anything else (samplers, textures, structs).
bool NumericType(std::string_view type, eHlslBaseType& base, size_t& stem)
{
    static constexpr std::pair<std::string_view, eHlslBaseType> kStems[] = {
        {"float", eHlslBaseType::Float}, {"half", eHlslBaseType::Float}, {"double", eHlslBaseType::Float},
        {"min16float", eHlslBaseType::Float}, {"int", eHlslBaseType::Int}, {"uint", eHlslBaseType::Int},
        {"dword", eHlslBaseType::Int}, {"bool", eHlslBaseType::Bool}};
    for (const auto& [name, kind] : kStems)
    {
        if (type.substr(0, name.size()) != name)
            continue;
        const std::string_view shape = type.substr(name.size());
        const bool valid = shape.empty() || (shape.size() == 1 && shape[0] >= '1' && shape[0] <= '4') ||
                           (shape.size() == 3 && shape[0] >= '1' && shape[0] <= '4' && shape[1] == 'x' &&
                            shape[2] >= '1' && shape[2] <= '4');
        if (valid)
        {
            base = kind;
            stem = name.size();
            return true;
        }
    }
    return false;
}

float ParseNumber(std::string_view text)
{
    std::string digits(text);
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        return static_cast<float>(std::strtoull(digits.c_str(), nullptr, 16));
    while (!digits.empty() && std::strchr("fFhHlLuU", digits.back()))
        digits.pop_back();
    return std::strtof(digits.c_str(), nullptr);
}

// The values of an initialiser made of literals, braces and constructors.
class cInitialiserReader
{
public:
    cInitialiserReader(const std::vector<sToken>& tokens, size_t end) : m_tokens(tokens), m_end(end) {}

    bool Read(size_t& at, std::vector<float>& values)
    {
        if (at >= m_end)
            return false;
        const sToken& token = m_tokens[at];
        if (Is(token, "-") || Is(token, "+"))
        {
            const size_t first = values.size();
            ++at;
            if (!Read(at, values))
                return false;
            if (Is(token, "-"))
                for (size_t i = first; i < values.size(); ++i)
                    values[i] = -values[i];
            return true;
        }
        if (token.number)
        {
            values.push_back(ParseNumber(token.text));
            ++at;
            return true;
        }
        if (Is(token, "true") || Is(token, "false"))
        {
            values.push_back(Is(token, "true") ? 1.0f : 0.0f);
            ++at;
            return true;
        }
        eHlslBaseType base;
        size_t stem = 0;
        if (Is(token, "{"))
            return List(at, "}", values);
        if (Is(token, "("))
            return List(at, ")", values);
        if (NumericType(token.text, base, stem) && at + 1 < m_end && Is(m_tokens[at + 1], "("))
        {
            ++at;
            return List(at, ")", values);
        }
        return false;
    }

private:
    // A comma-separated list from the opening token at `at` to `closing`.
    bool List(size_t& at, std::string_view closing, std::vector<float>& values)
    {
        ++at;
        while (at < m_end && !Is(m_tokens[at], closing))
        {
            if (!Read(at, values))
                return false;
            if (at < m_end && Is(m_tokens[at], ","))
                ++at;
            else if (at < m_end && !Is(m_tokens[at], closing))
                return false;
        }
        if (at >= m_end)
            return false;
        ++at;
        return true;
    }

    const std::vector<sToken>& m_tokens;
    size_t m_end;
};

// One uniform declaration statement: its type token and declarators.
struct sDeclaration
{
    size_t typeToken = 0;
    eHlslBaseType baseType = eHlslBaseType::Float;
    std::vector<sHlslGlobal> globals;
};

// Reads the statement [begin, end) as a uniform declaration; false when it
// is none (static or const, or not of a numeric type).
bool ReadDeclaration(const std::vector<sToken>& tokens, size_t begin, size_t end, sDeclaration& out)
{
    static constexpr std::string_view kModifiers[] = {"uniform", "extern", "shared", "volatile", "row_major",
                                                      "column_major", "precise", "nointerpolation"};
    size_t at = begin;
    for (; at < end; ++at)
    {
        if (Is(tokens[at], "static") || Is(tokens[at], "const"))
            return false;
        if (std::find(std::begin(kModifiers), std::end(kModifiers), tokens[at].text) == std::end(kModifiers))
            break;
    }
    size_t stem = 0;
    if (at >= end || !NumericType(tokens[at].text, out.baseType, stem))
        return false;
    out.typeToken = at++;
    while (at < end)
    {
        if (!IsIdentifierStart(tokens[at].text[0]))
            return !out.globals.empty();
        sHlslGlobal global;
        global.name = std::string(tokens[at].text);
        global.baseType = out.baseType;
        ++at;
        // Array size, semantic or register, annotations: up to '=', ',' or the end.
        while (at < end && !Is(tokens[at], "=") && !Is(tokens[at], ","))
            at = (IsOpening(tokens[at]) || Is(tokens[at], "<")) ? Matching(tokens, at) + 1 : at + 1;
        if (at < end && Is(tokens[at], "="))
        {
            size_t valueEnd = ++at;
            while (valueEnd < end && !Is(tokens[valueEnd], ","))
                valueEnd = IsOpening(tokens[valueEnd]) ? Matching(tokens, valueEnd) + 1 : valueEnd + 1;
            valueEnd = std::min(valueEnd, end);
            cInitialiserReader reader(tokens, valueEnd);
            size_t read = at;
            if (!reader.Read(read, global.initialiser) || read != valueEnd)
                global.initialiser.clear();
            for (float& value : global.initialiser)
            {
                if (out.baseType == eHlslBaseType::Int)
                    value = std::trunc(value);
                else if (out.baseType == eHlslBaseType::Bool)
                    value = value != 0.0f ? 1.0f : 0.0f;
            }
            at = valueEnd;
        }
        out.globals.push_back(std::move(global));
        if (at < end && Is(tokens[at], ","))
            ++at;
    }
    return true;
}

// Every uniform declaration of the program, in order.
std::vector<sDeclaration> ReadDeclarations(const std::vector<sToken>& tokens)
{
    std::vector<sDeclaration> declarations;
    size_t begin = 0;
    while (begin < tokens.size())
    {
        bool assigned = false, called = false;
        size_t at = begin;
        for (; at < tokens.size(); ++at)
        {
            const sToken& token = tokens[at];
            if (Is(token, ";"))
                break;
            if (Is(token, "="))
                assigned = true;
            if (Is(token, "{") && !assigned)
                break;
            if (Is(token, "(") && !assigned)
                called = true;
            if (IsOpening(token))
                at = Matching(tokens, at);
        }
        if (at < tokens.size() && Is(tokens[at], "{"))
        {
            // A function or struct body (and a struct's declarators up to ';').
            at = Matching(tokens, at);
            if (Is(tokens[begin], "struct") || Is(tokens[begin], "typedef"))
                while (at < tokens.size() && !Is(tokens[at], ";"))
                    ++at;
        }
        else if (!called)
        {
            sDeclaration declaration;
            if (ReadDeclaration(tokens, begin, std::min(at, tokens.size()), declaration))
                declarations.push_back(std::move(declaration));
        }
        begin = at + 1;
    }
    return declarations;
}

} // namespace

std::vector<sHlslGlobal> ReadHlslGlobals(std::string_view source)
{
    std::vector<sHlslGlobal> globals;
    for (auto& declaration : ReadDeclarations(Tokenise(source)))
        for (auto& global : declaration.globals)
            globals.push_back(std::move(global));
    return globals;
}

std::string FloatUniformTypes(std::string_view source)
{
    const std::vector<sToken> tokens = Tokenise(source);
    std::string result(source);
    const std::vector<sDeclaration> declarations = ReadDeclarations(tokens);
    for (auto it = declarations.rbegin(); it != declarations.rend(); ++it)
    {
        if (it->baseType == eHlslBaseType::Float)
            continue;
        const sToken& type = tokens[it->typeToken];
        eHlslBaseType base;
        size_t stem = 0;
        NumericType(type.text, base, stem);
        result.replace(type.offset, stem, "float");
    }
    return result;
}

} // namespace quorbel::d3d
