// Open and save panels. On a display the desktop's file chooser asks the user; headless (and in tests
// that script answers) a responder answers, logging every question.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Cocoa/NSApplication.h"
#include "Cocoa/NSArray.h"
#include "Cocoa/NSURL.h"

enum : NSModalResponse {
    NSModalResponseCancel = 0,
    NSModalResponseOK = 1,
};
enum : NSInteger {
    NSFileHandlingPanelCancelButton = NSModalResponseCancel,
    NSFileHandlingPanelOKButton = NSModalResponseOK,
};

class COCOA_API NSSavePanel : public NSObject {
    NS_DECLARE_CLASS(NSSavePanel)

    NSSavePanel() = default;
    static NSRef<NSSavePanel> savePanel() { return NSMake<NSSavePanel>(); }
    virtual bool isOpenPanel() const { return false; }

    // The chosen file (the first one of an open panel), or null before a choice.
    NSURL* URL() const { return chosen.empty() ? nullptr : chosen.front().get(); }
    // The folder the panel starts in (and, after a choice, the chosen file's folder).
    NSURL* directoryURL() const { return directory.get(); }
    void setDirectoryURL(NSURL* url) { directory = NSRef<NSURL>::retain(url); }
    // File name extensions without the dot ("pdf"); null or empty: every type. A save panel adds the
    // first one to a name that has none of them, unless other types are allowed.
    NSArray* allowedFileTypes() const { return types.get(); }
    void setAllowedFileTypes(NSArray* value) { types = NSRef<NSArray>::retain(value); }
    bool allowsOtherFileTypes() const { return otherTypes; }
    void setAllowsOtherFileTypes(bool value) { otherTypes = value; }
    // Kept for callers; the desktop's chooser shows no accessory view.
    NSView* accessoryView() const { return accessory.get(); }
    void setAccessoryView(NSView* view) { accessory = NSRef<NSView>::retain(view); }
    NSObject* delegate() const { return panelDelegate; }  // not retained
    void setDelegate(NSObject* value) { panelDelegate = value; }
    bool isExpanded() const { return true; }
    bool canCreateDirectories() const { return createDirectories; }
    void setCanCreateDirectories(bool value) { createDirectories = value; }
    bool canSelectHiddenExtension() const { return selectHiddenExtension; }
    void setCanSelectHiddenExtension(bool value) { selectHiddenExtension = value; }
    bool isExtensionHidden() const { return extensionHidden; }
    void setExtensionHidden(bool value) { extensionHidden = value; }
    bool treatsFilePackagesAsDirectories() const { return packagesAsDirectories; }
    void setTreatsFilePackagesAsDirectories(bool value) { packagesAsDirectories = value; }
    bool showsHiddenFiles() const { return hiddenFiles; }
    void setShowsHiddenFiles(bool value) { hiddenFiles = value; }
    // The texts: the accept button's, the window's title, the name field's label and value, a
    // message above the files.
    NSString* prompt() const { return promptText.get(); }
    void setPrompt(const NSString* text) { promptText = Hold(text); }
    NSString* title() const { return titleText.get(); }
    void setTitle(const NSString* text) { titleText = Hold(text); }
    NSString* nameFieldLabel() const { return nameLabel.get(); }
    void setNameFieldLabel(const NSString* text) { nameLabel = Hold(text); }
    NSString* nameFieldStringValue() const { return nameValue.get(); }
    void setNameFieldStringValue(const NSString* text) { nameValue = Hold(text); }
    NSString* message() const { return messageText.get(); }
    void setMessage(const NSString* text) { messageText = Hold(text); }

    // Asks application-modally (main thread): NSModalResponseOK with URL/URLs set, or Cancel.
    NSModalResponse runModal();
    // Asks as a sheet of the window; the handler gets the answer later, from the main queue.
    using CompletionHandler = std::function<void(NSModalResponse result)>;
    void beginSheetModalForWindow(NSWindow* window, CompletionHandler handler);
    // Ends the panel's question with Cancel (the desktop's chooser goes).
    void cancel(NSObject* sender = nullptr);
    void validateVisibleColumns() {}

    // The panel's answer, from its responder or the display: paths as chosen (used as given, never
    // through a shell). A save panel's name gets its type's extension; the folder follows the choice.
    NSModalResponse takeAnswer(bool chosenOK, const std::vector<std::string>& paths);
    // The allowed types as text.
    std::vector<std::string> allowedTypes() const;

protected:
    static NSRef<NSString> Hold(const NSString* text) { return NSRef<NSString>::retain(const_cast<NSString*>(text)); }
    std::vector<NSRef<NSURL>> chosen;

private:
    NSRef<NSURL> directory;
    NSRef<NSArray> types;
    NSRef<NSView> accessory;
    NSObject* panelDelegate = nullptr;
    NSRef<NSString> promptText, titleText, nameLabel, nameValue, messageText;
    bool otherTypes = false;
    bool createDirectories = true;
    bool selectHiddenExtension = false;
    bool extensionHidden = false;
    bool packagesAsDirectories = false;
    bool hiddenFiles = false;
    bool asking = false;  // the display's chooser is up
};

class COCOA_API NSOpenPanel : public NSSavePanel {
    NS_DECLARE_CLASS(NSOpenPanel)

    NSOpenPanel() = default;
    static NSRef<NSOpenPanel> openPanel() { return NSMake<NSOpenPanel>(); }
    bool isOpenPanel() const override { return true; }

    // The chosen files and folders.
    NSRef<NSArray> URLs() const;
    bool resolvesAliases() const { return aliases; }
    void setResolvesAliases(bool value) { aliases = value; }
    bool canChooseDirectories() const { return directories; }
    void setCanChooseDirectories(bool value) { directories = value; }
    bool canChooseFiles() const { return files; }
    void setCanChooseFiles(bool value) { files = value; }
    bool allowsMultipleSelection() const { return multiple; }
    void setAllowsMultipleSelection(bool value) { multiple = value; }

private:
    bool aliases = true;
    bool directories = false;
    bool files = true;
    bool multiple = false;
};

// Answers the file panels of the process where no user can: Cancel unless tests script a choice.
// Every question is logged (and written to stderr unless silenced).
class COCOA_API NSFilePanelResponder {
public:
    struct Question {
        bool open;
        std::string title;
        std::string message;
        std::string directory;  // the starting folder's path, or empty
        std::string name;       // the name field's value
        std::vector<std::string> types;
        NSWindow* window;  // the sheet's window; not retained, compare only
        NSModalResponse answer;
    };
    // The next panel is answered OK with these paths (a save panel takes the first), or Cancel.
    static void scriptChoice(std::vector<std::string> paths);
    static void scriptCancel();
    static bool hasScriptedAnswer();
    static std::vector<Question> questions();
    static void reset();
    static void setEchoToStderr(bool on);

    // Answers the panel (scripted or Cancel) and logs it; used by the panels.
    static NSModalResponse answer(NSSavePanel* panel, NSWindow* window);
    // Logs the user's answer on a display.
    static void answered(NSSavePanel* panel, NSWindow* window, NSModalResponse response);
};
