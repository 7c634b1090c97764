// Export, and saving the batch, a page's blocks and the page images.
#include <chrono>

#include "../Tools/OperationTools.h"
#include "AutoTasks/ExportOperations.h"
#include "AutoTasks/SerializeTools.h"
#include "PObj/FileSystem.h"
#include "PObj/Object.h"
#include "PObj/Time.h"
#include "Toolset/FileSystem/FileSystemEx.h"
#include "Wemu/Shell.h"

namespace TA {

namespace {

// Four modal operations write out the context's batch: an export to a document format, a copy of
// the batch, the blocks of one page and the page images. Each does its whole work in one
// ExecuteInternal call, once CheckModalStep has accepted the step, and returns true to end.
// DoDataExchage fills the settings from XML or writes them there; ExecuteInternal builds the
// target path from them and passes it to the batch, its exporter or its processor. The outcome
// comes back in processResult, while refused input, such as an empty page list, is raised as an
// error.
const PObj::CError ERR_TA_EXPORT_PROCESS_NO_PAGES =
    OperationTools::RegisteredError(L"ERR_TA_EXPORT_PROCESS_NO_PAGES", L"No pages to export.");
const PObj::CMessage MSG_TA_EXPORT_TIMESTAMP_NAME =
    OperationTools::RegisteredMessage(L"MSG_TA_EXPORT_TIMESTAMP_NAME", L"Export results %0");
const PObj::CError ERR_TA_SAVEIMAGES_PROCESS_NO_PAGES =
    OperationTools::RegisteredError(L"ERR_TA_SAVEIMAGES_PROCESS_NO_PAGES", L"No images to save.");

// The constructors below pass these same names to CModalOperationImplBase, so a name has to be
// changed in both places.
PObj::CClassRegistrar<CExportOperation> exportRegistrar(L"AutoTasks.ExportOperation");
PObj::CClassRegistrar<CSaveBatchOperation> saveBatchRegistrar(L"AutoTasks.SaveBatchOperation");
PObj::CClassRegistrar<CSaveBlocksOperation> saveBlocksRegistrar(L"AutoTasks.SaveBlocksOperation");
PObj::CClassRegistrar<CSaveImagesOperation> saveImagesRegistrar(L"AutoTasks.SaveImagesOperation");

const char exportPath[] = "Source/Operations/ExportOperation";

// Keyed by export format. The null name ends the list, not the value 0, which is also the first
// row's format. Formats without a row, such as 7 or 19, have no mask.
const PObj::CEnumItem exportFileMasks[] = {
    {0, L"*.rtf"},   {1, L"*.doc"},  {3, L"*.docx"}, {4, L"*.xls"},   {5, L"*.xlsx"}, {6, L"*.pdf"},
    {8, L"*.txt"},   {11, L"*.csv"}, {14, L"*.htm"}, {17, L"*.pptx"}, {18, L"*.xml"}, {20, L"*.pdf"},
    {21, L"*.odt"},  {22, L"*.fb2"}, {23, L"*.epub"}, {24, L"*.djvu"}, {25, L"*.xps"}, {0, nullptr},
};

// The target folder of a setting: expanded and made when missing; an empty setting stays empty.
PObj::CUnicodeString prepareFolder(const PObj::CUnicodeString& setting)
{
    // Returned before MakeDirIfNeeded, so no folder is made for an empty setting; exportPages then
    // uses the file name alone as its target.
    if (setting.IsEmpty())
        return setting;
    const PObj::CUnicodeString folder = OperationTools::Expand(setting);
    FileSystemEx::MakeDirIfNeeded(folder);
    return folder;
}

}  // namespace

// Shared by the export's fileExportMode and the image saving's mode attribute, so a renamed entry
// changes the XML of both.
const PObj::CEnumItem FileExportModeToStringTable[] = {
    {Engine::FEM_SingleFile, L"singleFile"},
    {Engine::FEM_FilePerPage, L"filePerPage"},
    {Engine::FEM_CreateFileOnBlankPages, L"createFileOnBlankPages"},
    {Engine::FEM_WithImageFilesNames, L"withImageFilesNames"},
    {0, nullptr},
};

// Scans to the first row with this format: 20 gives "*.pdf", while 7 runs to the end and gives an
// empty string, which exportPages reports as an internal error.
PObj::CUnicodeString GetExportFileMask(Engine::TBatchExportFormat format)
{
    for (const PObj::CEnumItem* item = exportFileMasks; item->name; item++) {
        if (item->value == static_cast<int>(format))
            return item->name;
    }
    return PObj::CUnicodeString();
}

// The batch options are compared by pointer, so two separate option objects with equal contents
// make the settings differ.
bool CExportOperationSettings::operator==(const CExportOperationSettings& other) const
{
    return exportFormat == other.exportFormat && fileExportMode == other.fileExportMode && filePath == other.filePath &&
           fileName == other.fileName && needCreateTimeStampFolder == other.needCreateTimeStampFolder &&
           openAfterExport == other.openAfterExport && batchOptions.Ptr() == other.batchOptions.Ptr();
}

CExportOperationImpl::CExportOperationImpl() : CModalOperationImplBase(L"AutoTasks.ExportOperation") {}

// The batch options are not part of the XML form; reading leaves settings.batchOptions as it was.
void CExportOperationImpl::DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode)
{
    CXMLDataExchange ddx(element, mode);
    XMLDDX_Attribute(ddx, L"exportFormat", settings.exportFormat, BatchExportFormatToStringTable);
    XMLDDX_Attribute(ddx, L"fileExportMode", settings.fileExportMode, FileExportModeToStringTable);
    XMLDDX_Attribute(ddx, L"filePath", settings.filePath);
    XMLDDX_Attribute(ddx, L"fileName", settings.fileName);
    XMLDDX_Attribute(ddx, L"needCreateTimeStampFolder", settings.needCreateTimeStampFolder);
    XMLDDX_Attribute(ddx, L"openAfterExport", settings.openAfterExport);
}

bool CExportOperationImpl::ExecuteInternal(int step, IExecuteContext* context, uint32_t& processResult)
{
    // A refused step also ends the operation, with processResult left untouched.
    if (!OperationTools::CheckModalStep(step, context, exportPath, 60))
        return true;
    // The timers are reported however the export ends; a failure to report them does not hide the
    // export's own.
    const auto started = std::chrono::steady_clock::now();
    auto spent = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };
    try {
        processResult = exportPages(context);
    } catch (...) {
        // The library throws exceptions as pointers, so the one caught here has to be freed with
        // Delete. Once this inner handler is left, the plain throw below raises the export's
        // exception again, not the one from the report.
        try {
            OperationTools::ReportDebugTimers(context, L"Export", spent());
        } catch (PObj::CException* e) {
            e->Delete();
        }
        throw;
    }
    // Outside the try block: after an export that returned, a failure to report the timers does
    // reach the caller.
    OperationTools::ReportDebugTimers(context, L"Export", spent());
    return true;
}

uint32_t CExportOperationImpl::exportPages(IExecuteContext* context)
{
    PObj::check(context->GetPages().Size() > 0, ERR_TA_EXPORT_PROCESS_NO_PAGES);
    PObj::CUnicodeString name = settings.fileName;
    // In this mode settings.fileName is ignored and the format's mask takes its place: format 1
    // with the folder D:\Out gives the target D:\Out\*.doc.
    if (settings.fileExportMode == Engine::FEM_WithImageFilesNames) {
        name = GetExportFileMask(settings.exportFormat);
        if (name.IsEmpty()) {
            PObj::GenerateInternalError(0, exportPath, 95);
            return 0;
        }
    }
    // Comes before prepareFolder and CreateTimeStampFolder, which create directories, so a refused
    // name leaves no empty folder behind.
    OperationTools::CheckPlainFileName(name);
    PObj::CUnicodeString folder = prepareFolder(settings.filePath);
    // A time stamp folder needs a parent; with an empty filePath the setting has no effect.
    if (!folder.IsEmpty() && settings.needCreateTimeStampFolder)
        folder = CreateTimeStampFolder(folder);
    const PObj::CUnicodeString target = folder.IsEmpty() ? name : PObj::FileSystem::Merge(folder, name);

    // Fetched even when externalProcessor does the export, because the exporter is asked for the
    // file names further down.
    IBatchExporter* exporter = context->GetBatch()->GetExporter();
    uint32_t result = 0;
    if (externalProcessor) {
        result = externalProcessor->ExportToFile(settings.exportFormat, settings.fileExportMode, context->GetPages(),
                                                 target, context->ProcessingCallback(), settings.batchOptions.Ptr());
    } else {
        result = exporter->Export(settings.exportFormat, settings.fileExportMode, context->GetPages(), target,
                                  context->ProcessingCallback(), settings.batchOptions.Ptr());
    }
    // Only a result of 0 opens anything. The exporter works out the file names from the same
    // format, mode, pages and target as the export used, so these arguments must stay in step with
    // the calls above.
    if (result == 0 && settings.openAfterExport) {
        PObj::CArray<PObj::CUnicodeString> files, second;
        exporter->GetExportedFiles(settings.exportFormat, settings.fileExportMode, context->GetPages(), target, files,
                                   second);
        // However many files the export made, only the first is opened.
        if (files.Size() > 0) {
            SHELLEXECUTEINFOW info = {};
            info.cbSize = 112;
            // Makes the shell finish launching before the call returns, which matters when the
            // calling thread runs no message loop or ends soon afterwards.
            info.fMask = SEE_MASK_NOASYNC;
            info.lpFile = files[0].Ptr();
            info.nShow = 10;
            // Whether the file opens does not change the result.
            ShellExecuteExW(&info);
        }
    }
    return result;
}

// Names the folder after the current date and time in the locale's format. Characters that Windows
// forbids in file names become dots: "Export results 03/14/25 09:26:53" turns into "Export results
// 03.14.25 09.26.53". The returned folder has been created, except on the internal error path.
PObj::CUnicodeString CExportOperationImpl::CreateTimeStampFolder(const PObj::CUnicodeString& folder)
{
    const PObj::CUnicodeString time = PObj::CTime::GetCurrentTime().UnicodeFormat(L"%x %X");
    PObj::CUnicodeString base = OperationTools::MessageWith(MSG_TA_EXPORT_TIMESTAMP_NAME, time);
    PObj::CUnicodeString cleaned;
    for (int i = 0; i < base.Length(); i++) {
        const wchar_t c = base[i];
        const bool invalid = c == L'\\' || c == L'/' || c == L'*' || c == L'?' || c == L':' || c == L'"' || c == L'<' ||
                             c == L'>' || c == L'|';
        cleaned += invalid ? L'.' : c;
    }
    PObj::CUnicodeString candidate = PObj::FileSystem::MergePath(folder, cleaned);
    uint32_t counter = 1;
    // A file of that name blocks the folder just as a directory does. The plain name is tried
    // first, then the name with 1 appended, then 2 and so on, so two exports within one second get
    // separate folders.
    while (PObj::FileSystem::AccessDir(candidate) || PObj::FileSystem::AccessFile(candidate, 0)) {
        // The unsigned counter starts at 1, so 0 means that it has wrapped round after trying
        // every number.
        if (counter == 0) {
            PObj::GenerateInternalError(0, exportPath, 140);
            return candidate;
        }
        candidate = PObj::FileSystem::MergePath(folder, cleaned + PObj::UnicodeStr(counter));
        counter++;
    }
    PObj::FileSystem::MakeDir(candidate);
    return candidate;
}

CSaveBatchOperationImpl::CSaveBatchOperationImpl() : CModalOperationImplBase(L"AutoTasks.SaveBatchOperation") {}

void CSaveBatchOperationImpl::DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode)
{
    CXMLDataExchange ddx(element, mode);
    XMLDDX_Attribute(ddx, L"batchPath", settings.batchPath);
    XMLDDX_Attribute(ddx, L"isBatchNameIncluded", settings.isBatchNameIncluded);
}

bool CSaveBatchOperationImpl::ExecuteInternal(int step, IExecuteContext* context, uint32_t& processResult)
{
    if (!OperationTools::CheckModalStep(step, context, "Source/Operations/SaveBatchOperation", 20))
        return true;
    IBatch* batch = context->GetBatch();
    PObj::CUnicodeString target = OperationTools::Expand(settings.batchPath);
    // Without the batch name in the setting, batchPath is the parent folder and the batch's own
    // folder name is added: D:\Saved and a batch at C:\Work\Letters give D:\Saved\Letters.
    // Otherwise batchPath is already the full target.
    if (!settings.isBatchNameIncluded)
        target = PObj::FileSystem::Merge(target, PObj::FileSystem::GetNameExt(batch->GetPath()));
    processResult = batch->SaveCopy(target, context->ProcessingCallback(), context->PagesProcessingCallback());
    return true;
}

CSaveBlocksOperationImpl::CSaveBlocksOperationImpl() : CModalOperationImplBase(L"AutoTasks.SaveBlocksOperation") {}

void CSaveBlocksOperationImpl::DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode)
{
    CXMLDataExchange ddx(element, mode);
    XMLDDX_Attribute(ddx, L"fileName", settings.fileName);
}

bool CSaveBlocksOperationImpl::ExecuteInternal(int step, IExecuteContext* context, uint32_t& processResult)
{
    const char path[] = "Source/Operations/SaveBlocksOperation";
    if (!OperationTools::CheckModalStep(step, context, path, 20))
        return true;
    // There is one file name for one page, so any other number of pages is an internal error and
    // processResult stays as the caller set it.
    if (context->GetPages().Size() != 1) {
        PObj::GenerateInternalError(0, path, 21);
        return true;
    }
    context->GetBatch()->GetProcessor()->SaveBlocks(context->GetPages()[0].Ptr(),
                                                    OperationTools::Expand(settings.fileName));
    // SaveBlocks hands back no result here, so its normal return counts as success.
    processResult = 0;
    return true;
}

CSaveImagesOperationImpl::CSaveImagesOperationImpl() : CModalOperationImplBase(L"AutoTasks.SaveImagesOperation") {}

void CSaveImagesOperationImpl::DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode)
{
    CXMLDataExchange ddx(element, mode);
    XMLDDX_Attribute(ddx, L"imageSaveFormat", settings.imageSaveFormat, ShellImageSaveFormatToStringTable);
    XMLDDX_Attribute(ddx, L"filePath", settings.filePath);
    XMLDDX_Attribute(ddx, L"fileName", settings.fileName);
    // Two different modes meet here: settings.mode is the file export mode being stored, the
    // parameter mode is the direction of the exchange.
    XMLDDX_Attribute(ddx, L"mode", settings.mode, FileExportModeToStringTable);
}

// Asks the engine's image support whether it can write the chosen format; -1 means that it has
// none. The support object is created anew for each call and released on return.
bool CSaveImagesOperationImpl::CanBeExecuted() const
{
    PObj::CPtr<IImage9Support> support = OperationTools::CreateAs<IImage9Support>(L"Engine.Image9Support");
    return support->FindSaveFormat(settings.imageSaveFormat) != -1;
}

bool CSaveImagesOperationImpl::ExecuteInternal(int step, IExecuteContext* context, uint32_t& processResult)
{
    if (!OperationTools::CheckModalStep(step, context, "Source/Operations/SaveImagesOperation", 20))
        return true;
    // The page and name checks both precede prepareFolder, so a refused run creates no folder.
    PObj::check(context->GetPages().Size() > 0, ERR_TA_SAVEIMAGES_PROCESS_NO_PAGES);
    OperationTools::CheckPlainFileName(settings.fileName);
    const PObj::CUnicodeString folder = prepareFolder(settings.filePath);
    const PObj::CUnicodeString target = PObj::FileSystem::Merge(folder, settings.fileName);
    processResult = context->GetBatch()->GetExporter()->SaveImages(settings.imageSaveFormat, context->GetPages(), target,
                                                                   settings.mode, context->ProcessingCallback());
    return true;
}

}  // namespace TA
