#pragma once

#include <string>
#include <vector>

#include "core/types.h"

namespace quorbel::tools {

// Little-endian binary output collected in memory, then written in one piece.
class cByteWriter {
public:
    void U8(u8 value) { m_Bytes.push_back(value); }
    void U16(u16 value);
    void U32(u32 value);
    void S32(s32 value) { U32(static_cast<u32>(value)); }
    void F32(f32 value);
    void Bytes(const void* data, size_t size);
    void Text(const std::string& text) { Bytes(text.data(), text.size()); }
    // u32 length followed by the bytes, no terminator.
    void String(const std::string& text);

    const std::vector<u8>& GetBytes() const { return m_Bytes; }

private:
    std::vector<u8> m_Bytes;
};

// Creates the parent folders of path and writes the bytes; throws on failure.
void WriteFileBytes(const std::string& path, const std::vector<u8>& bytes);
void WriteFileText(const std::string& path, const std::string& text);

} // namespace quorbel::tools
