/*
 * Wraps a C stdio stream as an engine file and tracks its size and its first I/O error. Open and
 * Attach close any current stream first. Write, Flush and Close record their first failure in
 * m_error through Failed. Close hands that code back and clears it, which is how a caller learns
 * whether everything written reached the file.
 */
#include "core/hdd_file.h"

#include <cerrno>
#include <cstring>

#include "core/disk_path.h"
#include "core/exception.h"

namespace quorbel {

cHDDFile::~cHDDFile()
{
    // The call is qualified so that no override runs during destruction, and the returned error is
    // dropped here.
    cHDDFile::Close();
}

s32 cHDDFile::Close()
{
    if (m_file && std::fclose(m_file) != 0)
        Failed();
    m_file = nullptr;
    m_size = 0;
    const s32 error = m_error;
    m_error = 0;
    return error;
}

void cHDDFile::Failed()
{
    // Later failures keep the first code. A failed call that left errno at 0 is recorded as EIO so
    // that it still counts as an error.
    if (m_error == 0)
        m_error = errno != 0 ? errno : EIO;
}

void cHDDFile::Open(const char* name, const char* mode)
{
    if (!name)
        ThrowException("cHDDFile::Open : invalid file name( NULL )");
    if (!mode)
        ThrowException("cHDDFile::Open : invalid access mode( NULL )\n");
    Close();

    const std::string path = ResolveDiskPath(name);
    // Read-only means a mode that starts with 'r' and has no '+': "rb" is read-only and "r+b" is
    // not. Only read-only modes get the regular-file check.
    const bool readOnly = mode[0] == 'r' && !std::strchr(mode, '+');
    if (readOnly && !IsReadableDiskFile(path))
        ThrowException("cHDDFile::Open : failed to open '%s'\n", name);
    m_file = std::fopen(path.c_str(), mode);
    if (!m_file)
        ThrowException("cHDDFile::Open : failed to open '%s'\n", name);

    std::fseek(m_file, 0, SEEK_END);
    const long size = std::ftell(m_file);
    std::fseek(m_file, 0, SEEK_SET);
    // A failed ftell returns -1, which gives a size of 0.
    m_size = size > 0 ? static_cast<u32>(size) : 0;
    m_name = name;
}

void cHDDFile::Attach(std::FILE* stream, const char* name)
{
    Close();
    m_file = stream;
    m_size = 0;
    m_name = name ? name : "";
}

void cHDDFile::Seek(s32 offset, s32 origin)
{
    if (m_file)
        std::fseek(m_file, offset, origin);
}

u32 cHDDFile::Read(void* buffer, u32 size, u32 count)
{
    if (!m_file || !buffer || size == 0)
        return 0;
    return static_cast<u32>(std::fread(buffer, size, count, m_file));
}

u32 cHDDFile::Write(const void* buffer, u32 size, u32 count)
{
    if (!m_file || !buffer || size == 0)
        return 0;
    const u32 written = static_cast<u32>(std::fwrite(buffer, size, count, m_file));
    if (written < count)
        Failed();
    // The size grows to the write position: with a size of 10, writing 5 bytes at offset 8 gives
    // 13.
    const long position = std::ftell(m_file);
    if (position > 0 && static_cast<u32>(position) > m_size)
        m_size = static_cast<u32>(position);
    return written;
}

u32 cHDDFile::Print(const char* text)
{
    if (!m_file || !text)
        return 0;
    return Write(text, 1, static_cast<u32>(std::strlen(text)));
}

s32 cHDDFile::Tell()
{
    if (!m_file)
        return -1;
    return static_cast<s32>(std::ftell(m_file));
}

void cHDDFile::Flush()
{
    if (m_file && std::fflush(m_file) != 0)
        Failed();
}

} // namespace quorbel
