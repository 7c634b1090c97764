// The page object: the engine page's values as the page list shows them.
#include "VQAppCore/PageDelegate.h"

#include <string>

#include "Cocoa/NSNumber.h"
#include "PObj/Base.h"
#include "PObj/FileShare.h"
#include "PObj/FileSystem.h"
#include "PObj/Messages.h"
#include "PObj/Time.h"
#include "VQAppCore/BlockDelegate.h"
#include "VQAppCore/BlockEditingHost.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/OverViewCmdTargets.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PacketDocCmdTarget.h"
#include "Cocoa/NSLog.h"
#include "PelmUI/ImageProperties.h"
#include "Wemu/Gdi.h"

// Presents one engine page to the page list as keyed, observable values. The title and the
// deleted, locked and opened states are copied into fields and announced when they differ, while
// the tooltip, comments, preview, icons and column texts are worked out from the engine page when
// asked for. updateAllProperty refreshes the copies and the image details, but stops at the
// deleted flag for a deleted page. valueForKey maps the announced key names to these values. Two
// objects for the same engine page are equal.
NS_IMPLEMENT_CLASS(CPageDelegate, NSObject)

CPageDelegate::CPageDelegate(const PObj::CPtr<IBatchPage>& page, CBlockDelegateWrapper* blocks)
    : page(page), blockDelegateWrapper(blocks), pageMessages(NSMutableArray::array())
{
    if (!page)
        POBJ_INTERNAL_ERROR();
    // Reads the page at once, so a page object needs a non-null page from the start.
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
    // An equal value is dropped without a notification, so repeated refreshes do not stir the
    // observers.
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
    // Compared by content, because a new string is made from the page number on each call.
    if (!pageTitle || !pageTitle->isEqualToString(number.get())) {
        const NSRef<NSString> key = NSStr("title");
        willChangeValueForKey(key.get());
        pageTitle = number;
        didChangeValueForKey(key.get());
    }
    // The tooltip has no stored copy to compare with, so it is announced on each refresh and
    // observers fetch it again.
    const NSRef<NSString> tooltipKey = NSStr("tooltip");
    willChangeValueForKey(tooltipKey.get());
    didChangeValueForKey(tooltipKey.get());
    change("isDeleted", deleted, page->IsDeleted());
    change("isLocked", locked, page->IsLocked());
    change("isOpened", opened, page->IsOpened());
}

NSRef<NSObject> CPageDelegate::valueForKey(const NSString* key) const
{
    // The names must match the keys used in the change notifications, or an observer told of a
    // change could not read the value. Unknown keys go to NSObject.
    const std::string name = key ? key->utf8() : std::string();
    if (name == "title")
        return NSRef<NSObject>::retain(pageTitle.get());
    if (name == "messages")
        return NSRef<NSObject>::retain(pageMessages.get());
    if (name == "viewPageIndex")
        return NSNumber::numberWithInteger(pageIndex);
    // Gives the derived value, not the raw field, so a finished page reads as 100 even when no
    // progress was set.
    if (name == "progressPos")
        return NSNumber::numberWithInteger(progressPosValue());
    if (name == "tooltip")
        return tooltip();
    if (name == "comments")
        return comments();
    if (name == "hasBlocks")
        return NSNumber::numberWithBool(hasBlocks());
    if (name == "isDeleted")
        return NSNumber::numberWithBool(deleted);
    if (name == "isLocked")
        return NSNumber::numberWithBool(locked);
    if (name == "isOpened")
        return NSNumber::numberWithBool(opened);
    if (name == "isHilighted")
        return NSNumber::numberWithBool(hilighted);
    if (name == "selectedBlock")
        return selected;
    if (name == "imageSize")
        return NSRef<NSObject>::retain(sizeText.get());
    if (name == "imageColor")
        return NSRef<NSObject>::retain(colorText.get());
    if (name == "imageType")
        return NSRef<NSObject>::retain(typeText.get());
    if (name == "imageName")
        return NSRef<NSObject>::retain(nameText.get());
    if (name == "imageResolution")
        return NSRef<NSObject>::retain(resolutionText.get());
    if (name == "blocksCount")
        return NSNumber::numberWithInteger(blocks);
    if (name == "preview")
        return preview();
    return NSObject::valueForKey(key);
}

// --- the selected block ---

void CPageDelegate::setSelectedBlock(NSObject* block)
{
    const NSRef<NSString> key = NSStr("selectedBlock");
    willChangeValueForKey(key.get());
    selected = NSRef<NSObject>::retain(block);
    didChangeValueForKey(key.get());
}

void CPageDelegate::setValueForKey(NSObject* value, const NSString* key)
{
    // The selected block is the one key written here; other keys take the default path of
    // NSObject.
    if (key && key->utf8() == "selectedBlock")
        setSelectedBlock(value);
    else
        NSObject::setValueForKey(value, key);
}

void CPageDelegate::setSelectedBlockType(int type)
{
    CBlockDelegateWrapper* blocks = blockDelegateWrapper;
    // The wrapper given at construction comes first, and the editing host's active one is the
    // fallback. With neither, the call does nothing.
    if (!blocks && GetBlockEditingHost())
        blocks = GetBlockEditingHost()->ActiveBlocksController();
    if (blocks)
        blocks->SetActiveBlockType(static_cast<TSelectedBlockType>(type));
}

void CPageDelegate::removeSelectedBlocks()
{
    CMainFrame* frame = GetMainFrame();
    // The command carries no block and does not look at the selected field, so the target decides
    // what is deleted. Without a main frame nothing happens.
    if (COverViewCmdTarget* over = frame ? frame->GetOverViewCmdTarget() : nullptr)
        over->OnDeleteBlock();
}

// --- the page list's columns and the tooltip ---

namespace {

PObj::CMessage registeredMessage(const wchar_t* id, const wchar_t* text)
{
    // The text is registered before the message that refers to it by id is made.
    PObj::RegisterMessageText(id, text);
    return PObj::CMessage(id);
}

const PObj::CMessage MSG_FI_BV_PAGE_BLANK = registeredMessage(L"MSG_FI_BV_PAGE_BLANK", L"Blank");
const PObj::CMessage MSG_FI_BV_PAGE_RECOGNIZED = registeredMessage(L"MSG_FI_BV_PAGE_RECOGNIZED", L"Recognized");
const PObj::CMessage MSG_FI_BV_PAGE_EXPORTED = registeredMessage(L"MSG_FI_BV_PAGE_EXPORTED", L"Saved");
const PObj::CMessage MSG_FI_BV_PAGE_MARKED = registeredMessage(L"MSG_FI_BV_PAGE_MARKED", L"Analyzed");
const PObj::CMessage MSG_FI_BV_PAGE_UNRECOGNIZED = registeredMessage(L"MSG_FI_BV_PAGE_UNRECOGNIZED", L"Not recognized");
// %0 is the tooltip so far, %1 a column caption and %2 its value, so one use adds one line.
const PObj::CMessage MSG_FI_TOOLTIP_MASK = registeredMessage(L"MSG_FI_TOOLTIP_MASK", L"%0\n%1: %2");
const PObj::CMessage MSG_FI_COL_USED_BY = registeredMessage(L"MSG_FI_COL_USED_BY", L"Opened by");
const PObj::CMessage MSG_FI_COL_WARNING = registeredMessage(L"MSG_FI_COL_WARNING", L"Warning");
const PObj::CMessage MSG_FI_COL_VERIFIED = registeredMessage(L"MSG_FI_COL_VERIFIED", L"Verified");
const PObj::CMessage MSG_FI_COL_COMMENT = registeredMessage(L"MSG_FI_COL_COMMENT", L"Comment");
const PObj::CMessage MSG_FI_COL_SOURCE = registeredMessage(L"MSG_FI_COL_SOURCE", L"Source");

// Valid columns are 0 to 11, and the cases in getIcon and getText must cover the same range.
constexpr int ColumnCount = 12;
// Seconds between 1601 and 1970, the origins of the two clocks.
constexpr int64_t UnixEpochSeconds = INT64_C(11644473600);

PObj::CUnicodeString wide(const std::string& text)
{
    return PObj::Utf8ToWide(text.c_str(), static_cast<int>(text.size()));
}

PObj::CUnicodeString numberText(long long value)
{
    return wide(std::to_string(value));
}

PObj::CUnicodeString eventText(const PObj::CPtr<IBatchPageEvent>& event)
{
    if (!event || event->IsEmpty())
        return PObj::CUnicodeString();
    // Moves the event's seconds from the 1970 origin to the 1601 one, then turns them into units
    // of 100 nanoseconds: an event time of 0 gives 116444736000000000.
    const PObj::CTime time((event->GetTime() + UnixEpochSeconds) * INT64_C(10000000));
    return event->GetText(0) + L" (" + event->GetText(1) + L") [" + time.UnicodeFormat(L"%d.%m.%Y %H:%M") + L"]";
}

int numberIcon(const IBatchPage* page, int last)
{
    // The first match wins, so a page that is recognized and also has blocks gets 19, not 2. The
    // last argument is the icon when nothing applies: 1 for column 0 and 0 for column 11.
    if (page->IsBlank())
        return 4;
    if (page->IsDocumentStructureFound())
        return 3;
    if (page->IsRecognized())
        return 19;
    if (page->HasBlocks())
        return 2;
    return last;
}

}  // namespace

void CPageDelegate::updateAllProperty()
{
    change("isDeleted", deleted, page->IsDeleted());
    // Tests the field just updated. A deleted page keeps its earlier title, states and image
    // texts.
    if (!deleted) {
        updateDataProperty();
        updateViewProperty();
    }
}

void CPageDelegate::setBlocksCount(NSInteger value)
{
    change("blocksCount", blocks, value);
}

namespace {

// Sets the text property, telling observers of the key.
void changeText(CPageDelegate* object, const char* key, NSRef<NSString>& field, NSRef<NSString> value)
{
    // Unlike change(), this announces even when the text is the same as before.
    const NSRef<NSString> name = NSStr(key);
    object->willChangeValueForKey(name.get());
    field = std::move(value);
    object->didChangeValueForKey(name.get());
}

}  // namespace

void CPageDelegate::updateViewProperty()
{
    CMainFrame* frame = GetMainFrame();
    const PObj::CPtr<IImageProperties> properties = PObj::CreateObject<IImageProperties>(L"IImagePropertiesClass");
    // Size, color, type and resolution describe the image in the main frame's over view, while the
    // name comes from this page. They belong together only while that view shows this page.
    properties->Init(frame ? frame->GetOverImageView() : nullptr, nullptr);
    if (properties->IsValidProperties()) {
        changeText(this, "imageSize", sizeText, NSString::stringWithUnicodeString(properties->GetImageSize()));
        changeText(this, "imageColor", colorText, NSString::stringWithUnicodeString(properties->GetImageColor()));
        changeText(this, "imageType", typeText, NSString::stringWithUnicodeString(properties->GetImageType()));
        changeText(this, "imageResolution", resolutionText,
                   NSString::stringWithUnicodeString(properties->GetImageResolution()));
        changeText(this, "imageName", nameText, NSString::stringWithUnicodeString(page->GetImageSource().Path));
        CBlockDelegateWrapper* wrapper = blockDelegateWrapper;
        if (!wrapper && GetBlockEditingHost())
            wrapper = GetBlockEditingHost()->ActiveBlocksController();
        // NSNotFound marks an unknown count and so differs from 0, a page without blocks.
        setBlocksCount(wrapper ? wrapper->GetBlocksCount() : NSNotFound);
    } else {
        // The old texts are cleared, so nothing of an earlier image stays on display.
        changeText(this, "imageSize", sizeText, nullptr);
        changeText(this, "imageColor", colorText, nullptr);
        changeText(this, "imageType", typeText, nullptr);
        changeText(this, "imageResolution", resolutionText, nullptr);
        changeText(this, "imageName", nameText, nullptr);
        setBlocksCount(NSNotFound);
    }
    // The preview is made on demand, so a bare notification is enough to have it fetched again.
    const NSRef<NSString> key = NSStr("preview");
    willChangeValueForKey(key.get());
    didChangeValueForKey(key.get());
}

NSRef<NSImage> CPageDelegate::preview() const
{
    NSBITMAP* bitmap = nullptr;
    // No failure leaves this method: it is logged, and the caller gets an empty image of 100 by
    // 100 instead.
    try {
        bitmap = page->GetPreviewBitmap();
    } catch (PObj::CException* e) {
        // Exceptions of the object library are caught by pointer and must be deleted here.
        e->Delete();
        NSLog("Couldn't create bitmap");
        bitmap = nullptr;
    } catch (...) {
        NSLog("Couldn't create bitmap");
        bitmap = nullptr;
    }
    NSRef<NSImage> image = NSMake<NSImage>();
    // The bitmap object may exist without an image inside, so both are tested. The object is
    // deleted on either path, and on this one only after the image has been taken from it.
    if (bitmap && bitmap->Ptr()) {
        image->initWithCGImage(bitmap->Ptr(), NSZeroSize);
        DeleteObject(bitmap);
        return image;
    }
    if (bitmap)
        DeleteObject(bitmap);
    image->setSize(NSMakeSize(100, 100));
    return image;
}

void CPageDelegate::analyzeLayout()
{
    // No page is passed, so the command target decides what is analyzed, which need not be this
    // page.
    if (IPacketDocCmdTarget* target = GetPacketCmdTarget())
        target->OnAnalyzeActive();
}

void CPageDelegate::removeAllBlocks()
{
    CPacketDoc* document = GetPacketDoc();
    if (!document) {
        POBJ_INTERNAL_ERROR();  // no document holds the page
        return;
    }
    // The document deletes layouts for a list of pages, so this page goes in as a list of one.
    CBatchPagesArray pages;
    pages.Add(page.Ptr());
    document->DoDeleteLayout(pages);
}

int CPageDelegate::getIcon(int column) const
{
    if (column < 0 || column >= ColumnCount) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    // -1 stands for a deleted page in any valid column, while 0 means that the column has no icon.
    if (page->IsDeleted())
        return -1;
    switch (column) {
    case 0: return numberIcon(page.Ptr(), 1);
    case 1: {
        if (!page->IsLocked())
            return 0;
        // A locked page that is not opened gets 17. An opened one gets 18 when this session holds
        // the lock, and 7 when another does or the page has no batch.
        if (!page->IsOpened())
            return 17;
        IBatch* batch = page->GetBatch();
        return batch && batch->IsPageLockedByThisSession(page.Ptr()) ? 18 : 7;
    }
    case 2: return page->IsRecognized() ? 3 : 0;
    case 3: return page->IsPageRecognized() ? 6 : 0;
    case 4: return page->IsProofed() ? 12 : 0;
    case 5: return page->IsEdited() ? 13 : 0;
    case 6: return page->IsExported() ? 14 : 0;
    case 7: {
        // Errors and warnings combine into four results: both give 16, an error alone 8, warnings
        // alone 9, and neither 0.
        const bool warnings = page->GetWarningsCount() > 0;
        if (page->HasError())
            return warnings ? 16 : 8;
        return warnings ? 9 : 0;
    }
    case 8: return page->GetComment().IsEmpty() ? 0 : 10;
    case 9: {
        const int kind = page->GetImageSource().Kind;
        return kind >= 1 && kind <= 4 ? 15 : 0;
    }
    // Narrower than column 9: only kind 1 has an icon here, just as getText gives a path in this
    // column for kind 1 alone.
    case 10: return page->GetImageSource().Kind == 1 ? 15 : 0;
    // The range check above leaves only column 11 for this case.
    default: return numberIcon(page.Ptr(), 0);
    }
}

PObj::CUnicodeString CPageDelegate::getText(int column) const
{
    switch (column) {
    case 0: return numberText(page->GetNumber());
    case 1: {
        const PObj::CPtr<IBatchPageEvent> usedBy = page->GetUsedByEvent();
        if (!usedBy || usedBy->IsEmpty())
            return PObj::CUnicodeString();
        return usedBy->GetText(0) + L" (" + usedBy->GetText(1) + L")";
    }
    case 2: return eventText(page->GetRecognizedEvent());
    case 3: {
        if (page->IsPageRecognized())
            return PObj::CUnicodeString();
        int total = 0, uncertain = 0;
        page->GetSymbolCounts(total, uncertain);
        // Guards the division below, since a page may have no symbols.
        if (total == 0)
            return L"0% (0/0)";
        // The share of uncertain symbols: 5 of 50 gives 500 / 50, shown as "10% (5/50)".
        const std::string text = std::to_string(PObj::Round(uncertain * 100, total)) + "% (" +
                                 std::to_string(uncertain) + "/" + std::to_string(total) + ")";
        return wide(text);
    }
    case 4: return eventText(page->GetProofedEvent());
    case 5: return eventText(page->GetEditedEvent());
    case 6: return eventText(page->GetExportedEvent());
    case 7: {
        // The error text comes first and the warnings follow, one to a line; the break is left out
        // while the text is still empty.
        PObj::CUnicodeString text = page->GetErrorText();
        for (int i = 0; i < page->GetWarningsCount(); i++) {
            if (!text.IsEmpty())
                text += L"\n";
            text += page->GetWarning(i).Text;
        }
        return text;
    }
    case 8: return page->GetComment();
    case 9: {
        const CBatchPageImageSource source = page->GetImageSource();
        // For kind 1 this column shows just the file name with its extension, and column 10 shows
        // the path. Other kinds show their path text here and nothing there.
        return source.Kind == 1 ? PObj::FileSystem::GetNameExt(source.Path) : source.Path;
    }
    case 10: {
        const CBatchPageImageSource source = page->GetImageSource();
        return source.Kind == 1 ? PObj::FileSystem::NormalizePath(source.Path) : PObj::CUnicodeString();
    }
    // This column has an icon only, so an empty text is a normal result and not an error.
    case 11: return PObj::CUnicodeString();
    default: POBJ_INTERNAL_ERROR(); return PObj::CUnicodeString();
    }
}

NSRef<NSString> CPageDelegate::textValue(int column) const
{
    return NSString::stringWithUnicodeString(getText(column));
}

NSRef<NSString> CPageDelegate::tooltip() const
{
    PObj::CUnicodeString text;
    // The status is the first that applies: a blank page says so even if it is also recognized,
    // and only a recognized page can have the saved note added.
    if (page->IsBlank()) {
        text = MSG_FI_BV_PAGE_BLANK.Text();
    } else if (page->IsPageRecognized()) {
        text = MSG_FI_BV_PAGE_RECOGNIZED.Text();
        if (page->IsExported()) {
            if (!text.IsEmpty())
                text += L"; ";
            text += MSG_FI_BV_PAGE_EXPORTED.Text();
        }
    } else if (page->HasBlocks()) {
        text = MSG_FI_BV_PAGE_MARKED.Text();
    } else {
        text = MSG_FI_BV_PAGE_UNRECOGNIZED.Text();
    }
    auto line = [&](const PObj::CMessage& caption, int column) {
        const NSRef<NSString> value = textValue(column);
        const PObj::CUnicodeString params[3] = {text, caption.Text(),
                                                value ? value->unicodeString() : PObj::CUnicodeString()};
        // The text so far goes in as %0 and the result replaces it, so the order of the calls
        // below is the order of the lines. "Recognized; Saved" with the comment "draft" becomes
        // that status, a line break and "Comment: draft".
        text = MSG_FI_TOOLTIP_MASK.Format(params, 3);
    };
    if (page->IsLocked())
        line(MSG_FI_COL_USED_BY, 1);
    if (page->HasError() || page->GetWarningsCount() > 0)
        line(MSG_FI_COL_WARNING, 7);
    if (!page->GetComment().IsEmpty())
        line(MSG_FI_COL_COMMENT, 8);
    const int kind = page->GetImageSource().Kind;
    // The source line appears for kinds 1 and 2 only, although column 9 has an icon for kinds 1 to
    // 4.
    if (kind == 1 || kind == 2)
        line(MSG_FI_COL_SOURCE, 9);
    return NSString::stringWithUnicodeString(text);
}

NSRef<NSString> CPageDelegate::comments() const
{
    return NSString::stringWithUnicodeString(page->GetComment());
}

void CPageDelegate::setComments(const NSString* text)
{
    // A null text writes an empty comment, which getIcon and the tooltip treat as no comment.
    page->SetComment(text ? text->unicodeString() : PObj::CUnicodeString());
}

NSInteger CPageDelegate::progressPosValue() const
{
    // A value that was set wins, even on a recognized page; NSNotFound means that none was set.
    if (progress != NSNotFound)
        return progress;
    // A recognized page reads as complete unless it is blank or its document structure was found.
    // In those cases there is no progress to show.
    if (page->IsRecognized() && !page->IsBlank() && !page->IsDocumentStructureFound())
        return 100;
    return NSNotFound;
}

bool CPageDelegate::isEqual(const NSObject* other) const
{
    const CPageDelegate* object = dynamic_cast<const CPageDelegate*>(other);
    // Null and objects of other classes fail the cast and compare as unequal.
    return object && object->page.Ptr() == page.Ptr();
}

NSUInteger CPageDelegate::hash() const
{
    // Built from the same pointer that isEqual compares, so equal objects share a hash. The two
    // must change together, or hashed collections would lose entries.
    return static_cast<NSUInteger>(reinterpret_cast<uintptr_t>(page.Ptr()));
}
