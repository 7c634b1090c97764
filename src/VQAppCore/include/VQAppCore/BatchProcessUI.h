// The state and display of one running process (a scenario run or a simple batch process): its
// attribute bits (cancel reasons, deferred show and hide, kinds of messages seen), whether it is
// cancelled, and the progress, texts and processing messages it shows through the Cocoa document
// object. The display is also the process pane the batch callbacks report to.
#pragma once

#include <functional>
#include <vector>

#include "Engine/BinaryAttributes.h"
#include "Engine/EngineTypes.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "VQAppCore/ProcessPane.h"
#include "VQAppCore/VQAppCoreBase.h"
#include "Wemu/MessageLoop.h"

class IBatchPage;

// Clicks on the links of the message pane.
class VQAPPCORE_API IProcessMessagePaneLinkCallback {
public:
    virtual ~IProcessMessagePaneLinkCallback() {}
    virtual int OnLinkClick(int link) = 0;
};

// The links of the message pane: none in this system.
class VQAPPCORE_API CProcessMessagePaneLinks {
public:
    virtual ~CProcessMessagePaneLinks() {}
    // Following a link is an internal error; answers 0.
    int ProcessLink(int link);
};

// Turns processing messages into the document object's message objects (collection 1).
class VQAPPCORE_API CProcessMessagesAggregator : public CProcessMessagePaneLinks {
public:
    // Clears the document object's messages.
    void Init();
    bool AddProcessingMessage(const PObj::CUnicodeString& text, Engine::TWarningSeverity severity);
    bool AddPageProcessingMessage(IBatchPage* page, const PObj::CUnicodeString& text,
                                  Engine::TWarningSeverity severity, Engine::TBatchPageWarningType type);
    bool AddAddImageError(const PObj::CUnicodeString& fileName, const PObj::CUnicodeString& text);
    // A trace line only.
    void AddPath(const PObj::CUnicodeString& path);
    void UpdatePageLinks() {}
};

class VQAPPCORE_API CBatchProcessUI : public IProcessMessagePaneLinkCallback, public IProcessPane {
public:
    enum TAttributes : uint32_t {
        A_CancelledByUser = 0x1,
        A_CancelledBroken = 0x2,
        A_CancelledByStop = 0x10,
        A_CancelledAppQuit = 0x20,
        A_CancelMask = 0x33,
        A_HardCancelMask = 0x30,
        A_ProgressWindowClosed = 0x80,
        A_Severity2Messages = 0x100,
        A_Severity1Messages = 0x200,
        A_Severity0Messages = 0x400,
        A_PagesAdded = 0x10000,
        A_DelayedHide = 0x40000,
        A_DelayedShow = 0x80000,
        A_ShowOnEveryMessage = 0x800000,
        A_PagesRead = 0x1000000,
        A_DenyUpdateProgressMessage = 0x2000000,
    };

    // Neither the owner window nor the title is used.
    CBatchProcessUI(HWND owner, const PObj::CUnicodeString& title);
    explicit CBatchProcessUI(const PObj::CUnicodeString& title = PObj::CUnicodeString())
        : CBatchProcessUI(nullptr, title)
    {
    }
    ~CBatchProcessUI() override;
    CBatchProcessUI(const CBatchProcessUI&) = delete;
    CBatchProcessUI& operator=(const CBatchProcessUI&) = delete;

    IBinaryAttributes* GetAttributes() const { return attributes.Ptr(); }
    uint32_t GetAllAttributes() const { return attributes->GetAllAttributes(); }
    void ChangeAttributes(uint32_t clear, uint32_t set) { attributes->ChangeAttributes(clear, set); }
    bool HasAttribute(uint32_t bits) const { return attributes->HasAttribute(bits); }
    bool HasAnyAttribute(uint32_t bits) const { return attributes->HasAnyAttribute(bits); }

    // Whether a cancel reason is set; the first user cancel seen is counted in the statistics.
    bool IsCancelled();
    // The reason must be made of the bits 0x33.
    void SetCancelled(uint32_t reason);
    // Called when a cancel reason is set, so that what waits for the run looks at once rather than
    // at its next poll (null: nobody).
    void SetCancelWakeUp(std::function<void()> wakeUp) { cancelWakeUp = std::move(wakeUp); }
    const std::function<void()>& CancelWakeUp() const { return cancelWakeUp; }
    void OnCloseProgressDialog();
    void ShowProgressDialog(bool show);
    // The report is not shown in this system; the requests are counted.
    void ShowExecuteReport(bool) { shownReports++; }
    int GetShownReportsCount() const { return shownReports; }
    bool IsProgressDialogVisible() const { return progressVisible; }
    void DoDelayedDialogShow();
    void DoDelayedModelessActions();
    void BeginModalPart();
    void EndModalPart();
    // The modal session of the progress window, as the document's delegate answers it; none without.
    NSModalSession GetModalSession();
    bool IsInModalPart() const { return inModalPart; }

    void AddCommonProcessingMessage(const PObj::CUnicodeString& text, Engine::TWarningSeverity severity);
    void AddPageProcessingMessage(IBatchPage* page, const PObj::CUnicodeString& text,
                                  Engine::TWarningSeverity severity, Engine::TBatchPageWarningType type);
    void AddAddImageError(const PObj::CUnicodeString& fileName, const PObj::CUnicodeString& text);
    void AddPath(const PObj::CUnicodeString& path);
    void UpdatePageLinks();
    IProcessPane* GetProcessPane() { return this; }

    // What the display was told, for its callers' checks: the title it was made with, the messages
    // in order and the number of page-link updates.
    class VQAPPCORE_API CMessage {
    public:
        PObj::CPtr<IBatchPage> page;
        PObj::CUnicodeString fileName;
        PObj::CUnicodeString text;
        Engine::TWarningSeverity severity = Engine::WS_Info;
    };
    const PObj::CUnicodeString& GetText() const { return title; }
    const std::vector<CMessage>& GetMessages() const { return messages; }
    int GetPageLinkUpdates() const { return pageLinkUpdates; }

    int OnLinkClick(int link) override;

    void SetProgressBounds(int lower, int upper) override;
    void SetProgress(int progress) override;
    int GetProgress() const override;
    void SetSourceText(const PObj::CUnicodeString& text) override;
    PObj::CUnicodeString GetSourceText() const override;
    void SetCommentText(const PObj::CUnicodeString& text) override;
    PObj::CUnicodeString GetCommentText() const override;
    void SetState(TProcessPaneState) override {}
    void SetProcessPaneCallback(IProcessPaneCallback*) override {}

private:
    void showBeforeMessage(Engine::TWarningSeverity severity);
    void updateContextForMessage(Engine::TWarningSeverity severity);
    void leaveModalPart();

    PObj::CUnicodeString title;
    std::vector<CMessage> messages;
    int pageLinkUpdates = 0;
    // The pane's values, kept also here for a display without a document object.
    int progress = 0;
    PObj::CUnicodeString sourceText;
    PObj::CUnicodeString commentText;
    PObj::CPtr<IBinaryAttributes> attributes;
    CModalState modalState;
    CProcessMessagesAggregator aggregator;
    std::function<void()> cancelWakeUp;
    bool inModalPart = false;
    bool progressVisible = false;
    bool longOperationBegun = false;
    bool userCancelCounted = false;
    int shownReports = 0;
};
