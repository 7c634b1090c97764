// A process pane: the progress display of one process (bounds, progress, source and comment texts,
// state) and the callback through which it tells its owner that the user stopped or hid it.
#pragma once

#include "PObj/Object.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "VQAppCore/VQAppCoreBase.h"

// The state of a process pane: 0 to 3.
enum TProcessPaneState : int {
    PPS_None = 0,
    PPS_Running = 1,
    PPS_Cancelled = 2,
    PPS_Hidden = 3,
};

class VQAPPCORE_API IProcessPaneCallback : public virtual PObj::IObject {
public:
    virtual void NotifyCancel() = 0;
    virtual void NotifyClose() = 0;
    virtual void NotifyHide() = 0;
    ~IProcessPaneCallback() override {}
};

class VQAPPCORE_API IProcessPane : public virtual PObj::IObject {
public:
    virtual void SetProgressBounds(int lower, int upper) = 0;
    virtual void SetProgress(int progress) = 0;
    virtual int GetProgress() const = 0;
    virtual void SetSourceText(const PObj::CUnicodeString& text) = 0;
    virtual PObj::CUnicodeString GetSourceText() const = 0;
    virtual void SetCommentText(const PObj::CUnicodeString& text) = 0;
    virtual PObj::CUnicodeString GetCommentText() const = 0;
    virtual void SetState(TProcessPaneState state) = 0;
    virtual void SetProcessPaneCallback(IProcessPaneCallback* callback) = 0;
    ~IProcessPane() override {}
};

// The registered name of the process pane that simple progress dialogs drive.
inline constexpr const wchar_t* ProcessPaneClassName = L"PelmUI::IProcessPane";
