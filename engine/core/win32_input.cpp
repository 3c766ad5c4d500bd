/*
 * Answers key queries from the keyboard snapshot Poll takes each frame, and converts cursor
 * positions between client rows and y counted from the bottom.
 */
#include "core/win32_input.h"

namespace quorbel {

bool cWin32Input::IsKeyDown(eKeyCode key)
{
    if (key >= kKeyCodeCount)
        return false;
    return (m_keyState[KeyCodeToVirtualKey(key)] & 0x80) != 0;
}

bool cWin32Input::IsKeyPressed(eKeyCode key)
{
    if (key >= kKeyCodeCount)
        return false;
    // A key counts as pressed once per hold: the latch is set by the first call that sees it down
    // and cleared only by a call that sees it up.
    if (!IsKeyDown(key)) {
        m_latches[key] = 0;
        return false;
    }
    if (m_latches[key])
        return false;
    m_latches[key] = 1;
    return true;
}

void cWin32Input::SetMousePosition(int x, int y)
{
    m_mousePosition = sVector2(static_cast<f32>(x), static_cast<f32>(y));
    if (!m_window)
        return;
    // Flips y back to a top-based row, e.g. height 600 and y 100 give row 500.
    POINT point{x, static_cast<LONG>(m_height) - y};
    ::ClientToScreen(m_window, &point);
    ::SetCursorPos(point.x, point.y);
}

void cWin32Input::SetMousePosition(const sVector2& position)
{
    SetMousePosition(static_cast<int>(position.x), static_cast<int>(position.y));
}

void cWin32Input::Poll(const sVector2& size, HWND window)
{
    m_window = window;
    m_width = size.x;
    m_height = size.y;
    ::GetKeyboardState(m_keyState);
    POINT cursor{};
    if (::GetCursorPos(&cursor) && ::ScreenToClient(window, &cursor))
        m_mousePosition = sVector2(static_cast<f32>(cursor.x), m_height - static_cast<f32>(cursor.y));
}

} // namespace quorbel
