// Shell functions of the Windows API layer: opening a file or a web page with its default
// application.
#pragma once

#include "Wemu/WemuBase.h"

// The Win32 shell-execute record (112 bytes on a 64-bit system). The layer reads the file field only.
struct SHELLEXECUTEINFOW {
    DWORD cbSize;
    DWORD fMask;
    HWND hwnd;
    const wchar_t* lpVerb;
    const wchar_t* lpFile;
    const wchar_t* lpParameters;
    const wchar_t* lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    void* lpIDList;
    const wchar_t* lpClass;
    void* hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess;
};
static_assert(sizeof(SHELLEXECUTEINFOW) == 112, "the shell-execute record is 112 bytes");

enum : DWORD {
    SEE_MASK_NOASYNC = 0x00000100,
    SEE_MASK_FLAG_NO_UI = 0x00000400,
    ERROR_NO_ASSOCIATION = 1155,
};

// Opens the record's file with its default application through the workspace: an existing file or
// folder (handed to the opener as its file:// URI), or an http or https address (other addresses
// are refused). False when nothing was opened,
// with the last error set: ERROR_INVALID_PARAMETER for a missing record or file field,
// ERROR_FILE_NOT_FOUND for a file that is not there, ERROR_NO_ASSOCIATION when the address cannot
// be opened.
extern "C" WEMU_API BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info);
