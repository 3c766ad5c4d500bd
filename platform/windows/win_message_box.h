#pragma once

// The message box: a dialog with the text and an OK button, laid out for its
// text in the dialogs' own font, so it needs nothing of the window system but
// a window.

#include "windows.h"

#include <string>
#include <vector>

namespace winsub {

// The point size of the box's font.
constexpr int kMessageBoxPoints = 8;

// The text in lines no wider than width pixels of the box's font: broken
// after spaces, a word wider than a line anywhere; its own line breaks kept.
std::vector<std::string> WrapMessageText(const std::string& text, float width);

// Shows text under caption until OK, Enter, Escape or closing the window; a
// WM_QUIT ends it too and is posted again. Owner, a window, is disabled
// meanwhile. IDOK.
int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption);

} // namespace winsub
