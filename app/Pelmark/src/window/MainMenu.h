// The application's menus and toolbar. Every item carries a command id (its tag); the command router
// sends the id to the command target that owns it (the document's, the page list's, the block view's,
// the image editor's, the layout windows', the text editor's) and, whenever a menu is looked at or a
// key equivalent is tried, asks that target's update operation whether the item is enabled, checked
// and how it is titled. The items whose work is the desktop's (file panels, the capture window,
// preferences, printing, quitting) are carried out here or by the main window's controller.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Cocoa/NSMenu.h"
#include "Cocoa/NSView.h"

class CCmdUI;
class NSArray;
class CMainFrame;
class CSourceWindowController;
class NSWindow;

namespace PelmarkApp {

// Command ids of the items the application itself numbers (the targets number the others).
enum : unsigned {
    IdFileNew = 57600,
    IdFileOpen = 57601,
    IdFileClose = 57602,
    IdFileSave = 57603,
    IdFileSaveAs = 57604,
    IdFilePrint = 57607,
    IdAppExit = 57665,
    IdEditUndo = 57643,
    IdEditRedo = 57644,
    IdScan = 40020,
    IdReadPage = 40030,
    IdReadAll = 40031,
    IdAnalysePage = 40032,
    IdAnalyseAll = 40033,
    IdPreferences = 40100,
    IdLanguages = 40101,
    IdDocumentSettings = 40102,
    IdImageEditor = 40103,
    IdCrop = 40104,
    IdSplitPages = 40105,
    IdPerspective = 40106,
    IdBrightnessContrast = 40107,
    IdCancelOperation = 40108,
    IdNextPage = 40109,
    IdPrevPage = 40110,
    IdDeletePages = 40111,
    // The text editor's marks, switched on and off (Text ▸ Show Spelling Errors, Show Uncertain
    // Characters).
    IdShowSpellingMarks = 40112,
    IdShowUncertainMarks = 40113,
    IdFileOpenDocument = 40114,
    // File ▸ Open Recent: the recent documents, newest first.
    IdRecentFirst = 57616,
    IdRecentLast = 57625,
    // Save As, Send To and Mail As items carry the export commands' own ids (40610 DOCX is 40619,
    // PDF 40612, ...), the block view's items their block-type, orientation and direction ids.
};

// What the main window's controller does for the items whose work is the window's. An empty
// function leaves the item to this module's own road (the file panel for Open, the capture window
// for Scan, the save question for Close and Quit).
struct MainMenuActions {
    std::function<void()> showPreferences;  // the languages pane and the document settings
    std::function<void()> showLanguages;     // the language chooser
    std::function<void()> showCapture;       // the capture window
    std::function<void()> quit;              // after the save question was answered
    std::function<void(const NSArray* urls)> importFiles;  // the files chosen in Open
};

// Sends command ids to their targets and answers their state through the targets' update operations.
class CCommandRouter {
public:
    explicit CCommandRouter(CMainFrame* frame, MainMenuActions actions = {});

    // Fills the record of ui->GetId(); false when no target owns the id (the item stays disabled).
    bool Update(CCmdUI* ui);
    // The title the item shows now (Undo and Redo name what they undo); empty: the item keeps its own.
    std::wstring Title(unsigned id) const;
    // Runs the command when its target enables it; answers whether it ran. Errors of the command
    // are shown to the user as the document shows its errors, and the command ends.
    bool Run(unsigned id);

    CMainFrame* Frame() const { return frame; }

private:
    CMainFrame* frame;
    MainMenuActions actions;
};

// Builds the main menu (File, Edit, View, Document, Image, Blocks, Text, Tools), makes it the
// application's main menu (on a display every window's menu bar) and answers it; its items are
// validated through the router when they are looked at.
NSRef<NSMenu> InstallMainMenu(NSWindow* window, CMainFrame* frame, MainMenuActions actions = {});

// The toolbar: a strip of buttons (Open, Scan, Read, Save As, rotations, zoom, undo), each enabled
// by its target's update operation while the window shows; the caller places it in the window.
NSRef<NSView> MakeToolbar(NSWindow* window, CMainFrame* frame, double width);

// Shows the capture window (Scan): the files it receives are added to the document as an import
// from its device. One window at a time; answers it.
CSourceWindowController* ShowCaptureWindow();

// Closes the capture window if it is open (its device session and a running scan end, the import
// ends with the pages it brought) and lets it go: for the program's end, before the device work ends.
void CloseCaptureWindow();

// Shows the preferences window (made on the first call): the document settings the export commands
// take (save format, one file or a file a page) and the recognition languages pane. Preferences,
// Recognition Languages and Document Settings open it unless the window's controller has its own.
NSWindow* ShowPreferencesWindow();

// Whether the path is a document folder (a saved document), which opens rather than being read as
// pages.
bool IsDocumentFolder(const std::string& path);
// Opens the document folder in place of the open document, after that one's save question; false
// when the user kept the open one or the folder could not be opened (the core told the user).
bool OpenDocumentFolder(const std::string& path);
// The core's newest recent document goes to the desktop's list of recently used files when it is
// new there, and File ▸ Open Recent shows the desktop's list of the program's documents.
void NoteRecentDocuments();
// The recent documents Open Recent offers: the desktop's list of the program's documents that are
// still document folders, newest first.
std::vector<std::string> RecentDocuments();

// The router of the menus installed last (null before InstallMainMenu).
CCommandRouter* MainMenuRouter();

}  // namespace PelmarkApp
