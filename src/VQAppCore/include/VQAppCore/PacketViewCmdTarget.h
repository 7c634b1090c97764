// The page list's command target: it owns the page list, opens, renumbers and deletes pages as the
// user asks in the list, and classifies the list's selection for the document's page commands.
#pragma once

#include "PObj/Ptr.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/PacketDocCmdTarget.h"
#include "VQAppCore/VQAppCoreBase.h"

class VQAPPCORE_API CPacketViewCmdTarget : public IBatchPacketViewNotifications {
public:
    CPacketViewCmdTarget();
    virtual ~CPacketViewCmdTarget();
    CPacketViewCmdTarget(const CPacketViewCmdTarget&) = delete;
    CPacketViewCmdTarget& operator=(const CPacketViewCmdTarget&) = delete;

    CPacketWrapper* PacketView() const { return pageList.get(); }
    // The kind of the list's selection (TPageSetKind): several pages are all pages, exactly the
    // odd-numbered or the even-numbered pages (by the numbers the list shows), or other; one page is
    // PSK_CurrentPage when it is the document's current page.
    int GetSelectionType() const;

    // Return or double click on the current page opens its page views; activating another single
    // page opens it.
    void BatchPacketViewNotifyReturn(const CBatchPagesArray& pages) override { openCurrent(pages); }
    void BatchPacketViewNotifyDblclk(const CBatchPagesArray& pages) override { openCurrent(pages); }
    void BatchPacketViewNotifyItemActivate(const CBatchPagesArray& pages) override;
    // A refused number is a warning; the list stays as the document left it.
    void BatchPacketViewNotifyNumberChanged(IBatchPage* page, int number) override;
    void BatchPacketViewNotifyItemChanged() override {}
    void BatchPacketViewNotifyPageTryDeleted() override { OnDeletePage(); }
    void OnDeletePage();

private:
    void openCurrent(const CBatchPagesArray& pages);

    std::unique_ptr<CPacketWrapper> pageList;
};
