// The interfaces of the framework's panels: the output panel and the language panel.
#include "ActionKit/AVQExportViews.h"
#include "Cocoa/NSViewController.h"

namespace {

NSRef<NSButton> CheckBox(NSView* parent, NSRect frame, const char* title)
{
    auto box = NSMake<NSButton>(frame);
    box->setButtonType(NSSwitchButton);
    box->setTitle(NSStr(title).get());
    parent->addSubview(box.get());
    return box;
}

NSRef<NSTextField> Label(NSView* parent, NSRect frame, const char* text)
{
    auto label = NSMake<NSTextField>(frame);
    label->setEditable(false);
    label->setStringValue(NSStr(text).get());
    parent->addSubview(label.get());
    return label;
}

// The constructor of the one static object registers both builders during static initialization,
// so they are known before a controller asks for its interface by name. Each builder runs later,
// with the owner it is given.
struct Registration {
    Registration()
    {
        NSRegisterNib(NSStr("OpenSaveViewController").get(), [](NSObject* owner) {
            // The cast gives null for an owner of another class. The panel is then still built,
            // but no outlet is set and no view is handed over.
            auto* controller = dynamic_cast<AVQOpenSaveViewController*>(owner);
            // The rows start at 50, 28 and 6, and the tallest ends at 50 + 22 = 72, inside the
            // height of 76. Fields start at 104 and end at 484, which leaves 16 at the right edge.
            auto panel = NSMake<ActionSubview>(NSRect{{0, 0}, {500, 76}});
            Label(panel.get(), NSRect{{10, 50}, {90, 20}}, "File name:");
            auto name = NSMake<NSTextField>(NSRect{{104, 50}, {380, 22}});
            panel->addSubview(name.get());
            auto replace = CheckBox(panel.get(), NSRect{{104, 28}, {380, 18}}, "Replace existing files");
            auto merge = CheckBox(panel.get(), NSRect{{104, 6}, {380, 18}}, "Merge all files into one");
            if (controller) {
                controller->outputFileNameTextField = name.get();
                controller->replaceExistingFileCheckBox = replace.get();
                controller->mergeAllFilesCheckBox = merge.get();
                // The view is handed over last, when the outlets the controller works with are
                // already filled.
                controller->setView(panel.get());
            }
        });
        NSRegisterNib(NSStr("LanguageSelectorViewController").get(), [](NSObject* owner) {
            auto* controller = dynamic_cast<AVQLanguageSelectorViewController*>(owner);
            auto panel = NSMake<ActionSubview>(NSRect{{0, 0}, {500, 34}});
            Label(panel.get(), NSRect{{10, 8}, {90, 20}}, "Languages:");
            auto button = NSMake<NSButton>(NSRect{{104, 6}, {380, 24}});
            // The list arrow stands right of the chosen languages.
            button->setImagePosition(NSImageRight);
            panel->addSubview(button.get());
            if (controller) {
                controller->languagesButton = button.get();
                // The button sends its action by name to the controller, so the name must match a
                // method the controller answers to. Without a controller the button has no target.
                button->setTarget(controller);
                button->setAction("showLanguagesPopup:");
                controller->setView(panel.get());
            }
        });
    }
} registration;

}  // namespace
