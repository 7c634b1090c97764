// The page object: the engine page's values as the page list shows them.
#include "VQAppCore/PageDelegate.h"

#include <string>

#include "Cocoa/NSNumber.h"
#include "PObj/Base.h"

NS_IMPLEMENT_CLASS(CPageDelegate, NSObject)

CPageDelegate::CPageDelegate(const PObj::CPtr<IBatchPage>& page, CBlockDelegateWrapper* blocks)
    : page(page), blockDelegateWrapper(blocks), pageMessages(NSMutableArray::array())
{
    if (!page)
        POBJ_INTERNAL_ERROR();
    updateDataProperty();
}

NSRef<CPageDelegate> CPageDelegate::pageDelegateWithBatchPage(const PObj::CPtr<IBatchPage>& page,
                                                              CBlockDelegateWrapper* blocks)
{
    return NSMake<CPageDelegate>(page, blocks);
}

template <class T>
void CPageDelegate::change(const char* key, T& field, T value)
{
    if (field == value)
        return;
    const NSRef<NSString> name = NSStr(key);
    willChangeValueForKey(name.get());
    field = value;
    didChangeValueForKey(name.get());
}

void CPageDelegate::setViewPageIndex(NSInteger value)
{
    change("viewPageIndex", pageIndex, value);
}

void CPageDelegate::setProgressPos(NSInteger value)
{
    change("progressPos", progress, value);
}

void CPageDelegate::setIsHilighted(bool value)
{
    change("isHilighted", hilighted, value);
}

void CPageDelegate::updateDataProperty()
{
    const NSRef<NSString> number = NSStr(std::to_string(page->GetNumber()));
    if (!pageTitle || !pageTitle->isEqualToString(number.get())) {
        const NSRef<NSString> key = NSStr("title");
        willChangeValueForKey(key.get());
        pageTitle = number;
        didChangeValueForKey(key.get());
    }
    change("isDeleted", deleted, page->IsDeleted());
    change("isLocked", locked, page->IsLocked());
    change("isOpened", opened, page->IsOpened());
}

NSRef<NSObject> CPageDelegate::valueForKey(const NSString* key) const
{
    const std::string name = key ? key->utf8() : std::string();
    if (name == "title")
        return NSRef<NSObject>::retain(pageTitle.get());
    if (name == "messages")
        return NSRef<NSObject>::retain(pageMessages.get());
    if (name == "viewPageIndex")
        return NSNumber::numberWithInteger(pageIndex);
    if (name == "progressPos")
        return NSNumber::numberWithInteger(progress);
    if (name == "isDeleted")
        return NSNumber::numberWithBool(deleted);
    if (name == "isLocked")
        return NSNumber::numberWithBool(locked);
    if (name == "isOpened")
        return NSNumber::numberWithBool(opened);
    if (name == "isHilighted")
        return NSNumber::numberWithBool(hilighted);
    return NSObject::valueForKey(key);
}
