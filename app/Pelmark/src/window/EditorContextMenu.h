// The text editor's spelling commands, which the application offers itself: the context menu of a
// right click in the editor (the marked word's suggestions, ignoring it, adding it to the user's
// dictionary) and the switches of the spelling and uncertain-character marks.
#pragma once

class NSEvent;

namespace PelmarkApp {

// Shows the editor's context menu when the event is a right click in the main window's text editor
// (the editor has put the caret at the click already); answers whether it showed one.
bool ShowEditorContextMenu(NSEvent* event);

enum TEditorMarks { EM_Spelling, EM_Uncertain };

// Whether the editor shows the marks of the kind; switching turns them on or off.
bool IsShowingEditorMarks(TEditorMarks kind);
void SwitchEditorMarks(TEditorMarks kind);

}  // namespace PelmarkApp
