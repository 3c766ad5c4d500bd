#pragma once

#include <map>
#include <string>

#include "core/input.h"

namespace quorbel {

// Mouse position, last key and the bindings, independent of the platform.
class cCommonInput : public IInput
{
public:
    eKeyCode GetLastKey() override;
    const sVector2& GetMousePosition() override { return m_mousePosition; }
    bool AddKeyBinding(const char* name, eKeyCode key, const tKeyAction& action, bool repeat) override;
    bool SetBindingKey(const char* name, eKeyCode key) override;
    void RemoveKeyBinding(const char* name) override;

    void SetLastKey(eKeyCode key) { m_lastKey = key; }
    // Runs the actions of the bindings whose key is pressed (or held, with
    // repeat), in name order. Actions may add or remove bindings.
    void Update();

protected:
    sVector2 m_mousePosition;

private:
    struct sKeyBinding
    {
        eKeyCode key;
        bool repeat;
        tKeyAction action;
    };

    eKeyCode m_lastKey = KEY_NONE;
    std::map<std::string, sKeyBinding> m_bindings;
};

} // namespace quorbel
