// The text editor's context menu and its marks' switches: what the editor offers for a marked word,
// built by the application itself (the core's command ids leave these to it).
#include "EditorContextMenu.h"

#include <functional>
#include <vector>

#include "Cocoa/NSApplication.h"
#include "Cocoa/NSEvent.h"
#include "Cocoa/NSMenu.h"
#include "Cocoa/NSString.h"
#include "Cocoa/NSView.h"
#include "Cocoa/NSWindow.h"
#include "PObj/Object.h"
#include "PelmUI/EditorViewSettings.h"
#include "PelmUI/Editor/EditorView.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/PelmApp.h"
#include "VQAppCore/ShellEditorView.h"

namespace PelmarkApp {

namespace {

// Suggestions offered at most.
const int MaximumSuggestions = 8;

// Null without an application, a main frame or an editor. The menu's actions ask again when they
// run, since the editor may have gone after the menu was built.
IEditorView* mainEditor()
{
    if (!HasPelmApp())
        return nullptr;
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetEditorView() : nullptr;
}

IEditorViewSettings* editorSettings()
{
    return HasPelmApp() ? CShellEditorView::GetEditorSettings() : nullptr;
}

// The menu's items run their actions through this target, which the menu keeps alive through the
// items' represented object (items do not retain their target).
class CEditorMenuTarget : public NSObject {
public:
    // An item's tag is the index of its action in this list, so entries must be appended and not
    // moved.
    std::vector<std::function<void()>> actions;

    bool answersSelector(SEL selector) const override
    {
        return sel_isEqual(selector, "chooseEditorItem:") || NSObject::answersSelector(selector);
    }

protected:
    NSRef<NSObject> answerSelector(SEL selector, NSObject* argument) override
    {
        if (!sel_isEqual(selector, "chooseEditorItem:"))
            return NSObject::answerSelector(selector, argument);
        auto* item = dynamic_cast<NSMenuItem*>(argument);
        // A sender that is no menu item gets -1 and is dropped by the range test, as is a tag
        // outside the list.
        const NSInteger index = item ? item->tag() : -1;
        if (index < 0 || index >= static_cast<NSInteger>(actions.size()))
            return nullptr;
        // A menu item is a boundary: a failure is shown as the editor shows its own, and the window
        // goes on.
        try {
            actions[static_cast<size_t>(index)]();
        } catch (PObj::CException* e) {
            // The exception arrives as a pointer: it is deleted here, after the warning has used
            // it.
            PObj::Warning(e);
            e->Delete();
        }
        return nullptr;
    }
};

// Adds an item together with its action. A disabled item gets no selector but still takes an entry
// in the list, so that tags and indexes stay in step.
void addItem(NSMenu* menu, CEditorMenuTarget* target, const NSString* title, std::function<void()> action,
             bool enabled = true, bool checked = false)
{
    NSRef<NSMenuItem> item = NSMake<NSMenuItem>(title, enabled ? "chooseEditorItem:" : nullptr, NSStr("").get());
    // Read before push_back, the size is the index the action is about to get: 0 for the first
    // item, 1 for the second.
    item->setTag(static_cast<NSInteger>(target->actions.size()));
    target->actions.push_back(std::move(action));
    item->setTarget(target);
    item->setRepresentedObject(target);
    item->setEnabled(enabled);
    if (checked)
        item->setState(NSOnState);
    menu->addItem(item.get());
}

}  // namespace

bool IsShowingEditorMarks(TEditorMarks kind)
{
    const IEditorViewSettings* settings = editorSettings();
    if (!settings)
        return false;
    return kind == EM_Spelling ? settings->IsShowCheckSpelling() : settings->IsShowUncertainSymbols();
}

void SwitchEditorMarks(TEditorMarks kind)
{
    IEditorViewSettings* settings = editorSettings();
    if (!settings)
        return;
    if (kind == EM_Spelling) {
        // The new state is worked out before the setting changes, and the recheck comes after the
        // change, when the marks are switched on again.
        const bool show = !settings->IsShowCheckSpelling();
        settings->SetShowCheckSpelling(show);
        // Hidden, the marks were dropped: shown again, the page's words are checked anew.
        if (IEditorView* editor = show ? mainEditor() : nullptr)
            editor->RecheckSpelling();
    } else
        settings->SetShowUncertainSymbols(!settings->IsShowUncertainSymbols());
}

bool ShowEditorContextMenu(NSEvent* event)
{
    if (!event || event->type() != NSRightMouseDown || !event->window())
        return false;
    IEditorView* editor = mainEditor();
    WEMU::CFrameWindow* frame = editor ? editor->GetWindow() : nullptr;
    NSView* view = frame ? frame->GetNSView() : nullptr;
    // The editor's view has to be in the window that was clicked and not hidden, itself or through
    // a view that contains it.
    if (!view || view->window() != event->window() || view->isHiddenOrHasHiddenAncestor())
        return false;
    // With a null view the point is converted from window coordinates. The visible part is tested
    // rather than the bounds, so a click outside what a scrolled editor shows opens no menu.
    if (!NSPointInRect(view->convertPointFromView(event->locationInWindow(), nullptr), view->visibleRect()))
        return false;

    NSRef<NSMenu> menu = NSMake<NSMenu>(NSStr("Text").get());
    NSRef<CEditorMenuTarget> target = NSMake<CEditorMenuTarget>();
    // The click is a boundary: the spelling's failure leaves the menu without the word's items.
    bool unknownWord = false;
    try {
        unknownWord = editor->IsSelectionOnUnknownWord();
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
    if (unknownWord) {
        CEditorStringArray suggestions;
        try {
            // A failure here does not end the menu: an empty list gives the disabled "No
            // Suggestions" item, and the ignore and dictionary commands still follow.
            editor->GetSuggestions(suggestions, MaximumSuggestions);
        } catch (PObj::CException* e) {
            PObj::Warning(e);
            e->Delete();
        }
        for (int i = 0; i < suggestions.Size(); i++) {
            // Captured by value, because the list of suggestions ends with this block while the
            // action is kept in the target.
            const PObj::CUnicodeString suggestion = suggestions[i];
            addItem(menu.get(), target.get(), NSString::stringWithUnicodeString(suggestion).get(), [suggestion] {
                if (IEditorView* current = mainEditor())
                    current->ApplySuggestion(suggestion);
            });
        }
        if (suggestions.Size() == 0)
            addItem(menu.get(), target.get(), NSStr("No Suggestions").get(), [] {}, false);
        menu->addItem(NSMenuItem::separatorItem().get());
        addItem(menu.get(), target.get(), NSStr("Ignore Word").get(), [] {
            if (IEditorView* current = mainEditor())
                current->AddCurrentWordToIgnoreList();
        });
        addItem(menu.get(), target.get(), NSStr("Add to Dictionary").get(), [] {
            if (IEditorView* current = mainEditor())
                current->AddToDictionary();
        });
        menu->addItem(NSMenuItem::separatorItem().get());
    }
    addItem(menu.get(), target.get(), NSStr("Show Spelling Errors").get(), [] { SwitchEditorMarks(EM_Spelling); }, true,
            IsShowingEditorMarks(EM_Spelling));
    addItem(menu.get(), target.get(), NSStr("Show Uncertain Characters").get(), [] { SwitchEditorMarks(EM_Uncertain); },
            true, IsShowingEditorMarks(EM_Uncertain));
    // The answer is true even when the user chooses nothing: it says that the menu was shown, not
    // that a command ran.
    NSMenu::popUpContextMenu(menu.get(), event, view);
    return true;
}

}  // namespace PelmarkApp
