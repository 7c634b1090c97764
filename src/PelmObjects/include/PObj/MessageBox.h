// Message boxes, address texts and the debugger break of the object library.
#pragma once

#include "PObj/Object.h"

namespace PObj {

enum : UINT {
    MB_OK = 0x00,
    MB_OKCANCEL = 0x01,
    MB_ICONSTOP = 0x10,
};
enum : int {
    IDOK = 1,
    IDCANCEL = 2,
};

// Shows the message through the current message handler (CMessageHandler::ShowMessage) and answers
// the button chosen.
POBJ_API int MessageBoxW(HWND window, const wchar_t* text, const wchar_t* caption, UINT style);
// An address as text: "0x" and 16 upper-case hex digits.
POBJ_API CUnicodeString UnicodeFormatAddress(const void* address);
// Stops in the debugger when one is attached to the process; does nothing otherwise.
POBJ_API void PelmBreakPoint();

}  // namespace PObj
