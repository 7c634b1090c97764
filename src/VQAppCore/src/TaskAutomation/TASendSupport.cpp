// The call translators of the send and mail operations.
#include "VQAppCore/TASendSupport.h"

#include "Engine/Batch.h"
#include "PObj/Base.h"
#include "PObj/Object.h"

namespace {

// The exporter of the batch that holds the first page.
IBatchExporter* exporterOfFirstPage(const CBatchPagesArray& pages)
{
    // Just the first page is examined, so the caller has to pass pages of one batch. An empty list
    // or an empty first entry yields a null exporter.
    if (pages.Size() == 0 || !pages[0]) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    IBatch* batch = pages[0]->GetBatch();
    if (batch == nullptr) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    return batch->GetExporter();
}

}  // namespace

// Makes a new sender for each call, so no state is carried from one send to the next through it.
PObj::CPtr<::ISendOut> CreateSendOut()
{
    return PObj::CreateObject<::ISendOut>(L"SendOutClass");
}

uint32_t CSendToCallTranslator::SendTo(int destination, const CBatchPagesArray& pages, IProcessingCallback* callback,
                                       HWND parentWindow)
{
    // The exporter comes from the pages themselves and not from the open document, so the send
    // follows the batch they belong to.
    IBatchExporter* exporter = exporterOfFirstPage(pages);
    PObj::CPtr<::ISendOut> sendOut = CreateSendOut();
    return sendOut->ExportAndSend(destination, exporter, pages, callback, parentWindow);
}

uint32_t CSendByMailCallTranslator::SendByMail(Engine::TBatchExportFormat format, Engine::TFileExportMode mode,
                                               const PObj::CUnicodeString& nameTemplate, const CBatchPagesArray& pages,
                                               IProcessingCallback* callback, HWND parentWindow,
                                               const PObj::CUnicodeString& toList, bool showForm)
{
    // Found the same way as in SendTo(); format, file mode and name template are passed on
    // unchanged.
    IBatchExporter* exporter = exporterOfFirstPage(pages);
    PObj::CPtr<::ISendOut> sendOut = CreateSendOut();
    return sendOut->ExportAndSendByMail(format, mode, nameTemplate, exporter, pages, callback, parentWindow, toList,
                                        showForm);
}

bool ExchangeTAExportOptions(CXMLDataExchange& ddx, const wchar_t* name, PObj::CPtr<IExportOptions>& options)
{
    // The exchange works on the existing object and does not create one. When reading, options
    // must already hold an object, as the settings constructors provide; an empty pointer gives
    // false.
    IXMLDDXObject* object = options ? dynamic_cast<IXMLDDXObject*>(options.Ptr()) : nullptr;
    if (object == nullptr) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    return ddx.DDX_XMLDDEObject(name, object);
}
