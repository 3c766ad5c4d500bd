#pragma once

#include "core/common_file.h"

namespace quorbel {

// A file over a block of memory that the caller keeps. Reads and writes
// never pass the end of the block.
class cMemoryFile : public cCommonFile
{
public:
    cMemoryFile() : cCommonFile("cMemoryFile") {}

    // Throws cException for a null block.
    void Open(void* data, u32 size);
    // Lets go of the block.
    s32 Close() override;

    const char* GetName() override { return ""; }
    // From the start: offset, at most size - 1. From the position: position
    // + offset. Origin 2 steps back: position - offset. Always within
    // [0, size]; other origins do nothing.
    void Seek(s32 offset, s32 origin) override;
    // Returns the bytes copied (not items).
    u32 Read(void* buffer, u32 size, u32 count) override;
    u32 Write(const void* buffer, u32 size, u32 count) override;
    // Writes the text and its terminator.
    u32 Print(const char* text) override;
    s32 Tell() override;
    bool IsOpen() override { return m_data != nullptr; }
    u32 GetSize() override { return m_data ? m_size : 0; }
    void Flush() override {}
    void* GetHandle() override { return m_data; }
    // A copy of the whole block; the position stays where it is.
    std::unique_ptr<u8[]> ReadAll() override;

private:
    u32 Copyable(u32 size, u32 count) const;

    u8* m_data = nullptr;
    u32 m_size = 0;
    u32 m_position = 0;
};

} // namespace quorbel
