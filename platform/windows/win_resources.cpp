// String and dialog resources from the tables the application defines.

#include "windows.h"

#include "win_dialogs.h"

#include <algorithm>
#include <cstring>

int LoadString(HINSTANCE, UINT id, LPSTR buffer, int bufferMax)
{
    // A null buffer or a size of zero or less leaves nothing written.
    if (!buffer || bufferMax <= 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    buffer[0] = '\0';
    // The table ends at the first entry with null text.
    for (const WIN_STRING_RESOURCE* entry = WinApplicationStringTable(); entry && entry->text; ++entry)
    {
        if (entry->id != id)
            continue;
        // Truncated to bufferMax - 1 characters: a 10-character text in a buffer of 5 gives 4
        // characters and returns 4.
        const std::size_t length = std::min(std::strlen(entry->text), static_cast<std::size_t>(bufferMax - 1));
        std::memcpy(buffer, entry->text, length);
        buffer[length] = '\0';
        return static_cast<int>(length);
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
}

INT_PTR DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC dialogProc, LPARAM initParam)
{
    const WIN_DIALOG_TEMPLATE* found = nullptr;
    // Only integer ids are looked up, so a template given by name always fails with -1.
    if (IS_INTRESOURCE(templateName))
    {
        const UINT id = LOWORD(reinterpret_cast<UINT_PTR>(templateName));
        for (const WIN_DIALOG_TEMPLATE* entry = WinApplicationDialogTable(); entry && entry->items && !found; ++entry)
            if (entry->id == id)
                found = entry;
    }
    if (!found)
    {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return -1;
    }
    return winsub::RunDialog(*found, instance, parent, dialogProc, initParam);
}
