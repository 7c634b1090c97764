// The execution context an operation sees while it runs: it forwards to the caller's context and,
// when the caller keeps a report, records the operation's settings, messages, added images and
// timing under a "taOperation" element of the caller's report root.
#pragma once

#include "AutoTasks/Operation.h"
#include "Toolset/Reports/ReportTools.h"

namespace TA {

// Names of the engine's page warning kinds 0 to 12 in reports.
AUTOTASKS_API extern const PObj::CEnumItem BatchPageWarningTypeToStringTable[];

class CProcessingReportingCallback;
class CBatchAddImagesReportingCallback;
class CPagesProcessingReportingCallback;

class AUTOTASKS_API CTAReportExecutionContext : public IExecuteContext {
public:
    CTAReportExecutionContext(IExecuteContext* outer, IOperation* operation, const PObj::CUnicodeString& className);
    ~CTAReportExecutionContext() override;
    CTAReportExecutionContext(const CTAReportExecutionContext&) = delete;
    CTAReportExecutionContext& operator=(const CTAReportExecutionContext&) = delete;

    IBatch* GetBatch() override { return outer->GetBatch(); }
    CBatchPagesArray& GetPages() override { return outer->GetPages(); }
    void SetPages(const CBatchPagesArray& pages) override { outer->SetPages(pages); }
    IBatchAddImagesCallback* AddImagesCallback() override;
    IPagesProcessingCallback* PagesProcessingCallback() override;
    IProcessingCallback* ProcessingCallback() override;
    IScanningCallback* ScanningCallback() override { return outer->ScanningCallback(); }
    XERCES_CPP_NAMESPACE::DOMElement* GetReportRoot() override;

private:
    void closeReport();

    PObj::CPtr<IExecuteContext> outer;
    XML::CXmlElement report;
    DebugTools::CTimingReporter timing;
    PObj::CPtr<CProcessingReportingCallback> processingReporter;
    PObj::CPtr<CBatchAddImagesReportingCallback> addImagesReporter;
    PObj::CPtr<CPagesProcessingReportingCallback> pagesReporter;
};

}  // namespace TA
