// The message handler of the system log.
#include "PObj/EventLogMessageHandler.h"

#include <syslog.h>

namespace PObj {

namespace {

void writeEntry(const CString& ident, int level, const CUnicodeString& text)
{
    const CString bytes = WideToUtf8(text.Ptr(), text.Length());
    // The identity goes with each entry, so that handlers of several names may live side by side.
    if (ident.Length() > 0)
        syslog(LOG_USER | level, "%s: %s", ident.Ptr(), bytes.Ptr());
    else
        syslog(LOG_USER | level, "%s", bytes.Ptr());
}

}  // namespace

CEventLogMessageHandler::CEventLogMessageHandler(const CUnicodeString& name)
    : ident(WideToUtf8(name.Ptr(), name.Length()))
{
}

CEventLogMessageHandler::~CEventLogMessageHandler() {}

int CEventLogMessageHandler::ShowMessage(HWND, const CUnicodeString& text, const CUnicodeString& caption, UINT style)
{
    writeEntry(ident, LOG_INFO, caption.IsEmpty() ? text : caption + L": " + text);
    return GetDefaultReturnValue(style);
}

void CEventLogMessageHandler::ShowWarning(CException* exception)
{
    if (exception != nullptr)
        writeEntry(ident, LOG_WARNING, exception->MessageText());
}

}  // namespace PObj
