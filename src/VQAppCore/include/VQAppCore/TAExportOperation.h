// The export operation: saves the pages a scenario works on in a document format, asking the user
// for the target through the interface controller or using the target of its settings, and writes
// the files through the library's export operation with the application's own call translator.
// Also the display names of the export formats and the extension of a format.
// The application operations' header includes this one at its end: it comes first, and the guard
// below it.
#include "VQAppCore/TaskAutomation.h"

#ifndef PELM_VQAPPCORE_TAEXPORTOPERATION_H
#define PELM_VQAPPCORE_TAEXPORTOPERATION_H

#include "AutoTasks/ExportOperations.h"
#include "Engine/Options.h"
#include "PObj/Messages.h"
#include "PObj/Strings.h"
#include "VQAppCore/TAOperation.h"

extern VQAPPCORE_API const PObj::CError ERR_SH_TA_EXPORT_PROCESS_NO_PAGES;
// Declared here for the send-to operation.
extern VQAPPCORE_API const PObj::CMessage MSG_SH_EXPORT_SELECTED_PAGE_FROM_SEPARATE_BATCH;

// The display name of an export format; a format without one (2, 7, 9, 10, 12, 13, 15, 16, 19) is
// an internal error and gives an empty text.
VQAPPCORE_API PObj::CUnicodeString GetBatchExportFormatName(Engine::TBatchExportFormat format);
// The file extension of a format without a point ("docx" for 3, "txt" for 8 to 10, "html" for 14
// and 15); an internal error for a value outside 0 to 25.
VQAPPCORE_API PObj::CUnicodeString GetExtentionForFormat(Engine::TBatchExportFormat format);

// Writes an export through the exporter of the batch that holds the first page.
class VQAPPCORE_API CExportToFileCallTranslator : public TA::IExportToFileCallTranslator {
public:
    uint32_t ExportToFile(Engine::TBatchExportFormat format, Engine::TFileExportMode mode,
                          const CBatchPagesArray& pages, const PObj::CUnicodeString& target,
                          IProcessingCallback* callback, IBatchOptions* options) override;
};

class VQAPPCORE_API CTAExport : public CTAOperation {
public:
    typedef CTAExportSettings TSettings;
    CTAExport();
    CTAExport(const CTAExport& other);

    const CTAExportSettings& GetSettings() const { return settings; }
    void SetSettings(const CTAExportSettings& value) { settings = value; }
    CTAOperation* Clone() const override { return new CTAExport(*this); }

    // Step 0 only: runs the whole export and answers true.
    bool Execute(int step, CTAExecuteContext* context) override;
    bool IsInExecute() const override { return inExecute; }
    bool IsPageLockedForProcessing(const IBatchPage*) const override { return false; }
    // The export never runs asynchronously: an internal error.
    void GetProcessingPages(CBatchPagesArray& pages) const override;
    PObj::CUnicodeString GetAction() const override;
    // Names the format of the last export started, or of the settings before the first.
    PObj::CUnicodeString GetProcessComments(const CTABatchCallbacksState& state) const override;
    void DoDataExchangeWithTa(TA::IOperation* operation, XERCES_CPP_NAMESPACE::DOMElement* element,
                              IXMLDDXObject::TMode mode) override;

private:
    void exportBody(CTAExecuteContext* context);
    void exportWithDialog(CTAExecuteContext* context);
    void exportWithTarget(CTAExecuteContext* context, Engine::TBatchExportFormat format, Engine::TFileExportMode mode,
                          const PObj::CUnicodeString& folder, const PObj::CUnicodeString& name);

    CTAExportSettings settings;
    bool inExecute = false;
    int currentFormat = -1;
};

#endif
