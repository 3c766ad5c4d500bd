#pragma once

// Keyboard state, cursor position and the cursor show counter.

#include "windows.h"

namespace winsub {

// Two key states, as on Windows: the asynchronous one changes when the
// window system reports a key; the message one (GetKeyboardState,
// GetKeyState, TranslateMessage) when its message leaves the queue.
void SetAsyncKeyState(BYTE virtualKey, bool down);
void SetMessageKeyState(BYTE virtualKey, bool down);
bool IsKeyDown(BYTE virtualKey); // message state
bool IsCapsLockOn();             // message state
// MK_* flags of the buttons and modifier keys now down (asynchronous state).
WPARAM MouseKeyFlags();
void SetCursorScreenPosition(POINT point);
// Where the last event or SetCursorPos put the pointer, without asking the
// window system.
POINT CursorScreenPosition();
void ResetInput();

} // namespace winsub
