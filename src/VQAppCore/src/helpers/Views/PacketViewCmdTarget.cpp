// The page list's command target.
#include "VQAppCore/PacketViewCmdTarget.h"

#include "PObj/Base.h"
#include "PObj/Object.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/PacketDoc.h"

namespace {

// Opens the page views on the page (the page list's view mode).
constexpr int PageListViewMode = 2;

IBatchPage* currentPage()
{
    return HasPacketDoc() ? GetPacketDoc()->GetCurrentPage() : nullptr;
}

}  // namespace

CPacketViewCmdTarget::CPacketViewCmdTarget() : pageList(std::make_unique<CPacketWrapper>())
{
    pageList->Advise(this, 0);
}

CPacketViewCmdTarget::~CPacketViewCmdTarget()
{
    if (pageList)
        pageList->Unadvise(this);
}

int CPacketViewCmdTarget::GetSelectionType() const
{
    // Taken from the list's selection as it is now: the list also changes its selection without a
    // gesture (a document closed or opened again empties it, pages that go leave it), so a kind
    // kept from the last gesture may name pages the selection no longer has.
    CBatchPagesArray selection;
    pageList->GetSelection(selection);
    const int count = pageList->GetPagesCount();
    const int selected = selection.Size();
    if (selected == 0)
        return PSK_None;
    if (selected == 1)
        return currentPage() && selection[0].Ptr() == currentPage() ? PSK_CurrentPage : PSK_OnePage;
    if (selected == count)
        return PSK_All;
    bool odd = selected == (count + 1) / 2;
    bool even = selected == count / 2;
    for (int i = 0; i < selection.Size() && (odd || even); i++) {
        const int number = selection[i]->GetNumber();
        if (number % 2 != 0)
            even = false;
        if (number % 2 == 0)
            odd = false;
    }
    if (odd && even)
        POBJ_INTERNAL_ERROR();
    return even ? PSK_AllEven : odd ? PSK_AllOdd : PSK_Other;
}

void CPacketViewCmdTarget::openCurrent(const CBatchPagesArray& pages)
{
    if (pages.Size() == 1 && pages[0].Ptr() && pages[0].Ptr() == currentPage())
        GetPacketDoc()->OpenPage(pages[0], PageListViewMode);
}

void CPacketViewCmdTarget::BatchPacketViewNotifyItemActivate(const CBatchPagesArray& pages)
{
    if (pages.Size() == 1 && pages[0].Ptr() && pages[0].Ptr() != currentPage() && HasPacketDoc())
        GetPacketDoc()->OpenPage(pages[0], PageListViewMode);
}

void CPacketViewCmdTarget::BatchPacketViewNotifyNumberChanged(IBatchPage* page, int number)
{
    try {
        GetPacketDoc()->DoRenumberPage(page, number);
    } catch (PObj::CInternalError*) {
        throw;
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
}

void CPacketViewCmdTarget::OnDeletePage()
{
    CPacketDoc* document = GetPacketDoc();
    CBatchPagesArray selection;
    document->GetSelection(selection);
    document->DoDeletePages(selection, true);
}
