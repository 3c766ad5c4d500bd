/*
 * Keeps the last key reported and a name-ordered map of key bindings, each holding an action that
 * Update runs when its key is pressed, or held when repeat is set. SetLastKey stores a key and
 * GetLastKey hands it out once. Bindings are added only under a name not yet used, rekeyed by name
 * through SetBindingKey, or removed by name.
 */
#include "core/common_input.h"

#include <vector>

namespace quorbel {

eKeyCode cCommonInput::GetLastKey()
{
    const eKeyCode key = m_lastKey;
    // Reading consumes the key: a second call before the next SetLastKey gives KEY_NONE.
    m_lastKey = KEY_NONE;
    return key;
}

bool cCommonInput::AddKeyBinding(const char* name, eKeyCode key, const tKeyAction& action, bool repeat)
{
    if (!name || action.IsEmpty())
        return false;
    // try_emplace leaves a binding of the same name untouched and returns false for it.
    return m_bindings.try_emplace(name, sKeyBinding{key, repeat, action}).second;
}

bool cCommonInput::SetBindingKey(const char* name, eKeyCode key)
{
    if (!name)
        return false;
    const auto found = m_bindings.find(name);
    if (found == m_bindings.end())
        return false;
    found->second.key = key;
    return true;
}

void cCommonInput::RemoveKeyBinding(const char* name)
{
    if (name)
        m_bindings.erase(name);
}

void cCommonInput::Update()
{
    // Walk a snapshot of the names: an action may change the map.
    std::vector<std::string> names;
    names.reserve(m_bindings.size());
    for (const auto& entry : m_bindings)
        names.push_back(entry.first);

    for (const std::string& name : names) {
        // Looked up again because an earlier action in this pass may have removed it.
        const auto found = m_bindings.find(name);
        if (found == m_bindings.end())
            continue;
        const sKeyBinding& binding = found->second;
        const bool fire = binding.repeat ? IsKeyDown(binding.key) : IsKeyPressed(binding.key);
        if (!fire)
            continue;
        // A copy keeps the body alive if the action removes its own binding.
        const tKeyAction action = binding.action;
        action();
    }
}

} // namespace quorbel
