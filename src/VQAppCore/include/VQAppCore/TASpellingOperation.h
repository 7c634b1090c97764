// The spelling operation and the speller machinery it shares with the recognition's spelling
// check: the dialog manager, the callback the speller drives (which notes when the speller is
// done) and the page iterator over the scenario's pages that leaves out pages deleted meanwhile.
// The application operations' header includes this one at its end: it comes first, and the guard
// below it.
#include "VQAppCore/TaskAutomation.h"

#ifndef PELM_VQAPPCORE_TASPELLINGOPERATION_H
#define PELM_VQAPPCORE_TASPELLINGOPERATION_H

#include "PObj/EnumNames.h"
#include "PelmUI/TextIterators.h"
#include "VQAppCore/BatchTextIterators.h"
#include "VQAppCore/TAInteractiveWindows.h"

class CTAOperationCallbackHelper;

class VQAPPCORE_API CTASpellingSettings {
public:
    enum TMode : int { M_ShowSpeller = 0, M_Manual = 1 };
    TMode mode = M_ShowSpeller;
};

namespace TAConversionTables {
// "showSpeller" 0, "manual" 1.
VQAPPCORE_API extern const PObj::CEnumItem TASpellingSettingsModeTable[];
}  // namespace TAConversionTables

// Passes every call to the document's own callback; NotifyComplete first notes that the speller was
// closed.
class VQAPPCORE_API CTASpellingDialogCallback : public ISpellerDialogCallback {
public:
    CTASpellingDialogCallback();
    void SelectFragment(IBatchPage* page, const CEditorPosition& start, const CEditorPosition& end) override;
    bool GetSelectedFragment(CEditorPosition& start, CEditorPosition& end) override;
    void ProcessMessages() override;
    void ShowSpellOptionsDialog(WEMU::CWindow* parent) override;
    void CreateSelectionUndoEvent() override;
    void RecheckSpelling() override;
    void NotifyComplete() override;
    void VerifyPage(IBatchPage* page) override;
    void SetZoomProofRect(const PObj::CRect& rect) override;

    bool WasSpellerClosed() const { return closed; }

private:
    bool closed = false;
    PObj::CPtr<CTextIteratorCallbackImpl> inner;
};

// The scenario's pages for the speller, without the pages deleted since.
class VQAPPCORE_API CTASpellingPageIterator : public IPageIterator {
public:
    explicit CTASpellingPageIterator(const CBatchPagesArray& pages);
    IBatchPage* GetFirstPage() override;
    IBatchPage* GetLastPage() override;
    // The first page when the page is not in the list.
    IBatchPage* GetNextPage(IBatchPage* page) override;
    // The last page when the page is not in the list.
    IBatchPage* GetPrevPage(IBatchPage* page) override;
    // The document's current page when it is in the list.
    IBatchPage* GetCurrentPage() override;

private:
    int indexOf(const IBatchPage* page);

    CBatchPagesArray pages;
};

// Starts and ends the document's speller over pages.
class VQAPPCORE_API CTASpellingDialogManager {
public:
    CTASpellingDialogManager() {}
    // Deletes a created dialog; an error of that is shown as a warning.
    ~CTASpellingDialogManager();
    CTASpellingDialogManager(const CTASpellingDialogManager&) = delete;
    CTASpellingDialogManager& operator=(const CTASpellingDialogManager&) = delete;

    void Create(const CBatchPagesArray& pages);
    void Delete();
    bool IsCreated() const;
    // Whether the speller is still open; an internal error unless created.
    bool IsSpellerShown() const;
    CTASpellingPageIterator* GetPageIterator() const { return iterator.Ptr(); }
    CTASpellingDialogCallback* GetCallback() const { return callback.Ptr(); }

private:
    PObj::CPtr<CTASpellingDialogCallback> callback;
    PObj::CPtr<CTASpellingPageIterator> iterator;
};

// Lets the user check the spelling of the scenario's pages before the scenario goes on: step 0
// opens the speller (or the spelling window), step 1 closes it once the user is done.
class VQAPPCORE_API CTASpelling : public CTAOperation {
public:
    typedef CTASpellingSettings TSettings;
    CTASpelling();
    ~CTASpelling() override;
    const CTASpellingSettings& GetSettings() const { return settings; }
    void SetSettings(const CTASpellingSettings& value) { settings = value; }
    // The name of the settings child that marks a custom operation as spelling.
    static const wchar_t* GetUiSettingsNodeName() { return L"spelling"; }

    bool Execute(int step, CTAExecuteContext* context) override;
    bool IsInExecute() const override { return inExecute; }
    bool IsAsyncStepCompleted() const override;
    bool IsPageLockedForProcessing(const IBatchPage*) const override { return false; }
    // An internal error.
    void GetProcessingPages(CBatchPagesArray& pages) const override;
    void BreakProcessing(CTAExecuteContext* context, bool byUser) override;
    PObj::CUnicodeString GetAction() const override;
    PObj::CUnicodeString GetProcessComments(const CTABatchCallbacksState& state) const override;
    void DoDataExchangeWithTa(TA::IOperation* operation, XERCES_CPP_NAMESPACE::DOMElement* element,
                              IXMLDDXObject::TMode mode) override;
    CTAOperation* Clone() const override;

    const CTASpellingDialogManager& DialogManager() const { return dialog; }
    bool HasCallbackHelper() const { return helper != nullptr; }

private:
    void releaseHelper();

    CTASpellingSettings settings;
    bool inExecute = false;
    CTASpellingDialogManager dialog;
    CTASpellingInteractiveWindowManager window;
    CTAOperationCallbackHelper* helper = nullptr;
};

#endif  // PELM_VQAPPCORE_TASPELLINGOPERATION_H
