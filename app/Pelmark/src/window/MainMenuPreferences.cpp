// The preferences window of the menus: the recognition languages pane over the document settings,
// and the document settings the export commands read (the save format and the file mode).
#include "MainMenu.h"
#include "MainWindow.h"

#include <map>
#include <string>

#include "Cocoa/NSApplication.h"
#include "Cocoa/NSControl.h"
#include "Cocoa/NSKeyValueObserving.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSScreen.h"
#include "Cocoa/NSWindow.h"
#include "VQAppCore/DocumentSettings.h"
#include "VQAppCore/ExportInfo.h"
#include "VQAppCore/LanguageDescriptions.h"
#include "VQSharedLib/LanguageChoosers.h"
#include "VQSharedLib/RecognitionLanguage.h"
#include "VQSharedLib/SharedNames.h"

namespace PelmarkApp {

namespace {

// The document settings as key-value coding sees them: the languages pane reads and observes
// "preferencesRecognitionLanguages" here; a write goes through the settings (and the engine's
// options) and is announced.
class CDocumentSettingsValues : public NSObject {
public:
    // The languages key is answered from the settings' own language accessor, wrapped as an
    // NSString; any other key is passed on to the settings' key lookup unchanged.
    NSRef<NSObject> valueForKey(const NSString* key) const override
    {
        VQDocumentSettings* settings = VQDocumentSettings::instance();
        if (isLanguages(key))
            return NSString::stringWithUnicodeString(settings->recognitionLanguges());
        return settings->valueForKey(key->unicodeString());
    }
    void setValueForKey(NSObject* value, const NSString* key) override
    {
        // The announcement brackets the write in both branches: observers are told with this same
        // key before the setting changes and again after it. A write made directly on
        // VQDocumentSettings does not pass through this pair.
        willChangeValueForKey(key);
        VQDocumentSettings* settings = VQDocumentSettings::instance();
        if (isLanguages(key)) {
            auto* list = dynamic_cast<NSString*>(value);
            // A value that is not an NSString, null included, is written as a default-constructed
            // string instead of being refused.
            settings->setRecognitionLanguges(list ? list->unicodeString() : PObj::CUnicodeString());
        } else {
            settings->setValueForKey(value, key->unicodeString());
        }
        didChangeValueForKey(key);
    }

private:
    static bool isLanguages(const NSString* key)
    {
        // Keys are compared by their text, so a different NSString object with the same characters
        // matches too.
        return key && key->unicodeString() == PObj::CUnicodeString(PreferencesRecognitionLanguages);
    }
};

// The recognition languages of the engine's database, grouped as its categories.
NSRef<NSArray> languageGroups()
{
    // Types 0 and 1 share one title and so end up in one group. A type missing from this table,
    // such as 7, falls back to "Languages" as well.
    static const std::map<int, const char*> names = {{0, "Languages"},        {1, "Languages"},
                                                     {2, "Artificial Languages"}, {3, "Formal Languages"},
                                                     {4, "User Languages"},   {5, "Data Types"}};
    // The map finds a group by its title, while the array keeps the order in which groups were
    // first met. Entries of types 5, 0 and 1, in that order, give two groups: "Data Types", then
    // "Languages" with two members.
    std::map<std::string, NSRef<CRecognitionLanguageGroup>> groups;
    NSRef<NSMutableArray> ordered = NSMutableArray::array();
    NSDictionary* database = CLanguageDatabaseProviderInit::GetLanguageDictionary();
    // Without a database the caller gets an empty array, not null.
    if (!database)
        return ordered;
    for (const NSDictionary::Entry& entry : *database) {
        auto* language = dynamic_cast<CLanguageDescription*>(entry.object.get());
        if (!language)
            continue;
        const auto name = names.find(language->type());
        const std::string group = name != names.end() ? name->second : "Languages";
        // This must stay a reference: looking up a new title inserts an empty holder, and the
        // assignment below has to fill that slot in the map, or every language would start a group
        // of its own.
        NSRef<CRecognitionLanguageGroup>& holder = groups[group];
        if (!holder) {
            holder = CRecognitionLanguageGroup::initWithIdentifier(NSStr(group).get(), NSStr(group).get());
            ordered->addObject(holder.get());
        }
        holder->languages()->addObject(CRecognitionLanguage::initWithIdentifier(language->internalName(),
                                                                               language->localizedName(),
                                                                               language->isDictionarySupport())
                                           .get());
    }
    return ordered;
}

// Writes a pop-up's chosen tag into the document settings' key.
class CSettingsPopUpTarget : public NSObject {
public:
    // Has to name the same selector that answerSelector handles below.
    bool answersSelector(SEL selector) const override
    {
        return sel_isEqual(selector, "chosen:") || NSObject::answersSelector(selector);
    }

protected:
    NSRef<NSObject> answerSelector(SEL selector, NSObject* argument) override
    {
        if (!sel_isEqual(selector, "chosen:"))
            return NSObject::answerSelector(selector, argument);
        // The sender brings everything needed: the selected item's tag is the value and its
        // represented object is the settings key, so one target serves both pop-ups. Choosing "One
        // file a page" writes 1 under "exportSaveOption". With another kind of sender, no
        // selection or no key text, nothing is written.
        auto* popUp = dynamic_cast<NSPopUpButton*>(argument);
        NSMenuItem* chosen = popUp ? popUp->selectedItem() : nullptr;
        if (auto* key = chosen ? dynamic_cast<NSString*>(chosen->representedObject()) : nullptr)
            VQDocumentSettings::instance()->setValueForKey(NSNumber::numberWithInt(static_cast<int>(chosen->tag())).get(),
                                                           key->unicodeString());
        return nullptr;
    }
};

// What the window needs for as long as it exists. Cocoa controls do not own their target, so the
// reference held here is what keeps popUps alive for both drop-downs. A non-null window marks the
// whole set as built.
struct CPreferences {
    NSRef<NSWindow> window;
    NSRef<CDocumentSettingsValues> values;
    NSRef<CLanguagesPreferencesViewController> languages;
    NSRef<CSettingsPopUpTarget> popUps;
    NSRef<NSPopUpButton> format, mode;
};
CPreferences preferences;

// Builds a drop-down whose items each carry a value (tag) and the shared settings key (represented
// object), as CSettingsPopUpTarget expects. Call it only after preferences.popUps is made, since
// it takes its target from there.
NSRef<NSPopUpButton> settingsPopUp(NSRect frame, const wchar_t* key,
                                   const std::vector<std::pair<int, PObj::CUnicodeString>>& choices)
{
    NSRef<NSPopUpButton> popUp = NSMake<NSPopUpButton>(frame, false);
    NSRef<NSString> keyText = NSString::stringWithUnicodeString(PObj::CUnicodeString(key));
    for (const auto& [tag, title] : choices) {
        popUp->addItemWithTitle(NSString::stringWithUnicodeString(title).get());
        popUp->lastItem()->setTag(tag);
        popUp->lastItem()->setRepresentedObject(keyText.get());
    }
    // The stored number is matched against tags, not positions; for the save format the tags are
    // command ids, so the two differ.
    popUp->selectItemWithTag(VQDocumentSettings::instance()->intValueForKey(PObj::CUnicodeString(key)));
    popUp->setTarget(preferences.popUps.get());
    popUp->setAction("chosen:");
    return popUp;
}

}  // namespace

NSWindow* ShowPreferencesWindow()
{
    // Later calls only bring the existing window forward; the drop-downs are not filled or
    // selected again from the settings.
    if (preferences.window) {
        preferences.window->makeKeyAndOrderFront();
        return preferences.window.get();
    }
    // The top 90 points hold the settings, the rest the languages pane: 520 - 90 leaves 430, and
    // the lower drop-down starts at 520 - 76 = 444, just above it.
    const double width = 560, height = 520, settingsHeight = 90;
    preferences.window = NSMake<NSPanel>(NSMakeRect(200, 200, width, height), NSTitledWindowMask | NSClosableWindowMask,
                                          NSBackingStoreBuffered, false);
    preferences.window->setTitle(NSStr("Preferences"));
    NSRef<NSView> content = NSMake<NSView>(NSMakeRect(0, 0, width, height));
    preferences.window->setContentView(content.get());
    preferences.values = NSMake<CDocumentSettingsValues>();
    // Made before the drop-downs below, which would otherwise get a null target.
    preferences.popUps = NSMake<CSettingsPopUpTarget>();

    // The document settings the export commands take: the save format and one file or a file a page.
    std::vector<std::pair<int, PObj::CUnicodeString>> formats;
    PObj::CArray<ExportInfo::CExportItem> commands;
    ExportInfo::GetCommandsInfo(ExportInfo::EO_SaveAs, commands);
    // The tag is the export command's id, not an engine format; the main window's saveAs stores
    // the same kind of number under ExportFormat.
    for (int i = 0; i < commands.Size(); i++)
        formats.emplace_back(commands[i].Command, commands[i].Text);
    // Each drop-down after its label.
    constexpr double labelWidth = 110;
    preferences.format = settingsPopUp(NSMakeRect(20 + labelWidth, height - 40, 320, 26), ExportFormat, formats);
    preferences.mode = settingsPopUp(NSMakeRect(20 + labelWidth, height - 76, 320, 26), L"exportSaveOption",
                                     {{0, L"One file for all pages"}, {1, L"One file a page"}});
    // Each label sits 2 points higher than its drop-down's lower edge (482 against 480) and ends 8
    // points before it.
    for (const auto& [label, top] : {std::pair{"Save format:", height - 38}, std::pair{"Pages:", height - 74}}) {
        NSRef<NSTextField> text = NSMake<NSTextField>(NSMakeRect(20, top, labelWidth - 8, 22));
        text->setStringValue(NSStr(label).get());
        text->setEditable(false);
        content->addSubview(text.get());
    }
    content->addSubview(preferences.format.get());
    content->addSubview(preferences.mode.get());

    // The recognition languages pane below them.
    preferences.languages = NSMake<CLanguagesPreferencesViewController>();
    preferences.languages->initWithLanguageGroups(languageGroups().get(), preferences.values.get());
    // If the controller has no view, the window still opens with the document settings alone.
    if (NSView* pane = preferences.languages->view()) {
        pane->setFrame(NSMakeRect(0, 0, width, height - settingsHeight));
        content->addSubview(pane);
    }
    // Over the middle of the main window (of the screen without one), whole on the screen.
    NSRect frame = preferences.window->frame();
    // Asked before this window is shown, so the main window found here is another one.
    const NSRect over = NSApp->mainWindow() ? NSApp->mainWindow()->frame() : NSScreen::mainScreen()->visibleFrame();
    // Half the difference in size is added to the origin: a 560-wide frame over a 1200-wide window
    // at x 80 starts at 80 + 320 = 400. Over a smaller window the difference is negative and the
    // frame overhangs it evenly.
    frame.origin = NSMakePoint(over.origin.x + (over.size.width - frame.size.width) / 2,
                               over.origin.y + (over.size.height - frame.size.height) / 2);
    // Centring can push the frame past the screen's edge when the main window is near one;
    // FrameOnScreen shrinks it if needed and moves it back inside.
    preferences.window->setFrame(PelmarkHost::FrameOnScreen(frame), false);
    preferences.window->makeKeyAndOrderFront();
    return preferences.window.get();
}

}  // namespace PelmarkApp
