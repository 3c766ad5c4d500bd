// Operating-system version, memory status and the environment.

#include "windows.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

BOOL GetVersionEx(LPOSVERSIONINFO versionInfo)
{
    // The size must match OSVERSIONINFO exactly, so larger structures are refused.
    if (!versionInfo || versionInfo->dwOSVersionInfoSize != sizeof(OSVERSIONINFO))
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    utsname name;
    if (::uname(&name) != 0)
    {
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    unsigned major = 0, minor = 0, patch = 0;
    // The kernel release: "6.8.12-generic" gives 6, 8 and 12, and parts that do not parse stay 0.
    std::sscanf(name.release, "%u.%u.%u", &major, &minor, &patch);
    versionInfo->dwMajorVersion = major;
    versionInfo->dwMinorVersion = minor;
    versionInfo->dwBuildNumber = patch;
    versionInfo->dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::memset(versionInfo->szCSDVersion, 0, sizeof(versionInfo->szCSDVersion));
    return TRUE;
}

void GlobalMemoryStatus(LPMEMORYSTATUS buffer)
{
    if (!buffer)
        return;
    struct sysinfo info;
    // On a failed sysinfo the caller gets zeros with only dwLength set.
    std::memset(buffer, 0, sizeof(*buffer));
    buffer->dwLength = sizeof(*buffer);
    if (::sysinfo(&info) != 0)
        return;
    // Counts are in units of mem_unit bytes; zero is taken as 1.
    const SIZE_T unit = info.mem_unit ? info.mem_unit : 1;
    buffer->dwTotalPhys = static_cast<SIZE_T>(info.totalram) * unit;
    // Buffer memory counts as available along with free memory.
    buffer->dwAvailPhys = static_cast<SIZE_T>(info.freeram + info.bufferram) * unit;
    buffer->dwTotalPageFile = static_cast<SIZE_T>(info.totalram + info.totalswap) * unit;
    buffer->dwAvailPageFile = static_cast<SIZE_T>(info.freeram + info.bufferram + info.freeswap) * unit;
    // A fixed 2^47 bytes (128 TiB), reported as entirely available.
    buffer->dwTotalVirtual = static_cast<SIZE_T>(1) << 47;
    buffer->dwAvailVirtual = buffer->dwTotalVirtual;
    if (buffer->dwTotalPhys > 0)
        buffer->dwMemoryLoad =
            static_cast<DWORD>(100 - buffer->dwAvailPhys * 100 / buffer->dwTotalPhys);
}

DWORD GetEnvironmentVariable(LPCSTR name, LPSTR buffer, DWORD size)
{
    const char* value = name ? std::getenv(name) : nullptr;
    if (!value)
    {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    const size_t length = std::strlen(value);
    // With "abc" and size 3 the needed 4 is returned; a null buffer asks for the size.
    if (!buffer || length >= size)
        return static_cast<DWORD>(length + 1);
    std::memcpy(buffer, value, length + 1);
    return static_cast<DWORD>(length);
}
