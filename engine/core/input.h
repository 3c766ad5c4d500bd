#pragma once

#include "core/functor.h"
#include "core/key_code.h"
#include "core/math.h"

namespace quorbel {

// A key-binding action: called with no arguments.
using tKeyAction = cFunctor<void>;

// Keyboard and mouse, polled once per frame, and named key bindings.
class IInput
{
public:
    virtual ~IInput() = default;

    // True only on the first call after the key went down.
    virtual bool IsKeyPressed(eKeyCode key) = 0;
    virtual bool IsKeyDown(eKeyCode key) = 0;
    // The last key the engine's window saw; resets it to KEY_NONE.
    virtual eKeyCode GetLastKey() = 0;
    // Client pixels, origin at the bottom-left corner.
    virtual const sVector2& GetMousePosition() = 0;
    virtual void SetMousePosition(int x, int y) = 0;
    virtual void SetMousePosition(const sVector2& position) = 0;
    // False for a taken or null name and for an empty action. With repeat the
    // action runs every frame the key is held, else once per press.
    virtual bool AddKeyBinding(const char* name, eKeyCode key, const tKeyAction& action, bool repeat) = 0;
    virtual bool SetBindingKey(const char* name, eKeyCode key) = 0;
    virtual void RemoveKeyBinding(const char* name) = 0;
};

} // namespace quorbel
