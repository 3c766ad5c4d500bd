// String resources from the table the application links in.

#include "windows.h"

#include <algorithm>
#include <cstring>

__attribute__((weak)) const WIN_STRING_RESOURCE* WinApplicationStringTable()
{
    static const WIN_STRING_RESOURCE kEmpty[] = {{0, nullptr}};
    return kEmpty;
}

int LoadString(HINSTANCE, UINT id, LPSTR buffer, int bufferMax)
{
    if (!buffer || bufferMax <= 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    buffer[0] = '\0';
    for (const WIN_STRING_RESOURCE* entry = WinApplicationStringTable(); entry && entry->text; ++entry)
    {
        if (entry->id != id)
            continue;
        const std::size_t length = std::min(std::strlen(entry->text), static_cast<std::size_t>(bufferMax - 1));
        std::memcpy(buffer, entry->text, length);
        buffer[length] = '\0';
        return static_cast<int>(length);
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
}
