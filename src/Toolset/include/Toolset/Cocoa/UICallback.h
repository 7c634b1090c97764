// The callback of waiting code: how long operations and pending user-interface events reach the
// application.
#pragma once

#include "PObj/Object.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"

// A simple progress display asked for by long operations.
class PELM_EXPORT ISimpleProgressDialog : public virtual PObj::IObject {
public:
    // False when the user asked to stop.
    virtual bool ProcessMessages() = 0;
    virtual void SetSourceText(const PObj::CUnicodeString& text) = 0;
    virtual void SetComment(const PObj::CUnicodeString& text) = 0;
    virtual void SetPercentage(int percent) = 0;
};

class PELM_EXPORT IUICallback : public virtual PObj::IObject {
public:
    // Serves the pending user-interface events; the flag is passed on.
    virtual void MessagePending(bool flag) = 0;
    virtual void BeginLongOperation(const PObj::CUnicodeString& text) = 0;
    virtual void EndLongOperation() = 0;
    virtual bool HasActiveLongOperation() const = 0;
    virtual void RestoreWaitCursorIfNeeded() = 0;
    virtual PObj::CPtr<ISimpleProgressDialog> CreateSimpleProgressDialog(const PObj::CUnicodeString& caption) = 0;
};
