// The Cocoa face of one page of the open document: the page list binds to its properties. Values
// come from the engine page when asked, or are refreshed into the stored properties by the update
// operations the document wrapper calls.
#pragma once

#include "Cocoa/NSArray.h"
#include "Cocoa/NSImage.h"
#include "Cocoa/NSString.h"
#include "Engine/Batch.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "VQAppCore/VQAppCoreBase.h"

class CBlockDelegateWrapper;

class VQAPPCORE_API CPageDelegate : public NSObject {
    NS_DECLARE_CLASS(CPageDelegate)

    // initWithBatchPage:andActivBlocksController:; a null page is an internal error.
    CPageDelegate(const PObj::CPtr<IBatchPage>& page, CBlockDelegateWrapper* blocks);
    static NSRef<CPageDelegate> pageDelegateWithBatchPage(const PObj::CPtr<IBatchPage>& page,
                                                          CBlockDelegateWrapper* blocks);

    IBatchPage* batchPage() const { return page.Ptr(); }
    const PObj::CPtr<IBatchPage>& batchPageRef() const { return page; }
    // The page's processing messages, filled by the message manager.
    NSMutableArray* messages() const { return pageMessages.get(); }

    NSString* title() const { return pageTitle.get(); }
    NSInteger viewPageIndex() const { return pageIndex; }
    void setViewPageIndex(NSInteger value);
    NSInteger progressPos() const { return progress; }
    void setProgressPos(NSInteger value);
    bool isDeleted() const { return deleted; }
    bool isLocked() const { return locked; }
    bool isOpened() const { return opened; }
    bool isHilighted() const { return hilighted; }
    void setIsHilighted(bool value);

    // title from the page number, the deleted, locked and opened flags.
    void updateDataProperty();
    // The deleted flag, then (for a page that is not deleted) the data and the view properties.
    void updateAllProperty();
    // The image properties of what the overview shows and the number of its blocks (nil and
    // NSNotFound when it shows no image); observers of "preview" are told.
    void updateViewProperty();

    // The page list's columns 0 to 11 (Number, UsedBy, Read, Uncertain, Proofed, Edited, Exported,
    // Errors, Comment, SourceName, SourcePath, OverlayState): the icon (-1 for every column of a
    // deleted page) and the text; another column is an internal error.
    int getIcon(int column) const;
    PObj::CUnicodeString getText(int column) const;
    int iconValue(int column) const { return getIcon(column); }
    NSRef<NSString> textValue(int column) const;
    // The status of the page and a line for each of its locked state, warnings, comment and source.
    NSRef<NSString> tooltip() const;
    NSRef<NSString> comments() const;
    void setComments(const NSString* text);
    bool hasBlocks() const { return page->HasBlocks(); }
    // The page's own progress, else 100 for a read page whose structure is not found yet.
    NSInteger progressPosValue() const;

    // The image properties of the page shown, nil when not valid.
    NSString* imageSize() const { return sizeText.get(); }
    NSString* imageColor() const { return colorText.get(); }
    NSString* imageType() const { return typeText.get(); }
    NSString* imageName() const { return nameText.get(); }
    NSString* imageResolution() const { return resolutionText.get(); }
    // The number of blocks of the page shown; NSNotFound when unknown.
    NSInteger blocksCount() const { return blocks; }
    void setBlocksCount(NSInteger value);
    // The page's thumbnail; a blank 100 x 100 image when the page has none.
    NSRef<NSImage> preview() const;
    // Analyses the layout of the selected pages through the document's command target.
    void analyzeLayout();
    // Deletes the blocks and text of this page.
    void removeAllBlocks();

    // Page objects are equal when they stand for the same engine page.
    bool isEqual(const NSObject* other) const override;
    NSUInteger hash() const override;

    NSRef<NSObject> valueForKey(const NSString* key) const override;

private:
    template <class T>
    void change(const char* key, T& field, T value);

    PObj::CPtr<IBatchPage> page;
    CBlockDelegateWrapper* blockDelegateWrapper;
    NSRef<NSMutableArray> pageMessages;
    NSRef<NSString> pageTitle;
    NSInteger pageIndex = 0;
    NSInteger progress = NSNotFound;
    bool deleted = false;
    bool locked = false;
    bool opened = false;
    bool hilighted = false;
    NSRef<NSString> sizeText, colorText, typeText, nameText, resolutionText;
    NSInteger blocks = NSNotFound;

public:
    // --- the block selected in the block editor, set by the core's block bridge ---
    NSObject* selectedBlock() const { return selected.get(); }
    // Announced as "selectedBlock".
    void setSelectedBlock(NSObject* block);
    // The selected blocks take the engine type of the kind (TSelectedBlockType).
    void setSelectedBlockType(int type);
    // Deletes the overview's selected blocks; nothing without an overview.
    void removeSelectedBlocks();
    void setValueForKey(NSObject* value, const NSString* key) override;

private:
    NSRef<NSObject> selected;
};
