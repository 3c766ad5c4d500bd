/*
 * Wraps IFile reads and writes so that any incomplete transfer throws a cException carrying the
 * caller's origin and the file name, which lets record loaders skip checking each call.
 */
#include "gui/record_io.h"

#include "core/exception.h"
#include "core/file.h"

namespace quorbel::gui {

void ReadRecordBytes(IFile* file, void* buffer, u32 size, const char* origin)
{
    // Read counts items of one byte, so the result is a byte count, and anything short of size
    // means the file ended early.
    if (file->Read(buffer, 1, size) != size)
        ThrowException("%s : unexpected end of file '%s'", origin, file->GetName());
}

void WriteRecordBytes(IFile* file, const void* buffer, u32 size, const char* origin)
{
    if (file->Write(buffer, size, 1) != 1)
        ThrowException("%s : failed to write file '%s'", origin, file->GetName());
}

void ReadRecordString(IFile* file, std::string& text, const char* origin)
{
    // The file throws on its own for a length beyond its end.
    if (!file->ReadString(text))
        ThrowException("%s : failed to read file '%s'", origin, file->GetName());
}

void WriteRecordString(IFile* file, const std::string& text, const char* origin)
{
    if (!file->WriteString(text))
        ThrowException("%s : failed to write file '%s'", origin, file->GetName());
}

} // namespace quorbel::gui
