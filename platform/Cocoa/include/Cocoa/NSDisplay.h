// The seam between the layer and a display. Without one (the default, and for every program that
// never asks for one) windows stay headless: they draw into their backing stores and receive the
// events the program posts. A connected display shows the windows, reports the user's input as
// events on the application's queue and owns the wait of the main run loop.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Cocoa/CocoaBase.h"
#include "Cocoa/NSGeometry.h"

class NSWindow;
class NSCursor;
class NSControl;
class NSMenu;
class NSEvent;
class NSView;
class NSAlert;
class NSSavePanel;
class NSPrintOperation;

// What changed about a window, as the display learns it.
enum class NSDisplayWindowChange {
    Created,       // the window exists (it is not shown yet)
    Frame,         // frame (origin or size) or minimum size
    Title,
    Visibility,    // ordered front or out
    Key,           // became the key window
    Alpha,
    BackingStore,  // a new backing store (after a resize or a scale change)
    Parent,        // became or stopped being a sheet or child window (sheetParent, parentWindow)
    Destroyed,     // the window ends; the display lets go of everything it kept for it
};

class COCOA_API NSDisplayBackend {
public:
    virtual ~NSDisplayBackend();

    // --- the main run loop ---
    // Waits for the display's input or a wake-up, at most the seconds given (infinity: no limit),
    // and handles what came; the main thread only.
    virtual void waitForInput(NSTimeInterval seconds) = 0;
    // Ends a wait; any thread.
    virtual void wake() = 0;

    // --- windows ---
    virtual void windowChanged(NSWindow* window, NSDisplayWindowChange change) = 0;
    // Views marked part of the window as needing display: the display draws it soon.
    virtual void windowNeedsDisplay(NSWindow* window) = 0;
    // The rectangle (base coordinates: origin bottom left, y up) of the backing store was drawn.
    virtual void windowDamaged(NSWindow* window, NSRect rect) = 0;

    // --- screens and cursors ---
    // The main screen's frame and visible frame in points (origin bottom left) and its scale.
    virtual NSRect screenFrame() = 0;
    virtual NSRect screenVisibleFrame() = 0;
    virtual CGFloat screenScale() = 0;
    // The current cursor changed (null: hidden).
    virtual void cursorChanged(NSCursor* cursor) = 0;
    // A named colour of the desktop's theme ("theme_bg_color", "theme_base_color", "theme_text_color",
    // "theme_fg_color", "theme_selected_bg_color", "theme_selected_fg_color", "insensitive_fg_color",
    // "borders"…) as 0xRRGGBB; false when the theme has none of that name.
    virtual bool themeColor(const char* name, uint32_t* rgb) = 0;

    // --- controls and menus ---
    // A control's state, frame or place in a window changed; 'gone' when it leaves its window or ends.
    virtual void controlChanged(NSControl* control, bool gone) = 0;
    // The application's main menu (null: none) or one of its items changed.
    virtual void mainMenuChanged(NSMenu* menu) = 0;
    // Shows a context menu at the event's place in the view; the chosen item is performed.
    virtual void popUpContextMenu(NSMenu* menu, NSEvent* event, NSView* view) = 0;

    // --- the clipboard ---
    // Representations by pasteboard type ("public.utf8-plain-text", "public.rtf", "public.tiff",
    // "public.png"), each as bytes (text as UTF-8).
    using PasteboardItems = std::vector<std::pair<std::string, std::vector<uint8_t>>>;
    // The application wrote the pasteboard: the desktop's clipboard offers it to other programs.
    virtual void pasteboardWritten(const PasteboardItems& items) = 0;
    // What another program put on the clipboard (the types the pasteboard knows); false when the
    // clipboard is the application's own or holds nothing it knows.
    virtual bool pasteboardRead(PasteboardItems* items) = 0;
    // --- drag and drop ---
    // Drags the items out of the window from the location (base coordinates) while the left button
    // is held: runs the display's loop until the drag ends and answers the operation the
    // destination chose among the mask's (NSDragOperation; 0 when nobody took it). No drag by default.
    virtual NSUInteger runDrag(NSWindow* window, const PasteboardItems& items, NSUInteger mask, NSPoint location)
    {
        return 0;
    }

    // --- alerts ---
    // Shows the alert, modal for the window (null: for the application); when the user presses a
    // button the alert goes and 'answered' gets the button's index (0 the first button).
    virtual void showAlert(NSAlert* alert, NSWindow* window, std::function<void(NSUInteger)> answered) = 0;
    // Ends every question the display shows (alerts, file choosers, print dialogs) as the user's
    // Cancel would: the loops waiting for them return. Answers whether one was open.
    virtual bool endQuestions() { return false; }

    // --- open and save panels ---
    // Shows the desktop's file chooser for the panel (its settings read now), modal for the window
    // (null: for the application); when it goes, 'answered' gets whether the user chose and the
    // chosen paths. Cancelling a panel that shows ends it as the user's Cancel would.
    using FilePanelAnswer = std::function<void(bool chosen, std::vector<std::string> paths)>;
    virtual void showFilePanel(NSSavePanel* panel, NSWindow* window, FilePanelAnswer answered) = 0;
    virtual void cancelFilePanel(NSSavePanel* panel) = 0;
    // --- printing ---
    // Shows the desktop's print dialog for the job (its paper, pages and settings), modal for the key
    // window; the pages the user prints or exports are drawn by the operation. When it is over,
    // 'answered' gets whether the job was printed or exported (false: cancelled or failed) and what
    // a page's drawing raised (the job stopped there). Without a dialog it answers at once: nothing
    // printed.
    using PrintAnswer = std::function<void(bool printed, std::exception_ptr raised)>;
    virtual void showPrintDialog(NSPrintOperation* operation, PrintAnswer answered) { answered(false, nullptr); }
    // Rings the display's bell.
    virtual void beep() {}

    // --- recent documents ---
    // The file or folder (a local path, its MIME type) is the application's newest document: the
    // desktop's list of recently used files takes it at once. Nothing without such a list.
    virtual void noteRecentDocument(const std::string& path, const std::string& mimeType) {}
    // The local files and folders the application put into the desktop's list, newest first.
    virtual std::vector<std::string> recentDocuments() { return {}; }
};

// The connected display, or null (headless).
COCOA_API NSDisplayBackend* NSCurrentDisplay();
// Connects a display (null disconnects); the caller keeps it alive while it is connected. For the
// loader and tests.
COCOA_API void NSSetCurrentDisplay(NSDisplayBackend* display);

// An application asks for a display: the GTK backend (libCocoaGtk.so, next to libCocoa.so) is loaded
// when DISPLAY or WAYLAND_DISPLAY is set, unless PELM_DISPLAY=headless. Answers whether a display is
// connected; when none can be, writes the one line "no display: <reason>" to stderr and leaves the
// reason in 'reason'. A second call answers the first call's result.
COCOA_API bool NSConnectDisplay(std::string* reason = nullptr);
