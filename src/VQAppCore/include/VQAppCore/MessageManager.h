// The document's two message lists (0 the page messages, 1 the messages of the operations): equal
// messages are stored once and collect their pages; page messages are linked to the page objects
// of their pages and go when no page refers to them any more.
#pragma once

#include "Cocoa/NSArray.h"
#include "Cocoa/NSIndexSet.h"
#include "VQAppCore/VQAppCoreBase.h"

class CMessageDelegate;
class CPageMessageDelegate;
class CPageDelegate;
class CPacketWrapper;

// Told before and after every change: with a page object when its messages change, with null
// when the lists themselves change.
class VQAPPCORE_API CMessageManagerDelegate {
public:
    virtual void willUpdateMessage(CPageDelegate* page) = 0;
    virtual void didUpdateMessage(CPageDelegate* page) = 0;

protected:
    ~CMessageManagerDelegate() = default;
};

class VQAPPCORE_API CMessageManager : public NSObject {
    NS_DECLARE_CLASS(CMessageManager)

    // initWithPacketDocDelegate:; the wrapper translates engine pages to page objects.
    explicit CMessageManager(CPacketWrapper* wrapper);

    // 0 the page messages, 1 the messages of the operations, null for other numbers.
    NSMutableArray* switchCollection(int collection) const;
    // The position of the message, or of the equal one stored before that took it over. Another
    // collection number keeps nothing and answers 0.
    NSUInteger addMessage(CMessageDelegate* message, int collection);
    // Links the page message to the page objects of its pages.
    void updatePagesWith(CPageMessageDelegate* message, int collection);
    // Reads the engine page's warnings again into the page object's messages.
    void updateMessageFromPage(CPageDelegate* page, int collection);
    void cleanPage(CPageDelegate* page) { cleanPage(page, nullptr); }
    // Unlinks the messages at these positions of the page's list (all of them for null).
    void cleanPage(CPageDelegate* page, const NSIndexSet* positions);
    // Empties the messages of the operations.
    void cleanDocumentMessage();

    NSMutableArray* pagesMessages() const { return pageList.get(); }
    NSMutableArray* processMessages() const { return processList.get(); }
    CMessageManagerDelegate* delegate() const { return managerDelegate; }
    void setDelegate(CMessageManagerDelegate* value) { managerDelegate = value; }

    NSRef<NSString> description() const override;

private:
    void willUpdate(CPageDelegate* page);
    void didUpdate(CPageDelegate* page);

    NSRef<NSMutableArray> pageList;
    NSRef<NSMutableArray> processList;
    CPacketWrapper* packetWrapper;
    CMessageManagerDelegate* managerDelegate = nullptr;
};
