#pragma once

#include "core/common_input.h"
#include "platform/windows/windows.h"

namespace quorbel {

// Keyboard state and cursor read from the window system once per frame.
class cWin32Input : public cCommonInput
{
public:
    bool IsKeyPressed(eKeyCode key) override;
    bool IsKeyDown(eKeyCode key) override;
    // Client pixels with y from the bottom; moves the cursor there.
    void SetMousePosition(int x, int y) override;
    void SetMousePosition(const sVector2& position) override;

    // Stores the client size and window, the keyboard state and the cursor.
    void Poll(const sVector2& size, HWND window);

private:
    HWND m_window = nullptr;
    f32 m_width = 0.0f;
    f32 m_height = 0.0f;
    BYTE m_keyState[256] = {};
    u8 m_latches[kKeyCodeCount] = {};
};

} // namespace quorbel
