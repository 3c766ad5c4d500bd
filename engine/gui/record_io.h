#pragma once

#include <string>

#include "core/types.h"

namespace quorbel {
class IFile;
}

namespace quorbel::gui {

// Whole-value reads and writes of GUI records; a short read or a failed
// write throws cException naming the origin ("cClass::Operation").
void ReadRecordBytes(IFile* file, void* buffer, u32 size, const char* origin);
void WriteRecordBytes(IFile* file, const void* buffer, u32 size, const char* origin);
void ReadRecordString(IFile* file, std::string& text, const char* origin);
void WriteRecordString(IFile* file, const std::string& text, const char* origin);

template <class T>
T ReadRecordValue(IFile* file, const char* origin)
{
    T value{};
    ReadRecordBytes(file, &value, sizeof(value), origin);
    return value;
}

template <class T>
void WriteRecordValue(IFile* file, const T& value, const char* origin)
{
    WriteRecordBytes(file, &value, sizeof(value), origin);
}

} // namespace quorbel::gui
