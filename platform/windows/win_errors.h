#pragma once

// Helpers shared by the substitute's sources: errno to Windows error codes.

#include "windows.h"

#include <string>

namespace winsub {

// The Windows error code closest to an errno value.
DWORD ErrorFromErrno(int error);
// The same for a failed write, sync, close, rename, delete or folder change:
// an I/O error there is a failed write.
DWORD ErrorFromWriteErrno(int error);
// Sets the last error from errno (or the given errno value) and returns FALSE.
BOOL FailWithErrno();
BOOL FailWithErrno(int error);
// As FailWithErrno, for a call that changes the disk.
BOOL FailWithWriteErrno();
// Sets the last error and returns FALSE.
BOOL Fail(DWORD error);
// As Fail, and FormatMessage gives text for that code from then on: for
// failures whose reason only the moment knows (which display, which value).
BOOL FailWithText(DWORD error, const std::string& text);

} // namespace winsub
