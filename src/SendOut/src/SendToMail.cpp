// Send by mail: the exported files go to the private mail folder (one copied, several packed into
// one archive) and the desktop's mail program receives the result as an attachment through
// "xdg-email", started with an argument vector.
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include "Cocoa/NSWorkspace.h"
#include "PObj/PortProcess.h"
#include "PObj/TempFile.h"
#include "SendToDestinations.h"
#include "SendToTools.h"

namespace SendTo {

namespace {

bool canSend = false;

const wchar_t* const mailFolderName = L"com.zarvo.Pelmark.mail";
// How long the mail program's starter may run before the hand-over counts as done.
const DWORD mailStartWait = 5000;

// Makes the mail folder empty and private: a link or anything but a folder of this user in its place
// is removed first; the contents are removed without following links.
void PrepareMailFolder(const std::string& path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) == 0) {
        std::error_code error;
        if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid())
            std::filesystem::remove(path, error);
        else
            for (const auto& entry : std::filesystem::directory_iterator(path, error))
                std::filesystem::remove_all(entry.path(), error);
    }
    mkdir(path.c_str(), 0700);
    chmod(path.c_str(), 0700);
}

// Checks that the mail folder is still a private folder of this user; remade when it went away. The
// first use in a process empties what an earlier run left (at first use rather than at load, so
// that a program that never sends makes no folder).
std::string CheckedMailFolder()
{
    const std::string path = Utf8(CSendToMail::MailFolder());
    static const bool prepared = [&] {
        PrepareMailFolder(path);
        return true;
    }();
    (void)prepared;
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
        PrepareMailFolder(path);
        if (lstat(path.c_str(), &info) != 0)
            POBJ_INTERNAL_ERROR();
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 077) != 0)
        POBJ_INTERNAL_ERROR();
    return path;
}


std::string TimeStamp(const char* format)
{
    const std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof(text), format, &local);
    return text;
}

std::string LastComponent(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Copies a regular file into a new file that must not exist (no link is followed on either side).
bool CopyNew(const std::string& from, const std::string& to)
{
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat info;
    if (fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(in);
        return false;
    }
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        close(in);
        return false;
    }
    bool good = true;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(in, buffer, sizeof(buffer));
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            good = false;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                good = false;
                break;
            }
            done += w;
        }
        if (!good)
            break;
    }
    good = close(out) == 0 && good;
    close(in);
    if (!good)
        unlink(to.c_str());
    return good;
}

// The first name of the forms stem + ext, stem + stamp + ext, stem + stamp + "-1" + ext, ... that
// the copy can take.
std::string CopyIntoMailFolder(const std::string& folder, const std::string& file)
{
    const std::string name = LastComponent(file);
    const size_t point = name.rfind('.');
    const std::string stem = point == std::string::npos || point == 0 ? name : name.substr(0, point);
    const std::string ext = point == std::string::npos || point == 0 ? std::string() : name.substr(point);
    const std::string stamp = TimeStamp("%Y-%m-%d(%H:%M:%S)");
    for (int attempt = 0; attempt < 1000; attempt++) {
        std::string candidate = folder + "/" + (attempt == 0 ? name : stem + stamp);
        if (attempt > 1)
            candidate += "-" + std::to_string(attempt - 1);
        if (attempt > 0)
            candidate += ext;
        if (CopyNew(file, candidate))
            return candidate;
        if (errno != EEXIST)
            break;
    }
    POBJ_INTERNAL_ERROR();
    return std::string();
}

// Packs the files under their bare names into a new archive "VQArchive-<date and time>.zip" of the
// folder (a counter follows the time when that name is taken). The archive is written under a
// temporary name and given its name only when complete.
std::string ArchiveIntoMailFolder(const std::string& folder, const PObj::CArray<PObj::CUnicodeString>& files)
{
    const std::string partial = folder + "/.VQArchive-" + std::to_string(getpid()) + ".part";
    unlink(partial.c_str());
    int error = 0;
    zip_t* archive = zip_open(partial.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!archive) {
        POBJ_INTERNAL_ERROR();
        return std::string();
    }
    bool good = true;
    for (int i = 0; i < files.Size() && good; i++) {
        const std::string path = Utf8(files[i]);
        struct stat info;
        zip_source_t* source = nullptr;
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            source = zip_source_file(archive, path.c_str(), 0, -1);
        if (!source) {
            good = false;
            break;
        }
        if (zip_file_add(archive, LastComponent(path).c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            good = false;
        }
    }
    if (!good) {
        zip_discard(archive);
        unlink(partial.c_str());
        POBJ_INTERNAL_ERROR();
        return std::string();
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        unlink(partial.c_str());
        POBJ_INTERNAL_ERROR();
        return std::string();
    }
    const std::string stamp = TimeStamp("%Y-%m-%d(%H:%M:%S)");
    for (int attempt = 0; attempt < 1000; attempt++) {
        const std::string target = folder + "/VQArchive-" + stamp + (attempt ? "-" + std::to_string(attempt) : "") + ".zip";
        // A hard link never replaces an existing archive.
        if (link(partial.c_str(), target.c_str()) == 0) {
            unlink(partial.c_str());
            return target;
        }
        if (errno != EEXIST)
            break;
    }
    unlink(partial.c_str());
    POBJ_INTERNAL_ERROR();
    return std::string();
}

// Hands the file to the mail program: "xdg-email --attach <absolute path>". Opened when the
// starter ends with 0 or still runs after the wait.
bool StartMailProgram(const std::string& attachment)
{
    PObj::CUnicodeString commandLine =
        PObj::CUnicodeString(L"xdg-email --attach ") + PObj::QuoteCommandLineArgument(FromUtf8(attachment));
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, commandLine.GetBuffer(commandLine.Length()), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process))
        return false;
    bool opened = false;
    const DWORD waited = PortLayer::WaitForProcess(process.hProcess, mailStartWait);
    if (waited == WAIT_TIMEOUT) {
        opened = true;
    } else if (waited == WAIT_OBJECT_0) {
        DWORD code = 1;
        opened = GetExitCodeProcess(process.hProcess, &code) && code == 0;
    }
    PortLayer::CloseProcessHandle(process.hThread);
    PortLayer::CloseProcessHandle(process.hProcess);
    return opened;
}

}  // namespace

CSendToMail::CSendToMail(IBatchExporter* exporter, const CBatchPagesArray& pages) : CSendToDestination(exporter, pages)
{
}

void CSendToMail::Initialize()
{
    canSend = true;
}

void CSendToMail::Deintialize()
{
    canSend = false;
}

bool CSendToMail::CanSend()
{
    return canSend;
}

PObj::CUnicodeString CSendToMail::MailFolder()
{
    return PObj::TempFile::GetTemporaryDir() + L"/" + mailFolderName;
}

PObj::CUnicodeString CSendToMail::GetStartingApplicationMessage()
{
    return SendOutMessages::Text(L"MSG_ST_SEND_TO_MAIL");
}

PObj::CUnicodeString CSendToMail::getExtensionByExportFormat(int format)
{
    switch (format) {
    case 0:
        return L".rtf";
    case 1:
        return L".doc";
    case 2:
    case 18:
        return L".xml";
    case 3:
        return L".docx";
    case 4:
        return L".xls";
    case 5:
        return L".xlsx";
    case 6:
    case 20:
        return L".pdf";
    case 8:
    case 9:
    case 10:
        return L".txt";
    case 11:
    case 12:
    case 13:
        return L".csv";
    case 17:
        return L".pptx";
    case 21:
        return L".odt";
    case 22:
        return L".fb2";
    case 23:
        return L".epub";
    case 24:
        return L".djvu";
    case 25:
        return L".xps";
    default:
        POBJ_INTERNAL_ERROR();
        return PObj::CUnicodeString();
    }
}

uint32_t CSendToMail::ExportAndSend(Engine::TBatchExportFormat format, Engine::TFileExportMode mode,
                                    const PObj::CUnicodeString& name, IProcessingCallback* callback, HWND window,
                                    const PObj::CUnicodeString& recipients, bool showForm)
{
    checkExporterAndPages();
    if (!canSend || (format >= 0 && format < 20 && ((0x9C080u >> format) & 1) != 0))
        POBJ_INTERNAL_ERROR();
    const PObj::CUnicodeString extension = getExtensionByExportFormat(format);
    const PObj::CUnicodeString target =
        name.IsEmpty() ? NewFileInSendToWorkFolder(extension) : NewFileInSendToWorkFolder(name, extension);
    const uint32_t result = exportTo(format, mode, target, callback, nullptr, false);
    if (result != 0)
        return result;
    PObj::CArray<PObj::CUnicodeString> files;
    PObj::CArray<PObj::CUnicodeString> second;
    exporter->GetExportedFiles(format, mode, pages, target, files, second);
    if (second.Size() != 0 || !canSend)
        POBJ_INTERNAL_ERROR();
    return Send(files, window, recipients, showForm);
}

uint32_t CSendToMail::Send(const PObj::CArray<PObj::CUnicodeString>& files, HWND, const PObj::CUnicodeString&, bool)
{
    if (!canSend)
        POBJ_INTERNAL_ERROR();
    return doSend(files);
}

uint32_t CSendToMail::doSend(const PObj::CArray<PObj::CUnicodeString>& files)
{
    if (files.Size() == 0) {
        POBJ_INTERNAL_ERROR();
        return 1;
    }
    // Every file must be there before anything is copied or started.
    for (int i = 0; i < files.Size(); i++) {
        struct stat info;
        if (files[i].IsEmpty() || stat(Utf8(files[i]).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            POBJ_INTERNAL_ERROR();
    }
    {
        NSAutoreleasePool pool;
        NSRef<NSURL> mailto = NSURL::URLWithString(NSStr("mailto:"));
        if (!NSWorkspace::sharedWorkspace()->URLForApplicationToOpenURL(mailto))
            return 1;
    }
    const std::string folder = CheckedMailFolder();
    std::string attachment = files.Size() == 1 ? CopyIntoMailFolder(folder, Utf8(files[0]))
                                               : ArchiveIntoMailFolder(folder, files);
    return StartMailProgram(attachment) ? 0 : 1;
}

}  // namespace SendTo
