// Moving between the pages of the open document by their position in the page list.
#pragma once

#include "Engine/Batch.h"
#include "VQAppCore/ScrollPagesController.h"

class VQAPPCORE_API IPageSwitcher : public IScrollPagesSwitcher {
public:
    // The page at the position of the page list; null outside the list.
    virtual IBatchPage* GetPageBySortIndex(int position) const = 0;

protected:
    ~IPageSwitcher() {}
};

// The switcher over the document and the main frame's page list.
class VQAPPCORE_API CPacketPageSwitcher : public IPageSwitcher {
public:
    // -1 when the document has no opened page.
    int GetCurrentPage() const override;
    IBatchPage* GetPageBySortIndex(int position) const override;
    // The pages of the open batch; an internal error without one.
    int GetPagesCount() const override;
    // Opens the page at the position with the page views.
    void OpenPage(int position) override;
};

// The one switcher of the process.
VQAPPCORE_API IPageSwitcher* GetPacketPageSwitcher();
