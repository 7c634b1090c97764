// The controller's document, language and quick-task operations.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "../Packet/PacketMessages.h"
#include "Cocoa/CastObjCType.h"
#include "Cocoa/NSAlert.h"
#include "Cocoa/NSBundle.h"
#include "Cocoa/NSDelayedPerforming.h"
#include "Cocoa/NSLog.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSPropertyList.h"
#include "MacResKit/MacResKit.h"
#include "PObj/ApplicationFolders.h"
#include "PObj/FileSystem.h"
#include "PObj/Base.h"
#include "PObj/Object.h"
#include "VQAppCore/DocumentGlobalSettingsWrapper.h"
#include "VQAppCore/DocumentSettings.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/ICAScanSession.h"
#include "VQAppCore/ImportSettings.h"
#include "VQAppCore/LanguageDescriptions.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PacketDocCmdTarget.h"
#include "VQAppCore/PelmApp.h"
#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/VQController.h"
#include "VQAppCore/VQDocument.h"
#include "VQSharedLib/SharedNames.h"
#include "Wemu/CocoaMessageBox.h"
#include "Wemu/MessageLoop.h"

namespace {

// The %0 is replaced with the folder's path in showFolderAlert.
const PObj::CMessage MSG_SH_FOLDER_IS_NOT_ACCESSIBLE =
    PacketMessages::Message(L"MSG_SH_FOLDER_IS_NOT_ACCESSIBLE", L"Cannot access the folder '%0'.");

// Both answersSelector and answerSelector compare against this one constant, so the name announced
// and the name carried out cannot drift apart.
const char CloseNotInteractiveSelector[] = "closeDocumentNotInteractive";

std::string Utf8(const PObj::CUnicodeString& text)
{
    // The converted buffer is a temporary; building the std::string copies it before it goes away.
    // The copy ends at the first null character.
    return PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr();
}

PObj::CUnicodeString Wide(const std::string& text)
{
    return PObj::CUnicodeString(text.c_str(), PObj::CP_UTF8);
}

// An object-library error of a document operation, shown through the Cocoa message handler.
void showWarning(PObj::CException* exception)
{
    // The switch lasts until the end of this function, so the previous message handler is back
    // once the warning has been shown.
    PObj::CMessageHandlerSwitcher switcher(GetCocoaMessageHandler());
    GetCocoaMessageHandler()->ShowWarning(exception);
    // The exception was caught by pointer and is released here, so callers must not touch it after
    // this call.
    exception->Delete();
}

// Runs the operation unless the disk is nearly full, with the periodic free-space check on (after a
// normal end it keeps running unless endCheck); an object-library error is shown, stops the check
// and answers false.
template <class F>
bool withFreeSpaceCheck(F&& operation, bool endCheck = false)
{
    // On a nearly full disk the operation does not run at all, so nothing it would set, such as
    // the opening or saving flag, has changed.
    if (!ValidateFreeSpace(true))
        return false;
    BeginFreeSpaceValidate(nullptr);
    bool result = false;
    try {
        result = operation();
    } catch (PObj::CException* exception) {
        // The error ends here: callers see only false, which lets them reset their flags after the
        // call without handling object-library exceptions themselves.
        showWarning(exception);
        EndFreeSpaceValidate();
        return false;
    }
    if (endCheck)
        EndFreeSpaceValidate();
    return result;
}

void showAlert(NSString* message, NSString* informative)
{
    NSRef<NSAlert> alert = NSMake<NSAlert>();
    alert->setMessageText(message);
    alert->addButtonWithTitle(MSG_COMMON_OK);
    if (informative)
        alert->setInformativeText(informative);
    alert->runModal();
}

void showFolderAlert(const std::string& path)
{
    const PObj::CUnicodeString parameter = Wide(path);
    const PObj::CUnicodeString message = PObj::SubstParam(MSG_SH_FOLDER_IS_NOT_ACCESSIBLE.Text(), &parameter, 1);
    showAlert(NSString::stringWithUnicodeString(message).get(), nullptr);
}

// A null URL and one without a path both give an empty string, which saveDocumentAs turns down
// before it copies anything.
std::string urlPath(const NSURL* url)
{
    const NSRef<NSString> path = url ? url->path() : NSRef<NSString>();
    return path ? path->utf8() : std::string();
}

// Whether the path names the folder itself or something inside it (both made absolute and normal).
bool isSameOrInside(const std::string& path, const std::string& folder)
{
    std::error_code error;
    // The target of a save usually does not exist yet. The weak form resolves links in the part of
    // the path that does exist and accepts the rest, and the error code overload reports failures
    // without throwing.
    const std::filesystem::path target = std::filesystem::weakly_canonical(path, error).lexically_normal();
    const std::filesystem::path base = std::filesystem::weakly_canonical(folder, error).lexically_normal();
    auto t = target.begin();
    // Compares whole path components, not characters: /a/doc/x is inside /a/doc, but /a/doc2 is
    // not, although its text begins the same way.
    for (auto b = base.begin(); b != base.end(); ++b, ++t) {
        // A path such as /a/doc/ iterates with an empty last component, which would otherwise fail
        // to match the target's next one.
        if (b->empty() && std::next(b) == base.end())
            break;  // a trailing separator
        if (t == target.end() || *t != *b)
            return false;
    }
    return true;
}

// The language descriptions of a cache file: a property-list dictionary of each language's four
// values. Null for a file that is missing or not of that form.
NSRef<NSDictionary> readLanguageCache(const PObj::CUnicodeString& path)
{
    NSRef<NSObject> read = NSPropertyListReadFile(NSString::stringWithUnicodeString(path).get());
    const NSDictionary* stored = read && read->isKindOfClass(NSDictionary::staticClass())
                                     ? static_cast<const NSDictionary*>(read.get())
                                     : nullptr;
    if (!stored)
        return nullptr;
    NSRef<NSMutableDictionary> languages = NSMutableDictionary::dictionary();
    for (const NSDictionary::Entry& entry : *stored) {
        const NSArray* values = entry.object && entry.object->isKindOfClass(NSArray::staticClass())
                                    ? static_cast<const NSArray*>(entry.object.get())
                                    : nullptr;
        NSRef<CLanguageDescription> description =
            values ? CLanguageDescription::descriptionWithEncodedValues(values) : NSRef<CLanguageDescription>();
        // One entry that cannot be decoded, or whose key differs from its description's internal
        // name, rejects the whole file. The caller thus gets a complete set of languages or none.
        if (!description || !entry.key->isEqual(description->internalName()))
            return nullptr;
        languages->setObject(description.get(), description->internalName());
    }
    return NSRef<NSDictionary>::retain(languages.get());
}

// The counterpart of readLanguageCache: each description is stored as its encoded values under its
// existing key, and entries of another type are left out. Mode 0600 keeps the file to its owner.
void writeLanguageCache(const NSDictionary* languages, const PObj::CUnicodeString& path)
{
    NSRef<NSMutableDictionary> stored = NSMutableDictionary::dictionary();
    for (const NSDictionary::Entry& entry : *languages)
        if (const CLanguageDescription* description = CastObjCType<CLanguageDescription>(entry.object.get()))
            stored->setObject(description->encodedValues().get(), entry.key.get());
    NSPropertyListWriteFile(stored.get(), NSString::stringWithUnicodeString(path).get(), 0600);
}

}  // namespace

// --- the document ----------------------------------------------------------------------------------

void VQController::newDocument()
{
    requireRunning();
    GetPacketCmdTarget()->OnBatchNew();
}

bool VQController::openDocument(const NSURL* url)
{
    const bool result = withFreeSpaceCheck([&] {
        requireRunning();
        // Stays set while the old batch closes and the new one opens. It is cleared after
        // withFreeSpaceCheck returns, which also covers an operation that ended in an
        // object-library error.
        opening = true;
        if (!HasPacketDoc())
            POBJ_INTERNAL_ERROR();
        CPacketDoc* packet = GetPacketDoc();
        // The current batch is closed before the new one is tried, so a failed opening does not
        // bring the former document back.
        if (HasBatch())
            packet->CloseBatch(false);
        if (packet->OpenBatch(Wide(urlPath(url))))
            return true;
        NSRef<NSAlert> alert = NSMake<NSAlert>();
        alert->setMessageText(MSG_COMMON_ERROR);
        alert->addButtonWithTitle(MSG_COMMON_OK);
        alert->setInformativeText(ERR_BAD_FILE_OPENING);
        alert->runModal();
        return false;
    });
    opening = false;
    return result;
}

bool VQController::copyDocumentTo(const PObj::CUnicodeString& target)
{
    // The copy is made beside the target and takes its place only once it is whole.
    const std::string targetPath = Utf8(target);
    const std::filesystem::path place(targetPath);
    // For target /docs/A and process 812 this is /docs/.A.part-812. Being in the same folder, it
    // can take the target's place by a rename instead of a second copy, and the process number
    // keeps two running copies of the application apart.
    const std::string sibling = (place.parent_path() / ("." + place.filename().string() + ".part-" +
                                                        std::to_string(::getpid())))
                                    .string();
    std::error_code error;
    // What killed saves and exports of other processes left in the folder goes first.
    PObj::FileSystem::RemoveLeftTemporaries(Wide(place.parent_path().string()));
    // An item of the same name can remain from an earlier attempt, since process numbers are
    // reused.
    std::filesystem::remove_all(sibling, error);
    bool copied = false;
    try {
        copied = GetPacketDoc()->DoCopyBatchTo(Wide(sibling));
    } catch (PObj::CInternalError*) {
        std::filesystem::remove_all(sibling, error);
        throw;
    } catch (PObj::CException* exception) {
        exception->Delete();
        copied = false;
    }
    // The copy names its folder among the recent documents; the sibling's name is no document's.
    if (HasPelmApp() && GetPelmApp()->HasShellSettings())
        GetShellSettings()->RecentFiles.Remove(Wide(sibling));
    if (!copied) {
        std::filesystem::remove_all(sibling, error);
        return false;
    }
    // An item at the target goes aside first and is removed once the copy stands in its place.
    struct stat info;
    // lstat looks at the item itself and does not follow links, so a link at the target counts as
    // existing even when it points nowhere, and it is the link that gets moved aside.
    const bool existed = ::lstat(targetPath.c_str(), &info) == 0;
    const std::string aside = sibling + ".old";
    // In the example above the old item becomes /docs/.A.part-812.old. If it cannot be moved, it
    // is still in its place and only the new copy is thrown away.
    if (existed && ::rename(targetPath.c_str(), aside.c_str()) != 0) {
        std::filesystem::remove_all(sibling, error);
        return false;
    }
    // If the copy cannot take the place, the old item is renamed back, so a failure at this step
    // does not cost the user the earlier document.
    if (::rename(sibling.c_str(), targetPath.c_str()) != 0) {
        if (existed)
            ::rename(aside.c_str(), targetPath.c_str());
        std::filesystem::remove_all(sibling, error);
        return false;
    }
    // The copy is already in place, so an error while removing the old item does not change the
    // answer.
    if (existed)
        std::filesystem::remove_all(aside, error);
    return true;
}

// Saving under a new name means copying the batch, closing the original and opening the copy;
// afterwards the controller works on the new document.
bool VQController::saveDocumentAs(const NSURL* url)
{
    const bool result = withFreeSpaceCheck([&] {
        requireRunning();
        saving = true;
        if (!HasPacketDoc() || !GetPacketDoc()->HasBatch())
            POBJ_INTERNAL_ERROR();
        VQDocumentGlobalSettingsWrapper::SetAllExportOptionsToEngine();
        const std::string current = Utf8(GetBatch()->GetPath());
        const std::string target = urlPath(url);
        // No path means no folder to name in an alert, so this ends quietly.
        if (target.empty())
            return false;
        // The document's own folder, or a place inside it, cannot take its copy.
        if (isSameOrInside(target, current) || !copyDocumentTo(Wide(target))) {
            showFolderAlert(target);
            return false;
        }
        CPacketDoc* packet = GetPacketDoc();
        // Closed only once the copy stands complete at the target; up to this point any failure
        // leaves the original document open.
        packet->CloseBatch(false);
        opening = true;
        if (packet->OpenBatch(Wide(target)))
            return true;
        showFolderAlert(target);
        return false;
    });
    // Both flags are cleared, whichever step ended the operation, as the opening one is set only
    // in its last part.
    saving = false;
    opening = false;
    return result;
}

bool VQController::saveDocument()
{
    const bool result = withFreeSpaceCheck([&] {
        requireRunning();
        // An untitled batch is not accepted here. Callers ask needSaveDocument first and go
        // through saveDocumentAs when it answers true.
        if (!HasPacketDoc() || !GetPacketDoc()->HasBatch() || GetPacketDoc()->IsUntitledBatch())
            POBJ_INTERNAL_ERROR();
        saving = true;
        // The export options are handed to the engine before the batch is written, as
        // saveDocumentAs does before its copy.
        VQDocumentGlobalSettingsWrapper::SetAllExportOptionsToEngine();
        GetPacketDoc()->DoSaveBatch();
        return true;
    });
    saving = false;
    return result;
}

bool VQController::closeDocument()
{
    requireRunning();
    VQDocument* object = document();
    // A status other than 0 makes isDocumentBusy answer true for as long as the closing runs.
    if (object)
        object->setDocumentStatusType(3);
    GetPacketCmdTarget()->OnBatchClose(false);
    // The answer comes from the batch's state after the attempt, so false means that the document
    // is still open.
    const bool closed = !HasBatch();
    // The document object stays readable after its batch closed: it is busy no more.
    if (VQDocument* kept = document())
        kept->setDocumentStatusType(0);
    return closed;
}

void VQController::closeDocumentNotInteractive()
{
    VQDocument* object = document();
    if (object && object->documentStatusType() == 3)
        return;
    if (object)
        object->setDocumentStatusType(3);
    if (CMessageLoop::isVQLoop()) {
        NSPerformSelectorAfterDelay(this, CloseNotInteractiveSelector, nullptr, 1.0);
        return;
    }
    if (isRunning() && HasBatch()) {
        try {
            GetPacketCmdTarget()->OnBatchClose(true);
        } catch (PObj::CException* exception) {
            // Released without showing it, unlike in withFreeSpaceCheck, because this way of
            // closing must not put up an alert.
            exception->Delete();
        }
    }
    // The document object stays readable after its batch closed: it is busy no more.
    if (!HasBatch())
        if (VQDocument* kept = document())
            kept->setDocumentStatusType(0);
}

NSRef<NSObject> VQController::objectSpecifier() const
{
    POBJ_INTERNAL_ERROR();
    return nullptr;
}

NSRef<NSArray> VQController::indicesOfObjectsByEvaluatingObjectSpecifier(const NSObject*) const
{
    return nullptr;
}

// A selector named here must also be handled in answerSelector; everything else is left to
// NSObject in both.
bool VQController::answersSelector(SEL selector) const
{
    return sel_isEqual(selector, CloseNotInteractiveSelector) || NSObject::answersSelector(selector);
}

NSRef<NSObject> VQController::answerSelector(SEL selector, NSObject* argument)
{
    if (sel_isEqual(selector, CloseNotInteractiveSelector)) {
        closeDocumentNotInteractive();
        return nullptr;
    }
    return NSObject::answerSelector(selector, argument);
}

// Tells whether the batch is still untitled, not whether it has unsaved changes. It requires an
// open batch; without one it is an internal error, not false.
bool VQController::needSaveDocument()
{
    requireRunning();
    if (!HasPacketDoc() || !GetPacketDoc()->HasBatch())
        POBJ_INTERNAL_ERROR();
    return GetPacketDoc()->IsUntitledBatch();
}

// Ask this rather than testing document() for null, since the document object can outlive its
// batch.
bool VQController::hasDocument()
{
    requireRunning();
    return HasBatch();
}

VQDocument* VQController::document() const
{
    return GetVQDocument();
}

bool VQController::canUndo()
{
    requireRunning();
    // Without a packet document the answer is false, so this can be asked at any time while the
    // application is running.
    return HasPacketDoc() && GetPacketDoc()->HasUndo();
}

bool VQController::canRedo()
{
    requireRunning();
    return HasPacketDoc() && GetPacketDoc()->HasRedo();
}

void VQController::undo()
{
    requireRunning();
    GetPacketCmdTarget()->OnUndo();
}

void VQController::redo()
{
    requireRunning();
    GetPacketCmdTarget()->OnRedo();
}

VQDocumentSettings* VQController::documentSettings()
{
    requireRunning();
    return VQDocumentSettings::instance();
}

// --- languages, formats, busy test, quick tasks -------------------------------------------------

PObj::CUnicodeString VQController::languageCachePath()
{
    // Worked out on the first call and kept for the life of the process; the folder is created at
    // the same moment.
    static const PObj::CUnicodeString path = [] {
        NSRef<NSString> identifier = NSBundle::mainBundle()->bundleIdentifier();
        // The bundle identifier is appended directly, so the special folder's path has to end with
        // a separator. The fixed name serves when the main bundle has no identifier.
        const std::string folder = Utf8(PObj::FileSystem::GetSpecialFolder(PObj::FileSystem::SF_UserCache, false)) +
                                   (identifier ? identifier->utf8() : std::string("Pelmark"));
        std::error_code error;
        // A failure is not reported here. It shows later as a cache that cannot be read, which
        // languageDatabase treats like a missing one.
        std::filesystem::create_directories(folder, error);
        return Wide(folder + "/LangCache.lch");
    }();
    return path;
}

NSRef<NSDictionary> VQController::languageDatabase()
{
    const PObj::CUnicodeString cache = languageCachePath();
    // Before the core is ready: what the last run cached, read anew each time (a damaged file
    // answers nothing and is rewritten once the core is ready).
    if (!isReady())
        if (NSRef<NSDictionary> cached = readLanguageCache(cache))
            return cached;
    // Once the core has supplied the languages they are kept in memory, and neither the core nor
    // the file is asked again while it stays ready.
    if (languages)
        return languages;
    if (isReady()) {
        // Takes a dictionary of its own from the core's and writes it to the cache at once, so the
        // next start can offer languages before its core is ready.
        languages = NSDictionary::dictionaryWithDictionary(CLanguageDatabaseProviderInit::GetLanguageDictionary());
        writeLanguageCache(languages.get(), cache);
        return languages;
    }
    languages = nullptr;
    // Null means not known yet: the core is not ready and no usable cache exists. A later call may
    // succeed.
    return nullptr;
}

NSArray* VQController::OCRLanguages()
{
    // The first call fills the list and later calls return the same one. The static reference owns
    // it, so callers receive a borrowed pointer. The order is the dictionary's iteration order,
    // not a sorted one.
    static NSRef<NSMutableArray> list;
    if (!list) {
        list = NSMutableArray::array();
        if (NSRef<NSDictionary> database = instance()->languageDatabase())
            for (const NSDictionary::Entry& entry : *database)
                list->addObject(entry.object.get());
    }
    return list.get();
}

NSRef<NSString> VQController::fileExtensionForExportFormat(NSInteger format)
{
    const char* extension = nullptr;
    if (format == ExportFormatPdf || format == ExportFormatPdfA)
        extension = "pdf";
    else if (format == ExportFormatDocX)
        extension = "docx";
    else if (format == ExportFormatXlsX)
        extension = "xlsx";
    else if (format == ExportFormatPptX)
        extension = "pptx";
    else if (format == ExportFormatEpub)
        extension = "epub";
    else if (format == ExportFormatFb2)
        extension = "fb2";
    else if (format == ExportFormatRtf)
        extension = "rtf";
    else if (format == ExportFormatOdt)
        extension = "odt";
    else if (format == ExportFormatTxt)
        extension = "txt";
    else if (format == ExportFormatHtml)
        extension = "html";
    else if (format == ExportFormatCsv)
        extension = "csv";
    else if (format == ExportFormatImage) {
        // For images the format alone does not decide the extension; the document settings hold
        // the kind of image. A value that is absent or not a number is read as -1.
        NSRef<NSObject> chosen = VQDocumentSettings::instance()->valueForKey(PObj::CUnicodeString(ExportImageFormat));
        const NSNumber* number = chosen && chosen->isKindOfClass(NSNumber::staticClass())
                                     ? static_cast<const NSNumber*>(chosen.get())
                                     : nullptr;
        const int image = number ? number->intValue() : -1;
        if (image == ExportImageFormatBmp)
            extension = "bmp";
        else if (image == ExportImageFormatDcx)
            extension = "dcx";
        else if (image == ExportImageFormatJpeg)
            extension = "jpg";
        else if (image == ExportImageFormatPcx)
            extension = "pcx";
        else if (image == ExportImageFormatPng)
            extension = "png";
        else if (image == ExportImageFormatTiff)
            extension = "tiff";
        else if (image == ExportImageFormatJpeg2k)
            extension = "jp2";
        else if (image == ExportImageFormatJbig)
            extension = "jbig2";
    }
    // Reached for an unknown format and also for an image export whose setting matches no known
    // kind. Callers must be ready for null.
    if (!extension) {
        NSLog("%s", "Unknown export format");
        return nullptr;
    }
    return NSString::stringWithUTF8String(extension);
}

bool VQController::isDocumentBusy()
{
    // Until the core is ready everything counts as busy, and the checks below are not reached.
    if (!instance()->isReady())
        return true;
    // A modal window means busy, except when the interface controller reports that a sheet is
    // showing; then the document's own status decides.
    if (NSApp->modalWindow()) {
        NSRef<IUIController> ui = CGlobalInstances::globalInstances()->uiController();
        if (!ui || !ui->isSheetWindowShow())
            return true;
    }
    VQDocument* object = document();
    // No document object means not busy. During closeDocument the status is 3, so the answer is
    // true until it is set back to 0.
    return object && object->documentStatusType() != 0;
}

void VQController::runQTScenario(TQTScenaios scenario, ICDevice* device)
{
    withFreeSpaceCheck([&] {
        requireRunning();
        // The import settings are brought up to date before the scenario starts.
        CShellSettingsProviderOptions::shellSettingsProvider().UpdateImportSetting(nullptr);
        NSRef<ICADeviceWrapper> wrapper = ICADeviceWrapper::ICADeviceWrapperWithDevice(device);
        CMainFrame* frame = GetMainFrame();
        if (!frame)
            POBJ_INTERNAL_ERROR();
        frame->RunQuickTaskScenario(scenario, wrapper.get());
        // The true asks for the free-space check to stop when the scenario returns, whereas
        // opening and saving leave it running. The result is dropped, so a caller does not learn
        // whether the scenario ran.
        return true;
    }, true);
}
