/*
 * Reads the uniform globals of HLSL text without a full parse. Tokenise turns the text into
 * identifier, number and punctuation tokens with byte offsets. cDeclarationReader walks those
 * tokens one statement at a time, jumping over bracketed groups and bodies with Matching, and
 * keeps statements that declare a numeric type without static or const. cInitialiserReader turns
 * literal initialisers into floats. ReadHlslGlobals returns names, base types and defaults.
 * FloatUniformTypes runs the same reader without values and rewrites int and bool type stems as
 * "float", copying every other byte unchanged.
 */
#include "hlsl_globals.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace quorbel::d3d {
namespace {

// text views the source, so the source must outlive the tokens. offset is the byte position of the
// first character, used for line numbers and for splicing. number marks a numeric literal.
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
    // Only a newline sets this; spaces and block comments leave it alone, so an indented '#' still
    // starts a directive.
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
            // Stops on the newline without consuming it, so the next pass sets lineStart.
            i = s.find('\n', i);
            i = i == std::string_view::npos ? s.size() : i;
        }
        else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*')
        {
            const size_t end = s.find("*/", i + 2);
            // An unclosed block comment swallows the rest of the text.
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
            // A backslash skips the character after it, so an escaped quote does not end the
            // string.
            for (++i; i < s.size() && s[i] != '"' && s[i] != '\n'; ++i)
                if (s[i] == '\\')
                    ++i;
            // Steps over the closing quote.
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
                // Takes identifier characters, dots, and a sign right after e or E unless the
                // literal starts with 0x. So "1.5e-3f" is one token, while "0x1E-2" stops before
                // '-'.
                while (i < s.size() && (IsIdentifierChar(s[i]) || s[i] == '.' ||
                                        ((s[i] == '+' || s[i] == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E') &&
                                         !(s[start] == '0' && start + 1 < s.size() &&
                                           (s[start + 1] == 'x' || s[start + 1] == 'X')))))
                    ++i;
            }
            else
            {
                // Any other character is a one-character token, so "<<" becomes two tokens.
                ++i;
            }
            tokens.push_back({s.substr(start, i - start), start, number});
            lineStart = false;
        }
    }
    return tokens;
}

// Index of the token before `end` that closes the bracket at `open`, or end.
size_t Matching(const std::vector<sToken>& tokens, size_t open, size_t end)
{
    const char opening = tokens[open].text[0];
    // Any opening other than '(', '[' or '<' is paired with '}', so callers pass only those four.
    const char closing = opening == '(' ? ')' : opening == '[' ? ']' : opening == '<' ? '>' : '}';
    // Only one-character tokens count. The opening token itself takes depth to 1. For "( a ( b )
    // )" starting at 0 the result is 5. Unbalanced input gives end, which callers treat as the
    // statement's end.
    int depth = 0;
    for (size_t i = open; i < end; ++i)
    {
        if (tokens[i].text.size() != 1)
            continue;
        if (tokens[i].text[0] == opening)
            ++depth;
        else if (tokens[i].text[0] == closing && --depth == 0)
            return i;
    }
    return end;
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
    // Stems are tried in order. The rest of the token must be empty, one digit 1-4, or NxM with
    // both digits 1-4. "float4x4" gives stem 5, "uint2" gives stem 4, and "float5" is rejected.
    // stem is the number of characters FloatUniformTypes replaces.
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
    // Hex literals are read as unsigned integers in base 16, so "0x10" gives 16.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        return static_cast<float>(std::strtoull(digits.c_str(), nullptr, 16));
    // Drops type suffixes before strtof, so "2.5f" gives 2.5 and "10u" gives 10.
    while (!digits.empty() && std::strchr("fFhHlLuU", digits.back()))
        digits.pop_back();
    return std::strtof(digits.c_str(), nullptr);
}

// The values of an initialiser made of literals, braces and constructors.
// Nesting (a bracket, a constructor or a sign inside another) deeper than
// kMaxHlslNesting levels stops the reading at the token that goes too deep.
class cInitialiserReader
{
public:
    cInitialiserReader(const std::vector<sToken>& tokens, size_t end) : m_tokens(tokens), m_end(end) {}

    bool Read(size_t& at, std::vector<float>& values) { return Value(at, values, 0); }

    // The token at which the nesting went too deep, or npos.
    size_t TooDeepAt() const { return m_tooDeepAt; }

private:
    // Each value read appends zero or more floats to values and advances at past its tokens. false
    // leaves at wherever the reading stopped.
    bool Value(size_t& at, std::vector<float>& values, size_t depth)
    {
        if (at >= m_end)
            return false;
        // The first token that goes too deep is recorded. The failure then unwinds every level, so
        // no later token overwrites it.
        if (depth >= kMaxHlslNesting)
        {
            m_tooDeepAt = at;
            return false;
        }
        const sToken& token = m_tokens[at];
        // The operand is read one level deeper, then every value it appended is negated. So
        // "-float2(1, 2)" gives -1, -2, and "--1" gives 1.
        if (Is(token, "-") || Is(token, "+"))
        {
            const size_t first = values.size();
            ++at;
            if (!Value(at, values, depth + 1))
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
        // Lists pass depth + 1 to their elements, so "{{1}}" reads the 1 at depth 2.
        if (Is(token, "{"))
            return List(at, "}", values, depth);
        if (Is(token, "("))
            return List(at, ")", values, depth);
        // A numeric type token followed by '(' is a constructor. Its argument list is read like a
        // parenthesised list, so "float2(1, -2)" gives 1, -2. Identifiers, operators and other
        // calls fail.
        if (NumericType(token.text, base, stem) && at + 1 < m_end && Is(m_tokens[at + 1], "("))
        {
            ++at;
            return List(at, ")", values, depth);
        }
        return false;
    }

    // A comma-separated list from the opening token at `at` to `closing`.
    bool List(size_t& at, std::string_view closing, std::vector<float>& values, size_t depth)
    {
        // Steps over the opening token. "{}" succeeds with no values, and a trailing comma before
        // the closer is accepted.
        ++at;
        while (at < m_end && !Is(m_tokens[at], closing))
        {
            if (!Value(at, values, depth + 1))
                return false;
            if (at < m_end && Is(m_tokens[at], ","))
                ++at;
            else if (at < m_end && !Is(m_tokens[at], closing))
                return false;
        }
        // Running out of tokens before the closer fails the whole initialiser.
        if (at >= m_end)
            return false;
        ++at;
        return true;
    }

    const std::vector<sToken>& m_tokens;
    size_t m_end;
    size_t m_tooDeepAt = std::string_view::npos;
};

// One uniform declaration statement: its type token and declarators.
struct sDeclaration
{
    // Index of the type name token. FloatUniformTypes uses its offset to splice the text. baseType
    // is shared by every declarator of the statement.
    size_t typeToken = 0;
    eHlslBaseType baseType = eHlslBaseType::Float;
    std::vector<sHlslGlobal> globals;
};

// Reads the uniform declarations of a program's tokens, each token looked at
// a bounded number of times. With values, the initialisers are read too, and
// one nested too deep ends the reading.
class cDeclarationReader
{
public:
    cDeclarationReader(const std::vector<sToken>& tokens, bool values) : m_tokens(tokens), m_values(values) {}

    // Every uniform declaration of the program, in order.
    std::vector<sDeclaration> ReadAll()
    {
        std::vector<sDeclaration> declarations;
        const size_t count = m_tokens.size();
        size_t begin = 0;
        // An initialiser found too deep ends the scan; the error discards all declarations anyway.
        while (begin < count && m_tooDeepAt == std::string_view::npos)
        {
            // A statement runs to ';' or to a '{' that comes before any '='. A '(' before '='
            // marks a function or prototype, which is not read.
            bool assigned = false, called = false;
            size_t at = begin;
            for (; at < count; ++at)
            {
                const sToken& token = m_tokens[at];
                if (Is(token, ";"))
                    break;
                if (Is(token, "="))
                    assigned = true;
                if (Is(token, "{") && !assigned)
                    break;
                if (Is(token, "(") && !assigned)
                    called = true;
                // Bracketed groups are jumped over whole, so a ';' or '{' inside them neither ends
                // the statement nor is scanned again.
                if (IsOpening(token))
                    at = Matching(m_tokens, at, count);
            }
            // A body before '=' (function, struct, buffer) is skipped unread. For struct and
            // typedef the declarators after '}' are skipped too, up to ';'.
            if (at < count && Is(m_tokens[at], "{"))
            {
                // A function or struct body (and a struct's declarators up to ';').
                at = Matching(m_tokens, at, count);
                if (Is(m_tokens[begin], "struct") || Is(m_tokens[begin], "typedef"))
                    while (at < count && !Is(m_tokens[at], ";"))
                        ++at;
            }
            else if (!called)
            {
                sDeclaration declaration;
                // at equals count when the last statement has no ';'.
                if (ReadDeclaration(begin, std::min(at, count), declaration))
                    declarations.push_back(std::move(declaration));
            }
            // After the final statement begin passes count and the loop ends.
            begin = at + 1;
        }
        return declarations;
    }

    // The token of the initialiser nested too deep, or npos.
    size_t TooDeepAt() const { return m_tooDeepAt; }

private:
    // Reads the statement [begin, end) as a uniform declaration; false when
    // it is none (static or const, or not of a numeric type).
    bool ReadDeclaration(size_t begin, size_t end, sDeclaration& out)
    {
        // Leading modifiers are skipped. static or const anywhere among them makes the statement
        // no uniform.
        static constexpr std::string_view kModifiers[] = {"uniform", "extern", "shared", "volatile", "row_major",
                                                          "column_major", "precise", "nointerpolation"};
        size_t at = begin;
        for (; at < end; ++at)
        {
            if (Is(m_tokens[at], "static") || Is(m_tokens[at], "const"))
                return false;
            if (std::find(std::begin(kModifiers), std::end(kModifiers), m_tokens[at].text) == std::end(kModifiers))
                break;
        }
        size_t stem = 0;
        // The first non-modifier token must be a numeric type, so samplers, textures and
        // struct-typed globals are left out.
        if (at >= end || !NumericType(m_tokens[at].text, out.baseType, stem))
            return false;
        out.typeToken = at++;
        while (at < end)
        {
            // A declarator must start with an identifier. If the first one does not, the statement
            // is rejected; after at least one is read, reading stops and keeps the ones already
            // read.
            if (!IsIdentifierStart(m_tokens[at].text[0]))
                return !out.globals.empty();
            sHlslGlobal global;
            global.name = std::string(m_tokens[at].text);
            global.baseType = out.baseType;
            ++at;
            // Array size, semantic or register, annotations: up to '=', ',' or the end.
            while (at < end && !Is(m_tokens[at], "=") && !Is(m_tokens[at], ","))
                at = (IsOpening(m_tokens[at]) || Is(m_tokens[at], "<")) ? Matching(m_tokens, at, end) + 1 : at + 1;
            // For "uniform int a = 1, b[2] : register(c4);" this yields a (Int, {1}) and b (Int,
            // {}).
            if (at < end && Is(m_tokens[at], "="))
                at = ReadInitialiser(at + 1, end, global);
            out.globals.push_back(std::move(global));
            if (at < end && Is(m_tokens[at], ","))
                ++at;
        }
        return true;
    }

    // Reads the initialiser from `at` up to ',' or `end` into the global;
    // returns where it ends.
    size_t ReadInitialiser(size_t at, size_t end, sHlslGlobal& global)
    {
        // The value ends at the first top-level ',' or the statement's end. The commas inside
        // "float2(1, 2)" are jumped over with the parentheses.
        size_t valueEnd = at;
        while (valueEnd < end && !Is(m_tokens[valueEnd], ","))
            valueEnd = IsOpening(m_tokens[valueEnd]) ? Matching(m_tokens, valueEnd, end) + 1 : valueEnd + 1;
        // Matching + 1 can pass end when a bracket is unbalanced.
        valueEnd = std::min(valueEnd, end);
        if (!m_values)
            return valueEnd;
        cInitialiserReader reader(m_tokens, valueEnd);
        size_t read = at;
        // Values are kept only when the reader consumes the whole initialiser. "1 + 2" reads 1,
        // stops at '+', and ends with an empty initialiser.
        if (!reader.Read(read, global.initialiser) || read != valueEnd)
            global.initialiser.clear();
        if (m_tooDeepAt == std::string_view::npos)
            m_tooDeepAt = reader.TooDeepAt();
        // Int values are truncated toward zero (-1.7 becomes -1). For Bool, any nonzero value
        // becomes 1.
        for (float& value : global.initialiser)
        {
            if (global.baseType == eHlslBaseType::Int)
                value = std::trunc(value);
            else if (global.baseType == eHlslBaseType::Bool)
                value = value != 0.0f ? 1.0f : 0.0f;
        }
        return valueEnd;
    }

    const std::vector<sToken>& m_tokens;
    bool m_values;
    size_t m_tooDeepAt = std::string_view::npos;
};

// The 1-based line of a byte offset.
size_t LineOf(std::string_view source, size_t offset)
{
    return 1 + static_cast<size_t>(std::count(source.begin(), source.begin() + offset, '\n'));
}

} // namespace

bool ReadHlslGlobals(std::string_view source, std::vector<sHlslGlobal>& globals, std::string& error)
{
    // Cleared first, so a failing call leaves globals empty.
    globals.clear();
    const std::vector<sToken> tokens = Tokenise(source);
    cDeclarationReader reader(tokens, true);
    std::vector<sDeclaration> declarations = reader.ReadAll();
    if (reader.TooDeepAt() != std::string_view::npos)
    {
        // The recorded index is always a valid token, since Value checks at against its end before
        // recording.
        error = "memory(" + std::to_string(LineOf(source, tokens[reader.TooDeepAt()].offset)) +
                "): error: initialiser nested deeper than " + std::to_string(kMaxHlslNesting) + " levels\n";
        return false;
    }
    for (auto& declaration : declarations)
        for (auto& global : declaration.globals)
            globals.push_back(std::move(global));
    return true;
}

std::string FloatUniformTypes(std::string_view source)
{
    const std::vector<sToken> tokens = Tokenise(source);
    std::string result;
    result.reserve(source.size());
    size_t copied = 0;
    // Declarations come in text order, so type offsets only grow and copied never moves back.
    for (const sDeclaration& declaration : cDeclarationReader(tokens, false).ReadAll())
    {
        if (declaration.baseType == eHlslBaseType::Float)
            continue;
        const sToken& type = tokens[declaration.typeToken];
        eHlslBaseType base;
        size_t stem = 0;
        // The stem length is not stored in the declaration, so it is recomputed here. The shape
        // suffix after the stem is kept: "bool2x2" becomes "float2x2".
        NumericType(type.text, base, stem);
        // Only the stem characters change and no newline is added, so every line keeps its number.
        result.append(source.substr(copied, type.offset - copied));
        result.append("float");
        copied = type.offset + stem;
    }
    result.append(source.substr(copied));
    return result;
}

} // namespace quorbel::d3d
