// Save and open panel wrappers, and the range strings of index sets ("1-3, 7, 9, 10").
#pragma once

#include "Cocoa/NSArray.h"
#include "Cocoa/NSIndexSet.h"
#include "Cocoa/NSSavePanel.h"
#include "Cocoa/NSURL.h"
#include "Cocoa/NSView.h"
#include "VQUIKit/VQModalWindowManager.h"

// The wrappers hold the layer's panels (Cocoa/NSSavePanel.h): every setting lives there; on a display
// the desktop's chooser asks, headless NSFilePanelResponder answers (Cancel unless scripted).
class VQUIKIT_API CVQSavePanel : public NSObject {
    NS_DECLARE_CLASS(CVQSavePanel)

    static NSRef<CVQSavePanel> savePanel() { return NSMake<CVQSavePanel>(); }
    // The wrapped panel, made on first use.
    virtual NSSavePanel* panel();
    NSInteger runModal() { return panel()->runModal(); }
    // Without a window the panel's own modal run; with one, through the sheet stack manager.
    NSInteger runModalForWindow(NSWindow* window);
    void cancel(NSObject* sender);
    void validateVisibleColumns() { panel()->validateVisibleColumns(); }

    // As a sheet of the stack: the panel asks as a sheet of the window; its answer, or a code the
    // stack ends it with, goes to the handler once.
    void beginSheetModalForWindow(NSWindow* window, std::function<void(NSInteger)> handler);
    // Ends a running sheet with the code (as the panel's buttons do): the question is withdrawn.
    void endWithCode(NSInteger code);
    // Hidden under a newer sheet: the question is withdrawn, settings and pending handler are kept;
    // shown again it asks anew.
    void setSuspended(bool value);
    bool isSuspended() const { return suspended; }
    bool isSheetRunning() const { return static_cast<bool>(sheetHandler); }

private:
    void ask();
    NSRef<NSSavePanel> savePanelObject;
    NSRef<NSWindow> sheetWindow;
    std::function<void(NSInteger)> sheetHandler;
    unsigned question = 0;  // answers of withdrawn questions are dropped
    bool suspended = false;
};

class VQUIKIT_API CVQOpenPanel : public CVQSavePanel {
    NS_DECLARE_CLASS(CVQOpenPanel)

    static NSRef<CVQOpenPanel> openPanel() { return NSMake<CVQOpenPanel>(); }
    NSSavePanel* panel() override { return platformOpenPanel(); }
    // The wrapped open panel (its own settings: directories, multiple selection…).
    NSOpenPanel* platformOpenPanel();

private:
    NSRef<NSOpenPanel> openPanelObject;
};

// The NSIndexSet(VQUIKit) category.
struct VQUIKIT_API NSIndexSet_VQUIKit {
    // initWithRangeString: ("5-" reads as {5}; "7-3" as 3 to 7; a number beyond the index range
    // names nothing for its piece).
    static NSRef<NSMutableIndexSet> initWithRangeString(const NSString* string);
    static NSRef<NSString> indexesString(const NSIndexSet* set);
    static NSRef<NSArray> indexesArray(const NSIndexSet* set);
    static NSRange rangeGreaterThanOrEqualToIndex(const NSIndexSet* set, NSUInteger index);
};
