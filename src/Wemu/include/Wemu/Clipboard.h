// Win32-named clipboard calls over the general pasteboard, and two message-queue calls the layer
// answers with constants.
//
// Formats: CF_TEXT, zero-terminated Windows-1251 text, and CF_UNICODETEXT, zero-terminated UTF-16
// text, both become the string type (the later one wins); CF_RTF_BYTES, a zero-terminated RTF
// document, becomes the RTF type without its terminator; CF_TIFF_DATA, an NSData object with TIFF
// data, becomes the TIFF type and, when libtiff reads its picture, the PNG type too; registered
// formats (below) their own type. Other formats write nothing. The data of the text and RTF formats is
// a memory block of GlobalAlloc or a plain pointer; in a block, nothing past its end is read.
#pragma once

#include "Wemu/WemuBase.h"

typedef uint64_t UINT_PTR;
typedef int64_t LONG_PTR;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;

enum : UINT {
    CF_TEXT = 1,
    CF_TIFF_DATA = 8,
    CF_UNICODETEXT = 13,
    CF_RTF_BYTES = 19,
};

extern "C" {
// Marks the clipboard open (the owner is not read); opening it twice is an internal error. TRUE.
WEMU_API BOOL OpenClipboard(HWND owner);
// Clears the general pasteboard, open or not; TRUE.
WEMU_API BOOL EmptyClipboard();
// Writes the data to the general pasteboard at once, open or not; always answers null. An object of
// another class than NSData for CF_TIFF_DATA raises the cast exception (NSException "Cast
// exception", reason "wrong cast").
WEMU_API HANDLE SetClipboardData(UINT format, HANDLE data);
// Marks the clipboard closed; closing a closed clipboard is an internal error. TRUE.
WEMU_API BOOL CloseClipboard();
// A format of its own for the name: ids from 0xC000, the same id for the same name in any letter
// case; 0 for an empty name. SetClipboardData of such a format writes the whole memory block (of
// GlobalAlloc) under the name as pasteboard type.
WEMU_API UINT RegisterClipboardFormatW(const wchar_t* name);
// No input is ever reported as queued: 0.
WEMU_API DWORD GetQueueStatus(UINT flags);
// Posts nothing: FALSE.
WEMU_API BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
}
