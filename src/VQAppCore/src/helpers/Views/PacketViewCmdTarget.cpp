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
    CBatchPagesArray selection;
    pageList->GetSelection(selection);
    if (!selectionTypeValid) {
        const int count = pageList->GetPagesCount();
        const int selected = selection.Size();
        if (selected == 0) {
            selectionType = PSK_None;
        } else if (selected == 1) {
            selectionType = PSK_OnePage;
        } else if (selected == count) {
            selectionType = PSK_All;
        } else {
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
            selectionType = even ? PSK_AllEven : odd ? PSK_AllOdd : PSK_Other;
        }
        selectionTypeValid = true;
    }
    if (selectionType == PSK_OnePage && currentPage() && selection[0].Ptr() == currentPage())
        return PSK_CurrentPage;
    return selectionType;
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
