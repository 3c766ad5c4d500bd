/*
 * Numbers the engine's keys in contiguous groups: digits 0-9, numpad 10-19, letters 20-45, F1-F12
 * 46-57, then named keys and the three mouse buttons up to 89. KEY_NONE = 90 means no key.
 * Translation to and from Windows virtual keys is declared alongside.
 */
#pragma once

#include "core/types.h"

namespace quorbel {

// The engine's key codes.
enum eKeyCode : u32
{
    KEY_0 = 0, KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9,
    KEY_NUMPAD0 = 10, KEY_NUMPAD1, KEY_NUMPAD2, KEY_NUMPAD3, KEY_NUMPAD4,
    KEY_NUMPAD5, KEY_NUMPAD6, KEY_NUMPAD7, KEY_NUMPAD8, KEY_NUMPAD9,
    KEY_A = 20, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L, KEY_M,
    KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z,
    KEY_F1 = 46, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10, KEY_F11, KEY_F12,
    KEY_ESCAPE = 58,
    KEY_TAB = 59,
    KEY_CAPSLOCK = 60,
    KEY_SHIFT = 61,
    KEY_CONTROL = 62,
    KEY_LWIN = 63,
    KEY_ALT = 64,
    KEY_SPACE = 65,
    KEY_ENTER = 66,
    KEY_BACKSPACE = 67,
    KEY_PAUSE = 68,
    KEY_PRINTSCREEN = 69,
    KEY_SCROLLLOCK = 70,
    KEY_PAGEDOWN = 71,
    KEY_PAGEUP = 72,
    KEY_HOME = 73,
    KEY_END = 74,
    KEY_INSERT = 75,
    KEY_DELETE = 76,
    KEY_UP = 77,
    KEY_DOWN = 78,
    KEY_LEFT = 79,
    KEY_RIGHT = 80,
    KEY_NUMLOCK = 81,
    KEY_DIVIDE = 82,
    KEY_MULTIPLY = 83,
    KEY_SUBTRACT = 84,
    KEY_ADD = 85,
    KEY_DECIMAL = 86,
    KEY_RBUTTON = 87,
    KEY_LBUTTON = 88,
    KEY_MBUTTON = 89,
    KEY_NONE = 90,
};

// Counts the codes 0 to 89, so it equals KEY_NONE; a code c names a real key only when c <
// kKeyCodeCount.
constexpr u32 kKeyCodeCount = 90;

// Windows virtual key to key code; unknown keys give KEY_NONE.
eKeyCode TranslateVirtualKey(u32 virtualKey);
// The reverse; 0 for KEY_NONE and codes out of range.
u32 KeyCodeToVirtualKey(u32 key);

} // namespace quorbel
