// The export operation, its call translator, the display names and extensions of the formats.
#include "VQAppCore/TAExportOperation.h"

#include "../Packet/PacketMessages.h"
#include "Cocoa/NSWorkspace.h"
#include "TAOperationRun.h"
#include "PObj/FileSystem.h"
#include "PObj/Object.h"
#include "ShellTools/ShellBatchTools.h"
#include "Toolset/Cocoa/StringConverters.h"
#include "Toolset/Xml/XMLDataExchange.h"
#include "VQAppCore/DocumentGlobalSettingsWrapper.h"
#include "VQAppCore/DocumentSettings.h"
#include "VQAppCore/ExportInfo.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/ShellStatistic.h"
#include "VQAppCore/SystemHelpers.h"
#include "VQAppCore/TAConversionTables.h"

using PObj::CUnicodeString;

const PObj::CError ERR_SH_TA_EXPORT_PROCESS_NO_PAGES =
    PacketMessages::Error(L"ERR_SH_TA_EXPORT_PROCESS_NO_PAGES", L"No pages to export.");
const PObj::CMessage MSG_SH_EXPORT_SELECTED_PAGE_FROM_SEPARATE_BATCH =
    PacketMessages::Message(L"MSG_SH_EXPORT_SELECTED_PAGE_FROM_SEPARATE_BATCH",
                            L"To increase the quality of export, move all the selected pages to a separate batch.");

namespace {

// Raised by two checks, one before the dialog's target is prepared and one before each export.
const PObj::CError ERR_SH_NO_READ_SOME_PAGES_SELECTED = PacketMessages::Error(
    L"ERR_SH_NO_READ_SOME_PAGES_SELECTED", L"Some of the pages have not been recognized and cannot be saved.");
const PObj::CMessage MSG_SH_TA_EXPORT_PROGRESS_CAPTION =
    PacketMessages::Message(L"MSG_SH_TA_EXPORT_PROGRESS_CAPTION", L"Saving the document...");
const PObj::CMessage MSG_SH_TA_EXPORT_PROGRESS_DETAILS =
    PacketMessages::Message(L"MSG_SH_TA_EXPORT_PROGRESS_DETAILS", L"Saving the document in %0 format.");

// Pairs a format with its display name, so the table below does not depend on the numbering of the
// formats.
struct CFormatName {
    Engine::TBatchExportFormat format;
    PObj::CMessage message;
};

// The search takes the first match, so a format should be entered once. One without an entry is an
// internal error in GetBatchExportFormatName, so a new format has to be added here as well.
const CFormatName formatNames[] = {
    {Engine::BEF_RTF, PacketMessages::Message(L"MSG_SH_TA_EXPORT_FORMAT_RTF", L"RTF")},
    {Engine::BEF_DOC, PacketMessages::Message(L"MSG_SH_TA_EXPORT_FORMAT_MSWORD", L"Microsoft Word")},
    {Engine::BEF_DOCX, PacketMessages::Message(L"MSG_SH_TA_EXPORT_FORMAT_MSWORDDOCX", L"Microsoft Word 2007")},
    {Engine::BEF_XLS, PacketMessages::Message(L"MSG_SH_TA_EXPORT_FORMAT_MSEXCEL", L"Microsoft Excel")},
    {Engine::BEF_XLSX, PacketMessages::Message(L"MSG_SH_TA_EXPORT_FORMAT_MSEXCELX", L"Microsoft Excel 2007")},
    {Engine::BEF_PDF, PacketMessages::Message(L"MSG_SH_TA_EXPORT_FORMAT_PDF", L"Adobe PDF")},
    {Engine::BEF_TXT, PacketMessages::Message(L"MSG_SH_TA_EXPORT_FORMAT_TEXT", L"Text")},
    {Engine::BEF_CSV, PacketMessages::Message(L"MSG_SH_TA_EXPORT_FORMAT_CSV", L"CSV")},
    {Engine::BEF_HTML, PacketMessages::Message(L"MSG_SH_TA_EXPORT_FORMAT_HTML", L"HTML")},
    {Engine::BEF_PPTX, PacketMessages::Message(L"MSG_SH_TA_EXPORT_FORMAT_PPTX", L"Microsoft PowerPoint 2007")},
    {Engine::BEF_XML, PacketMessages::Message(L"MSG_SH_TA_EXPORT_FORMAT_XML", L"XML")},
    {Engine::BEF_PDFA, PacketMessages::Message(L"MSG_SH_TA_EXPORT_FORMAT_PDFA", L"Adobe PDF/A")},
    {Engine::BEF_ODT, PacketMessages::Message(L"MSG_SH_TA_EXPORT_FORMAT_ODT", L"ODT")},
    {Engine::BEF_FB2, PacketMessages::Message(L"MSG_SH_TA_EXPORT_FORMAT_FB2", L"FB2")},
    {Engine::BEF_EPUB, PacketMessages::Message(L"MSG_SH_TA_EXPORT_FORMAT_EPUB", L"EPUB")},
    {Engine::BEF_DjVu, PacketMessages::Message(L"MSG_SH_TA_EXPORT_FORMAT_DEJAVU", L"DjVu")},
    {Engine::BEF_XPS, PacketMessages::Message(L"MSG_SH_TA_EXPORT_FORMAT_XPS", L"XPS")},
};

const wchar_t* const formatExtensions[] = {
    L"rtf", L"doc", L"xml", L"docx", L"xls", L"xlsx", L"pdf",  L"dbf", L"txt", L"txt", L"txt", L"csv", L"csv",
    L"csv", L"html", L"html", L"ppt", L"pptx", L"xml", L"lit", L"pdf", L"odt", L"fb2", L"epub", L"djvu", L"xps",
};

// The single-file flag of a dialog export: one page or the one-file mode, never for HTML.
bool isSingleFileExport(int pages, int fileExportMode, Engine::TBatchExportFormat format)
{
    // One page as DOCX gives true, five pages in the one-file mode also give true, and one page as
    // HTML gives false.
    return (pages == 1 || fileExportMode == Engine::FEM_SingleFile) && format != Engine::BEF_HTML;
}

}  // namespace

CUnicodeString GetBatchExportFormatName(Engine::TBatchExportFormat format)
{
    for (const CFormatName& name : formatNames) {
        if (name.format == format)
            return name.message.Text();
    }
    // If execution goes on after the error, the caller receives an empty name.
    POBJ_INTERNAL_ERROR();
    return CUnicodeString();
}

// GetExtentionForFormat is the document command target's (PacketDocCmdTargetExport.cpp).

uint32_t CExportToFileCallTranslator::ExportToFile(Engine::TBatchExportFormat format, Engine::TFileExportMode mode,
                                                   const CBatchPagesArray& pages, const CUnicodeString& target,
                                                   IProcessingCallback* callback, IBatchOptions* options)
{
    // The first page leads to the exporter, so an empty list or a null first page cannot be
    // handled.
    if (pages.IsEmpty() || !pages[0]) {
        POBJ_INTERNAL_ERROR();
        return TA::PPR_NothingToDo;
    }
    // Only the first page is asked for its batch; the whole list then goes to the exporter of that
    // batch.
    IBatchExporter* exporter = pages[0]->GetBatch()->GetExporter();
    return exporter->Export(format, mode, pages, target, callback, options);
}

namespace {
// The constructor of this static object does the registration, so no other code has to name the
// class at start-up.
CTAOperationRegistrar<CTAExport> exportRegistrar(TAOT_Export);
}  // namespace

CTAExport::CTAExport() : CTAOperation(TAOT_Export) {}

// Just the settings are taken over. The state of a run, such as the current format, is not copied,
// so a copy begins like a new operation.
CTAExport::CTAExport(const CTAExport& other) : CTAOperation(TAOT_Export), settings(other.settings) {}

void CTAExport::GetProcessingPages(CBatchPagesArray&) const
{
    // The pages to export come from the execution context, so this question is not expected for an
    // export.
    POBJ_INTERNAL_ERROR();
}

CUnicodeString CTAExport::GetAction() const
{
    return MSG_SH_TA_EXPORT_PROGRESS_CAPTION.Text();
}

CUnicodeString CTAExport::GetProcessComments(const CTABatchCallbacksState&) const
{
    // currentFormat is -1 until exportWithTarget has stored the format in use. Until then the
    // comment shows the one from the settings.
    const int format = currentFormat != -1 ? currentFormat : settings.exportFormat;
    const CUnicodeString name = GetBatchExportFormatName(static_cast<Engine::TBatchExportFormat>(format));
    return MSG_SH_TA_EXPORT_PROGRESS_DETAILS.Format(&name, 1);
}

void CTAExport::DoDataExchangeWithTa(TA::IOperation* operation, XERCES_CPP_NAMESPACE::DOMElement* element,
                                     IXMLDDXObject::TMode mode)
{
    TA::IExportOperation* exportOperation = dynamic_cast<TA::IExportOperation*>(operation);
    if (exportOperation == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // A reference, so the assignments below change the settings inside the library's operation
    // directly.
    TA::CExportOperationSettings& library = exportOperation->Settings();
    // Writing carries the settings to the library's operation, reading brings them back. A field
    // added to one branch belongs in the other too, or it is lost on the way.
    if (mode == IXMLDDXObject::modeWrite) {
        library.exportFormat = static_cast<Engine::TBatchExportFormat>(settings.exportFormat);
        library.fileExportMode = static_cast<Engine::TFileExportMode>(settings.fileExportMode);
        library.filePath = settings.filePath;
        library.fileName = settings.fileName;
        library.needCreateTimeStampFolder = settings.needCreateTimeStampFolder;
        library.openAfterExport = settings.openAfterExport;
    } else {
        // The library's settings have no dialog mode here, so reading starts from "execute". The
        // "mode" attribute below can change it when an element is given.
        settings.mode = CTAExportSettings::M_Execute;
        settings.exportFormat = library.exportFormat;
        settings.fileExportMode = library.fileExportMode;
        settings.filePath = library.filePath;
        settings.fileName = library.fileName;
        settings.needCreateTimeStampFolder = library.needCreateTimeStampFolder;
        settings.openAfterExport = library.openAfterExport;
    }
    // Without an element just the exchange with the library's operation is wanted; the modes and
    // export options below exist in the XML alone.
    if (element == nullptr)
        return;
    CXMLDataExchange ddx(element, mode);
    // The exchange works on an integer, so the enumerated value goes through a local variable and
    // is cast back.
    int modeValue = settings.mode;
    XMLDDX_Attribute(ddx, L"mode", modeValue, TAConversionTables::TAExportSettingsModeTable);
    settings.mode = static_cast<CTAExportSettings::TMode>(modeValue);
    XMLDDX_Attribute(ddx, L"optionsMode", settings.optionsMode, TAConversionTables::TAUseOptionsModeTable);
    // The options object must exist and support the exchange in both directions, even when
    // optionsMode says that the current options are used.
    IXMLDDXObject* options = dynamic_cast<IXMLDDXObject*>(settings.exportOptions.Ptr());
    if (options == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    ddx.DDX_XMLDDEObject(L"ExportSettings", options);
}

bool CTAExport::Execute(int step, CTAExecuteContext* context)
{
    // The whole export is one step: it starts at 0 and returns true, so the executor goes on to
    // the next operation.
    if (step != 0) {
        POBJ_INTERNAL_ERROR();
        return true;
    }
    try {
        exportBody(context);
    } catch (PObj::CUserException*) {
        throw;
    } catch (PObj::CException* e) {
        // The error is reported here, and a user exception then takes its place to stop the
        // scenario.
        PObj::Warning(e);
        e->Delete();
        PObj::ThrowUserException();
    }
    return true;
}

void CTAExport::exportBody(CTAExecuteContext* context)
{
    // Checked first, so an empty page list fails before a dialog opens or a target is touched.
    PObj::check(context->GetPages().Size() > 0, ERR_SH_TA_EXPORT_PROCESS_NO_PAGES);
    // Held until the method is left, also by an exception, so the flag cannot stay set after a
    // failed export.
    PObj::CBoolLock lock(inExecute);
    CTAOperationCallbackHelper helper(context);
    // Stored settings already name the format, folder and file, so this way needs no questions.
    if (settings.mode != CTAExportSettings::M_ShowDialog) {
        exportWithTarget(context, static_cast<Engine::TBatchExportFormat>(settings.exportFormat),
                         static_cast<Engine::TFileExportMode>(settings.fileExportMode), settings.filePath,
                         settings.fileName);
        return;
    }
    exportWithDialog(context);
}

void CTAExport::exportWithDialog(CTAExecuteContext* context)
{
    const Engine::TBatchExportFormat format = static_cast<Engine::TBatchExportFormat>(settings.exportFormat);
    VQDocumentGlobalSettingsWrapper::SetExportOptionsToEngineForCurrentMode(format);
    int command = ExportInfo::GetCommand(format);
    // The replaced command is used for the dialog alone; the format and everything derived from it
    // stay as they were.
    if (command == 40621)
        command = 40612;
    const int pages = context->GetPages().Size();
    NSRef<NSURL> url = CGlobalInstances::globalInstances()->uiController()->getExportDocumentURLWithExportFormat(
        command, static_cast<NSUInteger>(pages), nullptr);
    // No target was chosen, so the whole run is cancelled, not just this operation.
    if (!url) {
        context->GetUI()->SetCancelled(true);
        return;
    }
    // Read after the dialog has returned, so a mode changed while it was open is the one that
    // counts.
    const int fileExportMode = VQDocumentSettings::instance()->exportMode();
    const bool singleFile = isSingleFileExport(pages, fileExportMode, format);
    // The pages are checked before the target is prepared: a refused export leaves an existing
    // target as it was.
    PObj::check(ShellBatchTools::IsAllPagesRecognized(context->GetPages()), ERR_SH_NO_READ_SOME_PAGES_SELECTED);
    // The returned address replaces the chosen one. If it is null the export ends here without
    // marking the run as cancelled.
    url = VQSystemHelpers::instance()->prepareDirectory(url, singleFile);
    if (!url)
        return;
    NSRef<NSString> extension = url->pathExtension();
    // A name with some extension is kept as typed. One without gets that of the format: with
    // "rtf", "/out/Report" becomes "/out/Report.rtf".
    if (!extension || extension->length() == 0) {
        const CUnicodeString path = CUnicodeStringConverter::CUnicodeString(url.get()) + L"." +
                                    GetExtentionForFormat(format);
        url = NSURL::fileURLWithPath(CUnicodeStringConverter::initWithCUnicodeString(&path).get());
    }
    const bool openAfter = VQDocumentSettings::instance()->boolValueForKey(ExportOpenAfterExport);
    // The library opens the result itself only for a single file. For several files the flag is
    // off, and the folder is opened at the end of this method.
    settings.openAfterExport = singleFile && openAfter;
    const CUnicodeString path = CUnicodeStringConverter::CUnicodeString(url.get());
    // Remembered before the export starts, so the choice is kept even if the export fails.
    GetShellSettings()->SaveToFormat = format;
    if (CMainFrame* frame = GetMainFrame())
        frame->SetLastExportCommand(ExportInfo::GetBestCommand(ExportInfo::EO_Save, format));
    // The library takes folder and name separately: "/out/Report.rtf" is split into its folder and
    // "Report.rtf".
    exportWithTarget(context, format, static_cast<Engine::TFileExportMode>(fileExportMode),
                     PObj::FileSystem::GetDrivePath(path), PObj::FileSystem::GetNameExt(path));
    // An exception from the export skips this, so no folder opens after an error.
    if (!singleFile && openAfter)
        NSWorkspace::sharedWorkspace()->openURL(url->URLByDeletingLastPathComponent());
}

void CTAExport::exportWithTarget(CTAExecuteContext* context, Engine::TBatchExportFormat format,
                                 Engine::TFileExportMode mode, const CUnicodeString& folder, const CUnicodeString& name)
{
    // Set before the work starts, so that GetProcessComments names the format actually being
    // saved.
    currentFormat = format;
    // For an export without a dialog this is the only check. After a dialog it repeats the earlier
    // one, just before the pages are used.
    PObj::check(ShellBatchTools::IsAllPagesRecognized(context->GetPages()), ERR_SH_NO_READ_SOME_PAGES_SELECTED);
    PObj::CPtr<TA::IExportOperation> operation =
        PObj::CreateObject<TA::IExportOperation>(L"AutoTasks.ExportOperation");
    TA::CExportOperationSettings& library = operation->Settings();
    library.exportFormat = format;
    library.fileExportMode = mode;
    library.filePath = folder;
    library.fileName = name;
    library.needCreateTimeStampFolder = settings.needCreateTimeStampFolder;
    library.openAfterExport = settings.openAfterExport;
    // Loaded options are put into a duplicate of the batch's options: its export part is
    // overwritten, the rest stays as in the batch. The batch's own options are not changed by this
    // export.
    if (settings.optionsMode == UOM_LoadOptions) {
        if (!settings.exportOptions) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        PObj::CPtr<IBatchOptions> options =
            PObj::DuplicateObject<IBatchOptions>(GetPacketDoc()->Batch()->GetOptions());
        PObj::CopyObject(settings.exportOptions.Ptr(), options->ExportOptions());
        library.batchOptions = options;
    } else {
        library.batchOptions = PObj::CPtr<IBatchOptions>();
    }
    // Makes the library's operation export through the batch's own exporter, by way of
    // ExportToFile above.
    operation->SetExternalProcessor(PObj::CPtr<TA::IExportToFileCallTranslator>(new CExportToFileCallTranslator));
    // One call has to finish the work. If it does not, the operation is stopped before the error
    // is raised, since the error may leave this method.
    if (!operation->Execute(0, context)) {
        operation->Stop();
        POBJ_INTERNAL_ERROR();
        return;
    }
    // The result of a cancelled run needs no check, because the check serves to notice a cancel.
    if (!context->IsCancelled())
        context->CheckOperationResult(operation->GetProcessResult());
    CBatchProcessUI* ui = context->GetUI();
    // Asked again because CheckOperationResult may just have recorded a cancel. The statistics
    // count an export when the run is not cancelled and the attribute 0x100 is not set.
    if (!ui->IsCancelled() && !ui->GetAttributes()->HasAnyAttribute(0x100))
        GetShellStatistic()->OnSaveToExport(context->GetPages(), format, mode);
}
