// The interfaces of the choosers: the custom paper size window, the languages pane and the
// languages pop-over.
#include "Cocoa/NSScrollView.h"
#include "Cocoa/NSViewController.h"
#include "Cocoa/NSWindow.h"
#include "VQSharedLib/LanguageChoosers.h"
#include "VQSharedLib/PaperSizeChooser.h"
#include "VQUIKit/VQView.h"

namespace {

// Hands back a counted reference, because Warning() still uses the field after the call. The paper
// window drops the result, and its label then lives on through the parent view.
NSRef<NSTextField> Label(NSView* parent, NSRect frame, const char* text)
{
    auto label = NSMake<NSTextField>(frame);
    label->setEditable(false);
    label->setStringValue(NSStr(text).get());
    parent->addSubview(label.get());
    return label;
}

// The raw pointer stays valid after the local reference ends because the parent view holds its
// subviews. It must not be used once that parent has let the field go.
NSTextField* Field(NSView* parent, NSRect frame)
{
    auto field = NSMake<NSTextField>(frame);
    parent->addSubview(field.get());
    return field.get();
}

// A choice is identified by its tag and not by its position, so the order of a list can change
// without changing what an item means.
NSPopUpButton* PopUp(NSView* parent, NSRect frame, const std::vector<std::pair<NSInteger, const char*>>& items)
{
    auto popUp = NSMake<NSPopUpButton>(frame, false);
    for (const auto& [tag, title] : items) {
        popUp->addItemWithTitle(NSStr(title).get());
        // The tag must follow the add at once, while the new item is still the last one.
        popUp->lastItem()->setTag(tag);
    }
    parent->addSubview(popUp.get());
    return popUp.get();
}

// The buttons made here share one action, and the tag tells the receiver which was pressed: 0 for
// Cancel, 1 for OK.
void Button(NSView* parent, NSRect frame, const char* title, NSInteger tag, NSObject* target)
{
    auto button = NSMake<NSButton>(frame);
    button->setTitle(NSStr(title).get());
    button->setTag(tag);
    button->setTarget(target);
    button->setAction("closeWindow:");
    parent->addSubview(button.get());
}

// The outline of the groups in a scroll view, the token field and the warning area of a pane.
NSRef<NSScrollView> Outline(CLanguagesPreferencesViewController* pane, NSRect frame)
{
    auto scroll = NSMake<NSScrollView>(frame);
    // The origin is 0, 0 because the outline is placed inside the scroll view and not in the
    // pane's coordinates.
    auto outline = NSMake<NSOutlineView>(NSMakeRect(0, 0, frame.size.width, frame.size.height));
    scroll->setDocumentView(outline.get());
    if (pane)
        pane->outlineView = outline.get();
    return scroll;
}

// The text is inset by 8 points at each side and 4 above and below, so an area of 320 by 40 holds
// a text of 304 by 32. Without a pane the area is built all the same, but nothing refers to it for
// later updates.
NSRef<CVQView> Warning(CLanguagesPreferencesViewController* pane, NSRect frame)
{
    auto area = NSMake<CVQView>(frame);
    auto text = Label(area.get(), NSMakeRect(8, 4, frame.size.width - 16, frame.size.height - 8), "");
    if (pane) {
        pane->warningView = area.get();
        pane->warningTextField = text.get();
    }
    return area;
}

// Its single static object registers the interfaces during static initialisation, so no explicit
// call is needed. The builders capture nothing: what they fill in is reached through the owner
// they are given.
struct Registration {
    Registration()
    {
        NSRegisterNib(NSStr("PaperSettingsWindow").get(), [](NSObject* owner) {
            // An owner of another class gives null. The window is then still built, with buttons
            // that have no target, and its reference ends with the builder.
            auto* controller = dynamic_cast<CPaperSettingsWindowController*>(owner);
            auto window = NSMake<NSPanel>(NSMakeRect(200, 200, 380, 250), NSTitledWindowMask | NSClosableWindowMask,
                                           NSBackingStoreBuffered, false);
            window->setTitle(NSStr("Custom Size").get());
            NSView* content = window->contentView();
            // The y axis starts at the bottom, so the rows run downwards from 212 in steps of 34:
            // 178, 144, 110. A label and its field share a row through the same y.
            Label(content, NSMakeRect(16, 212, 80, 20), "Width:");
            NSTextField* width = Field(content, NSMakeRect(100, 212, 80, 22));
            Label(content, NSMakeRect(196, 212, 60, 20), "Height:");
            NSTextField* height = Field(content, NSMakeRect(260, 212, 80, 22));
            Label(content, NSMakeRect(16, 178, 80, 20), "Margins:");
            NSPopUpButton* type = PopUp(content, NSMakeRect(100, 176, 160, 24),
                                        {{VQMarginsAutomatic, "Automatic"}, {VQMarginsNarrow, "Narrow"},
                                         {VQMarginsModerate, "Moderate"}, {VQMarginsNormal, "Normal"},
                                         {VQMarginsWide, "Wide"}, {VQMarginsCustom, "Custom"}});
            Label(content, NSMakeRect(16, 144, 80, 20), "Top:");
            NSTextField* top = Field(content, NSMakeRect(100, 144, 80, 22));
            Label(content, NSMakeRect(196, 144, 60, 20), "Bottom:");
            NSTextField* bottom = Field(content, NSMakeRect(260, 144, 80, 22));
            Label(content, NSMakeRect(16, 110, 80, 20), "Left:");
            NSTextField* left = Field(content, NSMakeRect(100, 110, 80, 22));
            Label(content, NSMakeRect(196, 110, 60, 20), "Right:");
            NSTextField* right = Field(content, NSMakeRect(260, 110, 80, 22));
            Label(content, NSMakeRect(16, 72, 80, 20), "Units:");
            NSPopUpButton* unit = PopUp(content, NSMakeRect(100, 70, 160, 24), {{0, "Millimeters"}, {1, "Inches"}});
            // Cancel ends at 176 + 90 = 266 and OK begins 8 points later; OK ends at 364, which
            // leaves 16 of the 380 points as margin.
            Button(content, NSMakeRect(176, 16, 90, 28), "Cancel", 0, controller);
            Button(content, NSMakeRect(274, 16, 90, 28), "OK", 1, controller);
            if (controller) {
                controller->widthField = width;
                controller->heightField = height;
                controller->topField = top;
                controller->bottomField = bottom;
                controller->leftField = left;
                controller->rightField = right;
                controller->marginsTypePopUp = type;
                controller->unitPopUp = unit;
                // The window is handed over last, so that code set off by setWindow() finds the
                // fields already in place.
                controller->setWindow(window.get());
            }
        });
        NSRegisterNib(NSStr("LanguagesPreferencesView").get(), [](NSObject* owner) {
            auto* pane = dynamic_cast<CLanguagesPreferencesViewController*>(owner);
            // From the bottom up: warning 0 to 36, outline 44 to 314, token field 324 to 350, with
            // 10 points left above. The help button starts at 380, 6 points after the field ends
            // at 374.
            auto view = NSMake<NSView>(NSMakeRect(0, 0, 420, 360));
            view->addSubview(Warning(pane, NSMakeRect(0, 0, 420, 36)).get());
            view->addSubview(Outline(pane, NSMakeRect(10, 44, 400, 270)).get());
            auto tokens = NSMake<CLanguagesTokenField>(NSMakeRect(10, 324, 364, 26));
            view->addSubview(tokens.get());
            // The context help beside the field.
            auto help = NSMake<NSButton>(NSMakeRect(380, 324, 30, 26));
            help->setTitle(NSStr("?"));
            help->setToolTip(NSStr("Help"));
            view->addSubview(help.get());
            if (pane) {
                pane->tokenField = tokens.get();
                tokens->setTarget(pane);
                // Actions are matched as strings in the controller's answersSelector() and
                // answerSelector(). A name changed here must change there too, or the action no
                // longer reaches its method.
                tokens->setAction("selectLanguages:");
                help->setTarget(pane);
                help->setAction("showContextHelp:");
                pane->setView(view.get());
            }
        });
        NSRegisterNib(NSStr("LanguagesPopoverView").get(), [](NSObject* owner) {
            // The pop-over's controller derives from the pane's, so Warning() and Outline() can
            // fill its inherited fields.
            auto* chooser = dynamic_cast<CLanguagesPopoverViewController*>(owner);
            // Without the warning: header 30 + tabs 260 + 26; the warning area adds 40 below.
            auto view = NSMake<NSView>(NSMakeRect(0, 0, 320, 356));
            auto warning = Warning(chooser, NSMakeRect(0, 0, 320, 40));
            view->addSubview(warning.get());
            // The tabs start 13 points above the warning area (40 + 13 = 53), and the header ends
            // at 343, 13 below the top. These two gaps are the 26 in the height.
            auto tabs = NSMake<NSTabView>(NSMakeRect(0, 53, 320, 260));
            tabs->setTabViewType(NSNoTabsNoBorder);
            // The space below is the flexible part, so the tabs keep their distance from the top
            // edge when the height changes by the 40 points of the warning. The header and the
            // border line do the same.
            tabs->setAutoresizingMask(NSViewMinYMargin);
            auto chooserTab = NSMake<NSTabViewItem>();
            auto outlinePage = NSMake<NSView>(NSMakeRect(0, 0, 320, 260));
            outlinePage->addSubview(Outline(chooser, NSMakeRect(6, 0, 308, 260)).get());
            chooserTab->setView(outlinePage.get());
            // The outline page must be added first: toggleRecentLanguages() takes index 0 to mean
            // that the languages are showing, and the next page to be the recent sets.
            tabs->addTabViewItem(chooserTab.get());
            auto recentTab = NSMake<NSTabViewItem>();
            auto recentPage = NSMake<NSView>(NSMakeRect(0, 0, 320, 260));
            auto recentScroll = NSMake<NSScrollView>(NSMakeRect(6, 0, 308, 260));
            auto table = NSMake<NSTableView>(NSMakeRect(0, 0, 308, 260));
            recentScroll->setDocumentView(table.get());
            recentPage->addSubview(recentScroll.get());
            recentTab->setView(recentPage.get());
            tabs->addTabViewItem(recentTab.get());
            view->addSubview(tabs.get());
            auto header = NSMake<CVQView>(NSMakeRect(0, 313, 320, 30));
            header->setAutoresizingMask(NSViewMinYMargin);
            auto tokens = NSMake<CLanguagesTokenField>(NSMakeRect(6, 4, 270, 22));
            header->addSubview(tokens.get());
            // Has the same frame as the token field, so just one of the two may show at a time.
            // The controller hides this one on loading and swaps them with the pages.
            auto headerText = Label(header.get(), NSMakeRect(6, 4, 270, 22), "");
            auto recent = NSMake<NSButton>(NSMakeRect(284, 4, 30, 22));
            recent->setImagePosition(NSImageOnly);
            header->addSubview(recent.get());
            view->addSubview(header.get());
            // Lies over the topmost point of the tabs, which end at 313, and is added after them
            // so that it is drawn on top.
            auto border = NSMake<CVQView>(NSMakeRect(0, 312, 320, 1));
            border->setAutoresizingMask(NSViewMinYMargin);
            view->addSubview(border.get());
            if (chooser) {
                chooser->tokenField = tokens.get();
                tokens->setTarget(chooser);
                tokens->setAction("selectLanguages:");
                chooser->headerView = header.get();
                chooser->headerTextField = headerText.get();
                chooser->borderView = border.get();
                chooser->recentLanguagesButton = recent.get();
                recent->setTarget(chooser);
                recent->setAction("toggleRecentLanguages:");
                chooser->tabView = tabs.get();
                chooser->tableView = table.get();
                // Comes after the other fields are set, since the controller's loading code works
                // on them.
                chooser->setView(view.get());
            }
        });
    }
} registration;

}  // namespace
