// The page switcher over the document and the page list.
#include "PObj/Base.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PageSwitcher.h"

namespace {

CPacketWrapper* pageList()
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        POBJ_INTERNAL_ERROR();
    return frame->GetBatchView();
}

}  // namespace

int CPacketPageSwitcher::GetCurrentPage() const
{
    IBatchPage* opened = HasPacketDoc() ? GetPacketDoc()->GetCurrentOpenedPage() : nullptr;
    // Gives the page's position in the sorted list, or -1 when there is no document or no page is
    // open.
    return opened ? pageList()->GetSortIndexByPage(opened) : -1;
}

IBatchPage* CPacketPageSwitcher::GetPageBySortIndex(int position) const
{
    return pageList()->GetPageBySortIndex(position);
}

// Counts the pages of the batch and, unlike GetCurrentPage, requires an open document.
int CPacketPageSwitcher::GetPagesCount() const
{
    return GetPacketDoc()->Batch()->GetPages()->GetCount();
}

// The position is one in the sorted list, so the list turns it into a page before the document
// opens it.
void CPacketPageSwitcher::OpenPage(int position)
{
    // The page views' mode of a page switch.
    constexpr int PageViewMode = 2;
    GetPacketDoc()->OpenPage(GetPageBySortIndex(position), PageViewMode);
}

IPageSwitcher* GetPacketPageSwitcher()
{
    // Created on the first call and not deleted, so callers can keep the pointer until the program
    // ends.
    static CPacketPageSwitcher* switcher = new CPacketPageSwitcher();
    return switcher;
}
