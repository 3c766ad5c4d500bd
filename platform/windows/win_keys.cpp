/*
 * Translates SDL key codes into Windows virtual keys, and virtual keys into the character a key
 * down types. Letters, digits and F1–F12 are mapped by arithmetic over their contiguous code
 * ranges. Every other key is found by a linear scan of a table, and an unmatched code yields 0.
 * Character lookup works the same way: ranges first, then a table of punctuation and control
 * characters with plain and shifted forms.
 */
#include "win_keys.h"

#include <SDL.h>

#include <cstring>

namespace winsub {
namespace {

// One SDL key code and its virtual key. Several codes share a virtual key (both Shift keys give
// VK_SHIFT, keypad Enter gives VK_RETURN), so the mapping cannot be reversed one to one.
struct sKeyMapping
{
    SDL_Keycode sdl;
    BYTE vk;
};

const sKeyMapping kKeys[] = {
    {SDLK_BACKSPACE, VK_BACK},     {SDLK_TAB, VK_TAB},           {SDLK_RETURN, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN},    {SDLK_LSHIFT, VK_SHIFT},      {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL},      {SDLK_RCTRL, VK_CONTROL},     {SDLK_LALT, VK_MENU},
    {SDLK_RALT, VK_MENU},          {SDLK_PAUSE, VK_PAUSE},       {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_ESCAPE, VK_ESCAPE},      {SDLK_SPACE, VK_SPACE},       {SDLK_PAGEUP, VK_PRIOR},
    {SDLK_PAGEDOWN, VK_NEXT},      {SDLK_END, VK_END},           {SDLK_HOME, VK_HOME},
    {SDLK_LEFT, VK_LEFT},          {SDLK_UP, VK_UP},             {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN},          {SDLK_PRINTSCREEN, VK_SNAPSHOT}, {SDLK_INSERT, VK_INSERT},
    {SDLK_DELETE, VK_DELETE},      {SDLK_LGUI, VK_LWIN},         {SDLK_RGUI, VK_RWIN},
    {SDLK_APPLICATION, VK_APPS},   {SDLK_KP_0, VK_NUMPAD0},      {SDLK_KP_1, VK_NUMPAD1},
    {SDLK_KP_2, VK_NUMPAD2},       {SDLK_KP_3, VK_NUMPAD3},      {SDLK_KP_4, VK_NUMPAD4},
    {SDLK_KP_5, VK_NUMPAD5},       {SDLK_KP_6, VK_NUMPAD6},      {SDLK_KP_7, VK_NUMPAD7},
    {SDLK_KP_8, VK_NUMPAD8},       {SDLK_KP_9, VK_NUMPAD9},      {SDLK_KP_MULTIPLY, VK_MULTIPLY},
    {SDLK_KP_PLUS, VK_ADD},        {SDLK_KP_MINUS, VK_SUBTRACT}, {SDLK_KP_PERIOD, VK_DECIMAL},
    {SDLK_KP_DIVIDE, VK_DIVIDE},   {SDLK_NUMLOCKCLEAR, VK_NUMLOCK}, {SDLK_SCROLLLOCK, VK_SCROLL},
    {SDLK_SEMICOLON, VK_OEM_1},    {SDLK_EQUALS, VK_OEM_PLUS},   {SDLK_COMMA, VK_OEM_COMMA},
    {SDLK_MINUS, VK_OEM_MINUS},    {SDLK_PERIOD, VK_OEM_PERIOD}, {SDLK_SLASH, VK_OEM_2},
    {SDLK_BACKQUOTE, VK_OEM_3},    {SDLK_LEFTBRACKET, VK_OEM_4}, {SDLK_BACKSLASH, VK_OEM_5},
    {SDLK_RIGHTBRACKET, VK_OEM_6}, {SDLK_QUOTE, VK_OEM_7},
};

// The character a key that is neither a letter nor a digit types without and with Shift; Caps Lock
// does not affect these.
struct sCharMapping
{
    BYTE vk;
    char plain;
    char shifted;
};

const sCharMapping kChars[] = {
    {VK_SPACE, ' ', ' '},       {VK_RETURN, '\r', '\r'},    {VK_BACK, '\b', '\b'},   {VK_TAB, '\t', '\t'},
    {VK_ESCAPE, 0x1B, 0x1B},    {VK_OEM_1, ';', ':'},       {VK_OEM_PLUS, '=', '+'}, {VK_OEM_COMMA, ',', '<'},
    {VK_OEM_MINUS, '-', '_'},   {VK_OEM_PERIOD, '.', '>'},  {VK_OEM_2, '/', '?'},    {VK_OEM_3, '`', '~'},
    {VK_OEM_4, '[', '{'},       {VK_OEM_5, '\\', '|'},      {VK_OEM_6, ']', '}'},    {VK_OEM_7, '\'', '"'},
    {VK_MULTIPLY, '*', '*'},    {VK_ADD, '+', '+'},         {VK_SUBTRACT, '-', '-'}, {VK_DECIMAL, '.', '.'},
    {VK_DIVIDE, '/', '/'},
};

// Indexed by digit: shifted '1' is index 1, '!'; shifted '0' is index 0, ')'.
const char kShiftedDigits[] = ")!@#$%^&*(";

} // namespace

BYTE VirtualKeyFromSDL(int keycode)
{
    // SDL letter codes are lower case while letter virtual keys are upper-case ASCII, so SDLK_q
    // gives 'Q'. F keys work the same way: SDLK_F3 gives VK_F1 + 2.
    if (keycode >= SDLK_a && keycode <= SDLK_z)
        return static_cast<BYTE>('A' + (keycode - SDLK_a));
    if (keycode >= SDLK_0 && keycode <= SDLK_9)
        return static_cast<BYTE>('0' + (keycode - SDLK_0));
    if (keycode >= SDLK_F1 && keycode <= SDLK_F12)
        return static_cast<BYTE>(VK_F1 + (keycode - SDLK_F1));
    for (const sKeyMapping& key : kKeys)
        if (key.sdl == keycode)
            return key.vk;
    return 0;
}

// Caps Lock flips only letters. shift != capsLock holds when exactly one of them is on, so 'A'
// with both Shift and Caps Lock types 'a'.
char CharacterForKey(BYTE virtualKey, bool shift, bool capsLock)
{
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return static_cast<char>(shift != capsLock ? virtualKey : virtualKey - 'A' + 'a');
    if (virtualKey >= '0' && virtualKey <= '9')
        return shift ? kShiftedDigits[virtualKey - '0'] : static_cast<char>(virtualKey);
    // Keypad digits ignore Shift: VK_NUMPAD7 types '7' in every case.
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9)
        return static_cast<char>('0' + virtualKey - VK_NUMPAD0);
    for (const sCharMapping& entry : kChars)
        if (entry.vk == virtualKey)
            return shift ? entry.shifted : entry.plain;
    return 0;
}

} // namespace winsub
