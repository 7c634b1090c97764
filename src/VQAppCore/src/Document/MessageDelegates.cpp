// The processing messages: plain, page and file messages, their equality and merging.
#include <algorithm>
#include <string>
#include <vector>

#include "Cocoa/NSString.h"
#include "PObj/Base.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/VQDocument.h"

// Models what processing reports as message objects that can be compared and merged. Factories
// fill the text and severity through the base and then set the message type, which the comparison
// also uses. isEqual leaves pages out, so the same warning from another page counts as the same
// message, and updateMessageWith then folds the newcomer's pages into the stored one. Overrides
// check the argument's class before changing anything and leave the shared fields to the base.
// Changes to the pages are announced under the pagesIndexes key.
NS_IMPLEMENT_CLASS(CMessageDelegate, NSObject)
NS_IMPLEMENT_CLASS(CPageMessageDelegate, CMessageDelegate)
NS_IMPLEMENT_CLASS(CFileMessageDelegate, CMessageDelegate)
NS_IMPLEMENT_CLASS(CFilePageMessageDelegate, CFileMessageDelegate)

namespace {

// These tables are indexed by the stored numbers, so their order must follow the message type,
// severity and warning type values.
const char* const MessageTypeTexts[] = {"Simple message", "Page message", "File message", "File page message"};
const char* const SeverityTexts[] = {"Info", "Warning", "Error"};
const char* const PageWarningTypeTexts[] = {"PIR_Text",       "PIR_Info",       "PIR_Language",      "PIR_ReAddPage",
                                            "PIR_InvertPage", "PIR_StartTraining", "PIR_StopPattern", "PIR_SplitPage",
                                            "PIR_Resolution", "PIR_Deskew",     "PIR_Brightness",    "PIR_DocumentPrintType",
                                            "PIR_Fonts"};
// Must equal the number of warning texts, since it bounds both the conversion and the table
// lookup.
constexpr int PageWarningTypeCount = 13;

// The message side's value of an engine value; the two scales pair one to one.
int convertEngineValue(int value, int count)
{
    // With a count of 3, the values 0 to 2 pass unchanged, while 3 is an internal error and
    // becomes 0, which the severity table prints as Info.
    if (value < 0 || value >= count) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    return value;
}

const char* textOf(const char* const* table, int count, int value)
{
    return value >= 0 && value < count ? table[value] : "(null)";
}

std::string utf8(const NSString* text)
{
    return text ? std::string(text->UTF8String()) : std::string("(null)");
}

bool sameText(const NSString* a, const NSString* b)
{
    // Two missing texts are equal, but a missing text differs from an empty one.
    if (!a || !b)
        return a == b;
    return a->isEqualToString(b);
}

// Deleted pages have no place in the numbering: they go last, the others by number. (Treating a
// deleted page as equal to every page is no ordering a sort may rely on.)
bool batchPageNumLess(const IBatchPage* a, const IBatchPage* b)
{
    // Pages numbered 7 and 2 with a deleted one between them sort as 2, 7, deleted. Two deleted
    // pages compare as equivalent, whatever their numbers.
    const bool aDeleted = a->IsDeleted();
    const bool bDeleted = b->IsDeleted();
    if (aDeleted != bDeleted)
        return bDeleted;
    return !aDeleted && a->GetNumber() < b->GetNumber();
}

}  // namespace

// --- CMessageDelegate ---

NSRef<CMessageDelegate> CMessageDelegate::messageDelegateWithText(const NSString* text, Engine::TWarningSeverity severity)
{
    NSRef<CMessageDelegate> message = NSMake<CMessageDelegate>();
    message->initWithTextSeverity(text, severity);
    return message;
}

void CMessageDelegate::initWithTextSeverity(const NSString* text, Engine::TWarningSeverity severity)
{
    setText(text);
    messageSeverity = convertEngineValue(severity, 3);
}

void CMessageDelegate::setText(const NSString* value)
{
    messageText = NSRef<NSString>::retain(const_cast<NSString*>(value));
}

bool CMessageDelegate::isEqual(const NSObject* other) const
{
    // Something that is not a message falls back to the comparison of NSObject.
    const CMessageDelegate* message = dynamic_cast<const CMessageDelegate*>(other);
    if (!message)
        return NSObject::isEqual(other);
    // The new-message and operation flags are left out, so a message still matches its stored twin
    // after they change.
    return messageType == message->messageType && sameText(messageText.get(), message->messageText.get()) &&
           messageSeverity == message->messageSeverity;
}

void CMessageDelegate::updateMessageWith(CMessageDelegate* message)
{
    if (!message) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // Severity and type are not taken over, because messages that compare equal already agree on
    // them.
    setText(message->text());
    operationMessage = message->operationMessage;
    newMessage = message->newMessage;
}

NSRef<NSString> CMessageDelegate::description() const
{
    // The derived classes append their own fields to this text.
    const std::string text = utf8(NSObject::description().get()) + "\ntype: " +
                             textOf(MessageTypeTexts, 4, messageType) + "\ntext: " + utf8(messageText.get()) +
                             "\nseverity: " + textOf(SeverityTexts, 3, messageSeverity) +
                             "\n isNewMessage:" + (newMessage ? "YES" : "NO") +
                             " isOperationMessage:" + (operationMessage ? "YES" : "NO");
    return NSString::stringWithUTF8String(text.c_str());
}

// --- CPageMessageDelegate ---

NSRef<CPageMessageDelegate> CPageMessageDelegate::pageMessageDelegateWithText(const NSString* text,
                                                                              Engine::TWarningSeverity severity,
                                                                              Engine::TBatchPageWarningType warningType)
{
    NSRef<CPageMessageDelegate> message = NSMake<CPageMessageDelegate>();
    message->initWithTextSeverity(text, severity);
    // Set after the shared initialisation and used as an index into MessageTypeTexts; the other
    // factories use 2 and 3.
    message->messageType = 1;
    message->pageWarningType = convertEngineValue(warningType, PageWarningTypeCount);
    return message;
}

void CPageMessageDelegate::addPage(const PObj::CPtr<IBatchPage>& page)
{
    if (!page) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // Pages are compared by pointer. A page already in the list returns before any notification is
    // sent.
    for (int i = 0; i < pages.Size(); i++)
        if (pages[i].Ptr() == page.Ptr())
            return;
    const NSRef<NSString> key = NSStr("pagesIndexes");
    // The notification spans both the insertion and the sort, so observers are told once, when the
    // list is in order.
    willChangeValueForKey(key.get());
    pages.Add(page);
    sortPages();
    didChangeValueForKey(key.get());
}

void CPageMessageDelegate::addPages(const CBatchPagesArray& added)
{
    for (int i = 0; i < added.Size(); i++)
        addPage(added[i]);
}

void CPageMessageDelegate::removePage(const IBatchPage* page)
{
    const NSRef<NSString> key = NSStr("pagesIndexes");
    willChangeValueForKey(key.get());
    for (int i = 0; i < pages.Size(); i++) {
        if (pages[i].Ptr() == page) {
            pages.DeleteAt(i, 1);
            // The order is worked out afresh because page numbers and deleted states are read from
            // the live pages.
            sortPages();
            didChangeValueForKey(key.get());
            return;
        }
    }
    // The open notification must be closed even when the page was not found.
    didChangeValueForKey(key.get());
    POBJ_INTERNAL_ERROR();
}

NSRef<NSIndexSet> CPageMessageDelegate::pagesIndexes() const
{
    // The indexes are positions in the batch view, not page numbers, so without a main frame there
    // are none to give and the set is empty.
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return NSIndexSet::indexSet();
    NSRef<NSMutableIndexSet> indexes = frame->GetBatchView()->ToViewPageIndexes(pages);
    return NSRef<NSIndexSet>::retain(indexes.get());
}

void CPageMessageDelegate::sortPages()
{
    // The copied smart pointers hold the pages while the list is emptied and filled again.
    std::vector<PObj::CPtr<IBatchPage>> sorted;
    for (int i = 0; i < pages.Size(); i++)
        sorted.push_back(pages[i]);
    // The stable sort leaves pages that compare as equivalent, such as several deleted ones, in
    // the order they had.
    std::stable_sort(sorted.begin(), sorted.end(), [](const PObj::CPtr<IBatchPage>& a, const PObj::CPtr<IBatchPage>& b) {
        return batchPageNumLess(a.Ptr(), b.Ptr());
    });
    pages.DeleteAll();
    for (const PObj::CPtr<IBatchPage>& page : sorted)
        pages.Add(page);
}

bool CPageMessageDelegate::isEqual(const NSObject* other) const
{
    const CPageMessageDelegate* message = dynamic_cast<const CPageMessageDelegate*>(other);
    if (!message)
        return CMessageDelegate::isEqual(other);
    // The pages are not compared: the same warning on pages 3 and 8 is one message with two pages.
    return CMessageDelegate::isEqual(other) && pageWarningType == message->pageWarningType;
}

void CPageMessageDelegate::updateMessageWith(CMessageDelegate* message)
{
    // A message of another class is refused before the page list or the text is touched.
    CPageMessageDelegate* pageMessage = dynamic_cast<CPageMessageDelegate*>(message);
    if (!pageMessage) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // If a message is merged with itself, addPage finds each page present, so the list does not
    // change while it is being walked.
    addPages(pageMessage->pages);
    CMessageDelegate::updateMessageWith(message);
}

NSRef<NSString> CPageMessageDelegate::description() const
{
    std::string text = utf8(CMessageDelegate::description().get()) + "warning type: " +
                       textOf(PageWarningTypeTexts, PageWarningTypeCount, pageWarningType) + "\npages: ";
    for (int i = 0; i < pages.Size(); i++)
        text += (i > 0 ? ", " : "") + std::to_string(pages[i]->GetNumber());
    text += "\n";
    return NSString::stringWithUTF8String(text.c_str());
}

// --- CFileMessageDelegate ---

NSRef<CFileMessageDelegate> CFileMessageDelegate::fileMessageDelegateWithText(const NSString* text,
                                                                              Engine::TWarningSeverity severity,
                                                                              const NSString* fileName)
{
    NSRef<CFileMessageDelegate> message = NSMake<CFileMessageDelegate>();
    message->initWithTextSeverity(text, severity);
    message->messageType = 2;
    message->setFileName(fileName);
    return message;
}

void CFileMessageDelegate::setFileName(const NSString* value)
{
    file = NSRef<NSString>::retain(const_cast<NSString*>(value));
}

bool CFileMessageDelegate::isEqual(const NSObject* other) const
{
    const CFileMessageDelegate* message = dynamic_cast<const CFileMessageDelegate*>(other);
    if (!message)
        return CMessageDelegate::isEqual(other);
    // The file name is part of the identity, so the same text for two files stays two messages.
    return CMessageDelegate::isEqual(other) && sameText(file.get(), message->file.get());
}

void CFileMessageDelegate::updateMessageWith(CMessageDelegate* message)
{
    // Only the class is checked here; the file name is not copied, since messages that compare
    // equal have the same one.
    if (!dynamic_cast<CFileMessageDelegate*>(message)) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CMessageDelegate::updateMessageWith(message);
}

NSRef<NSString> CFileMessageDelegate::description() const
{
    const std::string text = utf8(CMessageDelegate::description().get()) + "file name: " + utf8(file.get()) + "\t";
    return NSString::stringWithUTF8String(text.c_str());
}

// --- CFilePageMessageDelegate ---

NSRef<CFilePageMessageDelegate> CFilePageMessageDelegate::pageFileMessageDelegateWithText(
    const NSString* text, Engine::TWarningSeverity severity, const NSString* fileName, NSUInteger pageIndex)
{
    NSRef<CFilePageMessageDelegate> message = NSMake<CFilePageMessageDelegate>();
    message->initWithTextSeverity(text, severity);
    message->messageType = 3;
    message->setFileName(fileName);
    // Starts with the one page of this report; updateMessageWith adds the others.
    message->indexes = NSMake<NSMutableIndexSet>(pageIndex);
    return message;
}

void CFilePageMessageDelegate::updateMessageWith(CMessageDelegate* message)
{
    CFilePageMessageDelegate* other = dynamic_cast<CFilePageMessageDelegate*>(message);
    if (!other) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // The base takes over the text and flags first. The class was checked above, so a refused
    // message announces nothing.
    CFileMessageDelegate::updateMessageWith(message);
    const NSRef<NSString> key = NSStr("pagesIndexes");
    willChangeValueForKey(key.get());
    // The set is made on demand, for a message that was not built by the factory.
    if (!indexes)
        indexes = NSMutableIndexSet::indexSet();
    // This is a union: {2} merged with {2, 5} gives {2, 5}.
    if (other->indexes)
        indexes->addIndexes(other->indexes.get());
    didChangeValueForKey(key.get());
}

NSRef<NSString> CFilePageMessageDelegate::description() const
{
    const std::string text = utf8(CFileMessageDelegate::description().get()) + "file pages: " +
                             utf8(indexes ? indexes->description().get() : nullptr) + "\t";
    return NSString::stringWithUTF8String(text.c_str());
}
