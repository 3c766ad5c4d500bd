/*
 * Turns the tokenizer's stream into typed reads. NextToken moves the current token to previous,
 * reads the next one and updates the brace and parenthesis depths; each Read method checks the
 * current token, converts it and advances. At the end of input the current token becomes a
 * placeholder with m_end set, so checks fail and error messages show "end of file". Unget and the
 * SaveState/RestoreState stack move the tokenizer back and reread a token without counting its
 * depth twice. Errors carry the source name and current line and are thrown, while warnings are
 * logged.
 */
#include "core/parser.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "core/exception.h"
#include "core/log.h"

namespace quorbel {

namespace {

constexpr int kMaxMessage = 4096;
const char* const kNotSet = "< not set >";
const char* const kEndOfFile = "end of file";

int ClampToInt(long long value)
{
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

cParser::cParser()
{
    Reset();
}

void cParser::Reset()
{
    m_end = false;
    m_token = sToken();
    m_previous = sToken();
    m_previous.text = kNotSet;
    m_braceDepth = 0;
    m_parenthesisDepth = 0;
    m_states.clear();
    // The source name is not cleared here; SetSource and LoadFile set it right after calling
    // Reset.
    m_tokenizer.Rewind();
}

void cParser::SetSource(const std::string& text, const char* sourceName)
{
    Reset();
    m_tokenizer.SetText(text);
    m_sourceName = sourceName ? sourceName : "memory";
    NextToken();
}

void cParser::LoadFile(const char* path)
{
    Reset();
    m_tokenizer.LoadFile(path);
    m_sourceName = path;
    NextToken();
}

void cParser::AddDelimiter(const char* text)
{
    // SetSeparators splits at white space, so a space joins the old and new text: "{ }" plus "::"
    // becomes "{ } ::".
    std::string separators = m_tokenizer.GetSeparatorString();
    if (!separators.empty())
        separators += ' ';
    separators += text ? text : "";
    m_tokenizer.SetSeparators(separators);
}

void cParser::ApplyDepth(const sToken& token, int direction)
{
    // Only separator and word tokens count, so a brace inside a string leaves the depths alone. A
    // direction of -1 undoes an earlier count.
    if (token.kind != TOKEN_SEPARATOR && token.kind != TOKEN_WORD)
        return;
    if (token.text == "{")
        m_braceDepth += direction;
    else if (token.text == "}")
        m_braceDepth -= direction;
    else if (token.text == "(")
        m_parenthesisDepth += direction;
    else if (token.text == ")")
        m_parenthesisDepth -= direction;
}

// Reads into the current token without touching the depths. Tokenizer
// faults become parser errors naming the source and line.
void cParser::ReadNextToken()
{
    bool got = false;
    try {
        got = m_tokenizer.GetToken(m_token);
    } catch (const cException& e) {
        m_token.line = m_tokenizer.GetLine();
        Error("%s", e.GetMessage());
    }
    if (!got) {
        // The end is reported on the line of the last token.
        const u32 line = m_token.kind != TOKEN_UNDEFINED ? m_token.line : m_tokenizer.GetLine();
        m_end = true;
        m_token = sToken();
        m_token.text = kEndOfFile;
        m_token.line = line;
        m_token.position = static_cast<u32>(m_tokenizer.GetText().size());
        return;
    }
    m_end = false;
}

void cParser::NextToken()
{
    // The end-of-file placeholder has no kind, so it never replaces the last real token as
    // previous.
    if (m_token.kind != TOKEN_UNDEFINED)
        m_previous = m_token;
    ReadNextToken();
    if (!m_end)
        ApplyDepth(m_token, 1);
}

bool cParser::TokenIs(const char* text) const
{
    return !m_end && text && m_token.text == text;
}

bool cParser::Accept(const char* text)
{
    if (!TokenIs(text))
        return false;
    NextToken();
    return true;
}

void cParser::Expect(const char* text)
{
    if (m_end)
        Error("unexpected end of file; '%s' expected", text);
    if (!TokenIs(text))
        Error("expected '%s' found '%s'", text, m_token.text.c_str());
    NextToken();
}

void cParser::ReadString(std::string& value)
{
    if (m_end || m_token.kind != TOKEN_STRING)
        Error("string expected, found '%s'", m_token.text.c_str());
    value = m_token.text;
    NextToken();
}

int cParser::ReadSign()
{
    if (!TokenIs("-"))
        return 1;
    NextToken();
    return -1;
}

void cParser::RequireNumber()
{
    if (m_end || m_token.kind != TOKEN_NUMBER)
        Error("integer expected, found '%s'", m_token.text.c_str());
}

void cParser::ReadInt(int& value)
{
    const int sign = ReadSign();
    RequireNumber();
    errno = 0;
    // A number token holds only digits and dots, and the sign arrives as a separate token. strtoll
    // saturates huge values and ClampToInt folds them into int, so "-3000000000" gives INT_MIN and
    // "1.5" gives 1.
    const long long magnitude = std::strtoll(m_token.text.c_str(), nullptr, 10);
    value = ClampToInt(magnitude * sign);
    NextToken();
}

void cParser::ReadFloat(float& value)
{
    const int sign = ReadSign();
    RequireNumber();
    value = std::strtof(m_token.text.c_str(), nullptr) * static_cast<float>(sign);
    NextToken();
}

void cParser::ReadBool(bool& value)
{
    // Any nonzero integer means true; "0.5" parses as 0 and so gives false.
    if (!m_end && m_token.kind == TOKEN_NUMBER)
        value = std::strtoll(m_token.text.c_str(), nullptr, 10) != 0;
    else if (TokenIs("true"))
        value = true;
    else if (TokenIs("false"))
        value = false;
    else
        Error("boolean expected, found '%s'", m_token.text.c_str());
    NextToken();
}

void cParser::ReadVector(float* out, int count)
{
    if (!TokenIs("("))
        Error("'(' expected before vector, found '%s'", m_token.text.c_str());

    int read = 0;
    // Each pass first steps past "(" or past the one token between values. With count 3 on "( 1 ,
    // 2 , 3 , 4 )", the token after 3 is ",", so the next pass lands on 4 with read == 3; it then
    // warns, and SkipBlock runs past the ")".
    do {
        NextToken();
        if (read == count) {
            Warning("vector overflow; %dd vector expected", count);
            SkipBlock();
            return;
        }
        ReadFloat(out[read++]);
    } while (!m_end && !TokenIs(")"));

    if (read < count)
        Warning("vector is missing %d components", count - read);
    Expect(")");
}

void cParser::ReadVectorAny(std::vector<float>& values)
{
    if (!TokenIs("("))
        Error("'(' expected before vector, found '%s'", m_token.text.c_str());
    // Values are appended without clearing the vector, and after each value one token is skipped
    // unless it is ")".
    NextToken();
    while (!m_end && !TokenIs(")")) {
        float value = 0.0f;
        ReadFloat(value);
        values.push_back(value);
        if (TokenIs(")"))
            break;
        NextToken();
    }
    Expect(")");
}

void cParser::SkipBlock()
{
    // This relies on the depth counted by NextToken. The ")" that brings the depth to 0 is current
    // when the loop stops, and the last NextToken steps past it; at depth 0 only one token is
    // read.
    while (!m_end && m_parenthesisDepth > 0)
        NextToken();
    NextToken();
}

void cParser::Unget()
{
    if (m_previous.kind == TOKEN_UNDEFINED)
        ThrowException("cParser::Unget : no previous token to step back to in '%s'", m_sourceName.c_str());
    // The previous token is reread with ReadNextToken rather than NextToken because its depth was
    // already counted when it was first read.
    if (!m_end)
        ApplyDepth(m_token, -1);
    m_tokenizer.SetPosition(m_previous.position, m_previous.line);
    // Clearing the previous token means a second Unget in a row throws.
    m_previous = sToken();
    m_previous.text = kNotSet;
    ReadNextToken();
}

void cParser::SaveState()
{
    // The saved depths already include the current token, so RestoreState rereads that token
    // without counting it and then sets the depths back. The previous token is not saved.
    m_states.push_back({m_braceDepth, m_parenthesisDepth, m_token.position, m_token.line});
}

void cParser::RestoreState()
{
    if (m_states.empty())
        ThrowException("cParser::RestoreState : no saved state in '%s'", m_sourceName.c_str());
    const sState state = m_states.back();
    m_states.pop_back();
    m_tokenizer.SetPosition(state.position, state.line);
    ReadNextToken();
    m_braceDepth = state.braceDepth;
    m_parenthesisDepth = state.parenthesisDepth;
}

// "<source>( <line> ) <kind> : <message>" on the current token's line.
std::string cParser::Located(const char* kind, const char* format, va_list args) const
{
    char message[kMaxMessage];
    // Messages longer than kMaxMessage - 1 characters are cut short.
    std::vsnprintf(message, sizeof(message), format, args);
    return m_sourceName + "( " + std::to_string(m_token.line) + " ) " + kind + " : " + message;
}

void cParser::Error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = Located("error", format, args);
    va_end(args);
    ThrowException("%s", text.c_str());
}

void cParser::Warning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = Located("warning", format, args);
    va_end(args);
    LogError("%s\n", text.c_str());
}

} // namespace quorbel
