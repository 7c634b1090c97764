// Scanning: the engine's scan object adds the pages the application's scan session delivers, and a
// page-processing operation of the chosen mode works on them as they arrive.
#include "../Tools/OperationTools.h"
#include "AutoTasks/OpenImagesOperations.h"
#include "PObj/Object.h"

namespace TA {

namespace {

const char sourcePath[] = "Source/Operations/ScanImagesOperation";

PObj::CClassRegistrar<CScanImagesOperation> scanImagesRegistrar(L"AutoTasks.ScanImagesOperation");

bool holds(const CBatchPagesArray& pages, const IBatchPage* page)
{
    for (int i = 0; i < pages.Size(); i++) {
        if (pages[i].Ptr() == page)
            return true;
    }
    return false;
}

}  // namespace

CScanImagesOperationImpl::CScanImagesOperationImpl() : COperationImplBase(L"AutoTasks.ScanImagesOperation") {}

CScanImagesOperationImpl::~CScanImagesOperationImpl()
{
    if (scanProcess)
        scanProcess->Stop();
    if (processingOperation)
        processingOperation->Stop();
}

void CScanImagesOperationImpl::DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode)
{
    CXMLDataExchange ddx(element, mode);
    XMLDDX_Attribute(ddx, L"scannerName", settings.scannerName);
    XMLDDX_Attribute(ddx, L"useNativeInterface", settings.useNativeInterface);
    XMLDDX_Attribute(ddx, L"pageProcessingMode", settings.pageProcessingMode, AddedPageProcessingModeToStringTable);
}

bool CScanImagesOperationImpl::IsRunning() const
{
    return (scanProcess && scanProcess->IsRunning()) || (processingOperation && !processingOperation->IsCompleted()) ||
           rebuildRequested;
}

void CScanImagesOperationImpl::collectProcessedPages()
{
    CBatchPagesArray processed;
    processingOperation->GetProcessedPages(processed);
    for (int i = 0; i < processed.Size(); i++) {
        if (!holds(scannedPages, processed[i].Ptr()))
            scannedPages.Add(processed[i]);
    }
}

void CScanImagesOperationImpl::Update()
{
    if (rebuildRequested) {
        if (processingOperation) {
            if (!processingOperation->IsCompleted()) {
                processingOperation->Update();
                return;
            }
            if (processingOperation->NeedsFinish()) {
                processingOperation->Finish();
                return;
            }
            collectProcessedPages();
            processingOperation = PObj::CPtr<IBatchOperation>();
        }
        buildProcessingOperation();
        rebuildRequested = false;
    }
    if (scanProcess) {
        CBatchPagesArray arrived;
        scanProcess->TakeNewPages(arrived);
        scannedPages.Add(arrived);
        if (processingOperation && arrived.Size() > 0)
            processingOperation->SetPages(arrived);
    }
    if (processingOperation)
        processingOperation->Update();
}

bool CScanImagesOperationImpl::IsPageLockedForProcessing(const IBatchPage* page) const
{
    if (IsRunning() && processingOperation)
        processingOperation->IsPageInProcess(page);
    return false;
}

void CScanImagesOperationImpl::GetProcessingPages(CBatchPagesArray& pages)
{
    // Pages the scan delivered since the last update belong to the scan as well.
    if (scanProcess) {
        CBatchPagesArray arrived;
        scanProcess->TakeNewPages(arrived);
        scannedPages.Add(arrived);
    }
    if (processingOperation)
        collectProcessedPages();
    scannedPages.CopyTo(pages);
}

void CScanImagesOperationImpl::Stop()
{
    if (!IsRunning())
        return;
    if (scanProcess)
        scanProcess->Stop();
    if (processingOperation)
        processingOperation->Finish();
    CleanInternal();
}

void CScanImagesOperationImpl::CleanInternal()
{
    if (scanProcess) {
        scanProcess->Stop();
        scanProcess = PObj::CPtr<IBatchScan>();
    }
    if (processingOperation) {
        processingOperation->Finish();
        processingOperation = PObj::CPtr<IBatchOperation>();
    }
    rebuildRequested = false;
}

void CScanImagesOperationImpl::buildProcessingOperation()
{
    if (processingOperation) {
        PObj::GenerateInternalError(0, sourcePath, 180);
        return;
    }
    IBatchProcessor* processor = context->GetBatch()->GetProcessor();
    switch (settings.pageProcessingMode) {
    case APPM_None:
        return;
    case APPM_Preprocess:
        processingOperation = processor->CreateImageOperation(Engine::IO_PreprocessImage, nullptr);
        break;
    case APPM_Analyse:
        processingOperation = processor->CreateLayoutAnalysisOperation();
        break;
    case APPM_Recognize:
        processingOperation = processor->CreateRecognitionOperation(0);
        break;
    default:
        PObj::GenerateInternalError(0, sourcePath, 196);
        return;
    }
    processingOperation->Start(context->ProcessingCallback(), context->PagesProcessingCallback(), true);
}

bool CScanImagesOperationImpl::ExecuteInternal(int step, IExecuteContext* givenContext, uint32_t& processResult)
{
    switch (step) {
    case 0:
        if (context || !givenContext) {
            PObj::GenerateInternalError(0, sourcePath, 212);
            return false;
        }
        context = givenContext;
        scanProcess = context->GetBatch()->GetProcessor()->CreateScan(
            scanSession.Ptr(), context->AddImagesCallback(), context->ScanningCallback(),
            const_cast<IBatchPage*>(settings.insertBeforePage));
        scanProcess->Start(context->ProcessingCallback());
        buildProcessingOperation();
        return false;
    case 1: {
        if (givenContext != context.Ptr() || !scanProcess) {
            PObj::GenerateInternalError(0, sourcePath, 228);
            return false;
        }
        // Pages that arrived after the last update are processed before the scan ends, as the
        // ones before them were.
        CBatchPagesArray arrived;
        scanProcess->TakeNewPages(arrived);
        scannedPages.Add(arrived);
        if (processingOperation && arrived.Size() > 0) {
            processingOperation->SetPages(arrived);
            while (!processingOperation->IsCompleted())
                processingOperation->Update();
        }
        // The processing operation delivers the rest of its pages and its end before it is asked.
        if (processingOperation && processingOperation->NeedsFinish())
            processingOperation->Finish();
        CBatchPagesArray pages;
        GetProcessingPages(pages);
        context->SetPages(pages);
        processResult = processingOperation ? processingOperation->GetResult() : 0;
        return true;
    }
    default:
        PObj::GenerateInternalError(0, sourcePath, 236);
        return false;
    }
}

}  // namespace TA
