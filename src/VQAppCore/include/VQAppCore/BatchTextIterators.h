// The document's access to the recognised text of its pages, page by page: proofing over all pages,
// find and replace, and stepping between recognition errors. The page iterator walks the pages in
// the order of the page list; the callback is the base of the callbacks through which a speller or
// a text processor drives the application.
#pragma once

#include "PObj/Ptr.h"
#include "PelmUI/TextIterators.h"
#include "VQAppCore/VQAppCoreBase.h"

// "There are no pages in the document."
extern VQAPPCORE_API const PObj::CError ERR_SH_NO_PAGES_IN_BATCH;

class VQAPPCORE_API CPageIteratorImpl : public IPageIterator {
public:
    IBatchPage* GetFirstPage() override;
    IBatchPage* GetLastPage() override;
    IBatchPage* GetNextPage(IBatchPage* page) override;
    IBatchPage* GetPrevPage(IBatchPage* page) override;
    IBatchPage* GetCurrentPage() override;
};

class VQAPPCORE_API CTextIteratorCallbackImpl : public ISpellerDialogCallback {
public:
    void SelectFragment(IBatchPage* page, const CEditorPosition& start, const CEditorPosition& end) override;
    bool GetSelectedFragment(CEditorPosition& start, CEditorPosition& end) override;
    void ProcessMessages() override;
    void ShowSpellOptionsDialog(WEMU::CWindow* parent) override;
    void CreateSelectionUndoEvent() override;
    void RecheckSpelling() override;
    void NotifyComplete() override;
    void VerifyPage(IBatchPage* page) override;
    void SetZoomProofRect(const PObj::CRect& rect) override;
};

class VQAPPCORE_API CBatchTextIterators {
public:
    CBatchTextIterators();
    ~CBatchTextIterators();
    CBatchTextIterators(const CBatchTextIterators&) = delete;
    CBatchTextIterators& operator=(const CBatchTextIterators&) = delete;

    bool IsInProofing() const { return speller != nullptr; }
    void StartProofing();
    void BeginTAProofing(IPageIterator* iterator, ISpellerDialogCallback* callback);
    void EndProofing();
    void OnPageClosed();
    void OnPageDeleted();
    void OnSpellSettngsUpdate();

    bool IsInFindReplace() const;
    void FindNext();
    void FindPrev();
    // Not available here.
    void StartFind();
    void StartReplace();
    void NextError();
    void PrevError();

    IPageIterator* GetPageIterator() const { return pageIterator.Ptr(); }

private:
    void createSpeller(IPageIterator* iterator, ISpellerDialogCallback* callback);
    PObj::CPtr<IErrorsNavigator> createErrorsNavigator();

    PObj::CPtr<IPageIterator> pageIterator;
    PObj::CPtr<ISpeller> speller;
    PObj::CPtr<IFindReplace> findReplace;
};
