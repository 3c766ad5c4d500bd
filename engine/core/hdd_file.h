#pragma once

#include <cstdio>
#include <string>

#include "core/common_file.h"

namespace quorbel {

// A disk file over a standard-library stream.
class cHDDFile : public cCommonFile
{
public:
    cHDDFile() : cCommonFile("cHDDFile") {}
    ~cHDDFile() override;
    cHDDFile(const cHDDFile&) = delete;
    cHDDFile& operator=(const cHDDFile&) = delete;

    // Opens with a standard-library mode ("rb", "wb", "wt"...); reading
    // needs a regular file. Throws cException on failure.
    void Open(const char* name, const char* mode);
    // Takes over a stream opened elsewhere, empty and for writing.
    void Attach(std::FILE* stream, const char* name);
    s32 Close() override;

    const char* GetName() override { return m_name.c_str(); }
    void Seek(s32 offset, s32 origin) override;
    u32 Read(void* buffer, u32 size, u32 count) override;
    u32 Write(const void* buffer, u32 size, u32 count) override;
    u32 Print(const char* text) override;
    s32 Tell() override;
    bool IsOpen() override { return m_file != nullptr; }
    u32 GetSize() override { return m_file ? m_size : 0; }
    void Flush() override;
    void* GetHandle() override { return m_file; }

private:
    // Keeps the errno of the first failed write, flush or close.
    void Failed();

    std::FILE* m_file = nullptr;
    u32 m_size = 0;
    s32 m_error = 0;
    std::string m_name;
};

} // namespace quorbel
