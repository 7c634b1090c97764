// Document synthesis, text and layout removal, and the custom operation.
#include "AutoTasks/BatchOperations.h"

#include "PObj/Object.h"
#include "PObj/Ptr.h"
#include "ShellTools/ShellBatchTools.h"

namespace TA {

namespace {

// The registered name has to equal the one the class passes to its base constructor and the one in
// the scenario's name table, since a scenario's element is turned into an object through that
// string.
PObj::CClassRegistrar<CDocumentSynthesisOperation> synthesisRegistrar(L"AutoTasks.DocumentSynthesisOperation");
PObj::CClassRegistrar<CDeleteTextOperation> deleteTextRegistrar(L"AutoTasks.DeleteTextOperation");
PObj::CClassRegistrar<CDeleteLayoutOperation> deleteLayoutRegistrar(L"AutoTasks.DeleteLayoutOperation");
PObj::CClassRegistrar<CCustomOperation> customRegistrar(L"AutoTasks.CustomOperation");

// Step 0 with a context, or an internal error of the operation's source.
bool checkStep(int step, IExecuteContext* context, const char* sourcePath, int line)
{
    // These operations do their whole work in step 0, so a call with step 1 fails here just as a
    // missing context does.
    if (step != 0 || !context) {
        PObj::GenerateInternalError(0, sourcePath, line);
        return false;
    }
    return true;
}

}  // namespace

CDocumentSynthesisOperation::CDocumentSynthesisOperation()
    : CModalOperationImplBase(L"AutoTasks.DocumentSynthesisOperation")
{
}

// The third parameter stays unnamed because synthesis yields no processing result: the caller's
// value is left as it was, unlike in the two deletions below.
bool CDocumentSynthesisOperation::ExecuteInternal(int step, IExecuteContext* context, uint32_t&)
{
    if (!checkStep(step, context, "Source/Operations/DocumentSynthesisOperation", 20))
        return true;
    // The filter changes the array it is given, so it works on a copy. The context's own page list
    // stays whole for the operations that run after this one with the same context.
    CBatchPagesArray pages;
    context->GetPages().CopyTo(pages);
    ShellBatchTools::FilterPagesForSynthesis(pages);
    context->GetBatch()->GetProcessor()->SynthesizeDocument(pages, context->ProcessingCallback());
    return true;
}

CDeleteTextOperation::CDeleteTextOperation() : CModalOperationImplBase(L"AutoTasks.DeleteTextOperation") {}

// The processor does the work and its return value becomes the process result. A failed check
// leaves that result untouched and still returns true, the same value as a finished step.
bool CDeleteTextOperation::ExecuteInternal(int step, IExecuteContext* context, uint32_t& processResult)
{
    if (!checkStep(step, context, "Source/Operations/DeleteTextOperation", 20))
        return true;
    processResult = context->GetBatch()->GetProcessor()->DeleteText(context->GetPages(), context->ProcessingCallback(),
                                                                    context->PagesProcessingCallback());
    return true;
}

CDeleteLayoutOperation::CDeleteLayoutOperation() : CModalOperationImplBase(L"AutoTasks.DeleteLayoutOperation") {}

bool CDeleteLayoutOperation::ExecuteInternal(int step, IExecuteContext* context, uint32_t& processResult)
{
    if (!checkStep(step, context, "Source/Operations/DeleteLayoutOperation", 20))
        return true;
    processResult = context->GetBatch()->GetProcessor()->DeleteLayout(
        context->GetPages(), context->ProcessingCallback(), context->PagesProcessingCallback());
    return true;
}

CCustomOperation::CCustomOperation() : CModalOperationImplBase(L"AutoTasks.CustomOperation") {}

// The class is registered and has the XML name "custom", so a scenario can hold it and be read or
// written with it. Running it raises an internal error whatever the step.
bool CCustomOperation::ExecuteInternal(int, IExecuteContext*, uint32_t&)
{
    PObj::GenerateInternalError(0, "Source/Operations/CustomOperation", 16);
    return true;
}

}  // namespace TA
