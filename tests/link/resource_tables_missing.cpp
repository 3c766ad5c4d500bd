// A program that reads the application's resources without defining their
// tables: it must not link.

#include <windows.h>

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    char name[16];
    const int length = LoadString(instance, 1, name, sizeof(name));
    return length + static_cast<int>(DialogBoxParam(instance, MAKEINTRESOURCE(1), nullptr, nullptr, 0));
}
