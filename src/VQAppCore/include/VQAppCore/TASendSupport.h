// The call translators of the send-to and mail operations: through them the library hands its
// pages to the send-out plug-in together with the exporter of the pages' own batch.
#pragma once

#include "AutoTasks/MailOperations.h"
#include "Engine/Options.h"
#include "PObj/Ptr.h"
#include "Toolset/Xml/XMLDataExchange.h"
#include "VQAppCore/VQAppCoreBase.h"

// The send-out plug-in's send: the destination's route with the exporter of the batch that holds
// the first page. An empty page list is an internal error.
class VQAPPCORE_API CSendToCallTranslator : public TA::ISendToCallTranslator {
public:
    uint32_t SendTo(int destination, const CBatchPagesArray& pages, IProcessingCallback* callback,
                    HWND parentWindow) override;
};

// The send-out plug-in's mail: the pages exported with the exporter of the batch that holds the
// first page and handed to the mail application. An empty page list is an internal error.
class VQAPPCORE_API CSendByMailCallTranslator : public TA::ISendByMailCallTranslator {
public:
    uint32_t SendByMail(Engine::TBatchExportFormat format, Engine::TFileExportMode mode,
                        const PObj::CUnicodeString& nameTemplate, const CBatchPagesArray& pages,
                        IProcessingCallback* callback, HWND parentWindow, const PObj::CUnicodeString& toList,
                        bool showForm) override;
};

// The send-out plug-in "SendOutClass" as the send and mail operations ask it.
VQAPPCORE_API PObj::CPtr<::ISendOut> CreateSendOut();

// The child element of the name with the export options' own XML form (which never holds the PDF
// passwords); reading a missing element leaves the options as they are.
VQAPPCORE_API bool ExchangeTAExportOptions(CXMLDataExchange& ddx, const wchar_t* name,
                                           PObj::CPtr<IExportOptions>& options);
