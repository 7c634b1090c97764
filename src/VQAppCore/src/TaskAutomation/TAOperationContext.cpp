// The execution context of a run: the document's batch, the run's pages, the callbacks the engine
// reports through (with the override an operation may install) and the run's report document.
#include "PObj/Base.h"
#include "ShellTools/ShellBatchTools.h"
#include "Toolset/Xml/XmlTools.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/TABatchCallbacks.h"
#include "VQAppCore/TaskAutomation.h"

// Gives the operations of a run their pages, batch, callbacks and report document through one
// object. Three kinds of callback have two slots, the run's own from SetRunCallbacks and an
// override that an operation installs, which the getter prefers while it is set; scanning has the
// run's slot alone. Without a display the constructor sets no run callbacks, so a getter can
// answer null. The report document gets its root element at construction and lives as long as the
// context.
class CTAExecuteContext::CReport {
public:
    CReport() { root = document.SetRootElement(L"report"); }
    XML::CXmlDocument document;
    XML::CXmlElement root;
};

CTAExecuteContext::CTAExecuteContext(CBatchProcessUI* ui) : ui(ui), report(new CReport)
{
    if (ui) {
        batchCallbacks = new CTABatchCallbacks(ui);
        SetRunCallbacks(batchCallbacks, batchCallbacks, batchCallbacks, batchCallbacks);
    }
}

CTAExecuteContext::~CTAExecuteContext()
{
    delete report;
}

IBatch* CTAExecuteContext::GetBatch()
{
    return GetPacketDoc()->Batch();
}

// Filters the stored array itself before handing it out, so the count can drop between two calls
// and an index should not be kept across them. The result refers to the context's own array; a
// caller that needs a fixed list copies it with CopyTo.
CBatchPagesArray& CTAExecuteContext::GetPages()
{
    ShellBatchTools::FilterNotDeletedPages(pages);
    return pages;
}

void CTAExecuteContext::SetPages(const CBatchPagesArray& given)
{
    // GetPages hands out this very array, so it may come back as the argument; copying it onto
    // itself is skipped.
    if (&given == &pages)
        return;
    given.CopyTo(pages);
}

IBatchAddImagesCallback* CTAExecuteContext::AddImagesCallback()
{
    return addImagesCallback ? addImagesCallback.Ptr() : runAddImages.Ptr();
}

IPagesProcessingCallback* CTAExecuteContext::PagesProcessingCallback()
{
    return pagesProcessingCallback ? pagesProcessingCallback.Ptr() : runPagesProcessing.Ptr();
}

IProcessingCallback* CTAExecuteContext::ProcessingCallback()
{
    return processingCallback ? processingCallback.Ptr() : runProcessing.Ptr();
}

IScanningCallback* CTAExecuteContext::ScanningCallback()
{
    return runScanning.Ptr();
}

XERCES_CPP_NAMESPACE::DOMElement* CTAExecuteContext::GetReportRoot()
{
    return report->root.GetInterfacePtr();
}

void CTAExecuteContext::SetProcessingCallback(IProcessingCallback* callback)
{
    // The run's own callback is stored as "no override". Putting back what ProcessingCallback
    // answered earlier therefore clears the slot, and the getter follows the run's callback again.
    processingCallback = callback == runProcessing.Ptr() ? nullptr : callback;
}

void CTAExecuteContext::SetAddImagesCallback(IBatchAddImagesCallback* callback)
{
    addImagesCallback = callback == runAddImages.Ptr() ? nullptr : callback;
}

void CTAExecuteContext::SetPagesProcessingCallback(IPagesProcessingCallback* callback)
{
    pagesProcessingCallback = callback == runPagesProcessing.Ptr() ? nullptr : callback;
}

void CTAExecuteContext::SetRunCallbacks(IProcessingCallback* processing, IPagesProcessingCallback* pagesProcessing,
                                        IBatchAddImagesCallback* addImages, IScanningCallback* scanning)
{
    runProcessing = processing;
    runPagesProcessing = pagesProcessing;
    runAddImages = addImages;
    runScanning = scanning;
}

bool CTAExecuteContext::IsCancelled() const
{
    return ui && ui->IsCancelled();
}

void CTAExecuteContext::CheckOperationResult(uint32_t result)
{
    if ((result & TA::PPR_NotAllRequiredPagesProcessed) != 0) {
        if (IProcessingCallback* callback = ProcessingCallback())
            callback->IsCancelled();
    }
}
