/*
 * Reads one member of a ZIP archive through minizip, front to back. Open releases anything held
 * and gets an archive handle, taken from a cZipHandles pool when one is passed and opened here
 * otherwise. It finds the member by its stored directory place or by a case-insensitive search,
 * then opens it and keeps its entry info. Reads feed a running CRC-32 that is compared with the
 * entry's own once the last byte is read. Forward seeks read and discard, and backward seeks
 * reopen the member and read from its start, so every byte still goes through the checksum.
 */
#include "core/zip_file.h"

#include <algorithm>

#include "core/disk_path.h"
#include "core/exception.h"
#include "core/log.h"
#include "core/zip_directory.h"

namespace quorbel {

namespace {

// minizip: 1 case-sensitive, 2 case-insensitive (0 is the platform's
// default, which is case-sensitive outside Windows).
constexpr int kIgnoreCase = 2;

} // namespace

cZipFile::~cZipFile()
{
    cZipFile::Close();
}

s32 cZipFile::Close()
{
    // The member is closed before the handle goes anywhere, because a pooled handle must come back
    // with no member open.
    if (m_memberOpen)
        unzCloseCurrentFile(m_archive);
    m_memberOpen = false;
    if (m_archive && m_handles)
        m_handles->Give(m_archive);
    else if (m_archive)
        unzClose(m_archive);
    m_archive = nullptr;
    m_handles.reset();
    m_info = unz_file_info{};
    // Always 0, even when there was nothing to close.
    return 0;
}

void cZipFile::Open(const char* archive, const char* member)
{
    OpenArchive(archive, member, nullptr);
    Locate(archive, member);
    OpenMember(archive, member);
}

void cZipFile::Open(const char* archive, const char* member, const unz64_file_pos& place,
                    std::shared_ptr<cZipHandles> handles)
{
    OpenArchive(archive, member, std::move(handles));
    if (!IsAtPlace(member, place)) {
        // A failed jump leaves no current entry, where the search would stop.
        unzGoToFirstFile(m_archive);
        Locate(archive, member);
    }
    OpenMember(archive, member);
}

void cZipFile::OpenArchive(const char* archive, const char* member, std::shared_ptr<cZipHandles> handles)
{
    // Closing first lets one object be opened again and again, and means every throw below leaves
    // it holding no handle.
    Close();
    if (!archive)
        ThrowException("cZipFile::Open : failed to open archive '%s'", "(null)");
    if (!member)
        ThrowException("cZipFile::Open : failed to locate file '%s' in archive '%s'", "(null)", archive);
    // A pooled handle is opened from the pool's own path; only a handle owned by this object goes
    // through ResolveDiskPath.
    m_archive = handles ? handles->Take() : unzOpen(ResolveDiskPath(archive).c_str());
    if (!m_archive)
        ThrowException("cZipFile::Open : failed to open archive '%s'", archive);
    // Set only after a handle was obtained, so after a failed Take the object holds neither a
    // handle nor a pool.
    m_handles = std::move(handles);
}

bool cZipFile::IsAtPlace(const char* member, const unz64_file_pos& place)
{
    if (unzGoToFilePos64(m_archive, &place) != UNZ_OK)
        return false;
    // One byte longer than minizip may fill, and zeroed, so the name stays terminated even when it
    // is cut at kZipNameLimit bytes.
    char name[kZipNameLimit + 1] = {};
    return unzGetCurrentFileInfo64(m_archive, nullptr, name, kZipNameLimit, nullptr, 0, nullptr, 0) ==
               UNZ_OK &&
           unzStringFileNameCompare(name, member, kIgnoreCase) == 0;
}

void cZipFile::Locate(const char* archive, const char* member)
{
    if (unzLocateFile(m_archive, member, kIgnoreCase) != UNZ_OK) {
        // Close before the throw gives the handle back to its pool or closes it.
        Close();
        ThrowException("cZipFile::Open : failed to locate file '%s' in archive '%s'", member, archive);
    }
}

void cZipFile::OpenMember(const char* archive, const char* member)
{
    // The entry's crc and uncompressed_size stored here are what CheckRead and GetSize use later.
    if (unzGetCurrentFileInfo(m_archive, &m_info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        Close();
        ThrowException("cZipFile::Open : internal error, failed to get file info for '%s' in archive '%s'", member,
                       archive);
    }
    if (unzOpenCurrentFile(m_archive) != UNZ_OK) {
        Close();
        ThrowException("cZipFile::Open : failed to open file '%s' in archive '%s'", member, archive);
    }
    m_memberOpen = true;
    m_name = member;
    m_archiveName = archive;
    // zlib's crc32 with a null buffer returns the checksum's starting value.
    m_crc = crc32(0, nullptr, 0);
}

void cZipFile::Reopen()
{
    // Decompression only runs forward, so going back means reopening the entry at byte 0 and
    // starting the checksum over.
    unzCloseCurrentFile(m_archive);
    m_memberOpen = unzOpenCurrentFile(m_archive) == UNZ_OK;
    if (!m_memberOpen)
        ThrowException("cZipFile::Seek : failed to reopen '%s'", m_name.c_str());
    m_crc = crc32(0, nullptr, 0);
}

void cZipFile::CheckRead(int result, const void* buffer)
{
    if (result < 0)
        ThrowException("cZipFile::Read : '%s' in archive '%s' is damaged (error %d)", m_name.c_str(),
                       m_archiveName.c_str(), result);
    // Every byte read goes into the running checksum, including the bytes that Skip discards.
    m_crc = crc32(m_crc, static_cast<const Bytef*>(buffer), static_cast<uInt>(result));
    // Checked only when nothing is left, so a member not read to its end is never checked. Because
    // Read never asks past the end, the last read lands exactly on Remaining() == 0.
    if (Remaining() == 0 && m_crc != m_info.crc)
        ThrowException("cZipFile::Read : '%s' in archive '%s' is damaged (its checksum does not match)",
                       m_name.c_str(), m_archiveName.c_str());
}

void cZipFile::Skip(u32 bytes)
{
    u8 buffer[4096];
    while (bytes > 0) {
        // Reads in 4096-byte pieces. With size 1, Read's count is the byte count.
        const u32 chunk = std::min<u32>(bytes, sizeof(buffer));
        const u32 got = Read(buffer, 1, chunk);
        // Zero comes at the member's end or when no member is open, so skipping past the end stops
        // there without an error.
        if (got == 0)
            return;
        bytes -= got;
    }
}

void cZipFile::Seek(s32 offset, s32 origin)
{
    // With nothing open, a seek does nothing.
    if (!m_archive)
        return;
    if (origin == SEEK_ORIGIN_CURRENT) {
        if (offset < 0)
            ThrowException("cZipFile::Seek : cannot seek backwards in '%s'", m_name.c_str());
        Skip(static_cast<u32>(offset));
        return;
    }
    if (origin != SEEK_ORIGIN_BEGIN)
        ThrowException("cZipFile::Seek : unhandled seek origin");
    if (offset < 0)
        ThrowException("cZipFile::Seek : negative position %d in '%s'", offset, m_name.c_str());

    // Later targets are reached by skipping from here, earlier ones need a reopen. For example, at
    // 1000 a seek to 1500 skips 500, and a seek to 300 reopens and skips 300.
    const s32 position = Tell();
    if (offset >= position) {
        Skip(static_cast<u32>(offset - position));
        return;
    }
    Reopen();
    Skip(static_cast<u32>(offset));
}

u32 cZipFile::Read(void* buffer, u32 size, u32 count)
{
    if (!m_memberOpen || !buffer || size == 0)
        return 0;
    // Multiplied in 64 bits so size * count cannot wrap, and capped at what remains so the read
    // stops at the member's end.
    const u64 wanted = std::min<u64>(static_cast<u64>(size) * count, Remaining());
    if (wanted == 0)
        return 0;
    const int got = unzReadCurrentFile(m_archive, buffer, static_cast<unsigned>(wanted));
    CheckRead(got, buffer);
    // Only whole items are counted: with size 4 and 30 bytes returned, 7 is reported and the last
    // 2 bytes are consumed all the same.
    return static_cast<u32>(got) / size;
}

u32 cZipFile::Write(const void*, u32, u32)
{
    // The member is read only; each writing method logs an error and reports nothing written.
    LogError("cZipFile::Write : invalid operaton\n");
    return 0;
}

bool cZipFile::WriteString(const std::string&)
{
    LogError("cZipFile::WriteString : invalid operaton\n");
    return false;
}

u32 cZipFile::Printf(const char*, ...)
{
    LogError("cZipFile::Printf : invalid operaton\n");
    return 0;
}

u32 cZipFile::Print(const char*)
{
    LogError("cZipFile::Print : invalid operaton\n");
    return 0;
}

void cZipFile::Flush()
{
    LogError("cZipFile::Flush : invalid operation\n");
}

s32 cZipFile::Tell()
{
    if (!m_memberOpen)
        return -1;
    // The position counts the member's uncompressed bytes.
    return static_cast<s32>(unztell(m_archive));
}

u32 cZipFile::GetSize()
{
    // This is the uncompressed size from the entry read at open, and 0 once the file is closed.
    return m_archive ? static_cast<u32>(m_info.uncompressed_size) : 0;
}

} // namespace quorbel
