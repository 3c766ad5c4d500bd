/*
 * Checks the two-way mapping between virtual-key numbers and eKeyCode values. TranslateVirtualKey
 * turns a virtual key into a code, and KeyCodeToVirtualKey turns a code back. An unknown value in
 * either direction gives KEY_NONE or 0.
 */
#include <gtest/gtest.h>

#include "core/key_code.h"

using namespace quorbel;

TEST(KeyCode, TranslatesVirtualKeysBothWays)
{
    struct Case { u32 virtualKey; eKeyCode key; };
    // Each pair is checked in both directions, so every listed virtual key must give its code and
    // that code must give the same key back.
    const Case cases[] = {
        {0x30, KEY_0},        {0x39, KEY_9},        {0x60, KEY_NUMPAD0}, {0x69, KEY_NUMPAD9},
        {0x41, KEY_A},        {0x5A, KEY_Z},        {0x70, KEY_F1},      {0x7B, KEY_F12},
        {0x1B, KEY_ESCAPE},   {0x09, KEY_TAB},      {0x14, KEY_CAPSLOCK}, {0x10, KEY_SHIFT},
        {0x11, KEY_CONTROL},  {0x5B, KEY_LWIN},     {0x12, KEY_ALT},     {0x20, KEY_SPACE},
        {0x0D, KEY_ENTER},    {0x08, KEY_BACKSPACE}, {0x13, KEY_PAUSE},  {0x2C, KEY_PRINTSCREEN},
        {0x91, KEY_SCROLLLOCK}, {0x22, KEY_PAGEDOWN}, {0x21, KEY_PAGEUP}, {0x24, KEY_HOME},
        {0x23, KEY_END},      {0x2D, KEY_INSERT},   {0x2E, KEY_DELETE},  {0x26, KEY_UP},
        {0x28, KEY_DOWN},     {0x25, KEY_LEFT},     {0x27, KEY_RIGHT},   {0x90, KEY_NUMLOCK},
        {0x6F, KEY_DIVIDE},   {0x6A, KEY_MULTIPLY}, {0x6D, KEY_SUBTRACT}, {0x6B, KEY_ADD},
        {0x6E, KEY_DECIMAL},  {0x02, KEY_RBUTTON},  {0x01, KEY_LBUTTON}, {0x04, KEY_MBUTTON},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TranslateVirtualKey(c.virtualKey), c.key) << std::hex << c.virtualKey;
        EXPECT_EQ(KeyCodeToVirtualKey(c.key), c.virtualKey) << c.key;
    }
    // Values outside the table give KEY_NONE, including 0 and 0x1234, which is above a byte. Code
    // 1000, past the enum, gives 0.
    for (u32 unknown : {0x00u, 0x5Cu, 0x7Cu, 0xFFu, 0x1234u})
        EXPECT_EQ(TranslateVirtualKey(unknown), KEY_NONE) << std::hex << unknown;
    EXPECT_EQ(KeyCodeToVirtualKey(KEY_NONE), 0u);
    EXPECT_EQ(KeyCodeToVirtualKey(1000), 0u);
}

TEST(KeyCode, ReverseTableIsTheInverseForEveryCode)
{
    // The round trip returns every code below kKeyCodeCount unchanged, so no two codes can share
    // one virtual key.
    for (u32 key = 0; key < kKeyCodeCount; ++key)
        EXPECT_EQ(TranslateVirtualKey(KeyCodeToVirtualKey(key)), static_cast<eKeyCode>(key)) << key;
}
