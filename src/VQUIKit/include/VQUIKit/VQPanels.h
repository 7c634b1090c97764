// Save and open panel wrappers, and the range strings of index sets ("1-3, 7, 9, 10").
#pragma once

#include "Cocoa/NSArray.h"
#include "Cocoa/NSIndexSet.h"
#include "Cocoa/NSURL.h"
#include "Cocoa/NSView.h"
#include "VQUIKit/VQModalWindowManager.h"

// The platform panel the wrappers hold. It keeps every setting; run modally it answers what the
// display's panel answers, and headless the scripted answer (cancel unless a test scripts one).
class VQUIKIT_API CVQPlatformSavePanel : public NSObject {
    NS_DECLARE_CLASS(CVQPlatformSavePanel)

    NSInteger runModal();
    void beginSheetModalForWindow(NSWindow* window, std::function<void(NSInteger)> handler);
    // Ends a running sheet with the code (as the panel's buttons do).
    void endWithCode(NSInteger code);
    void cancel(NSObject* sender) { endWithCode(0); }
    void validateVisibleColumns() {}
    // Hidden under a newer sheet, keeping its settings and its pending handler.
    void setSuspended(bool value) { suspended = value; }
    bool isSuspended() const { return suspended; }
    bool isSheetRunning() const { return static_cast<bool>(sheetHandler); }

    // For tests and headless runs: what the next modal run answers, and the URLs it chooses.
    static void scriptAnswer(NSInteger code, NSArray* urls);

    NSURL* URL() const;
    NSArray* URLs() const { return chosen.get(); }
    NSURL* directoryURL() const { return directory.get(); }
    void setDirectoryURL(NSURL* v) { directory = NSRef<NSURL>::retain(v); }
    NSArray* allowedFileTypes() const { return fileTypes.get(); }
    void setAllowedFileTypes(NSArray* v) { fileTypes = NSRef<NSArray>::retain(v); }
    bool allowsOtherFileTypes() const { return otherTypes; }
    void setAllowsOtherFileTypes(bool v) { otherTypes = v; }
    NSView* accessoryView() const { return accessory.get(); }
    void setAccessoryView(NSView* v) { accessory = NSRef<NSView>::retain(v); }
    NSObject* delegate() const { return panelDelegate; }
    void setDelegate(NSObject* v) { panelDelegate = v; }
    bool isExpanded() const { return true; }
    bool canCreateDirectories() const { return createDirs; }
    void setCanCreateDirectories(bool v) { createDirs = v; }
    bool canSelectHiddenExtension() const { return selectHidden; }
    void setCanSelectHiddenExtension(bool v) { selectHidden = v; }
    bool isExtensionHidden() const { return extensionHidden; }
    void setExtensionHidden(bool v) { extensionHidden = v; }
    bool treatsFilePackagesAsDirectories() const { return packagesAsDirs; }
    void setTreatsFilePackagesAsDirectories(bool v) { packagesAsDirs = v; }
    NSString* prompt() const { return promptText.get(); }
    void setPrompt(const NSString* v) { promptText = v ? NSString::stringWithString(v) : nullptr; }
    NSString* title() const { return titleText.get(); }
    void setTitle(const NSString* v) { titleText = v ? NSString::stringWithString(v) : nullptr; }
    NSString* nameFieldLabel() const { return label.get(); }
    void setNameFieldLabel(const NSString* v) { label = v ? NSString::stringWithString(v) : nullptr; }
    NSString* nameFieldStringValue() const { return nameValue.get(); }
    void setNameFieldStringValue(const NSString* v) { nameValue = v ? NSString::stringWithString(v) : nullptr; }
    NSString* message() const { return messageText.get(); }
    void setMessage(const NSString* v) { messageText = v ? NSString::stringWithString(v) : nullptr; }
    bool showsHiddenFiles() const { return hiddenFiles; }
    void setShowsHiddenFiles(bool v) { hiddenFiles = v; }
    // Open panels.
    bool resolvesAliases() const { return aliases; }
    void setResolvesAliases(bool v) { aliases = v; }
    bool canChooseDirectories() const { return chooseDirs; }
    void setCanChooseDirectories(bool v) { chooseDirs = v; }
    bool allowsMultipleSelection() const { return multiple; }
    void setAllowsMultipleSelection(bool v) { multiple = v; }
    bool canChooseFiles() const { return chooseFiles; }
    void setCanChooseFiles(bool v) { chooseFiles = v; }

private:
    void takeScriptedAnswer(NSInteger* code);
    NSRef<NSArray> chosen;
    NSRef<NSURL> directory;
    NSRef<NSArray> fileTypes;
    NSRef<NSView> accessory;
    NSObject* panelDelegate = nullptr;
    NSRef<NSString> promptText, titleText, label, nameValue, messageText;
    std::function<void(NSInteger)> sheetHandler;
    bool otherTypes = false, createDirs = true, selectHidden = false, extensionHidden = false;
    bool packagesAsDirs = false, hiddenFiles = false, aliases = true, chooseDirs = false, multiple = false;
    bool chooseFiles = true, suspended = false;
};

class VQUIKIT_API CVQPlatformOpenPanel : public CVQPlatformSavePanel {
    NS_DECLARE_CLASS(CVQPlatformOpenPanel)
};

class VQUIKIT_API CVQSavePanel : public NSObject {
    NS_DECLARE_CLASS(CVQSavePanel)

    static NSRef<CVQSavePanel> savePanel() { return NSMake<CVQSavePanel>(); }
    // The wrapped panel, made on first use.
    virtual CVQPlatformSavePanel* panel();
    NSInteger runModal() { return panel()->runModal(); }
    // Without a window the panel's own modal run; with one, through the sheet stack manager.
    NSInteger runModalForWindow(NSWindow* window);
    void cancel(NSObject* sender) { panel()->cancel(sender); }
    void validateVisibleColumns() { panel()->validateVisibleColumns(); }

private:
    NSRef<CVQPlatformSavePanel> savePanelObject;
};

class VQUIKIT_API CVQOpenPanel : public CVQSavePanel {
    NS_DECLARE_CLASS(CVQOpenPanel)

    static NSRef<CVQOpenPanel> openPanel() { return NSMake<CVQOpenPanel>(); }
    CVQPlatformSavePanel* panel() override;

private:
    NSRef<CVQPlatformOpenPanel> openPanelObject;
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
