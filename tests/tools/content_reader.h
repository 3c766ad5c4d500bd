/*
 * Reads content files in test code by the engine loaders' rules. cByteReader walks a borrowed byte
 * vector with a cursor, builds multi-byte values little-endian from single bytes, and throws
 * std::out_of_range on any read past the end. RunLengthUnpack and ReadTga are built on it: the
 * first expands marker runs, the second takes a TGA header and its pixels.
 */
#pragma once

// Readers for the content formats, written from the loaders' rules, so the
// tests check the writers against what the engine will read.
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/types.h"

namespace contenttest {

using namespace quorbel;

// Holds only a reference, so the vector must outlive the reader. Bytes 34 12 read as U16 give
// 0x1234.
class cByteReader {
public:
    explicit cByteReader(const std::vector<u8>& bytes) : m_Bytes(bytes) {}

    size_t Position() const { return m_Position; }
    size_t Remaining() const { return m_Bytes.size() - m_Position; }
    void Skip(size_t count) { Need(count); m_Position += count; }
    u8 U8() { Need(1); return m_Bytes[m_Position++]; }
    // Reading the low byte into a local first fixes the order of the two U8 calls; two calls
    // inside one expression would have no set order.
    u16 U16() { const u16 lo = U8(); return static_cast<u16>(lo | (U8() << 8)); }
    u32 U32() { const u32 lo = U16(); return lo | (static_cast<u32>(U16()) << 16); }
    s32 S32() { return static_cast<s32>(U32()); }
    // memcpy reuses the four bytes as a float's bit pattern without changing them.
    f32 F32() { const u32 bits = U32(); f32 v; std::memcpy(&v, &bits, 4); return v; }
    std::string Text(size_t count)
    {
        Need(count);
        std::string text(m_Bytes.begin() + m_Position, m_Bytes.begin() + m_Position + count);
        m_Position += count;
        return text;
    }
    // A string is a u32 byte count and then that many bytes, with no terminator; a count of 0
    // gives an empty string.
    std::string String() { return Text(U32()); }
    std::vector<u8> Bytes(size_t count)
    {
        Need(count);
        std::vector<u8> out(m_Bytes.begin() + m_Position, m_Bytes.begin() + m_Position + count);
        m_Position += count;
        return out;
    }

private:
    void Need(size_t count) const
    {
        // Compares against Remaining instead of adding to m_Position, so a huge count cannot wrap
        // around and pass the check.
        if (count > Remaining())
            throw std::out_of_range("read past the end");
    }

    const std::vector<u8>& m_Bytes;
    size_t m_Position = 0;
};

// The run-length scheme: marker, u32 count, value; other bytes literal.
inline std::vector<u8> RunLengthUnpack(const std::vector<u8>& packed, u8 marker)
{
    std::vector<u8> out;
    cByteReader in(packed);
    while (in.Remaining() > 0) {
        const u8 byte = in.U8();
        if (byte != marker) {
            out.push_back(byte);
            continue;
        }
        // Every run spends six bytes, so even a value that equals the marker and occurs once is
        // stored as a run of 1. A count of 0 adds nothing but still consumes the value byte.
        const u32 count = in.U32();
        out.insert(out.end(), count, in.U8());
    }
    return out;
}

struct sTga {
    u32 width = 0, height = 0, bytesPerPixel = 0;
    std::vector<u8> pixels; // rows in file order, R G B (A)
};

// Uncompressed 24/32-bit TGA as the engine's loader reads it.
inline sTga ReadTga(const std::vector<u8>& file)
{
    cByteReader in(file);
    const u8 idLength = in.U8();
    in.Skip(1);
    const u8 type = in.U8();
    in.Skip(9);
    sTga tga;
    tga.width = in.U16();
    tga.height = in.U16();
    const u8 depth = in.U8();
    // Skips the image descriptor byte and then the ID field of idLength bytes, which leaves the
    // cursor on the first pixel.
    in.Skip(idLength + 1u);
    if (type != 2 || (depth != 24 && depth != 32))
        throw std::runtime_error("not an uncompressed true-colour TGA");
    tga.bytesPerPixel = depth / 8;
    tga.pixels = in.Bytes(static_cast<size_t>(tga.width) * tga.height * tga.bytesPerPixel);
    // The file holds B G R (A); swapping bytes 0 and 2 of each pixel gives R G B (A).
    for (size_t i = 0; i < tga.pixels.size(); i += tga.bytesPerPixel)
        std::swap(tga.pixels[i], tga.pixels[i + 2]);
    return tga;
}

} // namespace contenttest
