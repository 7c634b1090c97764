// The view library's text walkers as the document reaches them: the page iterator, the speller,
// the errors navigator, the find-and-replace object, and the callbacks through which they drive the
// application. The view library registers "PelmUI.Speller" and "PelmUI.ErrorsNavigator".
#pragma once

#include "Engine/Batch.h"
#include "PObj/Geometry.h"
#include "PObj/Object.h"
#include "PelmUI/Editor/EditorPosition.h"

namespace WEMU {
class CWindow;
}  // namespace WEMU


class IPageIterator : public virtual PObj::IObject {
public:
    virtual IBatchPage* GetFirstPage() = 0;
    virtual IBatchPage* GetLastPage() = 0;
    virtual IBatchPage* GetNextPage(IBatchPage* page) = 0;
    virtual IBatchPage* GetPrevPage(IBatchPage* page) = 0;
    virtual IBatchPage* GetCurrentPage() = 0;
    ~IPageIterator() override {}
};

class IBatchTextProcessorCallback : public virtual PObj::IObject {
public:
    virtual void SelectFragment(IBatchPage* page, const CEditorPosition& start, const CEditorPosition& end) = 0;
    virtual bool GetSelectedFragment(CEditorPosition& start, CEditorPosition& end) = 0;
    virtual void ProcessMessages() = 0;
    ~IBatchTextProcessorCallback() override {}
};

class ISpellerDialogCallback : public IBatchTextProcessorCallback {
public:
    virtual void ShowSpellOptionsDialog(WEMU::CWindow* parent) = 0;
    virtual void CreateSelectionUndoEvent() = 0;
    virtual void RecheckSpelling() = 0;
    virtual void NotifyComplete() = 0;
    virtual void VerifyPage(IBatchPage* page) = 0;
    virtual void SetZoomProofRect(const PObj::CRect& rect) = 0;
    ~ISpellerDialogCallback() override {}
};

// A proofing run.
class ISpeller : public virtual PObj::IObject {
public:
    virtual void Resume() = 0;
    virtual void OnPageClosed() = 0;
    virtual void OnPageDeleted() = 0;
    virtual void OnSettingsChanged() = 0;
    ~ISpeller() override {}
};

class IErrorsNavigator : public virtual PObj::IObject {
public:
    virtual void Step() = 0;
    ~IErrorsNavigator() override {}
};

class IFindReplace : public virtual PObj::IObject {
public:
    virtual bool IsActive() const = 0;
    virtual bool FindNext(void* frame) = 0;
    virtual bool FindPrev(void* frame) = 0;
    ~IFindReplace() override {}
};
