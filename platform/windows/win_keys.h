#pragma once

// Virtual keys: from SDL key codes, and the characters they type.

#include "windows.h"

namespace winsub {

// The virtual key of an SDL key code (SDL_Keycode); 0 when it has none.
BYTE VirtualKeyFromSDL(int keycode);
// The character a key down types on a US layout, or 0 when none.
char CharacterForKey(BYTE virtualKey, bool shift, bool capsLock);

} // namespace winsub
