// The GTK 4 display backend: windows as toplevels whose canvas shows the backing store, the user's
// input as events on the application's queue, the main loop's wait on GLib's main context.
#pragma once

#include <gtk/gtk.h>

#include <map>
#include <set>
#include <string>

#include "Cocoa/AppKit.h"
#include "Cocoa/NSDisplay.h"

namespace CocoaGtk {

// What the backend keeps for one window.
struct WindowPeer {
    NSWindow* window = nullptr;  // not retained: the window tells us when it ends
    GtkWidget* toplevel = nullptr;
    GtkWidget* canvas = nullptr;  // shows the backing store
    GtkWidget* overlay = nullptr;  // the canvas, and the controls above it at their frames
    GtkWidget* menuBar = nullptr;
    guint displaySource = 0;      // the pending display pass
    NSRect shownFrame = NSZeroRect;
    bool applying = false;  // the backend itself changes the window: no echo back
    // Pointer state for click counts and drags.
    guint buttons = 0;  // GDK button mask held
    guint lastButton = 0;
    guint32 lastPressTime = 0;
    double lastPressX = 0, lastPressY = 0;
    NSInteger clickCount = 0;
    double pinchScale = 1.0;
    NSPoint lastPointer = NSZeroPoint;  // base coordinates
    std::set<guint> keysDown;           // hardware key codes held, for auto-repeat
    // Keys typed on the canvas (self-drawing views) pass the desktop's input method first: it may
    // compose them (dead keys, compose sequences) or commit text of its own.
    GtkIMContext* inputMethod = nullptr;
    bool filtering = false;       // inside the input method's look at a key press
    std::string committed;        // what it committed during that look
    std::set<guint> keysComposed;  // hardware keys whose press the input method took
    NSRef<NSDraggingInfo> drag;         // a drag of files from another program over the window
    // A drag out of the window the layer asked for: its content until the drag starts, and how it
    // went.
    struct DragOut {
        GdkContentProvider* content = nullptr;
        bool started = false;
        bool ended = false;
        GdkDragAction action = GdkDragAction(0);
    } dragOut;
};

// What the backend keeps for one control shown as a widget.
struct ControlPeer {
    NSControl* control = nullptr;  // not retained; null once the control left
    WindowPeer* window = nullptr;
    GtkWidget* widget = nullptr;
    bool applying = false;
    guint tick = 0;  // the pulse of an indeterminate progress bar
};

class Backend : public NSDisplayBackend {
public:
    Backend();
    ~Backend() override;

    void waitForInput(NSTimeInterval seconds) override;
    void wake() override;
    void windowChanged(NSWindow* window, NSDisplayWindowChange change) override;
    void windowNeedsDisplay(NSWindow* window) override;
    void windowDamaged(NSWindow* window, NSRect rect) override;
    NSRect screenFrame() override;
    NSRect screenVisibleFrame() override;
    CGFloat screenScale() override;
    void cursorChanged(NSCursor* cursor) override;
    bool themeColor(const char* name, uint32_t* rgb) override;
    void beep() override;
    void controlChanged(NSControl* control, bool gone) override;
    void mainMenuChanged(NSMenu* menu) override;
    void popUpContextMenu(NSMenu* menu, NSEvent* event, NSView* view) override;
    void showAlert(NSAlert* alert, NSWindow* window, std::function<void(NSUInteger)> answered) override;
    bool endQuestions() override;
    void showFilePanel(NSSavePanel* panel, NSWindow* window, FilePanelAnswer answered) override;
    void cancelFilePanel(NSSavePanel* panel) override;
    void pasteboardWritten(const PasteboardItems& items) override;
    bool pasteboardRead(PasteboardItems* items) override;
    NSUInteger runDrag(NSWindow* window, const PasteboardItems& items, NSUInteger mask, NSPoint location) override;
    void showPrintDialog(NSPrintOperation* operation, PrintAnswer answered) override;
    void noteRecentDocument(const std::string& path, const std::string& mimeType) override;
    std::vector<std::string> recentDocuments() override;

    // Questions on the display that wait for the user (alerts, file panels, print dialogs), each
    // with how it ends as the user's Cancel would end it, without a call on the display: when the
    // display goes away, every one of them ends so (displayLost).
    void questionAsked(const void* question, std::function<void()> cancel);
    void questionAnswered(const void* question);
    // Whether the display's connection is gone (its loops stop waiting for the user).
    static bool connectionLost();

    WindowPeer* peerOf(NSWindow* window);
    // The mark the menus show at the item of the title (tests): 0 none, 1 check, 2 mixed, −1 none such.
    int menuMark(const char* title);
    GdkDisplay* display() const { return gdkDisplay; }
    static Backend* instance() { return self; }

private:
    // The display went away: the layer goes on without it, what waited for the user ends as a
    // cancel, and the application quits.
    void displayLost();
    WindowPeer& makePeer(NSWindow* window);
    // Controls (GtkControls.cpp): widgets for the controls of a window's view tree.
    void attachControls(WindowPeer& peer, NSView* view);
    void placeControl(ControlPeer& control);
    // Places every control of the window again (its height changed).
    void placeControls(WindowPeer& peer);
    void removeControl(NSControl* control);
    void attachMenuBar(WindowPeer& peer);
    void refreshMenuStates();
    void forgetActions(const char* prefix);
    void buildMenuBar(NSMenu* menu);
    void destroyPeer(NSWindow* window);
    void applyFrame(WindowPeer& peer);
    // The window was moved on the screen (by the user, the window manager or another client): the
    // layer's frame takes the place the X server reports.
    void windowMoved(unsigned long xid);
    int menuBarHeight(WindowPeer& peer);
    void applyCursor(WindowPeer& peer);
    void applyParent(WindowPeer& peer);
    void offerClipboard();
    GdkMonitor* primaryMonitor();

    static Backend* self;
    GdkDisplay* gdkDisplay = nullptr;
    std::map<NSWindow*, WindowPeer*> peers;
    GdkCursor* cursor = nullptr;  // null: the default
    NSRef<NSCursor> shownCursor;  // the cursor 'cursor' was made of
    std::map<NSControl*, ControlPeer*> controls;
    GMenu* menuModel = nullptr;              // the main menu as GTK shows it
    GSimpleActionGroup* menuActions = nullptr;
    std::map<std::string, NSRef<NSMenuItem>> menuItems;  // action name → item
    std::map<const void*, std::function<void()>> openQuestions;
    PasteboardItems pendingClipboard;  // written, offered at the next pass of the loop
    guint clipboardSource = 0;
};

// Runs the main context until the flag is set or the seconds pass; false when they passed.
bool WaitForFlag(const bool& done, double seconds);
// Input (GtkInput.cpp): the controllers that turn the user's input into events for the window.
void AttachInput(WindowPeer& peer);
// Lets go of what AttachInput made that outlives the widgets (the input method).
void DetachInput(WindowPeer& peer);
// Drops (GtkDrop.cpp): the drop target of files and text on the canvas, and its steps; the drag
// source of the canvas (attached with the drop target).
void AttachDropTarget(WindowPeer& peer);
void AttachDragSource(WindowPeer& peer);
// The local files of a drop (GdkFileList), at most a few thousand; others are left out with a line.
std::vector<std::string> DroppedPaths(const GValue* value);
GdkDragAction DragMoved(WindowPeer& peer, const GValue* value, double x, double y, GdkDragAction actions);
void DragLeft(WindowPeer& peer);
bool Dropped(WindowPeer& peer, const GValue* value, double x, double y, GdkDragAction actions);
// The layer's modifier flags for GDK's modifier state (Ctrl = Command, Super = Control, Alt =
// Option, Shift = Shift).
NSUInteger ModifierFlags(GdkModifierType state);
// The layer's key code for a GDK key value (0xFFFF when it has none) and the characters a key gives.
unsigned short KeyCodeForKeyval(guint keyval);
NSRef<NSString> KeyCharacters(guint keyval);

}  // namespace CocoaGtk
