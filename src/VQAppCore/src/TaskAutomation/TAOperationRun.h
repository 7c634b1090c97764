// Running a library operation inside an application operation's step: starting it, waiting for it
// while the user interface stays responsive, and collecting it.
#pragma once

#include "AutoTasks/Operation.h"
#include "PObj/Ptr.h"
#include "VQAppCore/TaskAutomation.h"

namespace TAOperationRun {

// Pumps the run loop until the operation stops running, calling its Update whenever the operation
// wakes the loop (an engine operation does when it has news), when the display (if given) is
// cancelled, and every 500 ms.
void WaitWhileRunning(TA::IOperation* operation, CBatchProcessUI* ui = nullptr);

// Step 0 of the operation with the context; when it answers that it has not finished, waits and
// runs step 1, which must finish (an internal error otherwise).
void RunToEnd(TA::IOperation* operation, CTAExecuteContext* context);

// Runs step 0, which must finish (an internal error otherwise).
void RunModal(TA::IOperation* operation, CTAExecuteContext* context);

// A new library operation by its registered name.
PObj::CPtr<TA::IOperation> Create(const wchar_t* className);

// The text of a progress comment with the pages processed as %0 and the total as %1; empty while the
// total is 0.
PObj::CUnicodeString PagesComment(const PObj::CMessage& message, int processed, int total);

// The progress display's attribute bits.
void ChangeDisplayAttributes(CBatchProcessUI* ui, uint32_t remove, uint32_t add);
bool DisplayHasAnyAttribute(const CBatchProcessUI* ui, uint32_t bits);
// Hides the progress display before an interactive window opens: no deferred show, hide at the
// next modeless point.
void HideDisplayForInteraction(CBatchProcessUI* ui);

// The status line of the progress display.
void SetDisplayComment(CBatchProcessUI* ui, const PObj::CUnicodeString& text);

}  // namespace TAOperationRun
