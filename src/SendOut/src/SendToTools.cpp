// The work folder, application lookups and desktop applications of the send-to destinations.
#include "SendToTools.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "Cocoa/NSWorkspace.h"
#include "PObj/Setup.h"
#include "PObj/TempFile.h"
#include "ShellTools/ShellBatchTools.h"
#include "Wemu/Shell.h"

namespace SendOutMessages {

// The texts are those of the library's message table (libSendOutRes).
const PObj::CError ERR_ST_SEND_TARGET_NOT_AVAILABLE(L"ERR_ST_SEND_TARGET_NOT_AVAILABLE");
const PObj::CError ERR_ST_SENDING_TO_ACROBAT(L"ERR_ST_SENDING_TO_ACROBAT");
const PObj::CError ERR_ST_SENDING_TO_BROWSER(L"ERR_ST_SENDING_TO_BROWSER");
const PObj::CError ERR_ST_EXECUTE_OPEN_OFFICE(L"ERR_ST_EXECUTE_OPEN_OFFICE");

PObj::CUnicodeString Text(const wchar_t* id)
{
    return PObj::CMessage(id).Text();
}

}  // namespace SendOutMessages

namespace SendTo {

namespace {

// The process's temporary folder, taken on first use (a program that ends before sending anything
// makes no folder).
PObj::CUnicodeString& WorkFolder()
{
    static PObj::CUnicodeString* folder = new PObj::CUnicodeString(PObj::TempFile::GetTemporaryDir());
    return *folder;
}

PObj::CUnicodeString Join(const PObj::CUnicodeString& folder, const PObj::CUnicodeString& name)
{
    if (!folder.IsEmpty() && folder.Last() == L'/')
        return folder + name;
    return folder + L"/" + name;
}

// The last component of a name in either separator form; "." and ".." and the empty name become "tmp".
PObj::CUnicodeString PlainName(const PObj::CUnicodeString& name)
{
    int start = 0;
    for (int i = 0; i < name.Length(); i++) {
        if (name[i] == L'/' || name[i] == L'\\')
            start = i + 1;
    }
    PObj::CUnicodeString plain = name.Mid(start);
    plain.Replace(L"\n", L"_");
    if (plain.IsEmpty() || plain == PObj::CUnicodeString(L".") || plain == PObj::CUnicodeString(L".."))
        return PObj::CUnicodeString(L"tmp");
    return plain;
}

// The extension of a plain name with its point, or empty.
PObj::CUnicodeString ExtensionOf(const PObj::CUnicodeString& name)
{
    const int point = name.ReverseFind(L'.', name.Length());
    return point > 0 ? name.Mid(point) : PObj::CUnicodeString();
}

// Removes a regular file of this user (never a folder, a link or another user's file).
bool RemoveUserFile(const std::string& path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return errno == ENOENT;
    if (!S_ISREG(info.st_mode) || info.st_uid != geteuid())
        return false;
    return unlink(path.c_str()) == 0;
}

}  // namespace

std::string Utf8(const PObj::CUnicodeString& text)
{
    PObj::CString bytes = PObj::WideToUtf8(text.Ptr(), text.Length());
    return std::string(bytes.Ptr(), bytes.Length());
}

PObj::CUnicodeString FromUtf8(const std::string& text)
{
    return PObj::Utf8ToWide(text.data(), static_cast<int>(text.size()));
}

void SetSendToWorkFolder(const PObj::CUnicodeString& folder)
{
    WorkFolder() = folder;
}

PObj::CUnicodeString GetSendToWorkFolder()
{
    return WorkFolder();
}

PObj::CUnicodeString NewFileInSendToWorkFolder(const PObj::CUnicodeString& extension)
{
    const PObj::CUnicodeString ext = PlainName(extension);
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 1000; attempt++) {
        const PObj::CUnicodeString name =
            PObj::CUnicodeString::Formatted(L"tmp%08llx", static_cast<unsigned long long>(random() & 0xFFFFFFFFull)) + ext;
        const PObj::CUnicodeString path = Join(GetSendToWorkFolder(), name);
        const int fd = open(Utf8(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            return path;
        }
        if (errno != EEXIST)
            break;
    }
    // The work folder is missing or cannot take a file.
    POBJ_INTERNAL_ERROR();
    return PObj::CUnicodeString();
}

PObj::CUnicodeString NewFileInSendToWorkFolder(const PObj::CUnicodeString& name, const PObj::CUnicodeString& extension)
{
    PObj::CUnicodeString base = PlainName(name);
    if (ExtensionOf(base).CompareNoCase(extension.Ptr()) == 0 && !extension.IsEmpty())
        base = base.Left(base.Length() - extension.Length());
    const PObj::CUnicodeString folder = GetSendToWorkFolder();
    PObj::CUnicodeString candidate = Join(folder, base + extension);
    for (int counter = 0; !RemoveUserFile(Utf8(candidate)); counter++)
        candidate = Join(folder, base + PObj::CUnicodeString::Formatted(L"%d", counter) + extension);
    return candidate;
}

bool IsAllPagesRecognized(const CBatchPagesArray& pages)
{
    return ShellBatchTools::IsAllPagesRecognized(pages);
}

PObj::CUnicodeString ReadSetting(const PObj::CUnicodeString& key, const PObj::CUnicodeString& value, int type)
{
    PObj::CSetup<PObj::CUnicodeString> setting(key, value, PObj::CUnicodeString(), static_cast<PObj::TSetupType>(type));
    return setting.Get();
}

bool FileExists(const PObj::CUnicodeString& path)
{
    struct stat info;
    return !path.IsEmpty() && stat(Utf8(path).c_str(), &info) == 0;
}

PObj::CUnicodeString GetApplicationVersion(const PObj::CUnicodeString& className)
{
    return ReadSetting(className + L"\\CurVer", PObj::CUnicodeString(), PObj::ST_ClassesRoot);
}

int GetApplicationVersionNumber(const PObj::CUnicodeString& className)
{
    PObj::CUnicodeString versioned = GetApplicationVersion(className);
    PObj::CUnicodeString prefix = className + L".";
    versioned.MakeUpper();
    prefix.MakeUpper();
    if (versioned.IsEmpty() || versioned.Length() <= prefix.Length() || versioned.Left(prefix.Length()) != prefix)
        return 0;
    int number = 0;
    if (!versioned.Mid(prefix.Length()).Value(number, 10))
        return 0;
    return number;
}

PObj::CUnicodeString GetApplicationPath(const PObj::CUnicodeString& className)
{
    if (className.IsEmpty())
        return PObj::CUnicodeString();
    PObj::CUnicodeString command = ReadSetting(className + L"\\shell\\open\\command", PObj::CUnicodeString(), PObj::ST_ClassesRoot);
    command.Trim();
    PObj::CUnicodeString path = command;
    if (!command.IsEmpty() && command[0] == L'"') {
        const int close = command.Find(L'"', 1);
        path = close > 0 ? command.Mid(1, close - 1) : command;
    } else {
        const int blank = command.Find(L' ');
        path = blank >= 0 ? command.Left(blank) : command;
    }
    if (FileExists(path))
        return path;
    PObj::CUnicodeString classId = ReadSetting(className, L"CLSID", PObj::ST_ClassesRoot);
    if (classId.IsEmpty())
        classId = ReadSetting(className + L"\\CLSID", PObj::CUnicodeString(), PObj::ST_ClassesRoot);
    if (classId.IsEmpty())
        return PObj::CUnicodeString();
    PObj::CUnicodeString server = ReadSetting(L"Software\\Classes\\CLSID\\" + classId + L"\\LocalServer32",
                                              PObj::CUnicodeString(), PObj::ST_MachineAbsolute);
    if (server.Length() > 2 && server[0] == L'"' && server.Last() == L'"')
        server = server.Mid(1, server.Length() - 2);
    return server;
}

bool ExecuteApplication(HWND window, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                        const wchar_t* directory, int show)
{
    SHELLEXECUTEINFOW info = {};
    info.cbSize = 112;
    info.fMask = 0x500;
    info.hwnd = window;
    info.lpVerb = verb;
    info.lpFile = file;
    info.lpParameters = parameters;
    info.lpDirectory = directory;
    info.nShow = show;
    return ShellExecuteExW(&info) != FALSE;
}

bool HasDesktopApplicationFor(const PObj::CUnicodeString& extension)
{
    NSAutoreleasePool pool;
    // The type is guessed from the name alone; the file need not exist.
    NSRef<NSURL> file = NSURL::fileURLWithPath(NSString::stringWithUnicodeString(Join(GetSendToWorkFolder(), L"file" + extension)));
    return NSWorkspace::sharedWorkspace()->URLForApplicationToOpenURL(file) != nullptr;
}

bool OpenWithDesktopApplication(const PObj::CUnicodeString& file)
{
    struct stat info;
    if (file.IsEmpty() || file[0] != L'/' || stat(Utf8(file).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    NSAutoreleasePool pool;
    NSRef<NSURL> url = NSURL::fileURLWithPath(NSString::stringWithUnicodeString(file));
    NSWorkspace* workspace = NSWorkspace::sharedWorkspace();
    NSRef<NSURL> application = workspace->URLForApplicationToOpenURL(url);
    if (!application)
        return false;
    return workspace->openURLs({url.get()}, application);
}

}  // namespace SendTo
