#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "core/types.h"

namespace quorbel {

enum eTokenKind : u32
{
    TOKEN_UNDEFINED = 0,
    TOKEN_NUMBER = 1,
    TOKEN_CHARACTER = 2,
    TOKEN_STRING = 3,
    TOKEN_SEPARATOR = 4,
    TOKEN_WORD = 5,
    TOKEN_BOOLEAN = 6,
};

// Number flag of a number with a '.' and no suffix flag.
constexpr u32 NUMBER_FLAG_FLOAT = 2;

struct sToken
{
    std::string text = "UndefinedToken";
    u32 kind = TOKEN_UNDEFINED;
    u32 flags = 0;
    u32 line = 0;
    u32 position = 0;
};

// Splits a source text into numbers, strings, character literals,
// separators and words, skipping white space and comments.
class cTokenizer
{
public:
    using tWarningCallback = void (*)(const char* format, ...);

    cTokenizer();

    // Separators are split at white space; white space always separates.
    void SetSeparators(const std::string& separators);
    const std::string& GetSeparatorString() const { return m_separatorString; }
    const std::vector<std::string>& GetSeparators() const { return m_separators; }

    // Reads the whole file from disk (a newline is appended). Throws on failure.
    void LoadFile(const char* path);
    // A UTF-8 byte order mark at the start is dropped.
    void SetText(const std::string& text);
    const std::string& GetText() const { return m_text; }

    // False at the end of the text. Throws on an unterminated comment,
    // string or character literal.
    bool GetToken(sToken& token);
    // Steps back so that the token before the last one is read again.
    // Throws when fewer than two tokens were read.
    void Unget();
    // Moves to a position and line and forgets the history.
    void SetPosition(u32 position, u32 line);
    void Rewind() { SetPosition(0, 1); }

    u32 GetLine() const { return m_line; }
    std::size_t GetPosition() const { return m_position; }

    void AddNumberSuffix(char suffix, u32 flag);
    void ClearNumberSuffixes() { m_suffixes.clear(); }
    void SetWarningCallback(tWarningCallback callback) { m_warning = callback; }

private:
    struct sSavedPosition
    {
        std::size_t position;
        u32 line;
    };
    struct sSuffix
    {
        char character;
        u32 flag;
    };

    static constexpr std::size_t kHistory = 64;

    bool AtEnd() const { return m_position >= m_text.size(); }
    void SkipWhiteSpaceAndComments();
    std::size_t SeparatorLengthAt(std::size_t index) const;
    bool IsSeparator(const std::string& text) const;

    void ReadString(sToken& token);
    void ReadNumber(sToken& token);
    void ReadCharacter(sToken& token);
    void ReadWordOrSeparator(sToken& token);

    std::size_t m_position = 0;
    u32 m_line = 1;
    std::string m_separatorString;
    std::vector<std::string> m_separators;
    std::array<bool, 256> m_separatorStart{};
    bool m_multiCharacter = false;
    std::string m_text;
    std::vector<sSuffix> m_suffixes;
    tWarningCallback m_warning = nullptr;
    std::deque<sSavedPosition> m_history;
};

} // namespace quorbel
