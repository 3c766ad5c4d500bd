#pragma once

#include <memory>
#include <string>

#include <minizip/unzip.h>

#include "core/common_file.h"
#include "core/zip_handles.h"

namespace quorbel {

// A member of a ZIP archive, read only. The archive may follow other data.
// Member names are found without regard to letter case.
class cZipFile : public cCommonFile
{
public:
    cZipFile() : cCommonFile("cZipFile") {}
    ~cZipFile() override;
    cZipFile(const cZipFile&) = delete;
    cZipFile& operator=(const cZipFile&) = delete;

    // Throws cException when the archive or the member cannot be opened.
    void Open(const char* archive, const char* member);
    // The same, going straight to the member's entry at a place read from
    // the archive's directory; when that entry is not the member (the
    // archive changed), the member is searched for. The archive handle is
    // taken from the handles (and given back on closing) when there are any.
    void Open(const char* archive, const char* member, const unz64_file_pos& place,
              std::shared_ptr<cZipHandles> handles);
    s32 Close() override;

    const char* GetName() override { return m_name.c_str(); }
    // From the start or forward from the position; anything else throws.
    void Seek(s32 offset, s32 origin) override;
    // Throws cException when the member's bytes are damaged.
    u32 Read(void* buffer, u32 size, u32 count) override;
    u32 Write(const void* buffer, u32 size, u32 count) override;
    bool WriteString(const std::string& text) override;
    u32 Printf(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    u32 Print(const char* text) override;
    s32 Tell() override;
    bool IsOpen() override { return m_archive != nullptr; }
    u32 GetSize() override;
    void Flush() override;
    void* GetHandle() override { return m_archive; }

private:
    void OpenArchive(const char* archive, const char* member, std::shared_ptr<cZipHandles> handles);
    bool IsAtPlace(const char* member, const unz64_file_pos& place);
    void Locate(const char* archive, const char* member);
    void OpenMember(const char* archive, const char* member);
    void Skip(u32 bytes);
    void Reopen();
    // Throws when the ZIP reader failed, or when the last byte of the member
    // was read and the bytes do not match the member's checksum.
    void CheckRead(int result, const void* buffer);

    unzFile m_archive = nullptr;
    // Where the archive handle came from and goes back to; null when it is the file's own.
    std::shared_ptr<cZipHandles> m_handles;
    bool m_memberOpen = false;
    unz_file_info m_info{};
    std::string m_name;
    std::string m_archiveName;
    // Checksum of the bytes read since the member was opened.
    uLong m_crc = 0;
};

} // namespace quorbel
