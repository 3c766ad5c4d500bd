/*
 * Converts between narrow strings read as UTF-8 and UTF-16, and backs WideCharToMultiByte.
 * DecodeAt checks and decodes one sequence, and WideFromNarrow turns each byte that fails into
 * U+DC00 plus the byte. NarrowFromWide turns such units back into their bytes and encodes
 * everything else through AppendUtf8.
 */
#include "win_wide_text.h"

#include "win_errors.h"

#include <cstring>

namespace winsub {
namespace {

constexpr char32_t kEscapeBase = 0xDC00;

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The code point of the UTF-8 sequence at text[at] and its length; 0 when
// the bytes there are not a well-formed sequence.
std::size_t DecodeAt(const std::string& text, std::size_t at, char32_t& point)
{
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t least = 0;
    if (lead < 0x80)
    {
        point = lead;
        return 1;
    }
    // The lead byte's high bits give the length and its low bits the first payload bits; least is
    // the smallest point that needs this length.
    if ((lead & 0xE0) == 0xC0)
        length = 2, point = lead & 0x1F, least = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        length = 3, point = lead & 0x0F, least = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        length = 4, point = lead & 0x07, least = 0x10000;
    else
        return 0;
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i)
    {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        if (!IsContinuation(next))
            return 0;
        // For E2 82 AC the point grows 0x2, then 0x82, then 0x20AC, which is at least 0x800, so
        // the length 3 is returned.
        point = point << 6 | (next & 0x3F);
    }
    const bool surrogate = point >= 0xD800 && point <= 0xDFFF;
    // Rejects overlong forms, points past 0x10FFFF and encoded surrogates. For example, C0 80
    // decodes to 0, below 0x80, and fails.
    return point < least || point > 0x10FFFF || surrogate ? 0 : length;
}

void AppendUtf8(std::string& out, char32_t point)
{
    if (point < 0x80)
        out += static_cast<char>(point);
    else if (point < 0x800)
    {
        out += static_cast<char>(0xC0 | point >> 6);
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
    else if (point < 0x10000)
    {
        out += static_cast<char>(0xE0 | point >> 12);
        out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | point >> 18);
        out += static_cast<char>(0x80 | (point >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

} // namespace

std::u16string WideFromNarrow(const std::string& text)
{
    std::u16string wide;
    for (std::size_t at = 0; at < text.size();)
    {
        char32_t point = 0;
        const std::size_t length = DecodeAt(text, at, point);
        if (length == 0)
        {
            // A byte that starts no valid sequence becomes one unit, so 0xFF gives 0xDCFF, and
            // decoding resumes at the next byte. Bytes below 0x80 always decode, so escapes lie in
            // 0xDC80..0xDCFF.
            wide += static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(text[at++]));
            continue;
        }
        at += length;
        if (point < 0x10000)
            wide += static_cast<char16_t>(point);
        else
        {
            // 0x1F600 becomes 0xF600, giving the pair 0xD83D, 0xDE00.
            point -= 0x10000;
            wide += static_cast<char16_t>(0xD800 + (point >> 10));
            wide += static_cast<char16_t>(0xDC00 + (point & 0x3FF));
        }
    }
    return wide;
}

std::string NarrowFromWide(const std::u16string& text)
{
    std::string narrow;
    for (std::size_t at = 0; at < text.size(); ++at)
    {
        const char32_t unit = text[at];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        // A valid pair is recombined first, so a low unit that ends a pair is never read as an
        // escaped byte. Any other lone surrogate, including 0xDC00..0xDC7F, becomes U+FFFD.
        if (high && at + 1 < text.size() && text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF)
            AppendUtf8(narrow, 0x10000 + ((unit - 0xD800) << 10) + (text[++at] - 0xDC00));
        else if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF)
            narrow += static_cast<char>(unit - kEscapeBase);
        else if (unit >= 0xD800 && unit <= 0xDFFF)
            AppendUtf8(narrow, 0xFFFD);
        else
            AppendUtf8(narrow, unit);
    }
    return narrow;
}

} // namespace winsub

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR wide, int wideCount, LPSTR multi, int multiBytes, LPCSTR,
                        LPBOOL usedDefault)
{
    // CP_ACP is treated as UTF-8 like CP_UTF8, and the flags and default character are ignored, so
    // usedDefault is only ever set to FALSE.
    if (!wide || wideCount == 0 || wideCount < -1 || multiBytes < 0 || (codePage != CP_UTF8 && codePage != CP_ACP))
        return winsub::Fail(ERROR_INVALID_PARAMETER);
    if (usedDefault)
        *usedDefault = FALSE;
    std::u16string text = wideCount == -1 ? std::u16string(wide) : std::u16string(wide, wideCount);
    std::string narrow = winsub::NarrowFromWide(text);
    // With a count of -1 the input is read up to its terminator, and the output carries one too,
    // counted in the result.
    if (wideCount == -1)
        narrow += '\0';
    // A zero buffer size only asks for the size needed; otherwise nothing is written unless the
    // whole result fits.
    if (multiBytes == 0)
        return static_cast<int>(narrow.size());
    if (!multi || narrow.size() > static_cast<std::size_t>(multiBytes))
        return winsub::Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(multi, narrow.data(), narrow.size());
    return static_cast<int>(narrow.size());
}
