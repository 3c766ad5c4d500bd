#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "core/tokenizer.h"
#include "core/types.h"

namespace quorbel {

// Typed reader over cTokenizer. Keeps the current token and the brace and
// parenthesis depth; errors are thrown as "<source>( <line> ) error : <text>".
class cParser
{
public:
    cParser();
    virtual ~cParser() = default;

    // Takes the text from memory and reads the first token.
    void SetSource(const std::string& text, const char* sourceName = "memory");
    // Reads the file from disk (archives are not searched) and the first token.
    void LoadFile(const char* path);
    // Clears the reading state; the delimiters stay.
    void Reset();
    // Appends separators (split at white space) to the tokenizer's set.
    void AddDelimiter(const char* text);

    void NextToken();
    bool TokenIs(const char* text) const;
    bool Accept(const char* text);
    void Expect(const char* text);

    void ReadString(std::string& value);
    void ReadInt(int& value);
    void ReadFloat(float& value);
    void ReadBool(bool& value);
    // "(" then count values with one token between them, then ")".
    void ReadVector(float* out, int count);
    void ReadVectorAny(std::vector<float>& values);
    // Reads until the parenthesis depth is 0, then one token more.
    void SkipBlock();

    // Steps back to the previous token. Throws when there is none.
    void Unget();
    void SaveState();
    // Returns to the last saved token. Throws when nothing was saved.
    void RestoreState();

    [[noreturn]] void Error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Warning(const char* format, ...) __attribute__((format(printf, 2, 3)));

    bool IsEnd() const { return m_end; }
    const sToken& GetCurrentToken() const { return m_token; }
    const sToken& GetPreviousToken() const { return m_previous; }
    const std::string& GetSourceName() const { return m_sourceName; }
    int GetBraceDepth() const { return m_braceDepth; }
    int GetParenthesisDepth() const { return m_parenthesisDepth; }
    cTokenizer& GetTokenizer() { return m_tokenizer; }

private:
    struct sState
    {
        int braceDepth;
        int parenthesisDepth;
        u32 position;
        u32 line;
    };

    std::string Located(const char* kind, const char* format, va_list args) const;
    void ReadNextToken();
    void ApplyDepth(const sToken& token, int direction);
    int ReadSign();
    void RequireNumber();

    bool m_end = false;
    sToken m_token;
    sToken m_previous;
    std::string m_sourceName;
    cTokenizer m_tokenizer;
    int m_braceDepth = 0;
    int m_parenthesisDepth = 0;
    std::vector<sState> m_states;
};

} // namespace quorbel
