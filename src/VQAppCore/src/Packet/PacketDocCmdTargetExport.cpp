// The export, send and mail commands of the document command target: each collects its pages, makes
// sure they are recognised (asking to recognise the rest), asks the user interface for the target,
// and hands the work to the document's export actions.
#include "VQAppCore/PacketDocCmdTarget.h"

#include "Cocoa/NSAlert.h"
#include "Cocoa/NSException.h"
#include "Cocoa/NSWorkspace.h"
#include "Engine/Options.h"
#include "MacResKit/MacResKit.h"
#include "PObj/Core.h"
#include "PacketMessages.h"
#include "Toolset/Cocoa/StringConverters.h"
#include "Toolset/Tools/RangeParser.h"
#include "VQAppCore/DocumentGlobalSettingsWrapper.h"
#include "VQAppCore/DocumentSettings.h"
#include "VQAppCore/ExportInfo.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/MailAttachment.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/ShellStatistic.h"
#include "VQAppCore/SystemHelpers.h"
#include "VQSharedLib/SharedNames.h"

using PObj::CUnicodeString;

// Turns save, send and mail commands into calls on the document, with two routes through the code.
// Document formats go through checkRecognizePagesBeforeExport, which also trims the caller's page
// array to the recognised pages, while the page image commands skip that step. Command codes from
// the settings become engine formats through ExportInfo, and saveAs and eMail load the engine's
// options for the final format before their dialog step. Several commands share the member
// processingPages and guard it with a CExportPagesScope; others use a local array. The shell's
// SaveCommand is updated along the way, before the export itself has succeeded.
const PObj::CError ERR_SH_NO_READ_PAGES_SELECTED =
    PacketMessages::Error(L"ERR_SH_NO_READ_PAGES_SELECTED", L"There are no recognized pages in the selection.");

namespace {

// The %0 is filled with the list of unrecognised page numbers, so a translated text has to keep
// it.
const PObj::CMessage MSG_SH_RECOGNIZE_BEFORE_EXPORT = PacketMessages::Message(
    L"MSG_SH_RECOGNIZE_BEFORE_EXPORT", L"Some of the pages have not been recognized: %0. Click Read to recognize the "
                                       L"pages or click Cancel to abort the operation.");
const PObj::CMessage MSG_SH_READ_UNREADED_PAGES = PacketMessages::Message(L"MSG_SH_READ_UNREADED_PAGES", L"Read");

// Export format codes of the document settings are the shared library's (ExportFormatPdf, …).
// The save-as commands, DOC (40610) to RTF (40626).
const int FirstSaveAsCommand = 40610;
// Both ends belong to the range: saveAs accepts 40610 and 40626 themselves.
const int LastSaveAsCommand = 40626;
const int RangeListLimit = 100;
const uint32_t RecognitionReportFlags = 4;

// Empties the processing pages when a command ends, also when it raises.
class CExportPagesScope {
public:
    // The array is emptied on entry as well, so pages left by an earlier command can't slip into
    // this one. Two scopes on the same array must not be nested: the inner one would empty the
    // list the outer command is still working on. That is why saveAs hands image exports over
    // before it opens its own scope.
    explicit CExportPagesScope(CBatchPagesArray& pages) : pages(pages) { pages.DeleteAll(); }
    ~CExportPagesScope() { pages.DeleteAll(); }
    CExportPagesScope(const CExportPagesScope&) = delete;
    CExportPagesScope& operator=(const CExportPagesScope&) = delete;

private:
    // Held by reference, so the array must outlive the scope; the commands pass a member or an
    // object declared earlier.
    CBatchPagesArray& pages;
};

VQDocumentSettings* documentSettings()
{
    return VQDocumentSettings::instance();
}

bool makePdfACompliant()
{
    return documentSettings()->boolValueForKey(ExportPdfMakePdfACompliant);
}

// Records the save command that best fits the format in the shell settings. The callers do this
// before recognition and prompting, so the choice stays recorded even when the user then cancels.
void updateSaveCommandByFormat(Engine::TBatchExportFormat format)
{
    GetShellSettings()->SaveCommand = ExportInfo::GetBestCommand(ExportInfo::EO_Save, format);
}

void updateSaveCommandByDestination(TSendToDestination destination)
{
    GetShellSettings()->SaveCommand = ExportInfo::GetSendDestinationCommand(destination);
}

// The command the location prompt is asked with: the format's save-as command (PDF/A asks as PDF).
int promptCommand(Engine::TBatchExportFormat format)
{
    int command = ExportInfo::GetCommand(format);
    // A format may map to a command of another kind, and the prompt needs a save-as one, so it is
    // looked up again. A result of -1 skips the lookup and is returned as it is.
    if (command != -1 && ExportInfo::GetOperation(command) != ExportInfo::EO_SaveAs)
        command = ExportInfo::GetBestCommand(ExportInfo::EO_SaveAs, format);
    // Only the prompt sees PDF/A as PDF; the caller keeps its own format value, so the export
    // still runs as PDF/A.
    return command == ExportFormatPdfA ? ExportFormatPdf : command;
}

// An empty result means there is no target, and the callers then stop without an error.
NSRef<NSURL> askExportURL(int command, int pages)
{
    return CGlobalInstances::globalInstances()->uiController()->getExportDocumentURLWithExportFormat(
        command, static_cast<NSUInteger>(pages), nullptr);
}

// The URL's path with the extension appended when the URL has none.
CUnicodeString pathWithExtension(const NSURL* url, const CUnicodeString& extension)
{
    CUnicodeString path = CUnicodeStringConverter::CUnicodeString(url);
    // An extension typed by the user wins, whatever the format: with "docx", a path ending in
    // "Report" becomes "Report.docx", while "Report.txt" stays unchanged. An empty extension adds
    // nothing, not even the dot.
    if (url->pathExtension()->length() == 0 && !extension.IsEmpty())
        path += CUnicodeString(L".") + extension;
    return path;
}

// Opens the parent of the URL, not the URL itself, so the user sees the exported item inside its
// folder.
void openFolderOf(const NSURL* url)
{
    NSRef<NSURL> folder = url->URLByDeletingLastPathComponent();
    NSWorkspace::sharedWorkspace()->openURL(folder.get());
}

}  // namespace

// --- file extensions -----------------------------------------------------------------------------

CUnicodeString GetExtentionForFormat(Engine::TBatchExportFormat format)
{
    // The position in the table is the numeric value of the format, so the entries must follow the
    // order of the enum and a new format needs its entry at the matching place. For example, value
    // 3 gives "docx" and value 6 gives "pdf". The null at index 2 marks a value that has no
    // extension.
    static const wchar_t* const Extensions[] = {
        L"rtf", L"doc", nullptr, L"docx", L"xls", L"xlsx", L"pdf", L"dbf", L"txt", L"txt", L"txt", L"csv", L"csv",
        L"csv", L"html", L"html", L"ppt", L"pptx", L"xml", L"lit", L"pdf", L"odt", L"fb2", L"epub", L"djvu", L"xps",
    };
    const int index = static_cast<int>(format);
    // The range is tested first, so the table is never read outside its 26 entries; the null entry
    // takes the same error path.
    if (index < 0 || index >= static_cast<int>(sizeof Extensions / sizeof Extensions[0]) || !Extensions[index]) {
        POBJ_INTERNAL_ERROR();
        return CUnicodeString();
    }
    return Extensions[index];
}

// Same scheme for image types, indexed by the enum value: 5 gives "tiff". Unlike the document
// overload, a value outside the 12 entries quietly yields an empty string, and pathWithExtension
// then leaves the path without an extension.
CUnicodeString GetExtentionForFormat(TImageExportType type)
{
    static const wchar_t* const Extensions[] = {L"bmp", L"dcx", L"jpeg", L"pcx",  L"png",  L"tiff",
                                                L"pdf", L"jpeg", L"gif", L"djvu", L"jbig", L"xps"};
    const int index = static_cast<int>(type);
    if (index < 0 || index >= static_cast<int>(sizeof Extensions / sizeof Extensions[0]))
        return CUnicodeString();
    return Extensions[index];
}

// Relies on setReportShowFlags returning the flags that were in force before, so one call both
// sets and saves. Locks on one document have to end in reverse order of creation, as block scopes
// do, or an older value would be restored last.
CPacketReportShowFlagsLock::CPacketReportShowFlagsLock(CPacketDoc* document, uint32_t flags)
    : document(document), previous(document->setReportShowFlags(flags))
{
}

CPacketReportShowFlagsLock::~CPacketReportShowFlagsLock()
{
    document->setReportShowFlags(previous);
}

// --- recognise before export ---------------------------------------------------------------------

bool CPacketDocCmdTarget::checkRecognizePagesBeforeExport(CBatchPagesArray& pages)
{
    // Returns false when the user declines or the reading doesn't complete, and the callers then
    // stop silently. On true, the caller's array has been changed: it holds just the recognised
    // pages, in their former order. Callers must therefore take page counts after this call, as
    // callSaveAsDialog does for its prompt.
    CBatchPagesArray notRecognized;
    for (int i = 0; i < pages.Size(); i++)
        if (!pages[i]->IsPageRecognized())
            notRecognized.Add(pages[i]);
    if (!notRecognized.IsEmpty()) {
        CRangeParser::CBitSet numbers;
        // The user is shown page numbers, not positions in the array. The bit set also merges a
        // number that occurs twice.
        for (int i = 0; i < notRecognized.Size(); i++)
            numbers.Set(notRecognized[i]->GetNumber());
        const CUnicodeString ranges = CRangeParser(0).GetString(numbers, RangeListLimit);
        const CUnicodeString informative = PObj::SubstParam(MSG_SH_RECOGNIZE_BEFORE_EXPORT.Text(), &ranges, 1);
        const CUnicodeString read = MSG_SH_READ_UNREADED_PAGES.Text();
        NSRef<NSString> informativeText = CUnicodeStringConverter::initWithCUnicodeString(&informative);
        NSRef<NSString> readText = CUnicodeStringConverter::initWithCUnicodeString(&read);
        NSRef<NSAlert> alert = NSAlert::alertWithMessageText(MSG_COMMON_WARNING, readText.get(), MSG_COMMON_CANCEL,
                                                             nullptr, informativeText.get());
        // Read is the default button, so any other way of closing the alert counts as a refusal.
        if (alert->runModal() != NSAlertDefaultReturn)
            return false;
        // The changed report flags last to the end of this block, which covers the modal reading;
        // the lock puts the old ones back on the early return too.
        CPacketReportShowFlagsLock flags(document, RecognitionReportFlags);
        if (!document->DoModalReadPages(notRecognized))
            return false;
    }
    // Pages still without a result are left out of the export.
    CBatchPagesArray recognized;
    // Starts true and is cleared by the first recognised page that isn't blank. An empty list, a
    // list with no recognised page and a list of blank pages therefore all end in the error below.
    // With pages 1 to 3 where just page 2 is recognised and it is blank, the export stops; if page
    // 2 has content, it goes out alone.
    bool allBlank = true;
    for (int i = 0; i < pages.Size(); i++) {
        if (!pages[i]->IsPageRecognized())
            continue;
        recognized.Add(pages[i]);
        if (!pages[i]->IsBlank())
            allBlank = false;
    }
    // Recognition is tested again after reading, so a page that failed drops out here instead of
    // stopping the whole export.
    recognized.CopyTo(pages);
    PObj::check(!allBlank, ERR_SH_NO_READ_PAGES_SELECTED);
    return true;
}

// --- save as -------------------------------------------------------------------------------------

void CPacketDocCmdTarget::callSaveAsDialog(Engine::TBatchExportFormat format, CBatchPagesArray& pages)
{
    // An empty list is a caller's mistake here, unlike in the mail and image dialogs, which simply
    // return; saveAs filters it out beforehand.
    if (pages.IsEmpty())
        POBJ_INTERNAL_ERROR();
    updateSaveCommandByFormat(format);
    if (!checkRecognizePagesBeforeExport(pages))
        return;
    NSRef<NSURL> url = askExportURL(promptCommand(format), pages.Size());
    if (!url)
        return;
    // Mode 0 puts all pages into one file. Five DOCX pages give one file in mode 0 and several
    // otherwise, a single page gives one file in any mode, and HTML never counts as one file, even
    // for one page.
    const int mode = documentSettings()->exportMode();
    const bool openAfterExport = VQDocumentGlobalSettingsWrapper::IsOpenAfterSave();
    // HTML always writes a folder (the page and its files).
    const bool oneFile = (pages.Size() == 1 || mode == 0) && format != Engine::BEF_HTML;
    NSRef<NSURL> target = VQSystemHelpers::instance()->prepareDirectory(url, oneFile);
    if (!target)
        return;
    const CUnicodeString path = pathWithExtension(target, GetExtentionForFormat(format));
    // Opening the result is split in two: a single file is opened by the export operation, and for
    // several files or HTML the folder is opened here once the modal export has returned.
    document->DoSaveAs(pages, format, static_cast<Engine::TFileExportMode>(mode), path, oneFile && openAfterExport);
    if (!oneFile && openAfterExport)
        openFolderOf(target);
}

// Works from the format stored in the document settings. PObj exceptions are turned into Cocoa
// ones at this boundary, so callers have to expect an NSException.
void CPacketDocCmdTarget::saveAs(bool selected)
{
    try {
        const int command = documentSettings()->intValueForKey(ExportFormat);
        if (!(command >= FirstSaveAsCommand && command <= LastSaveAsCommand) && command != ExportFormatImage)
            POBJ_INTERNAL_ERROR();
        // Image export goes its own way through saveImages, which collects the pages itself and
        // needs no recognition.
        if (command == ExportFormatImage) {
            if (selected)
                OnSaveSelectedImage();
            else
                OnSaveImage();
            return;
        }
        CExportPagesScope scope(processingPages);
        if (selected)
            getOnSelectedCommandPagesSet(processingPages, false);
        else
            getAllBatchCommandPagesSet(processingPages);
        if (processingPages.IsEmpty())
            return;
        Engine::TBatchExportFormat format = ExportInfo::GetFormat(command);
        // PDF/A has no separate choice on this path: the stored command is PDF and the setting
        // decides. The switch comes before the engine options are loaded, so that they are loaded
        // for the format really exported.
        if (format == Engine::BEF_PDF && makePdfACompliant())
            format = Engine::BEF_PDFA;
        VQDocumentGlobalSettingsWrapper::SetExportOptionsToEngineForCurrentMode(format);
        callSaveAsDialog(format, processingPages);
    } catch (PObj::CException* e) {
        // The text is copied out before Delete, because the exception object can't be used
        // afterwards. By now the page scope has already been unwound.
        const CUnicodeString text = e->MessageText();
        e->Delete();
        NSRef<NSString> reason = CUnicodeStringConverter::initWithCUnicodeString(&text);
        NSException::raise(NSString::stringWithUTF8String("Engine internal error").get(), reason.get());
    }
}

void CPacketDocCmdTarget::OnSaveAs()
{
    saveAs(false);
}

void CPacketDocCmdTarget::OnSaveAsSelected()
{
    saveAs(true);
}

// Takes the format from the shell settings, not the document settings, and uses a local page list,
// so processingPages stays untouched.
void CPacketDocCmdTarget::OnSaveAsCommand()
{
    CBatchPagesArray pages;
    getAllBatchCommandPagesSet(pages);
    callSaveAsDialog(GetShellSettings()->SaveToFormat, pages);
}

void CPacketDocCmdTarget::OnSaveToWeb()
{
    if (!document->HasBatch())
        POBJ_INTERNAL_ERROR();
    updateSaveCommandByFormat(GetShellSettings()->SaveToFormat);
}

// --- send to -------------------------------------------------------------------------------------

void CPacketDocCmdTarget::sendTo(int command, bool selected)
{
    // The destination is derived from the command once and serves both the recorded save command
    // and the export. No location is asked for. An empty page list ends in the "no recognized
    // pages" error, since the recognition check refuses it.
    const TSendToDestination destination = ExportInfo::GetSendDestination(command);
    updateSaveCommandByDestination(destination);
    if (selected) {
        CExportPagesScope scope(processingPages);
        getOnSelectedCommandPagesSet(processingPages, false);
        if (checkRecognizePagesBeforeExport(processingPages))
            document->DoSendTo(processingPages, destination);
        return;
    }
    CBatchPagesArray pages;
    getAllBatchCommandPagesSet(pages);
    if (checkRecognizePagesBeforeExport(pages))
        document->DoSendTo(pages, destination);
}

void CPacketDocCmdTarget::OnSendTo(int command)
{
    sendTo(command, false);
}

void CPacketDocCmdTarget::OnSendToSelected(int command)
{
    sendTo(command, true);
}

// --- e-mail --------------------------------------------------------------------------------------

void CPacketDocCmdTarget::callMailDialog(Engine::TBatchExportFormat format, CBatchPagesArray& pages)
{
    if (pages.IsEmpty())
        return;
    updateSaveCommandByFormat(format);
    if (!checkRecognizePagesBeforeExport(pages))
        return;
    // The batch options or the document info may be absent; the title is then empty and
    // MakeAttachmentPath has to build a name without it.
    IBatch* batch = document->Batch();
    IBatchOptions* options = batch->GetOptions();
    const CUnicodeString title =
        options && options->DocumentInfo() ? options->DocumentInfo()->GetField(IDocumentInfo::DI_Title) : CUnicodeString();
    // The title may come from outside: it is made one name inside the batch's temporary folder that
    // no file has yet.
    const CUnicodeString path = MailAttachment::MakeAttachmentPath(batch->GetTempPath(), title,
                                                                   GetExtentionForFormat(format));
    // No attachment name could be made, so the mail is dropped without a message.
    if (path.IsEmpty())
        return;
    updateSaveCommandByFormat(format);
    const int mode = documentSettings()->exportMode();
    // The recipients stay empty for ordinary mail, and the final false marks it as not meant for
    // an e-book reader.
    document->DoEMail(pages, format, static_cast<Engine::TFileExportMode>(mode), CUnicodeString(), path, false);
}

// The pdfA flag matters only when the command maps to plain PDF; a command that already stands for
// PDF/A needs no flag.
void CPacketDocCmdTarget::eMail(int command, bool selected, bool pdfA)
{
    CExportPagesScope scope(processingPages);
    if (selected)
        getOnSelectedCommandPagesSet(processingPages, false);
    else
        getAllBatchCommandPagesSet(processingPages);
    Engine::TBatchExportFormat format = ExportInfo::GetFormat(command);
    if (format == Engine::BEF_PDF && pdfA)
        format = Engine::BEF_PDFA;
    VQDocumentGlobalSettingsWrapper::SetExportOptionsToEngineForCurrentMode(format);
    callMailDialog(format, processingPages);
}

void CPacketDocCmdTarget::OnEMail(int command)
{
    eMail(command, false, false);
}

void CPacketDocCmdTarget::OnEMailSelected(int command)
{
    eMail(command, true, makePdfACompliant());
}

void CPacketDocCmdTarget::OnMailPages()
{
    int command = documentSettings()->intValueForKey(ExportFormat);
    // The image export format mails the page images.
    if (command == ExportFormatImage) {
        OnMailImage();
        return;
    }
    // OnEMail passes no PDF/A flag, so the choice is put into the command itself. The
    // selected-pages route keeps the PDF command and lets OnEMailSelected pass the flag instead.
    if (command == ExportFormatPdf && VQDocumentGlobalSettingsWrapper::IsPdfACompilant())
        command = ExportFormatPdfA;
    OnEMail(command);
}

void CPacketDocCmdTarget::OnMailSelectedPages()
{
    const int command = documentSettings()->intValueForKey(ExportFormat);
    if (command == ExportFormatImage) {
        OnMailSelectedImage();
        return;
    }
    OnEMailSelected(command);
}

// --- send to Kindle ------------------------------------------------------------------------------

void CPacketDocCmdTarget::sendToKindle(bool selected)
{
    if (!document->HasBatch())
        POBJ_INTERNAL_ERROR();
    CBatchPagesArray pages;
    if (selected)
        getOnSelectedCommandPagesSet(pages, false);
    else
        getAllBatchCommandPagesSet(pages);
    if (!checkRecognizePagesBeforeExport(pages))
        return;
    // The dialog gets copies by reference, so the stored mode, account and file name change only
    // when it returns true.
    CShellSettings* settings = GetShellSettings();
    Engine::TFileExportMode mode = settings->KindleExportMode;
    CUnicodeString account = settings->KindleAccountName;
    CUnicodeString name = settings->KindleFileName;
    if (!CPacketDoc::ShowSendToKindleDlg(mode, account, name))
        return;
    settings->KindleExportMode = mode;
    settings->KindleAccountName = account;
    settings->KindleFileName = name;
    document->DoEMail(pages, Engine::BEF_DOC, mode, account, name, true);
    GetShellStatistic()->OnSendToKindle(pages);
}

void CPacketDocCmdTarget::OnSendToKindle()
{
    sendToKindle(false);
}

void CPacketDocCmdTarget::OnSendToKindleSelected()
{
    sendToKindle(true);
}

// --- page images ---------------------------------------------------------------------------------

void CPacketDocCmdTarget::callSaveImagesDialog(CBatchPagesArray& pages)
{
    // The prompt comes first, before any setting is changed, so cancelling it leaves the shell's
    // image format as it was.
    if (pages.IsEmpty())
        return;
    NSRef<NSURL> url = askExportURL(ExportFormatImage, pages.Size());
    if (!url)
        return;
    CShellSettings* settings = GetShellSettings();
    settings->SaveImageFormat = VQDocumentGlobalSettingsWrapper::GetShellImageSaveFormat();
    const int imageType = documentSettings()->intValueForKey(ExportImageFormat);
    // Only TIFF and DCX can hold several pages, so the multi-page setting is ignored for other
    // types. The two flags differ for a single PNG page: single is true and the target is prepared
    // as one file, but multipage stays false and the folder is opened afterwards.
    const bool multipage = (imageType == IET_Tiff || imageType == IET_Dcx) && documentSettings()->isMultyPageImage();
    const bool single = pages.Size() == 1 || multipage;
    NSRef<NSURL> target = VQSystemHelpers::instance()->prepareDirectory(url, single);
    if (!target)
        return;
    const CUnicodeString path =
        pathWithExtension(target, GetExtentionForFormat(static_cast<TImageExportType>(imageType)));
    document->DoSavePageAsImage(pages, settings->SaveImageFormat, PObj::FileSystem::GetDrivePath(path),
                                PObj::FileSystem::GetFileName(path), multipage);
    if (!VQDocumentGlobalSettingsWrapper::IsOpenAfterSave())
        return;
    if (multipage)
        NSWorkspace::sharedWorkspace()->openFile(CUnicodeStringConverter::initWithCUnicodeString(&path).get());
    else
        openFolderOf(target);
}

// No location is asked for, as the images go to a mail. DCX pages are sent separately here,
// although saving can join them.
void CPacketDocCmdTarget::callMailImagesDialog(CBatchPagesArray& pages)
{
    if (pages.IsEmpty())
        return;
    CShellSettings* settings = GetShellSettings();
    settings->SaveImageFormat = VQDocumentGlobalSettingsWrapper::GetShellImageSaveFormat();
    // Only TIFF goes into one multi-page attachment.
    const bool multipage =
        documentSettings()->intValueForKey(ExportImageFormat) == IET_Tiff && documentSettings()->isMultyPageImage();
    document->DoMailPageAsImage(pages, settings->SaveImageFormat, multipage);
}

// The batch is checked before the pages are collected. The scope empties processingPages after the
// modal save has returned, so the list stays valid throughout.
void CPacketDocCmdTarget::saveImages(bool selected)
{
    if (!document->HasBatch())
        POBJ_INTERNAL_ERROR();
    CExportPagesScope scope(processingPages);
    if (selected)
        getOnSelectedCommandPagesSet(processingPages, false);
    else
        getAllBatchCommandPagesSet(processingPages);
    callSaveImagesDialog(processingPages);
}

void CPacketDocCmdTarget::mailImages(bool selected)
{
    if (!document->HasBatch())
        POBJ_INTERNAL_ERROR();
    CExportPagesScope scope(processingPages);
    if (selected)
        getOnSelectedCommandPagesSet(processingPages, false);
    else
        getAllBatchCommandPagesSet(processingPages);
    callMailImagesDialog(processingPages);
}

void CPacketDocCmdTarget::OnSaveImage()
{
    saveImages(false);
}

void CPacketDocCmdTarget::OnSaveSelectedImage()
{
    saveImages(true);
}

void CPacketDocCmdTarget::OnMailImage()
{
    mailImages(false);
}

void CPacketDocCmdTarget::OnMailSelectedImage()
{
    mailImages(true);
}
