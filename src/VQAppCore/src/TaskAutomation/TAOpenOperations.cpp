// The use-batch and open-images operations.
#include "VQAppCore/TAOpenOperations.h"

#include <algorithm>

#include "../Packet/PacketMessages.h"
#include "PObj/FileSystem.h"
#include "PObj/Object.h"
#include "TAOperationRun.h"
#include "Toolset/FileSystem/FileSystemEx.h"
#include "Toolset/Xml/XMLDataExchange.h"
#include "VQAppCore/DocumentGlobalSettingsWrapper.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PacketOptions.h"
#include "VQAppCore/TAConversionTables.h"

using PObj::CUnicodeString;

const PObj::CError ERR_SH_TA_NO_BATCH = PacketMessages::Error(L"ERR_SH_TA_NO_BATCH", L"No document is currently open.");
const PObj::CError ERR_SH_TA_NOT_BATCH_FOLDER =
    PacketMessages::Error(L"ERR_SH_TA_NOT_BATCH_FOLDER", L"The folder '%0' is not a document folder.");

namespace {

const PObj::CMessage MSG_SH_TA_USE_BATCH_EXECUTE_TEXT_OPENING =
    PacketMessages::Message(L"MSG_SH_TA_USE_BATCH_EXECUTE_TEXT_OPENING", L"Opening the Pelmark document...");
const PObj::CMessage MSG_SH_TA_USE_BATCH_EXECUTE_TEXT_RESULT =
    PacketMessages::Message(L"MSG_SH_TA_USE_BATCH_EXECUTE_TEXT_RESULT", L"Document to use: %0");
const PObj::CMessage MSG_SH_TA_OPEN_BATCH_INTERACTIVE_STEP =
    PacketMessages::Message(L"MSG_SH_TA_OPEN_BATCH_INTERACTIVE_STEP", L"Check opened document");
const PObj::CMessage MSG_SH_TA_PROCESS_OPEN_IMAGES_NAME =
    PacketMessages::Message(L"MSG_SH_TA_PROCESS_OPEN_IMAGES_NAME", L"Importing images...");
const PObj::CMessage MSG_SH_TA_PROCESS_OPEN_IMAGES_BROWSE_COMMENT =
    PacketMessages::Message(L"MSG_SH_TA_PROCESS_OPEN_IMAGES_BROWSE_COMMENT", L"Searching images in:");
const PObj::CMessage MSG_SH_TA_PROCESS_OPEN_IMAGES_COMMENT =
    PacketMessages::Message(L"MSG_SH_TA_PROCESS_OPEN_IMAGES_COMMENT", L"Imported pages: %0 of %1%2. %3");
const PObj::CMessage MSG_SH_TA_PROCESS_OPEN_IMAGES_COMMENT_FILES_PART =
    PacketMessages::Message(L"MSG_SH_TA_PROCESS_OPEN_IMAGES_COMMENT_FILES_PART", L"; files: %0 of %1");
const PObj::CMessage MSG_SH_TA_OPEN_IMAGE_INTERACTIVE_STEP =
    PacketMessages::Message(L"MSG_SH_TA_OPEN_IMAGE_INTERACTIVE_STEP", L"Check opened images");

// Cancel flags of the processing display.
const uint32_t CancelByUser = 1;
const uint32_t CancelNoPages = 2;
// Recorded for the document's idle processing after the step.
const uint32_t CallBatchIdleAttribute = 0x10000;

CUnicodeString number(int value)
{
    return PObj::UnicodeStr(value);
}

// A document folder path must be a usable name before the engine is asked about it.
bool isValidName(const CUnicodeString& path)
{
    if (path.IsEmpty())
        return false;
    for (int i = 0; i < path.Length(); i++) {
        if (path[i] == 0)
            return false;
    }
    return true;
}

}  // namespace

// ---- use batch ----

namespace {
CTAOperationRegistrar<CTAUseBatch> useBatchRegistrar(TAOT_UseBatch);
CTAOperationRegistrar<CTAOpenImages> openImagesRegistrar(TAOT_OpenImages);
}  // namespace

CTAUseBatch::CTAUseBatch() : CTAOperation(TAOT_UseBatch) {}

CTAUseBatch::CTAUseBatch(const CTAUseBatch& other) : CTAOperation(TAOT_UseBatch), settings(other.settings) {}

CUnicodeString CTAUseBatch::GetUiSettingsNodeName()
{
    return L"useBatch";
}

void CTAUseBatch::GetProcessingPages(CBatchPagesArray&) const
{
    POBJ_INTERNAL_ERROR();
}

bool CTAUseBatch::IsAsyncStepCompleted() const
{
    return !(checkWindow.IsCreated() && checkWindow.IsWindowShown());
}

void CTAUseBatch::BreakProcessing(CTAExecuteContext* context, bool byUser)
{
    CTAOperation::BreakProcessing(context, byUser);
    if (!IsAsyncStepCompleted())
        checkWindow.Delete();
    cleanup();
}

CUnicodeString CTAUseBatch::GetAction() const
{
    return MSG_SH_TA_USE_BATCH_EXECUTE_TEXT_OPENING.Text();
}

CUnicodeString CTAUseBatch::GetProcessComments(const CTABatchCallbacksState&) const
{
    const CUnicodeString name = settings.mode == CTAUseBatchSettings::M_LoadOptions
                                    ? PObj::FileSystem::GetNameExt(settings.batchOrOptionsPath)
                                    : GetPacketDoc()->GetBatchName();
    return MSG_SH_TA_USE_BATCH_EXECUTE_TEXT_RESULT.Format(&name, 1);
}

void CTAUseBatch::DoDataExchangeWithTa(TA::IOperation*, XERCES_CPP_NAMESPACE::DOMElement* element,
                                       IXMLDDXObject::TMode mode)
{
    if (element == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CXMLDataExchange outer(element, mode);
    XERCES_CPP_NAMESPACE::DOMElement* child = outer.GetChild(GetUiSettingsNodeName());
    if (child == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CXMLDataExchange ddx(child, mode);
    int modeValue = settings.mode;
    XMLDDX_Attribute(ddx, L"mode", modeValue, TAConversionTables::TAUseBatchSettingsModeTable);
    settings.mode = static_cast<CTAUseBatchSettings::TMode>(modeValue);
    XMLDDX_Attribute(ddx, L"batchOrOptionsPath", settings.batchOrOptionsPath);
    XMLDDX_Attribute(ddx, L"checkAfterExecute", settings.checkAfterExecute);
    XMLDDX_Attribute(ddx, L"optionsMode", settings.optionsMode, TAConversionTables::TAUseOptionsModeTable);
    if (!settings.batchOptions) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    ddx.DDX_XMLDDEObject(L"BatchOptions", dynamic_cast<IXMLDDXObject*>(settings.batchOptions.Ptr()));
    if (mode == IXMLDDXObject::modeRead)
        XML::CXmlElement(child).DetachFromParent();
}

bool CTAUseBatch::Execute(int step, CTAExecuteContext* context)
{
    PObj::CBoolLock lock(inExecute);
    try {
        switch (step) {
        case 0:
            step0(context);
            if (!context->IsCancelled() && settings.checkAfterExecute &&
                (settings.mode == CTAUseBatchSettings::M_UseExisting || settings.mode == CTAUseBatchSettings::M_ShowDialog))
                return false;
            cleanup();
            return true;
        case 1:
            showCheckWindow(context);
            return false;
        case 2:
            if (checkWindow.WasClosedByCancel())
                context->GetUI()->SetCancelled(CancelByUser);
            cleanup();
            return true;
        default:
            cleanup();
            return true;
        }
    } catch (...) {
        cleanup();
        throw;
    }
}

void CTAUseBatch::step0(CTAExecuteContext* context)
{
    if (callbackHelper) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CPacketDoc* document = GetPacketDoc();
    bool succeeded = false;
    switch (settings.mode) {
    case CTAUseBatchSettings::M_UseCurrent:
        PObj::check(document->HasBatch(), ERR_SH_TA_NO_BATCH);
        if (settings.optionsMode == UOM_LoadOptions) {
            if (!settings.batchOptions) {
                POBJ_INTERNAL_ERROR();
                return;
            }
            PObj::CopyObject(settings.batchOptions.Ptr(), document->Batch()->GetOptions());
            VQDocumentGlobalSettingsWrapper::ReloadOptionsFromPacketBatch();
        }
        succeeded = true;
        break;
    case CTAUseBatchSettings::M_UseExisting:
    case CTAUseBatchSettings::M_ShowDialog:
    case CTAUseBatchSettings::M_LoadOptions:
    case CTAUseBatchSettings::M_CloseCurrent:
        if (!closeOpenBatch(context))
            return;
        if (settings.mode == CTAUseBatchSettings::M_CloseCurrent)
            return;
        if (settings.mode == CTAUseBatchSettings::M_UseExisting) {
            succeeded = openExisting();
        } else if (settings.mode == CTAUseBatchSettings::M_ShowDialog) {
            // Letting the user choose a document is not available here.
            POBJ_INTERNAL_ERROR();
            succeeded = false;
        } else {
            succeeded = createNew();
        }
        break;
    default:
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (succeeded) {
        if (!document->HasBatch()) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        CBatchPagesArray pages;
        document->GetAllPages(pages);
        context->SetPages(pages);
    } else {
        context->GetUI()->SetCancelled(CancelByUser);
    }
    if (!context->IsCancelled())
        context->GetUI()->ChangeAttributes(0, CallBatchIdleAttribute);
}

bool CTAUseBatch::closeOpenBatch(CTAExecuteContext* context)
{
    CPacketDoc* document = GetPacketDoc();
    if (!document->HasBatch())
        return true;
    bool closed = false;
    {
        PObj::CBoolLock closing(closingBatch);
        closed = document->CloseBatchTA(context->TABatchCallbacks(),
                                        settings.mode == CTAUseBatchSettings::M_CloseCurrent);
    }
    if (!closed)
        context->GetUI()->SetCancelled(CancelByUser);
    return closed;
}

bool CTAUseBatch::openExisting()
{
    PObj::CPtr<IBatchSupport> support = PObj::CreateObject<IBatchSupport>(L"Engine::IBatchSupport");
    const CUnicodeString& path = settings.batchOrOptionsPath;
    PObj::check(isValidName(path) && support->IsBatchFolderPath(path), ERR_SH_TA_NOT_BATCH_FOLDER, path);
    CPacketDoc* document = GetPacketDoc();
    if (document->HasBatch()) {
        PObj::CBoolLock closing(closingBatch);
        if (!document->CloseBatch(true))
            return false;
    }
    return document->OpenBatch(path);
}

bool CTAUseBatch::createNew()
{
    CPacketDoc* document = GetPacketDoc();
    if (document->HasBatch()) {
        PObj::CBoolLock closing(closingBatch);
        if (!document->CloseBatch(true))
            return false;
    }
    document->CreateUntitledBatch(false);
    if (settings.optionsMode == UOM_LoadOptions) {
        if (!settings.batchOptions) {
            POBJ_INTERNAL_ERROR();
            return false;
        }
        PObj::CopyObject(settings.batchOptions.Ptr(), document->Batch()->GetOptions());
        const bool previous = VQDocumentGlobalSettingsWrapper::StopSyncToGlobal(true);
        try {
            VQDocumentGlobalSettingsWrapper::ReloadOptionsFromPacketBatch();
        } catch (...) {
            VQDocumentGlobalSettingsWrapper::StopSyncToGlobal(previous);
            throw;
        }
        VQDocumentGlobalSettingsWrapper::StopSyncToGlobal(previous);
    }
    return true;
}

void CTAUseBatch::showCheckWindow(CTAExecuteContext* context)
{
    if (!settings.checkAfterExecute) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    context->GetUI()->ChangeAttributes(0x80000, 0x40000);
    callbackHelper.reset(new CTAOperationCallbackHelper(context, 100));
    if (context->GetPages().Size() > 0)
        GetPacketDoc()->OpenPage(context->GetPages()[0].Ptr(), 0);
    checkWindow.Create(MSG_SH_TA_OPEN_BATCH_INTERACTIVE_STEP.Text());
    if (context->GetUI()->GetAttributes()->GetAllAttributes() & 0x700)
        if (CMainFrame* frame = GetMainFrame())
            frame->ShowWarningsPanel(true);
}

void CTAUseBatch::cleanup()
{
    checkWindow.Delete();
    callbackHelper.reset();
}

// ---- open images ----

CTAOpenImages::CTAOpenImages() : CTAOperation(TAOT_OpenImages) {}

CTAOpenImages::CTAOpenImages(const CTAOpenImages& other) : CTAOperation(TAOT_OpenImages), settings(other.settings) {}

CTAOpenImages::~CTAOpenImages()
{
    if (operation)
        operation->SetCallback(nullptr);
}

void CTAOpenImages::ToLibrarySettings(const CTAOpenImagesSettings& from, TA::COpenImagesOperationSettings& library)
{
    library.files.DeleteAll();
    for (const CTAOpenImagesSettings::CFile& file : from.files) {
        TA::COpenImagesOperationSettings::CFile entry(file.fileName);
        entry.pages = file.pages;
        library.files.Add(entry);
    }
    library.folders.DeleteAll();
    for (const CTAOpenImagesSettings::CFolder& folder : from.folders) {
        TA::COpenImagesOperationSettings::CFolder entry(folder.path);
        entry.processSubfolders = folder.processSubfolders;
        library.folders.Add(entry);
    }
    library.forceAsPhoto = from.forceAsPhoto;
}

void CTAOpenImages::FromLibrarySettings(const TA::COpenImagesOperationSettings& library, CTAOpenImagesSettings& to)
{
    to.files.clear();
    for (int i = 0; i < library.files.Size(); i++) {
        CTAOpenImagesSettings::CFile file(library.files[i].path);
        file.pages = library.files[i].pages;
        to.files.push_back(file);
    }
    to.folders.clear();
    for (int i = 0; i < library.folders.Size(); i++) {
        CTAOpenImagesSettings::CFolder folder(library.folders[i].path);
        folder.processSubfolders = library.folders[i].processSubfolders;
        to.folders.push_back(folder);
    }
    to.forceAsPhoto = library.forceAsPhoto;
}

void CTAOpenImages::DoDataExchangeWithTa(TA::IOperation* libraryOperation, XERCES_CPP_NAMESPACE::DOMElement* element,
                                         IXMLDDXObject::TMode mode)
{
    TA::IOpenImagesOperation* open = dynamic_cast<TA::IOpenImagesOperation*>(libraryOperation);
    if (open == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (mode == IXMLDDXObject::modeWrite) {
        ToLibrarySettings(settings, open->Settings());
    } else {
        settings.mode = CTAOpenImagesSettings::M_Execute;
        FromLibrarySettings(open->Settings(), settings);
    }
    if (element == nullptr)
        return;
    CXMLDataExchange ddx(element, mode);
    int modeValue = settings.mode;
    XMLDDX_Attribute(ddx, L"mode", modeValue, TAConversionTables::TAOpenImagesSettingsModeTable);
    settings.mode = static_cast<CTAOpenImagesSettings::TMode>(modeValue);
    XMLDDX_Attribute(ddx, L"waitOperationEnd", settings.waitOperationEnd);
    XMLDDX_Attribute(ddx, L"checkResult", settings.checkResult);
}

bool CTAOpenImages::Execute(int step, CTAExecuteContext* context)
{
    PObj::CBoolLock lock(inExecute);
    try {
        switch (step) {
        case 0: {
            const bool finished = step0(context);
            if (finished && context->IsCancelled())
                return end(context);
            return false;
        }
        case 1:
            if (!operation || operation->IsRunning() || context->IsCancelled()) {
                POBJ_INTERNAL_ERROR();
                return end(context);
            }
            if (context->GetPages().Size() == 0)
                context->GetUI()->SetCancelled(CancelNoPages);
            if (context->IsCancelled() || !settings.checkResult)
                return end(context);
            return false;
        case 2:
            // The check step: the opened pages would be offered in a check window, which is not
            // available here.
            if (!operation || operation->IsRunning() || context->IsCancelled() || checkWindow.IsCreated() ||
                context->GetPages().Size() == 0) {
                POBJ_INTERNAL_ERROR();
                return false;
            }
            (void)MSG_SH_TA_OPEN_IMAGE_INTERACTIVE_STEP;
            POBJ_INTERNAL_ERROR();
            return false;
        case 3:
            if (checkWindow.WasClosedByCancel())
                context->GetUI()->SetCancelled(CancelByUser);
            return end(context);
        default:
            POBJ_INTERNAL_ERROR();
            return end(context);
        }
    } catch (...) {
        cleanup();
        throw;
    }
}

bool CTAOpenImages::end(CTAExecuteContext* context)
{
    if (!context->GetUI()->IsCancelled())
        context->GetUI()->ChangeAttributes(0, CallBatchIdleAttribute);
    cleanup();
    return true;
}

bool CTAOpenImages::step0(CTAExecuteContext* context)
{
    if (checkWindow.IsCreated() || operation || callbackHelper || context->GetUI()->IsCancelled()) {
        POBJ_INTERNAL_ERROR();
        return true;
    }
    callbackHelper.reset(new CTAOperationCallbackHelper(context));
    switch (settings.mode) {
    case CTAOpenImagesSettings::M_Execute: {
        TA::COpenImagesOperationSettings library;
        ToLibrarySettings(settings, library);
        runOperation(context, library);
        break;
    }
    case CTAOpenImagesSettings::M_ShowDialog:
        // A declined dialog cancels the run and leaves nothing to wait for.
        if (!openWithDialog(context))
            return true;
        break;
    default:
        POBJ_INTERNAL_ERROR();
        return true;
    }
    if (settings.waitOperationEnd && !context->IsCancelled()) {
        if (!operation) {
            POBJ_INTERNAL_ERROR();
            return true;
        }
        TAOperationRun::WaitWhileRunning(operation.Ptr(), context->GetUI());
        return true;
    }
    return !operation || !operation->IsRunning();
}

bool CTAOpenImages::openWithDialog(CTAExecuteContext* context)
{
    PObj::CArray<CUnicodeString> paths;
    CTAPageSet pageSet;
    if (!GetPacketDoc()->ShowOpenImageDialog(nullptr, paths, pageSet)) {
        context->GetUI()->SetCancelled(CancelByUser);
        return false;
    }
    CTAOpenImagesSettings copy = settings;
    std::vector<CUnicodeString> sorted;
    for (int i = 0; i < paths.Size(); i++)
        sorted.push_back(paths[i]);
    std::stable_sort(sorted.begin(), sorted.end(), [](const CUnicodeString& a, const CUnicodeString& b) {
        return FileSystemEx::CmpNamesLogical(&a, &b) < 0;
    });
    for (const CUnicodeString& path : sorted)
        copy.files.push_back(CTAOpenImagesSettings::CFile(path));
    if (pageSet.ElementsCount() > 0) {
        if (sorted.size() != 1) {
            POBJ_INTERNAL_ERROR();
            return false;
        }
        copy.files.back().pages = pageSet;
    }
    std::stable_sort(copy.files.begin(), copy.files.end(),
                     [](const CTAOpenImagesSettings::CFile& a, const CTAOpenImagesSettings::CFile& b) {
                         return FileSystemEx::CmpNamesLogical(&a.fileName, &b.fileName) < 0;
                     });
    TA::COpenImagesOperationSettings library;
    ToLibrarySettings(copy, library);
    runOperation(context, library);
    return true;
}

void CTAOpenImages::runOperation(CTAExecuteContext* context, const TA::COpenImagesOperationSettings& library)
{
    operation = PObj::CreateObject<TA::IOpenImagesOperation>(L"AutoTasks.OpenImagesOperation");
    operation->SetCallback(this);
    operation->Settings() = library;
    operation->Settings().insertBeforePage = context->UITAContextParams().InsertionPage.Ptr();
    if (!operation->Execute(0, context)) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (!context->IsCancelled())
        context->CheckOperationResult(operation->GetProcessResult());
}

void CTAOpenImages::updateDisplay()
{
    if (!callbackHelper) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (CTABatchCallbacks* callbacks = callbackHelper->GetContext()->TABatchCallbacks())
        callbacks->UpdateProcessDialog();
}

void CTAOpenImages::NotifyStartProcessingFolder()
{
    actionText = MSG_SH_TA_PROCESS_OPEN_IMAGES_BROWSE_COMMENT.Text();
    currentFolder = CUnicodeString();
    updateDisplay();
}

void CTAOpenImages::NotifyProcessingFolder(const CUnicodeString& path)
{
    currentFolder = path;
    updateDisplay();
}

void CTAOpenImages::NotifyEndProcessingFolder()
{
    actionText = CUnicodeString();
    currentFolder = CUnicodeString();
    updateDisplay();
}

bool CTAOpenImages::IsAsyncStepCompleted() const
{
    return !(operation && operation->IsRunning()) && !(checkWindow.IsCreated() && checkWindow.IsWindowShown());
}

bool CTAOpenImages::IsPageLockedForProcessing(const IBatchPage* page) const
{
    return operation ? operation->IsPageLockedForProcessing(page) : false;
}

void CTAOpenImages::GetProcessingPages(CBatchPagesArray& pages) const
{
    if (!operation || !operation->IsRunning()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    operation->GetProcessingPages(pages);
}

void CTAOpenImages::BreakProcessing(CTAExecuteContext* context, bool byUser)
{
    CTAOperation::BreakProcessing(context, byUser);
    if (byUser && operation && operation->IsRunning())
        operation->Stop();
    checkWindow.Delete();
    if (IsAsyncStepCompleted())
        cleanup();
}

CUnicodeString CTAOpenImages::GetAction() const
{
    return actionText.IsEmpty() ? MSG_SH_TA_PROCESS_OPEN_IMAGES_NAME.Text() : actionText;
}

CUnicodeString CTAOpenImages::GetProcessComments(const CTABatchCallbacksState& state) const
{
    if (!currentFolder.IsEmpty())
        return currentFolder;
    const CTABatchCallbacksAddScanState& add = state.addScan;
    if (add.pagesInFile == 0)
        return CUnicodeString();
    if (add.fileNumber != lastFileIndex) {
        pageTotal += add.pagesInFile;
        lastFileIndex = add.fileNumber;
    }
    CUnicodeString filesPart;
    if (add.fileCount != 0) {
        const CUnicodeString values[] = {number(add.fileNumber), number(add.fileCount)};
        filesPart = MSG_SH_TA_PROCESS_OPEN_IMAGES_COMMENT_FILES_PART.Format(values, 2);
    }
    const CUnicodeString values[] = {number(pageTotal + add.pageInFile - add.pagesInFile), number(pageTotal), filesPart,
                                     CUnicodeString()};
    return MSG_SH_TA_PROCESS_OPEN_IMAGES_COMMENT.Format(values, 4);
}

void CTAOpenImages::cleanup()
{
    if (operation) {
        operation->SetCallback(nullptr);
        operation = PObj::CPtr<TA::IOpenImagesOperation>();
    }
    callbackHelper.reset();
    checkWindow.Delete();
}
