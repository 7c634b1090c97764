// Opening files and web pages with their default application, through the workspace.
#include <initializer_list>

#include "Cocoa/NSWorkspace.h"
#include "PObj/PortLayer.h"
#include "Wemu/Shell.h"

namespace {

// Whether the text begins with "http://" or "https://", in any letter case.
bool IsWebAddress(const PObj::CUnicodeString& text)
{
    for (const wchar_t* scheme : {L"http://", L"https://"}) {
        const int length = static_cast<int>(wcslen(scheme));
        // The length is tested first, so a text shorter than the scheme is never compared.
        if (text.Length() >= length && text.Left(length).CompareNoCase(scheme) == 0)
            return true;
    }
    return false;
}

}  // namespace

// Web addresses become URLs directly, and anything else is taken as a file path. Of the structure
// only lpFile is read. On failure the reason is left in SetLastError and FALSE is returned.
BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info)
{
    if (!info || !info->lpFile || !*info->lpFile) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    NSAutoreleasePool pool;
    const PObj::CUnicodeString file(info->lpFile);
    NSRef<NSString> text = NSString::stringWithUnicodeString(file);
    NSRef<NSURL> url;
    if (IsWebAddress(file)) {
        url = NSURL::URLWithString(text);
        if (!url) {
            SetLastError(ERROR_NO_ASSOCIATION);
            return FALSE;
        }
    } else {
        url = NSURL::fileURLWithPath(text);
        // Reachability is checked before opening, so a missing file is reported as not found and a
        // later failure of openURL as a missing association.
        if (!url || !url->checkResourceIsReachableAndReturnError(nullptr)) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return FALSE;
        }
    }
    if (!NSWorkspace::sharedWorkspace()->openURL(url)) {
        SetLastError(ERROR_NO_ASSOCIATION);
        return FALSE;
    }
    return TRUE;
}
