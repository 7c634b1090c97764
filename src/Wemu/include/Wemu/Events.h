// Keyboard state of the layer: the last key pressed in any window's view and the modifier flags of
// the last translated event, behind GetKeyState; and the table of Mac key codes to virtual keys.
#pragma once

#include "PObj/Ptr.h"
#include "Wemu/WemuBase.h"

// Virtual keys that GetKeyState can report down.
enum : int {
    VK_SHIFT = 16,
    VK_CONTROL = 17,
    VK_MENU = 18,
    VK_SPACE = 32,
    VK_LWIN = 91,
    VK_RWIN = 92,
};

// 0x8000 when the key is down, else 0, as of the last translated event (not the live keyboard):
// Shift, Control, Alt (option) and the right Windows key (command) from the modifier flags, Space from
// the current key; every other key is up.
WEMU_API short GetKeyState(int virtualKey);

namespace WEMU {

// The Mac key code of the last key pressed in any view; 0 after any key release.
WEMU_API void SetCurrentKey(uint16_t keyCode);
WEMU_API uint16_t GetCurrentKey();
// The modifier flags of the last event whose flags were read.
WEMU_API void SetCurrentFlags(uint64_t flags);
WEMU_API uint64_t GetCurrentFlags();

// Mac key code to Windows virtual key, for the keys that have one.
WEMU_API const PObjExt::CEnumConvertor<int, int>& keyMacToWinConvertor();

}  // namespace WEMU
