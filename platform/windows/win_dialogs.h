#pragma once

// Modal dialogs for the substitute's own use.

#include "windows.h"

namespace winsub {

// Runs a dialog from a template made at run time, as DialogBoxParam runs one
// of the application's; the same results.
INT_PTR RunDialog(const WIN_DIALOG_TEMPLATE& dialogTemplate, HINSTANCE instance, HWND parent, DLGPROC dialogProc,
                  LPARAM initParam);

} // namespace winsub
