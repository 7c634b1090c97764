// An image browser: the items of a data source as thumbnails in a grid of square cells that a zoom
// sizes, with a selection. The browser draws itself.
#pragma once

#include <vector>

#include "Cocoa/NSArray.h"
#include "Cocoa/NSIndexSet.h"
#include "Cocoa/NSView.h"
#include "CoreGraphics/CGImage.h"

class IKImageBrowserView;

extern COCOA_API NSString* const IKImageBrowserCGImageRepresentationType;

// What the browser asks of an item.
class COCOA_API IKImageBrowserItem {
public:
    virtual ~IKImageBrowserItem() = default;
    // The item's identity, stable across reloads.
    virtual NSString* imageUID() const = 0;
    virtual NSString* imageRepresentationType() const { return IKImageBrowserCGImageRepresentationType; }
    // The picture for a CGImage representation (null: none yet).
    virtual CGImageRef imageRepresentation() const = 0;
    virtual NSString* imageTitle() const { return nullptr; }
};

class COCOA_API IKImageBrowserDataSource {
public:
    virtual ~IKImageBrowserDataSource() = default;
    virtual NSUInteger numberOfItemsInImageBrowser(IKImageBrowserView* browser) = 0;
    virtual IKImageBrowserItem* itemAtIndex(IKImageBrowserView* browser, NSUInteger index) = 0;
};

class COCOA_API IKImageBrowserView : public NSView {
    NS_DECLARE_CLASS(IKImageBrowserView)

    IKImageBrowserView() = default;
    explicit IKImageBrowserView(NSRect frame) : NSView(frame) {}
    bool isFlipped() const override { return true; }

    // Not retained.
    IKImageBrowserDataSource* dataSource() const { return source; }
    void setDataSource(IKImageBrowserDataSource* value)
    {
        source = value;
        reloadData();
    }
    // Asks the data source again (or takes the bound content); the selection keeps the items (by
    // UID) still there. The data source's items are not retained: it keeps them until the next reload.
    void reloadData();
    NSUInteger numberOfItems() const { return items.size(); }
    IKImageBrowserItem* itemAtIndex(NSUInteger index) const { return index < items.size() ? items[index] : nullptr; }

    NSSize cellSize() const { return size; }
    void setCellSize(NSSize value);
    // 0 to 1: the cells from their smallest to their largest size.
    float zoomValue() const { return zoom; }
    void setZoomValue(float value);
    NSSize intercellSpacing() const { return spacing; }
    void setIntercellSpacing(NSSize value);

    // As many columns as fit the width (one at least); rows from the top.
    NSUInteger numberOfColumns() const;
    NSRect itemFrameAtIndex(NSUInteger index) const;
    // NSNotFound outside the cells.
    NSUInteger indexOfItemAtPoint(NSPoint point) const;

    NSIndexSet* selectionIndexes() const { return selection.get(); }
    // Indexes beyond the items are dropped; without multiple selection only the first stays.
    void setSelectionIndexes(const NSIndexSet* indexes, bool byExtendingSelection);
    bool allowsMultipleSelection() const { return multiple; }
    void setAllowsMultipleSelection(bool flag) { multiple = flag; }

    // A click selects the cell under it (Command adds or removes it when several may be selected);
    // a click beside the cells clears the selection. The user's selection goes to the object and
    // key path the browser's "selectionIndexes" binding names (an array controller's selection).
    void mouseDown(NSEvent* event) override;
    // Each item's thumbnail fitted into its cell, an empty frame while it has none; the chosen
    // cells on a light blue ground.
    void drawRect(NSRect dirtyRect) override;

    // The document view of a scroll view is as wide as its clip view and as high as its rows (at
    // least the clip view's height), so that every row can be scrolled to.
    void setFrame(NSRect frame) override;
    // The height the rows of the items take at the width.
    CGFloat heightOfRowsForWidth(CGFloat width) const;

    // "content" (an array of items, which then stands for the data source; bound to an array
    // controller's arranged objects) and "selectionIndexes" (bindings).
    NSRef<NSObject> valueForKey(const NSString* key) const override;
    void setValueForKey(NSObject* value, const NSString* key) override;

private:
    NSUInteger columnsForWidth(CGFloat width) const;
    // Fits the frame to the clip view the browser is the document of.
    void tile();
    void publishSelection();

    IKImageBrowserDataSource* source = nullptr;
    NSRef<NSArray> boundContent;
    std::vector<IKImageBrowserItem*> items;
    NSRef<NSIndexSet> selection = NSIndexSet::indexSet();
    std::vector<NSRef<NSString>> selectedUIDs;
    NSSize size = NSMakeSize(100, 100);
    NSSize spacing = NSMakeSize(10, 10);
    float zoom = 0.5f;
    bool multiple = true;
};
