// The document's text iterators, page iterator and text-processor callback.
#include "VQAppCore/BatchTextIterators.h"

#include "PacketMessages.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/PacketDoc.h"

const PObj::CError ERR_SH_NO_PAGES_IN_BATCH =
    PacketMessages::Error(L"ERR_SH_NO_PAGES_IN_BATCH", L"There are no pages in the document.");

namespace {

CPacketWrapper* batchView()
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        POBJ_INTERNAL_ERROR();
    return frame->GetBatchView();
}

}  // namespace

IBatchPage* CPageIteratorImpl::GetFirstPage()
{
    if (!GetPacketDoc()->HasPages())
        return nullptr;
    return batchView()->GetPageBySortIndex(0);
}

IBatchPage* CPageIteratorImpl::GetLastPage()
{
    CPacketDoc* document = GetPacketDoc();
    if (!document->HasPages())
        return nullptr;
    return batchView()->GetPageBySortIndex(document->GetPagesCount() - 1);
}

IBatchPage* CPageIteratorImpl::GetNextPage(IBatchPage* page)
{
    return GetPacketDoc()->GetNextPage(page);
}

IBatchPage* CPageIteratorImpl::GetPrevPage(IBatchPage* page)
{
    return GetPacketDoc()->GetPrevPage(page);
}

IBatchPage* CPageIteratorImpl::GetCurrentPage()
{
    return GetPacketDoc()->GetCurrentPage();
}

void CTextIteratorCallbackImpl::SelectFragment(IBatchPage* page, const CEditorPosition&, const CEditorPosition&)
{
    CMainFrame* frame = GetMainFrame();
    if (frame && !frame->IsTextViewVisible())
        frame->RestoreImageAndTextView();
    CPacketDoc* document = GetPacketDoc();
    if (page != document->GetCurrentPage())
        document->OpenPage(page, 3);
    // Selecting a text fragment needs the text editor, which is not available here.
    POBJ_INTERNAL_ERROR();
}

bool CTextIteratorCallbackImpl::GetSelectedFragment(CEditorPosition&, CEditorPosition&)
{
    POBJ_INTERNAL_ERROR();
    return false;
}

void CTextIteratorCallbackImpl::ProcessMessages()
{
    POBJ_INTERNAL_ERROR();
}

void CTextIteratorCallbackImpl::ShowSpellOptionsDialog(WEMU::CWindow*)
{
    POBJ_INTERNAL_ERROR();
}

void CTextIteratorCallbackImpl::CreateSelectionUndoEvent()
{
    CMainFrame* frame = GetMainFrame();
    if (frame && frame->GetEditorView())
        POBJ_INTERNAL_ERROR();
}

void CTextIteratorCallbackImpl::RecheckSpelling()
{
    CMainFrame* frame = GetMainFrame();
    if (frame && frame->GetEditorView())
        POBJ_INTERNAL_ERROR();
}

void CTextIteratorCallbackImpl::NotifyComplete()
{
    if (HasPacketDoc()) {
        if (CBatchTextIterators* iterators = GetPacketDoc()->GetTextIterators())
            iterators->EndProofing();
    }
    CMainFrame* frame = GetMainFrame();
    if (frame && frame->GetEditorView())
        POBJ_INTERNAL_ERROR();
}

void CTextIteratorCallbackImpl::VerifyPage(IBatchPage* page)
{
    CBatchPagesArray pages;
    pages.Add(PObj::CPtr<IBatchPage>(page));
    GetPacketDoc()->BatchPages()->MarkVerified(pages, true);
}

void CTextIteratorCallbackImpl::SetZoomProofRect(const PObj::CRect&)
{
    CMainFrame* frame = GetMainFrame();
    if (frame && frame->GetZoomViewInterface())
        POBJ_INTERNAL_ERROR();
}

CBatchTextIterators::CBatchTextIterators() : pageIterator(new CPageIteratorImpl()) {}

CBatchTextIterators::~CBatchTextIterators()
{
    EndProofing();
    findReplace.Release();
    pageIterator.Release();
}

void CBatchTextIterators::StartProofing()
{
    if (speller) {
        speller->Resume();
        return;
    }
    PObj::CPtr<ISpellerDialogCallback> callback = new CTextIteratorCallbackImpl();
    createSpeller(pageIterator.Ptr(), callback.Ptr());
}

void CBatchTextIterators::BeginTAProofing(IPageIterator* iterator, ISpellerDialogCallback* callback)
{
    EndProofing();
    createSpeller(iterator, callback);
}

void CBatchTextIterators::createSpeller(IPageIterator*, ISpellerDialogCallback*)
{
    if (speller)
        POBJ_INTERNAL_ERROR();
    speller = PObj::CreateObject<ISpeller>(L"PelmUI.Speller");
}

void CBatchTextIterators::EndProofing()
{
    speller.Release();
}

void CBatchTextIterators::OnPageClosed()
{
    if (speller)
        speller->OnPageClosed();
}

void CBatchTextIterators::OnPageDeleted()
{
    if (speller)
        speller->OnPageDeleted();
}

void CBatchTextIterators::OnSpellSettngsUpdate()
{
    if (!speller)
        POBJ_INTERNAL_ERROR();
    speller->OnSettingsChanged();
}

bool CBatchTextIterators::IsInFindReplace() const
{
    return findReplace && findReplace->IsActive();
}

void CBatchTextIterators::FindNext()
{
    if (!findReplace->FindNext(GetMainFrame()))
        StartFind();
}

void CBatchTextIterators::FindPrev()
{
    if (!findReplace->FindPrev(GetMainFrame()))
        StartFind();
}

void CBatchTextIterators::StartFind()
{
    // Find and replace needs the text editor, which is not available here.
    POBJ_INTERNAL_ERROR();
}

void CBatchTextIterators::StartReplace()
{
    POBJ_INTERNAL_ERROR();
}

PObj::CPtr<IErrorsNavigator> CBatchTextIterators::createErrorsNavigator()
{
    if (!GetPacketDoc()->HasPages())
        PObj::GenerateCheck(ERR_SH_NO_PAGES_IN_BATCH);
    return PObj::CreateObject<IErrorsNavigator>(L"PelmUI.ErrorsNavigator");
}

void CBatchTextIterators::NextError()
{
    PObj::CPtr<IErrorsNavigator> navigator = createErrorsNavigator();
    // Stepping between recognition errors needs the editor, which is not available here.
    POBJ_INTERNAL_ERROR();
}

void CBatchTextIterators::PrevError()
{
    PObj::CPtr<IErrorsNavigator> navigator = createErrorsNavigator();
    POBJ_INTERNAL_ERROR();
}
