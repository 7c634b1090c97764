// The document's message lists and the links between page messages and page objects.
#include "VQAppCore/MessageManager.h"

#include <string>
#include <vector>

#include "Cocoa/NSString.h"
#include "PObj/Base.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/PageDelegate.h"
#include "VQAppCore/VQDocument.h"

// Keeps the page messages (collection 0) and the process messages (collection 1), and links page
// messages to the page objects concerned. addMessage merges a message into an equal stored one,
// and updatePagesWith places that stored object in the pages' own lists, so lists and pages share
// it. updateMessageFromPage passes a page's engine warnings through addMessage and then lets
// cleanPage drop those no longer reported. Changes run between willUpdate and didUpdate calls,
// which may nest; a null page there stands for the document's lists.
NS_IMPLEMENT_CLASS(CMessageManager, NSObject)

namespace {

// Compares pointers where indexOfObject would use isEqual, because a page must hold the very
// object that the document list holds.
NSUInteger indexOfIdentical(const NSArray* list, const NSObject* object)
{
    for (NSUInteger i = 0; i < list->count(); i++)
        if (list->objectAtIndex(i) == object)
            return i;
    return NSNotFound;
}

}  // namespace

CMessageManager::CMessageManager(CPacketWrapper* wrapper)
    : pageList(NSMutableArray::array()), processList(NSMutableArray::array()), packetWrapper(wrapper)
{
}

void CMessageManager::willUpdate(CPageDelegate* page)
{
    if (managerDelegate)
        managerDelegate->willUpdateMessage(page);
}

void CMessageManager::didUpdate(CPageDelegate* page)
{
    if (managerDelegate)
        managerDelegate->didUpdateMessage(page);
}

NSMutableArray* CMessageManager::switchCollection(int collection) const
{
    switch (collection) {
    case 0: return pageList.get();
    case 1: return processList.get();
    default: return nullptr;
    }
}

NSUInteger CMessageManager::addMessage(CMessageDelegate* message, int collection)
{
    NSMutableArray* list = switchCollection(collection);
    if (!list || !message)
        return 0;
    willUpdate(nullptr);
    // The search uses isEqual, so the same warning from a second page finds the first message and
    // is merged into it, and the position returned is the old one.
    NSUInteger position = list->indexOfObject(message);
    CMessageDelegate* stored = message;
    if (position == NSNotFound) {
        position = list->count();
        list->addObject(message);
    } else {
        stored = static_cast<CMessageDelegate*>(list->objectAtIndex(position));
        stored->updateMessageWith(message);
    }
    // The stored object is linked, not the argument, which may just have been merged away.
    if (CPageMessageDelegate* pageMessage = dynamic_cast<CPageMessageDelegate*>(stored))
        if (!pageMessage->removeOnlyOnNewOperation())
            updatePagesWith(pageMessage, collection);
    didUpdate(nullptr);
    return position;
}

void CMessageManager::updatePagesWith(CPageMessageDelegate* message, int)
{
    willUpdate(nullptr);
    // The whole page list of the message is walked again, so pages linked earlier come up too and
    // are skipped by the identity test.
    const NSRef<NSMutableArray> objects =
        packetWrapper ? packetWrapper->ToViewPages(message->batchPages()) : NSMutableArray::array();
    for (const NSRef<NSObject>& item : *objects) {
        CPageDelegate* page = static_cast<CPageDelegate*>(item.get());
        willUpdate(page);
        if (indexOfIdentical(page->messages(), message) == NSNotFound)
            page->messages()->addObject(message);
        didUpdate(page);
    }
    didUpdate(nullptr);
}

void CMessageManager::updateMessageFromPage(CPageDelegate* page, int collection)
{
    willUpdate(page);
    NSMutableArray* own = page->messages();
    NSRef<NSMutableIndexSet> stale = NSMutableIndexSet::indexSet();
    // Every message on the page starts as stale. If the page holds A and B and the engine still
    // reports B, {0, 1} shrinks to {0} and only A is dropped. Messages linked during the loop are
    // appended behind this range, so they are never stale and do not shift it.
    stale->addIndexesInRange(NSMakeRange(0, own->count()));
    IBatchPage* batchPage = page->batchPage();
    const int count = batchPage->GetWarningsCount();
    for (int i = 0; i < count; i++) {
        const CBatchPageWarning warning = batchPage->GetWarning(i);
        NSRef<CPageMessageDelegate> message = CPageMessageDelegate::pageMessageDelegateWithText(
            NSString::stringWithUnicodeString(warning.Text).get(), warning.Severity, warning.Type);
        // The page must be attached before addMessage, which merges and links by the pages of the
        // message.
        message->addPage(page->batchPageRef());
        const NSUInteger position = addMessage(message.get(), collection);
        NSMutableArray* list = switchCollection(collection);
        if (!list || position >= list->count())
            continue;
        const NSUInteger kept = indexOfIdentical(own, list->objectAtIndex(position));
        if (kept != NSNotFound)
            stale->removeIndex(kept);
    }
    // Messages marked for removal only on a new operation stay, although the engine does not
    // report them now.
    for (NSUInteger i = 0; i < own->count(); i++)
        if (static_cast<CMessageDelegate*>(own->objectAtIndex(i))->removeOnlyOnNewOperation())
            stale->removeIndex(i);
    cleanPage(page, stale.get());
    didUpdate(page);
}

void CMessageManager::cleanPage(CPageDelegate* page, const NSIndexSet* positions)
{
    willUpdate(page);
    NSMutableArray* own = page->messages();
    std::vector<NSUInteger> chosen;
    // A null set means all messages of the page, while an empty set means none.
    if (positions) {
        for (NSUInteger index : positions->allIndexes())
            if (index < own->count())
                chosen.push_back(index);
    } else {
        for (NSUInteger i = 0; i < own->count(); i++)
            chosen.push_back(i);
    }
    for (NSUInteger index : chosen) {
        CPageMessageDelegate* message = dynamic_cast<CPageMessageDelegate*>(own->objectAtIndex(index));
        // Such a message is skipped here but still leaves the page's list below.
        if (!message) {
            POBJ_INTERNAL_ERROR();
            continue;
        }
        message->removePage(page->batchPage());
        // A message that has lost its last page leaves the document list too. The page's own list
        // holds it until the loop below.
        if (message->batchPages().Size() == 0) {
            willUpdate(nullptr);
            pageList->removeObject(message);
            didUpdate(nullptr);
        }
    }
    // Removed from the highest position down, so the remaining positions stay valid: taking out 1
    // before 3 would move the item at 3 to 2.
    for (auto index = chosen.rbegin(); index != chosen.rend(); ++index)
        own->removeObjectAtIndex(*index);
    didUpdate(page);
}

void CMessageManager::cleanDocumentMessage()
{
    willUpdate(nullptr);
    // Page messages stay, since they are removed through their pages by cleanPage.
    processList->removeAllObjects();
    didUpdate(nullptr);
}

NSRef<NSString> CMessageManager::description() const
{
    const std::string own = NSObject::description()->utf8();
    std::string text = "\nProcess messages:\n";
    auto list = [&](const NSArray* messages) {
        int number = 0;
        for (const NSRef<NSObject>& message : *messages)
            text += "Message (" + own + ")" + std::to_string(number++) + ":\n" + message->description()->utf8();
    };
    list(processList.get());
    text += "\nPages messages:\n";
    list(pageList.get());
    return NSStr(text);
}
