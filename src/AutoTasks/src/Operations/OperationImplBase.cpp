// The common operation base: one reporting context per run, the result word and the archive form.
#include "AutoTasks/OperationImplBase.h"

#include "AutoTasks/ReportExecutionContext.h"
#include "PObj/Archive.h"
#include "PObj/Object.h"

namespace TA {

namespace {

const char sourcePath[] = "Source/Operations/OperationImplBase";

}  // namespace

const PObj::CEnumItem PPRToStringTable[] = {
    {PPR_CancelledByUser, L"PPR_CancelledByUser"},
    {PPR_NotAllRequiredPagesProcessed, L"PPR_NotAllRequiredPagesProcessed"},
    {PPR_NothingToDo, L"PPR_NothingToDo"},
    {PPR_DocumentSynthesysNeeded, L"PPR_DocumentSynthesysNeeded"},
    {0, nullptr},
};

COperationImplBase::COperationImplBase(const PObj::CUnicodeString& name) : name(name) {}

COperationImplBase::~COperationImplBase() {}

bool COperationImplBase::Execute(int step, IExecuteContext* context)
{
    if (step == 0) {
        // The new context first takes the operation's settings; the one of an earlier run goes.
        PObj::CPtr<CTAReportExecutionContext> created(new CTAReportExecutionContext(context, this, name));
        reportContext = created;
    } else if (!reportContext) {
        PObj::GenerateInternalError(0, sourcePath, 27);
        return false;
    }
    processResult = 0;
    bool finished = false;
    try {
        finished = ExecuteInternal(step, reportContext.Ptr(), processResult);
    } catch (...) {
        releaseRun();
        throw;
    }
    if (finished)
        releaseRun();
    return finished;
}

void COperationImplBase::releaseRun()
{
    CleanInternal();
    reportContext = PObj::CPtr<CTAReportExecutionContext>();
}

void COperationImplBase::Serialize(PObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    SerializeXMLDDXObject(archive, this);
}

}  // namespace TA
