#pragma once

#include "core/file.h"

namespace quorbel {

// The IFile operations that every file kind builds from Read, Write, Seek,
// Tell and GetSize. Messages name the concrete class.
class cCommonFile : public IFile
{
public:
    void Release() override { delete this; }

    bool ReadString(std::string& text) override;
    bool WriteString(const std::string& text) override;
    u32 Printf(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    s32 ReadInt() override;
    s16 ReadShort() override;
    std::unique_ptr<u8[]> ReadAll() override;

protected:
    explicit cCommonFile(const char* className) : m_className(className) {}

    // Writes formatted text (Printf has already cut it at 4096 characters).
    virtual u32 WriteText(const char* text, u32 length);
    // Bytes between the position and the end.
    u32 Remaining();

    const char* m_className;
};

} // namespace quorbel
