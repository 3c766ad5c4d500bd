#include "core/tokenizer.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/disk_path.h"
#include "core/exception.h"

namespace quorbel {

namespace {

const char* const kWhiteSpace[] = {" ", "\n", "\r", "\t"};
// UTF-8 byte order mark, which some editors put at the start of a text.
const char* const kByteOrderMark = "\xEF\xBB\xBF";

bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

char Unescape(char c, bool& known)
{
    known = true;
    switch (c) {
    case 'a': return 7;
    case 'b': return 8;
    case 'f': return 12;
    case 'n': return 10;
    case 't': return 9;
    case 'v': return 11;
    case '0': return 0;
    case '\\': return '\\';
    case '\'': return '\'';
    default: known = false; return c;
    }
}

struct sFileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

cTokenizer::cTokenizer()
{
    SetSeparators("");
}

void cTokenizer::SetSeparators(const std::string& separators)
{
    m_separatorString = separators;
    // Each run of non-white-space characters adds one separator, so "{ } ::" adds "{", "}" and
    // "::" and marks the set as multi-character.
    m_separators.assign(std::begin(kWhiteSpace), std::end(kWhiteSpace));
    m_multiCharacter = false;

    std::size_t i = 0;
    while (i < separators.size()) {
        if (IsWhiteSpace(separators[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < separators.size() && !IsWhiteSpace(separators[end]))
            ++end;
        m_separators.push_back(separators.substr(i, end - i));
        if (end - i > 1)
            m_multiCharacter = true;
        i = end;
    }

    m_separatorStart.fill(false);
    for (const std::string& separator : m_separators)
        m_separatorStart[static_cast<unsigned char>(separator[0])] = true;
}

void cTokenizer::LoadFile(const char* path)
{
    std::unique_ptr<std::FILE, sFileCloser> file(path ? std::fopen(ResolveDiskPath(path).c_str(), "rb") : nullptr);
    if (!file)
        ThrowException("failed to open '%s'", path ? path : "(null)");

    std::string text;
    char buffer[16384];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file.get())) > 0)
        text.append(buffer, got);
    if (std::ferror(file.get()))
        ThrowException("failed to open '%s'", path);
    if (text.empty())
        ThrowException("'%s' is empty", path);

    text += '\n';
    SetText(text);
}

void cTokenizer::SetText(const std::string& text)
{
    // A text shorter than the mark simply fails the comparison and is kept whole.
    const bool marked = text.compare(0, std::strlen(kByteOrderMark), kByteOrderMark) == 0;
    m_text = marked ? text.substr(std::strlen(kByteOrderMark)) : text;
    Rewind();
}

void cTokenizer::SetPosition(u32 position, u32 line)
{
    m_position = position;
    m_line = line;
    m_history.clear();
}

void cTokenizer::AddNumberSuffix(char suffix, u32 flag)
{
    m_suffixes.push_back({suffix, flag});
}

void cTokenizer::Unget()
{
    // The last history entry is the token just read. Dropping it and restoring the entry before
    // puts the position at the start of the previous token, which is why two entries are needed.
    if (m_history.size() < 2)
        ThrowException("cTokenizer::Unget : no token to step back to");
    m_history.pop_back();
    const sSavedPosition saved = m_history.back();
    m_history.pop_back();
    m_position = saved.position;
    m_line = saved.line;
}

void cTokenizer::SkipWhiteSpaceAndComments()
{
    while (!AtEnd()) {
        const char c = m_text[m_position];
        if (IsWhiteSpace(c)) {
            if (c == '\n')
                ++m_line;
            ++m_position;
            continue;
        }
        if (c != '/' || m_position + 1 >= m_text.size())
            return;

        const char next = m_text[m_position + 1];
        if (next == '/') {
            // The newline is left in place so the white-space branch still counts the line.
            const std::size_t end = m_text.find('\n', m_position);
            m_position = end == std::string::npos ? m_text.size() : end;
        } else if (next == '*') {
            const std::size_t end = m_text.find("*/", m_position + 2);
            if (end == std::string::npos)
                ThrowException("unexpected end of file, end of multiline comment was not found.");
            // Newlines inside the comment are counted so later tokens get the right line.
            for (std::size_t i = m_position; i < end; ++i)
                if (m_text[i] == '\n')
                    ++m_line;
            m_position = end + 2;
        } else {
            return;
        }
    }
}

// Length of the longest separator starting at the index, 0 for none.
std::size_t cTokenizer::SeparatorLengthAt(std::size_t index) const
{
    const char c = m_text[index];
    if (IsWhiteSpace(c))
        return 1;
    if (!m_separatorStart[static_cast<unsigned char>(c)])
        return 0;
    // With only single-character separators, a match on the first byte is enough. Otherwise the
    // longest full match wins: with ":" and "::", the text "::x" gives 2, and with only "::", the
    // text ":x" gives 0.
    if (!m_multiCharacter)
        return 1;

    std::size_t longest = 0;
    for (const std::string& separator : m_separators)
        if (separator.size() > longest && m_text.compare(index, separator.size(), separator) == 0)
            longest = separator.size();
    return longest;
}

bool cTokenizer::IsSeparator(const std::string& text) const
{
    for (const std::string& separator : m_separators)
        if (separator == text)
            return true;
    return false;
}

bool cTokenizer::GetToken(sToken& token)
{
    SkipWhiteSpaceAndComments();
    if (AtEnd())
        return false;

    // The oldest entries are dropped once kHistory is exceeded, which limits how far Unget can
    // step back.
    m_history.push_back({m_position, m_line});
    if (m_history.size() > kHistory)
        m_history.pop_front();

    token.line = m_line;
    token.position = static_cast<u32>(m_position);
    token.flags = 0;

    const char c = m_text[m_position];
    if (c == '"')
        ReadString(token);
    else if (IsDigit(c))
        ReadNumber(token);
    else if (c == '\'')
        ReadCharacter(token);
    else
        ReadWordOrSeparator(token);
    return true;
}

void cTokenizer::ReadString(sToken& token)
{
    const std::size_t start = m_position + 1;
    // The string ends at the first double quote, since no escape produces one.
    const std::size_t end = m_text.find('"', start);
    if (end == std::string::npos)
        ThrowException("unexpected end of file, missing \".");

    std::string text;
    for (std::size_t i = start; i < end; ++i) {
        const char c = m_text[i];
        if (c == '\n')
            ++m_line;
        // A backslash before an unknown character, or just before the closing quote, is kept, so
        // "a\qb" keeps all four characters, while "\n" becomes one newline.
        if (c != '\\' || i + 1 == end) {
            text += c;
            continue;
        }
        bool known = false;
        const char unescaped = Unescape(m_text[i + 1], known);
        if (known) {
            text += unescaped;
            ++i;
        } else {
            text += c;
        }
    }

    token.text = std::move(text);
    token.kind = TOKEN_STRING;
    m_position = end + 1;
}

void cTokenizer::ReadNumber(sToken& token)
{
    const std::size_t start = m_position;
    // Only digits and dots are taken, so a sign is a separate token and "1.2.3" stays one number
    // token.
    while (!AtEnd() && (IsDigit(m_text[m_position]) || m_text[m_position] == '.'))
        ++m_position;
    token.text = m_text.substr(start, m_position - start);
    token.kind = TOKEN_NUMBER;

    if (!AtEnd() && !IsWhiteSpace(m_text[m_position])) {
        const char suffix = m_text[m_position];
        bool found = false;
        // Every entry for the character adds its flag, but only that one character is consumed. An
        // unknown character that does not start a separator stays for the next token and is
        // reported only when a warning callback is set.
        for (const sSuffix& entry : m_suffixes) {
            if (entry.character == suffix) {
                token.flags |= entry.flag;
                found = true;
            }
        }
        if (found)
            ++m_position;
        else if (SeparatorLengthAt(m_position) == 0 && m_warning)
            m_warning("Warning: Line: %d. Bad suffix '%c' on number.\n", m_line, suffix);
    }

    // Suffix flags take precedence: "1.5" gets NUMBER_FLAG_FLOAT, but a "1.5" with a known suffix
    // keeps only that suffix's flags.
    if (token.flags == 0 && token.text.find('.') != std::string::npos)
        token.flags = NUMBER_FLAG_FLOAT;
}

void cTokenizer::ReadCharacter(sToken& token)
{
    if (m_position + 1 >= m_text.size())
        ThrowException("line %d: unexpected end of file in character literal", m_line);
    const char c = m_text[m_position + 1];
    // Exactly one character must sit between the quotes, with no escapes, so 'ab' throws.
    if (m_position + 2 >= m_text.size() || m_text[m_position + 2] != '\'')
        ThrowException("line %d: ' expected after %c", m_line, c);

    token.text.assign(1, c);
    token.kind = TOKEN_CHARACTER;
    m_position += 3;
}

void cTokenizer::ReadWordOrSeparator(sToken& token)
{
    const std::size_t start = m_position;
    // A separator becomes a token by itself; otherwise the word runs until white space or the
    // start of a separator.
    const std::size_t length = SeparatorLengthAt(start);
    if (length > 0) {
        m_position += length;
    } else {
        while (!AtEnd() && SeparatorLengthAt(m_position) == 0)
            ++m_position;
    }
    token.text = m_text.substr(start, m_position - start);

    // A word whose whole text equals a separator is still classed as a separator. "true" and
    // "false" are the only boolean words.
    if (length > 0 || IsSeparator(token.text))
        token.kind = TOKEN_SEPARATOR;
    else if (token.text == "true" || token.text == "false")
        token.kind = TOKEN_BOOLEAN;
    else
        token.kind = TOKEN_WORD;
}

} // namespace quorbel
