// Layout analysis, block loading, recognition and setting the batch options.
#include "AutoTasks/LayoutOperations.h"

#include "../Tools/OperationTools.h"
#include "Engine/Options.h"
#include "PObj/Archive.h"
#include "PObj/Object.h"
#include "PObj/TemporaryFileName.h"
#include "Toolset/Xml/XMLFunctions.h"

namespace TA {

namespace {

const PObj::CError ERR_TA_ANALYZE_PROCESS_NO_PAGES =
    OperationTools::RegisteredError(L"ERR_TA_ANALYZE_PROCESS_NO_PAGES", L"No pages to analyze.");
const PObj::CError ERR_TA_RECOGNIZE_PROCESS_NO_PAGES =
    OperationTools::RegisteredError(L"ERR_TA_RECOGNIZE_PROCESS_NO_PAGES", L"No pages to recognize.");

PObj::CClassRegistrar<CAnalyzeOperation> analyzeRegistrar(L"AutoTasks.AnalyzeOperation");
PObj::CClassRegistrar<CRecognizeOperation> recognizeRegistrar(L"AutoTasks.RecognizeOperation");
PObj::CClassRegistrar<CLayoutBlocksOperation> loadBlocksRegistrar(L"AutoTasks.LoadBlocksOperation");
PObj::CClassRegistrar<CSetBatchOptionsOperation> setBatchOptionsRegistrar(L"AutoTasks.SetBatchOptionsOperation");

}  // namespace

CAnalyzeOperationImpl::CAnalyzeOperationImpl() : CBatchOperationImplBase(L"AutoTasks.AnalyzeOperation") {}

void CAnalyzeOperationImpl::DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode)
{
    CXMLDataExchange ddx(element, mode);
    XMLDDX_Attribute(ddx, L"inParallel", settings.inParallel);
}

void CAnalyzeOperationImpl::CheckPagesBeforeProcess(IExecuteContext* context) const
{
    PObj::check(context->GetPages().Size() >= 1, ERR_TA_ANALYZE_PROCESS_NO_PAGES);
}

PObj::CPtr<IBatchOperation> CAnalyzeOperationImpl::CreateBatchOperation(IExecuteContext* context)
{
    return context->GetBatch()->GetProcessor()->CreateLayoutAnalysisOperation();
}

CRecognizeOperationImpl::CRecognizeOperationImpl() : CBatchOperationImplBase(L"AutoTasks.RecognizeOperation") {}

void CRecognizeOperationImpl::DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode)
{
    CXMLDataExchange ddx(element, mode);
    XMLDDX_Attribute(ddx, L"inParallel", settings.inParallel);
    XMLDDX_Attribute(ddx, L"mode", settings.mode);
}

void CRecognizeOperationImpl::CheckPagesBeforeProcess(IExecuteContext* context) const
{
    PObj::check(context->GetPages().Size() >= 1, ERR_TA_RECOGNIZE_PROCESS_NO_PAGES);
}

PObj::CPtr<IBatchOperation> CRecognizeOperationImpl::CreateBatchOperation(IExecuteContext* context)
{
    return context->GetBatch()->GetProcessor()->CreateRecognitionOperation(settings.mode);
}

CLayoutBlocksOperationImpl::CLayoutBlocksOperationImpl() : CModalOperationImplBase(L"AutoTasks.LoadBlocksOperation") {}

void CLayoutBlocksOperationImpl::DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode)
{
    // The byte values in decimal, joined by "," (each piece through the list's escaping, which
    // leaves numbers as they are); a piece that is no byte is an internal error.
    CXMLDataExchange ddx(element, mode);
    XMLDDX_Attribute(ddx, L"blockFile", settings.blockFile);
}

bool CLayoutBlocksOperationImpl::ExecuteInternal(int step, IExecuteContext* context, uint32_t& processResult)
{
    if (!OperationTools::CheckModalStep(step, context, "Source/Operations/LoadBlocksOperation", 20))
        return true;
    IBatchProcessor* processor = context->GetBatch()->GetProcessor();
    // The name object made the file, empty and private; it removes the file when the step ends.
    PObj::CTemporaryFileName file{PObj::CUnicodeString()};
    {
        PObj::CFile out(file.Name(), PObj::CFile::modeWrite | PObj::CFile::modeCreate);
        if (settings.blockFile.Size() > 0)
            out.Write(&settings.blockFile[0], settings.blockFile.Size());
        out.Close();
    }
    processResult = processor->LoadBlocks(context->GetPages(), file.Name(), context->ProcessingCallback(),
                                          context->PagesProcessingCallback());
    return true;
}

CSetBatchOptionsOperationImpl::CSetBatchOptionsOperationImpl()
    : CModalOperationImplBase(L"AutoTasks.SetBatchOptionsOperation")
{
}

void CSetBatchOptionsOperationImpl::DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode)
{
    XML::CXmlElement settingsElement(element);
    if (mode == IXMLDDXObject::modeRead) {
        XML::CXmlElement first = settingsElement.GetFirstChild();
        if (first.IsNull()) {
            optionsXML = PObj::CUnicodeString();
            return;
        }
        optionsXML = first.Getxml();
        first.DetachFromParent();
        return;
    }
    if (!optionsXML.IsEmpty())
        XMLFunctions::AppendXML(element, optionsXML);
}

bool CSetBatchOptionsOperationImpl::ExecuteInternal(int step, IExecuteContext* context, uint32_t&)
{
    if (!OperationTools::CheckModalStep(step, context, "Source/Operations/SetBatchOptionsOperation", 44))
        return true;
    IBatch* batch = context->GetBatch();
    if (!batch) {
        PObj::GenerateInternalError(0, "Source/Operations/SetBatchOptionsOperation", 45);
        return true;
    }
    PObj::CPtr<IBatchOptions> options = OperationTools::CreateAs<IBatchOptions>(L"Engine::IBatchOptions");
    IXMLDDXObject* exchange = dynamic_cast<IXMLDDXObject*>(options.Ptr());
    if (!exchange) {
        PObj::GenerateInternalError(0, "Source/Operations/SetBatchOptionsOperation", 52);
        return true;
    }
    PObj::CopyObject(batch->GetOptions(), options.Ptr());
    // A text that does not parse raises here, before the batch's options are touched.
    XML::CXmlDocument document;
    document.LoadFromString(optionsXML);
    exchange->DoDataExchage(document.GetRootElement().GetInterfacePtr(), IXMLDDXObject::modeRead);
    PObj::CopyObject(options.Ptr(), batch->GetOptions());
    return true;
}

PObj::CUnicodeString CSetBatchOptionsOperation::GetOptionsXML() const
{
    if (!impl) {
        PObj::GenerateInternalError(0, "Source/Operations/SetBatchOptionsOperation", 70);
        return PObj::CUnicodeString();
    }
    return impl->optionsXML;
}

void CSetBatchOptionsOperation::SetOptionsXML(const PObj::CUnicodeString& text)
{
    if (!impl) {
        PObj::GenerateInternalError(0, "Source/Operations/SetBatchOptionsOperation", 76);
        return;
    }
    impl->optionsXML = text;
}

}  // namespace TA
