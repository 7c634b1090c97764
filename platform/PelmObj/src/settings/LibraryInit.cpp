// Initialising and cleaning up the object library, the application title and the platform word.
#include <mutex>

#include "PObj/LibraryInit.h"
#include "PObj/Setup.h"

namespace PObj {

namespace {

const wchar_t defaultSection[] = L"Software\\Zarvo\\Pelmark";

std::mutex& TitleLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}
CUnicodeString& Title()
{
    static CUnicodeString* title = new CUnicodeString;
    return *title;
}

// A registry path with '\' between its parts and without separators at its ends.
CUnicodeString StorePath(const CUnicodeString& path)
{
    CUnicodeString result(path);
    result.Replace(L"/", L"\\");
    while (!result.IsEmpty() && result[0] == L'\\')
        result = result.Mid(1);
    while (!result.IsEmpty() && result.Last() == L'\\')
        result = result.Left(result.Length() - 1);
    return result;
}

}  // namespace

bool Initialize(const CUnicodeString& userRegistryPath, const CUnicodeString& machineRegistryPath)
{
    CUnicodeString user = StorePath(userRegistryPath);
    CUnicodeString machine = StorePath(machineRegistryPath);
    if (user.IsEmpty() || machine.IsEmpty())
        return false;
    SetSetupRegistrySections(user, machine);
    return true;
}

void Clean()
{
    SetSetupRegistrySections(CUnicodeString(defaultSection), CUnicodeString(defaultSection));
}

void SetAppTitle(const CUnicodeString& title)
{
    std::lock_guard<std::mutex> guard(TitleLock());
    Title() = title;
}

CUnicodeString GetAppTitle()
{
    std::lock_guard<std::mutex> guard(TitleLock());
    return Title();
}

bool IsWindows64()
{
    return sizeof(void*) == 8;
}

}  // namespace PObj
