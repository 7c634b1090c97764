// Opening a web link in the user's browser through the shell layer.
#include <initializer_list>

#include "PObj/Object.h"
#include "Toolset/Web/InternetLinkTools.h"
#include "Wemu/Shell.h"

namespace InternetLinkTools {

bool IsWebLink(const PObj::CUnicodeString& url)
{
    for (const wchar_t* scheme : {L"http://", L"https://"}) {
        const int length = static_cast<int>(wcslen(scheme));
        if (url.Length() > length && url.Left(length).CompareNoCase(scheme) == 0)
            return true;
    }
    return false;
}

void OpenBrowser(const PObj::CUnicodeString& url)
{
    // Only web links: anything else would open a local file or another program.
    if (!IsWebLink(url)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        PObj::GenerateCheckLastError();
    }
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = nullptr;
    info.lpFile = url.Ptr();
    info.lpParameters = nullptr;
    info.lpDirectory = L".";
    info.nShow = 5;  // SW_SHOW
    if (!ShellExecuteExW(&info)) {
        if (GetLastError() == ERROR_NOT_ENOUGH_MEMORY)
            PObj::ThrowMemoryException();
        PObj::GenerateCheckLastError();
    }
}

}  // namespace InternetLinkTools
