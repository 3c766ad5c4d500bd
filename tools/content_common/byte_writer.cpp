/*
 * Builds every wider value out of U8, so all output is little-endian: U16 writes the low byte and
 * then the high byte, U32 writes two U16 halves, and F32 writes its IEEE bit pattern. The writer
 * only appends to its vector. The file helpers write a finished buffer in one call and throw if
 * the stream fails.
 */
#include "content_common/byte_writer.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace quorbel::tools {

// For example, 0x1234 becomes the bytes 34 12.
void cByteWriter::U16(u16 value)
{
    U8(static_cast<u8>(value));
    U8(static_cast<u8>(value >> 8));
}

void cByteWriter::U32(u32 value)
{
    U16(static_cast<u16>(value));
    U16(static_cast<u16>(value >> 16));
}

void cByteWriter::F32(f32 value)
{
    u32 bits;
    // memcpy copies the float's bits without a pointer cast that would break aliasing rules.
    std::memcpy(&bits, &value, sizeof(bits));
    U32(bits);
}

void cByteWriter::Bytes(const void* data, size_t size)
{
    const u8* bytes = static_cast<const u8*>(data);
    m_Bytes.insert(m_Bytes.end(), bytes, bytes + size);
}

void cByteWriter::String(const std::string& text)
{
    // The length is cut to 32 bits, and the text is written without a terminator.
    U32(static_cast<u32>(text.size()));
    Text(text);
}

void WriteFileBytes(const std::string& path, const std::vector<u8>& bytes)
{
    const std::filesystem::path target(path);
    // A bare file name has no parent, so nothing needs creating.
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream state covers both a failed open and a failed write, since a write to an unopened
    // stream sets failbit.
    if (!out)
        throw std::runtime_error("cannot write '" + path + "'");
}

void WriteFileText(const std::string& path, const std::string& text)
{
    WriteFileBytes(path, std::vector<u8>(text.begin(), text.end()));
}

} // namespace quorbel::tools
