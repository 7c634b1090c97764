// A message handler that writes messages to the system log instead of showing them.
#pragma once

#include "PObj/Object.h"

namespace PObj {

// Every message and warning becomes one entry of the system log (syslog, facility user) under the
// handler's name, or the program's name when the name is empty; warnings at warning level, the rest
// at information level. Message boxes are answered as nobody asked (their default button).
class POBJ_API CEventLogMessageHandler : public CMessageHandler {
public:
    explicit CEventLogMessageHandler(const CUnicodeString& name);
    ~CEventLogMessageHandler() override;
    int ShowMessage(HWND window, const CUnicodeString& text, const CUnicodeString& caption, UINT style) override;
    void ShowWarning(CException* exception) override;

private:
    CString ident;
};

}  // namespace PObj
