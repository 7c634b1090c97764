/*
 * Reports a document's operations and messages on the terminal and starts a device acquisition
 * when a scan needs one. Progress arrives through the document's delegate callbacks, while
 * messages are collected by attachAndPoll, which is made to be called repeatedly: it attaches to
 * the current document, catches up on what began before that, and prints the messages not yet
 * printed. The terminal may be null, in which case nothing is reported.
 */
#include "TerminalDocumentDelegate.h"

#include "Cocoa/NSArray.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/ICAScanSession.h"
#include "VQAppCore/MainFrame.h"

namespace PelmarkHost {

NS_IMPLEMENT_CLASS(CTerminalDocumentDelegate, IDocumentDelegate)

namespace {

// A null text becomes an empty string, so the callbacks can pass on titles and status texts
// without testing them.
std::string Text(const NSString* text)
{
    return text ? text->utf8() : std::string();
}

}  // namespace

CTerminalDocumentDelegate::CTerminalDocumentDelegate(CTerminalUIController* terminal) : terminal(terminal) {}

// Has to stay in step with the callbacks below, which the document finds by these names. The
// import selector is claimed only with an acquisition set, since its callback does nothing without
// one.
bool CTerminalDocumentDelegate::answersSelector(SEL selector) const
{
    for (const char* name : {"document:didStartOperationWithTitle:statusText:", "document:didFinishOperationWithError:",
                             "document:didChangeOperationProgress:", "document:didChangeOperationTitle:",
                             "document:didChangeOperationStatusText:", "documentOperationDidBecomeIndeterminate:"}) {
        if (sel_isEqual(selector, name))
            return true;
    }
    if (acquisition && sel_isEqual(selector, "document:willStartImportOperationFromDevice:"))
        return true;
    return IDocumentDelegate::answersSelector(selector);
}

void CTerminalDocumentDelegate::documentWillStartImportOperationFromDevice(VQDocument* document, ICDevice*)
{
    if (acquisition)
        acquisition->begin(document);
}

// Sets the device before looking at the terminal or the document, so this happens even when one of
// them is still missing. A device already chosen in the frame is kept.
void CTerminalDocumentDelegate::attachAndPoll()
{
    // The scanner of "-scan" is the main frame's current device before the scan asks for it.
    if (acquisition)
        if (CMainFrame* frame = GetMainFrame(); frame && !frame->CurrentDevice())
            frame->SetCurrentDevice(ICADeviceWrapper::ICADeviceWrapperWithDevice(acquisition->scanner()));
    VQDocument* document = GetVQDocument();
    if (terminal == nullptr)
        return;
    // No document yet: a later call attaches.
    if (document == nullptr)
        return;
    // Also attaches again when the same document has been given another delegate since.
    if (document != attached || document->delegate() != this) {
        attached = document;
        document->setDelegate(this);
        // The start callback of a running operation has been missed, so its report is opened here,
        // and only then given the progress reached.
        if (document->isShowingProcess()) {
            terminal->beginProcessReport(Text(document->sourceText()), Text(document->commentString()));
            terminal->setProgress(static_cast<double>(document->progress()));
        }
    }
    // A scan that started before this object was the document's delegate waits all the same.
    if (acquisition && !acquisition->hasBegun() && document->isScanning())
        if (CICAScanSession* session = CICAScanSession::GetCurrentICAScanSession(); session && session->GetScanningCallBack())
            acquisition->begin(document);
    // The returns above guarantee a terminal and a document, which printNewMessages uses without
    // testing.
    printNewMessages(document);
}

void CTerminalDocumentDelegate::printNewMessages(VQDocument* document)
{
    // Both collections are walked from the start on each call; the set of printed keys keeps old
    // messages from appearing again.
    for (int collection = 0; collection < 2; collection++) {
        NSMutableArray* messages = document->messages(collection);
        for (NSUInteger i = 0; messages && i < messages->count(); i++) {
            auto* message = dynamic_cast<CMessageDelegate*>(messages->objectAtIndex(i));
            if (message == nullptr || message->severity() < CTerminalUIController::S_Warning)
                continue;
            const std::string text = Text(message->text());
            // The key is the severity and the text, not the message object: two messages with the
            // same text and severity print once, while the same text at another severity prints
            // again.
            const std::string key = std::to_string(message->severity()) + "|" + text;
            if (!printed.insert(key).second)
                continue;
            // Severities above S_Error are printed as S_Error, those between the two levels as
            // S_Warning.
            terminal->printMessage(message->severity() >= CTerminalUIController::S_Error ? CTerminalUIController::S_Error
                                                                                         : CTerminalUIController::S_Warning,
                                   text);
        }
    }
}

void CTerminalDocumentDelegate::documentDidStartOperationWithTitleStatusText(VQDocument*, const NSString* title,
                                                                             const NSString* statusText)
{
    if (terminal)
        terminal->beginProcessReport(Text(title), Text(statusText));
}

// The error object is not read; this only closes the report.
void CTerminalDocumentDelegate::documentDidFinishOperationWithError(VQDocument*, NSObject*)
{
    if (terminal)
        terminal->endProcessReport();
}

void CTerminalDocumentDelegate::documentDidChangeOperationProgress(VQDocument*, double progress)
{
    if (terminal)
        terminal->setProgress(progress);
}

void CTerminalDocumentDelegate::documentDidChangeOperationTitle(VQDocument*, const NSString* title)
{
    if (terminal)
        terminal->setOperationTitle(Text(title));
}

void CTerminalDocumentDelegate::documentDidChangeOperationStatusText(VQDocument*, const NSString* statusText)
{
    if (terminal)
        terminal->setStatusText(Text(statusText));
}

// Without a measurable progress the report is cancelled rather than ended.
void CTerminalDocumentDelegate::documentOperationDidBecomeIndeterminate(VQDocument*)
{
    if (terminal)
        terminal->cancelProcessReport();
}

}  // namespace PelmarkHost
