// The messages to the Cocoa document object of the main window.
#include "VQAppCore/DocumentDelegate.h"

#include "Cocoa/NSNumber.h"
#include "Cocoa/NSString.h"
#include "Toolset/Diagnostics/Log.h"

namespace DocumentDelegateMessages {

namespace {

// Guards each message of this group: a null document is passed over quietly, while a document
// without the method leaves a line in the log.
bool takes(NSObject* document, SEL selector)
{
    if (!document)
        return false;
    if (document->respondsToSelector(selector))
        return true;
    DebugTools::GetLog()(L"The document object does not take %S\r\n", selector);
    return false;
}

}  // namespace

void beginProcessReport(NSObject* document)
{
    if (takes(document, "beginProcessReport"))
        document->performSelector("beginProcessReport");
}

void endProcessReport(NSObject* document)
{
    if (takes(document, "endProcessReport"))
        document->performSelector("endProcessReport");
}

void setProgress(NSObject* document, int percentage)
{
    // The number travels as an object, since performSelector takes an NSObject argument. The
    // temporary NSNumber lives until the call has returned.
    if (takes(document, "setProgress:"))
        document->performSelector("setProgress:", NSNumber::numberWithInt(percentage).get());
}

void setWindowTitle(NSObject* document, const PObj::CUnicodeString& title)
{
    if (takes(document, "setWindowTitle:"))
        document->performSelector("setWindowTitle:", NSString::stringWithUnicodeString(title).get());
}

PObj::CUnicodeString windowTitle(NSObject* document)
{
    // An empty title stands for no document, no such method and an unusable answer alike, so
    // callers can't tell these cases apart.
    if (!takes(document, "windowTitle"))
        return PObj::CUnicodeString();
    NSRef<NSObject> answer = document->performSelector("windowTitle");
    // The class is checked before the static cast, because the selector may answer any object or
    // null. The answer stays referenced until its text has been copied into the result.
    const NSString* title = answer && answer->isKindOfClass(NSString::staticClass())
                                ? static_cast<const NSString*>(answer.get())
                                : nullptr;
    return title ? title->unicodeString() : PObj::CUnicodeString();
}

}  // namespace DocumentDelegateMessages
