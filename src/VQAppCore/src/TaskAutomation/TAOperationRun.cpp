// Running a library operation inside an application operation's step.
#include "TAOperationRun.h"

#include <exception>

#include "PObj/Base.h"
#include "PObj/TextForms.h"
#include "VQAppCore/OperationWaitMessageLoop.h"
#include "Wemu/MessageLoop.h"

namespace TAOperationRun {

namespace {

// The document's wait loop over one operation, which also ends when the operation's Update raises
// an error (on the timer or on a wake-up); the error then passes on as it was raised.
class CWaitLoop : public COperationWaitMessageLoop {
public:
    explicit CWaitLoop(TA::IOperation* operation) : COperationWaitMessageLoop(operation) {}
    // A stored error ends the loop before the base class is asked again.
    BOOL Continue() override { return !failure && COperationWaitMessageLoop::Continue(); }
    void Advance() override
    {
        if (failure)
            return;
        try {
            // An error raised here is held until the loop has ended, so it does not unwind through
            // the message loop that made the call.
            COperationWaitMessageLoop::Advance();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    void Run()
    {
        DoMessageLoop();
        if (failure) {
            // Moved out of the member first, so the loop object no longer holds the error when it
            // is thrown.
            std::exception_ptr raised = failure;
            failure = nullptr;
            std::rethrow_exception(raised);
        }
    }

private:
    std::exception_ptr failure;
};

}  // namespace

// Messages are handled here while the caller's Execute is still on the stack; that is why
// operations mark themselves with inExecute and refuse BreakProcessing meanwhile. An operation
// that is not running returns at once.
void WaitWhileRunning(TA::IOperation* operation, CBatchProcessUI* ui)
{
    if (!operation->IsRunning())
        return;
    CWaitLoop loop(operation);
    loop.WakeOnCancel(ui);
    loop.Run();
}

// Execute answers true when the operation has finished. Step 1 collects the work that step 0
// started, so the wait has to come between them. With a null context there is no display to watch
// for a cancel.
void RunToEnd(TA::IOperation* operation, CTAExecuteContext* context)
{
    if (operation->Execute(0, context))
        return;
    WaitWhileRunning(operation, context ? context->GetUI() : nullptr);
    if (!operation->Execute(1, context))
        POBJ_INTERNAL_ERROR();
}

void RunModal(TA::IOperation* operation, CTAExecuteContext* context)
{
    if (!operation->Execute(0, context))
        POBJ_INTERNAL_ERROR();
}

PObj::CPtr<TA::IOperation> Create(const wchar_t* className)
{
    return PObj::CreateObject<TA::IOperation>(className);
}

PObj::CUnicodeString PagesComment(const PObj::CMessage& message, int processed, int total)
{
    if (total == 0)
        return PObj::CUnicodeString();
    // The position in the array is the number in the text: 3 and 10 turn "Recognized %0 of %1
    // pages" into "Recognized 3 of 10 pages".
    const PObj::CUnicodeString params[2] = {PObj::UnicodeStr(processed), PObj::UnicodeStr(total)};
    return message.Format(params, 2);
}

void ChangeDisplayAttributes(CBatchProcessUI* ui, uint32_t remove, uint32_t add)
{
    ui->ChangeAttributes(remove, add);
}

bool DisplayHasAnyAttribute(const CBatchProcessUI* ui, uint32_t bits)
{
    return ui->HasAnyAttribute(bits);
}

void HideDisplayForInteraction(CBatchProcessUI* ui)
{
    ChangeDisplayAttributes(ui, 0x80000, 0x40000);
}

void SetDisplayComment(CBatchProcessUI* ui, const PObj::CUnicodeString& text)
{
    ui->SetCommentText(text);
}

}  // namespace TAOperationRun
