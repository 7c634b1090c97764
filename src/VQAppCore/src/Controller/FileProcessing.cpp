// The controller's processing of files without the document window: open, recognise, export one
// PDF to the user's documents folder, close; the run is taken to its end.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "Cocoa/CastObjCType.h"
#include "Cocoa/NSDate.h"
#include "Cocoa/NSLog.h"
#include "Cocoa/NSRunLoop.h"
#include "PObj/ApplicationFolders.h"
#include "PObj/Base.h"
#include "VQAppCore/DebugOptions.h"
#include "VQAppCore/TaskAutomation.h"
#include "VQAppCore/VQController.h"

namespace {

// The engine's PDF export and one file for all pages.
constexpr int ProcessedFileFormat = 6;
constexpr int ProcessedFileMode = 0;
// The main loop's slice while an asynchronous step is pending.
constexpr double PassSeconds = 0.05;

// The length is passed along with the pointer, and the returned std::string takes its own copy
// before the temporary UTF-8 buffer is destroyed.
std::string Utf8(const PObj::CUnicodeString& text)
{
    return PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr();
}

PObj::CUnicodeString Wide(const std::string& text)
{
    return PObj::CUnicodeString(text.c_str(), PObj::CP_UTF8);
}

// A leading "~" stands for the home folder.
std::string expandTilde(const std::string& path)
{
    // A bare "~" and "~/..." qualify, so "~/in/a.png" with HOME=/home/u becomes
    // "/home/u/in/a.png". A form such as "~name/a.png" comes back unchanged, and so does a "~"
    // further inside the path.
    if (path.empty() || path[0] != '~' || (path.size() > 1 && path[1] != '/'))
        return path;
    const char* home = ::getenv("HOME");
    return std::string(home ? home : "") + path.substr(1);
}

// The file's modification time and inode, to tell whether a run wrote it.
struct CFileMark {
    bool exists = false;
    ino_t inode = 0;
    struct timespec modified = {};
    static CFileMark Of(const std::string& path)
    {
        CFileMark mark;
        struct stat info;
        // A path that can't be read, or that names something other than a regular file, leaves the
        // mark at its defaults and so counts as absent.
        if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            mark.exists = true;
            mark.inode = info.st_ino;
            mark.modified = info.st_mtim;
        }
        return mark;
    }
    // A file that exists now counts as written if it was absent before, if its inode differs (it
    // was replaced by another file) or if its modification time differs. The nanoseconds are
    // compared too, so a rewrite within the same second is still noticed.
    bool writtenSince(const CFileMark& before) const
    {
        return exists && (!before.exists || inode != before.inode || modified.tv_sec != before.modified.tv_sec ||
                          modified.tv_nsec != before.modified.tv_nsec);
    }
};

}  // namespace

PObj::CUnicodeString VQController::processedFilePath()
{
    std::string folder = Utf8(PObj::FileSystem::GetSpecialFolder(PObj::FileSystem::SF_Documents, false));
    // The slash is added when missing: "/home/u/Documents" gives "/home/u/Documents/res.pdf". An
    // empty folder gets none, which leaves the relative name "res.pdf" instead of a file in the
    // root.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return Wide(folder + "res.pdf");
}

// Builds the whole scenario first and then drives it to the end on the calling thread. The
// dictionary and error arguments are not used, so a caller learns of a failure from the false
// result alone.
bool VQController::processFiles(const NSArray* paths, const NSDictionary*, NSError**)
{
    CTAScenario scenario;
    CTAUseBatch* use = dynamic_cast<CTAUseBatch*>(scenario.AddByType(TAOT_UseBatch, -1));
    if (!use)
        POBJ_INTERNAL_ERROR();
    // GetSettings fills a local copy, so the change takes effect through SetSettings.
    CTAUseBatchSettings useSettings = use->GetSettings();
    useSettings.optionsMode = 1;
    use->SetSettings(useSettings);
    // One open operation is added for each path, in the given order. The first path that is
    // refused ends the call before anything is executed. A null array adds no open operations.
    for (NSUInteger i = 0; paths && i < paths->count(); i++) {
        const NSString* path = CastObjCType<NSString>(paths->objectAtIndex(i));
        if (!addOpenOperationToScenario(scenario, path))
            return false;
    }
    addRecognizeOperation(scenario);
    const PObj::CUnicodeString target = processedFilePath();
    addExportOperation(scenario, NSString::stringWithUnicodeString(target).get(), ProcessedFileFormat,
                       ProcessedFileMode);
    addCloseOperation(scenario);

    // The mark has to be taken before the executor starts; taken later, it could already describe
    // the new file, and the comparison at the end would report nothing written.
    const CFileMark before = CFileMark::Of(Utf8(target));
    CTAExecutor executor;
    executor.Init(scenario, L"PelmProcessor", TAPM_ProcessFiles, CBatchPagesArray());
    // Each call goes as far as the run can without waiting; a pending step is polled by the
    // executor on the main loop until it completes, and the run goes on from there.
    bool over = executor.Execute();
    // The inner loop serves the main run loop in short slices until the pending step completes,
    // the run ends or there is no current operation. Execute is then called again to go on, unless
    // the run has already ended.
    while (!over) {
        while (executor.InProcess() && executor.CurrentOperation() &&
               !executor.CurrentOperation()->IsAsyncStepCompleted())
            NSRunLoop::mainRunLoop()->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(PassSeconds).get());
        over = !executor.InProcess() || executor.Execute();
    }
    // Success is judged by the result file itself, not by the executor's answer, so a res.pdf left
    // by an earlier run does not count.
    return CFileMark::Of(Utf8(target)).writtenSince(before);
}

// The path is checked before the scenario is touched, so a refused path adds no operation. A null
// path becomes an empty one, which stat rejects.
bool VQController::addOpenOperationToScenario(CTAScenario& scenario, const NSString* path)
{
    const std::string expanded = expandTilde(path ? path->utf8() : std::string());
    struct stat info;
    if (::stat(expanded.c_str(), &info) != 0) {
        NSLog("Error %s", std::strerror(errno));
        return false;
    }
    CTAOpenImagesSettings settings;
    settings.mode = CTAOpenImagesSettings::M_Execute;
    // stat follows symbolic links, so a link to a folder is added as a folder and a link to a file
    // as a file.
    if (S_ISDIR(info.st_mode)) {
        settings.folders.emplace_back(Wide(expanded));
    } else if (S_ISREG(info.st_mode)) {
        settings.files.emplace_back(Wide(expanded));
    } else {
        // The octal mode includes the type bits: a named pipe with permissions 644 is logged as
        // 10644.
        NSLog("Not supported file %s type. Attribute %o", expanded.c_str(), static_cast<unsigned>(info.st_mode));
        return false;
    }
    scenario.AddByType(TAOT_OpenImages, -1);
    CTAOpenImages* open = dynamic_cast<CTAOpenImages*>(scenario.LastOperation());
    if (!open) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    open->SetSettings(settings);
    return true;
}

void VQController::addRecognizeOperation(CTAScenario& scenario)
{
    CTARecognize* recognize = dynamic_cast<CTARecognize*>(scenario.AddByType(TAOT_Recognize, -1));
    if (!recognize) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CTARecognizeSettings settings = recognize->GetSettings();
    // The debug option is a switch for turning parallel work off, hence the negation. Its bit is
    // clear until the debug settings are loaded, which leaves parallel work on.
    settings.inParallel = !CPelmDebugSupport::HasTechOptionsDebugAttribute(CPelmDebugSupport::TO_DisableParallelOperations);
    recognize->SetSettings(settings);
}

void VQController::addExportOperation(CTAScenario& scenario, const NSString* path, int format, int mode)
{
    CTAExportSettings settings;
    settings.mode = CTAExportSettings::M_Execute;
    settings.exportFormat = format;
    const std::string target = path ? path->utf8() : std::string();
    // The target is split at its last slash: "/home/u/Documents/res.pdf" gives the folder
    // "/home/u/Documents" and the name "res.pdf". Without a slash the whole text is the name and
    // the folder is empty.
    const size_t slash = target.rfind('/');
    settings.filePath = Wide(slash == std::string::npos ? std::string() : target.substr(0, slash));
    settings.fileName = Wide(slash == std::string::npos ? target : target.substr(slash + 1));
    // Checked before the operation is added, so a refused mode does not leave an export without
    // settings in the scenario.
    if (mode > 3) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    settings.fileExportMode = mode;
    settings.optionsMode = 0;
    scenario.AddByType(TAOT_Export, -1);
    CTAExport* exporting = dynamic_cast<CTAExport*>(scenario.LastOperation());
    if (!exporting) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    exporting->SetSettings(settings);
}

// Uses the same operation type that opens the scenario; the mode set here is what makes it a
// close. It has to be added last, after the export has had its use of the document.
void VQController::addCloseOperation(CTAScenario& scenario)
{
    CTAUseBatch* close = dynamic_cast<CTAUseBatch*>(scenario.AddByType(TAOT_UseBatch, -1));
    if (!close) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CTAUseBatchSettings settings = close->GetSettings();
    settings.mode = CTAUseBatchSettings::M_CloseCurrent;
    close->SetSettings(settings);
}
