// The paper-size chooser and the language choosers without a display: what they write to the
// settings they are bound to.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>
#include <unistd.h>

#include "Cocoa/NSApplication.h"
#include "Cocoa/NSEvent.h"
#include "Cocoa/NSGeometryStrings.h"
#include "Cocoa/NSHelpManager.h"
#include "Cocoa/NSBundle.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSUserDefaults.h"
#include "Cocoa/NSWindow.h"
#include "VQSharedLib/LanguageChoosers.h"
#include "VQSharedLib/PaperSizeChooser.h"

namespace {

// A settings object that keeps its values by key, announces each write and counts them.
class Settings : public NSObject {
public:
    std::map<std::string, NSRef<NSObject>> values;
    std::map<std::string, int> writes;
    NSRef<NSObject> valueForKey(const NSString* key) const override
    {
        auto it = values.find(key->utf8());
        return it == values.end() ? nullptr : it->second;
    }
    void setValueForKey(NSObject* value, const NSString* key) override
    {
        willChangeValueForKey(key);
        values[key->utf8()] = NSRef<NSObject>::retain(value);
        ++writes[key->utf8()];
        didChangeValueForKey(key);
    }
    std::string text(const char* key) const
    {
        auto* value = dynamic_cast<NSString*>(valueForKey(NSStr(key).get()).get());
        return value ? value->utf8() : std::string("(none)");
    }
};

NSRef<Settings> PaperSettings(const char* size, const char* margins)
{
    auto settings = NSMake<Settings>();
    settings->values["size"] = NSStr(size);
    settings->values["margins"] = NSStr(margins);
    return settings;
}

NSRef<CVQPaperSizePopUpButton> BoundPopUp(Settings* settings)
{
    auto popUp = NSMake<CVQPaperSizePopUpButton>(NSMakeRect(0, 0, 200, 24));
    popUp->bindPaperSizeAndMarginsToObject(settings, NSStr("size").get(), NSStr("margins").get());
    return popUp;
}

NSInteger IndexOfTitle(NSPopUpButton* popUp, const char* title)
{
    for (NSInteger i = 0; i < popUp->numberOfItems(); ++i)
        if (popUp->itemTitleAtIndex(i)->utf8() == title)
            return i;
    return -1;
}

std::string SelectedTitle(NSPopUpButton* popUp)
{
    NSString* title = popUp->titleOfSelectedItem();
    return title ? title->utf8() : std::string("(nothing)");
}

// Answers the custom size window as the user would: sets the values, then closes with the code.
void AnswerCustomWindow(CVQPaperSizePopUpButton* popUp, std::function<void(CPaperSettingsWindowController*)> edit, NSInteger code)
{
    NSRef<NSTimer> timer = NSTimer::timerWithTimeInterval(0.01, false, [popUp, edit, code](NSTimer*) {
        CPaperSettingsWindowController* window = popUp->customWindow();
        ASSERT_NE(window, nullptr);
        edit(window);
        window->closeWithReturnCode(code);
    });
    NSRunLoop::mainRunLoop()->addTimer(timer, NSRunLoopCommonModes);
}

}  // namespace

TEST(PaperSizeChooser, BindingSelectsTheStoredSizeAndChoosingAFormatWritesItsSizeAndNormalMargins)
{
    struct Case {
        const char* size;
        const char* selected;
    };
    for (const Case& c : {Case{"{8.27, 11.69}", "A4"}, Case{"{0, 0}", "Automatic"}}) {
        auto settings = PaperSettings(c.size, "exportAutoMargins");
        auto popUp = BoundPopUp(settings.get());
        EXPECT_EQ(SelectedTitle(popUp.get()), c.selected) << c.size;
    }

    // A5 over a custom rectangle: the size string and the normal margins key.
    auto settings = PaperSettings("{8.27, 11.69}", "{{1, 1}, {1, 1}}");
    auto popUp = BoundPopUp(settings.get());
    popUp->chooseItemAtIndex(IndexOfTitle(popUp.get(), "A5"));
    EXPECT_EQ(settings->text("size"), "{5.83, 8.27}");
    EXPECT_EQ(settings->text("margins"), "exportNormalMargins");
    // Automatic resets both.
    popUp->chooseItemAtIndex(IndexOfTitle(popUp.get(), "Automatic"));
    EXPECT_EQ(settings->text("size"), "{0, 0}");
    EXPECT_EQ(settings->text("margins"), "exportAutoMargins");

    // The same size string twice is written back once.
    settings->writes.clear();
    popUp->setPaperSize(NSStr("{5.83, 8.27}").get());
    popUp->setPaperSize(NSStr("{5.83, 8.27}").get());
    EXPECT_EQ(settings->writes["size"], 1);
    EXPECT_EQ(SelectedTitle(popUp.get()), "A5");

    // The fixed items and their tags.
    EXPECT_EQ(popUp->itemAtIndex(0)->tag(), 1);
    EXPECT_EQ(popUp->itemAtIndex(1)->tag(), -1);
    EXPECT_TRUE(popUp->itemAtIndex(2)->isSeparatorItem());
}

TEST(PaperSizeChooser, TheCustomWindowConfirmsOrCancels)
{
    auto settings = PaperSettings("{0, 0}", "exportAutoMargins");
    auto popUp = BoundPopUp(settings.get());
    const NSInteger custom = IndexOfTitle(popUp.get(), "Custom size...");

    // From the automatic size the window starts at A4 with normal margins; 8.27 × 11.69 confirmed
    // selects A4 and normal margins.
    AnswerCustomWindow(popUp.get(), [](CPaperSettingsWindowController* window) {
        EXPECT_DOUBLE_EQ(window->paperSizeWidth, 8.27);
        EXPECT_EQ(window->marginsType(), VQMarginsNormal);
        window->setValueForKey(NSNumber::numberWithDouble(8.27).get(), NSStr("paperSizeWidth").get());
        window->setValueForKey(NSNumber::numberWithDouble(11.69).get(), NSStr("paperSizeHeight").get());
    }, 1);
    popUp->chooseItemAtIndex(custom);
    EXPECT_EQ(SelectedTitle(popUp.get()), "A4");
    EXPECT_EQ(settings->text("size"), "{8.27, 11.69}");
    EXPECT_EQ(settings->text("margins"), "exportNormalMargins");

    // 3 × 3 with 0.4 all round: no named format, the margins entered kept as a rectangle.
    AnswerCustomWindow(popUp.get(), [](CPaperSettingsWindowController* window) {
        window->setValueForKey(NSNumber::numberWithDouble(3).get(), NSStr("paperSizeWidth").get());
        window->setValueForKey(NSNumber::numberWithDouble(3).get(), NSStr("paperSizeHeight").get());
        for (const char* key : {"paperMarginTop", "paperMarginRight", "paperMarginBottom", "paperMarginLeft"})
            window->setValueForKey(NSNumber::numberWithDouble(0.4).get(), NSStr(key).get());
        EXPECT_EQ(window->marginsType(), VQMarginsCustom);
    }, 1);
    popUp->chooseItemAtIndex(custom);
    EXPECT_EQ(settings->text("size"), "{3, 3}");
    EXPECT_EQ(NSStringFromRect(NSRectFromString(NSStr(settings->text("margins")).get()))->utf8(), "{{0.4, 0.4}, {0.4, 0.4}}");
    EXPECT_EQ(popUp->itemIndexForCurrentPaperSizeAndMargins(), -1);

    // Cancelled over a named size: that size is selected and applied again (normal margins).
    popUp->chooseItemAtIndex(IndexOfTitle(popUp.get(), "US Letter"));
    settings->setValueForKey(NSStr("{{1, 1}, {1, 1}}").get(), NSStr("margins").get());
    AnswerCustomWindow(popUp.get(), [](CPaperSettingsWindowController* window) {
        window->setValueForKey(NSNumber::numberWithDouble(5).get(), NSStr("paperSizeWidth").get());
    }, 0);
    popUp->chooseItemAtIndex(custom);
    EXPECT_EQ(SelectedTitle(popUp.get()), "US Letter");
    EXPECT_EQ(settings->text("margins"), "exportNormalMargins");
}

TEST(PaperSizeChooser, MarginsTypesAndUnits)
{
    auto window = NSMake<CPaperSettingsWindowController>();
    window->window();  // loads the window: margins edits now recompute the type
    for (const char* key : {"paperMarginTop", "paperMarginRight", "paperMarginBottom", "paperMarginLeft"})
        window->setValueForKey(NSNumber::numberWithDouble(0.5).get(), NSStr(key).get());
    EXPECT_EQ(window->marginsType(), VQMarginsNarrow);
    window->setValueForKey(NSNumber::numberWithDouble(0.6).get(), NSStr("paperMarginTop").get());
    EXPECT_EQ(window->marginsType(), VQMarginsCustom);
    window->setMarginsType(VQMarginsWide);
    EXPECT_EQ((std::vector<double>{window->paperMarginLeft, window->paperMarginBottom, window->paperMarginRight, window->paperMarginTop}),
              (std::vector<double>{2, 1, 2, 1}));
    window->setNilValueForKey(NSStr("paperMarginLeft").get());
    EXPECT_EQ(window->paperMarginLeft, 0);
    EXPECT_EQ(window->marginsType(), VQMarginsCustom);

    EXPECT_EQ(CMeasurmentUnitsValueTransformer::inchToMm(NSNumber::numberWithDouble(8.27).get())->doubleValue(), 210);
    EXPECT_DOUBLE_EQ(CMeasurmentUnitsValueTransformer::mmToInch(NSNumber::numberWithDouble(209.6).get())->doubleValue(), 210 / 25.4);

    // Millimetres in the fields: 210 typed is stored in inches; 8.27 in shows as 210.
    CMeasurmentUnitsValueTransformer().setTransformTo(0);
    window->unitPopUp->chooseItemAtIndex(window->unitPopUp->indexOfItemWithTag(0));
    window->widthField->setStringValue(NSStr("210").get());
    EXPECT_DOUBLE_EQ(window->paperSizeWidth, 210 / 25.4);
    window->setValueForKey(NSNumber::numberWithDouble(8.27).get(), NSStr("paperSizeWidth").get());
    EXPECT_EQ(window->widthField->stringValue()->utf8(), "210");
    // Inches again: the same value shows in inches.
    window->unitPopUp->chooseItemAtIndex(window->unitPopUp->indexOfItemWithTag(1));
    EXPECT_EQ(window->widthField->stringValue()->utf8(), "8.27");
    // A cleared field counts as 0.
    window->heightField->setStringValue(NSStr("").get());
    EXPECT_EQ(window->paperSizeHeight, 0);
}

TEST(PaperSizeChooser, AnUnboundValueIsNotWritten)
{
    auto popUp = NSMake<CVQPaperSizePopUpButton>(NSMakeRect(0, 0, 200, 24));
    popUp->chooseItemAtIndex(IndexOfTitle(popUp.get(), "A4"));
    EXPECT_EQ(popUp->paperSize()->utf8(), "{8.27, 11.69}");
    EXPECT_EQ(popUp->propagateForBinding(NSStr("paperSize").get()).get(), nullptr);
    auto settings = PaperSettings("{0, 0}", "exportAutoMargins");
    popUp->bindPaperSizeAndMarginsToObject(settings.get(), NSStr("size").get(), NSStr("margins").get());
    popUp->unbindPaperSizeAndMarginsWithPaperSizeKey(NSStr("size").get(), NSStr("margins").get());
    popUp->chooseItemAtIndex(IndexOfTitle(popUp.get(), "A3"));
    EXPECT_EQ(settings->text("size"), "{0, 0}");
}

// --- languages ------------------------------------------------------------------------------------

namespace {

NSRef<CRecognitionLanguage> Language(const char* identifier, const char* name)
{
    return CRecognitionLanguage::initWithIdentifier(NSStr(identifier).get(), NSStr(name).get(), true);
}

// Two groups: English, German, French, Spanish, Italian, Polish, Portuguese; Russian, Bulgarian.
NSRef<NSArray> Groups()
{
    auto western = CRecognitionLanguageGroup::initWithIdentifier(NSStr("western").get(), NSStr("Western").get());
    for (auto [id, name] : {std::pair{"English", "English"}, {"German", "German"}, {"French", "French"}, {"Spanish", "Spanish"},
                            {"Italian", "Italian"}, {"Polish", "Polish"}, {"Portuguese", "Portuguese"}})
        western->languages()->addObject(Language(id, name).get());
    auto cyrillic = CRecognitionLanguageGroup::initWithIdentifier(NSStr("cyrillic").get(), NSStr("Cyrillic").get());
    for (auto [id, name] : {std::pair{"Russian", "Russian"}, {"Bulgarian", "Bulgarian"}})
        cyrillic->languages()->addObject(Language(id, name).get());
    auto groups = NSMutableArray::array();
    groups->addObject(western.get());
    groups->addObject(cyrillic.get());
    return groups;
}

template <class Chooser = CLanguagesPreferencesViewController>
NSRef<Chooser> MakeChooser(Settings* settings)
{
    auto chooser = NSMake<Chooser>();
    chooser->initWithLanguageGroups(Groups().get(), settings);
    return chooser;
}

std::vector<std::string> Names(NSArray* languages)
{
    std::vector<std::string> names;
    for (NSUInteger i = 0; languages && i < languages->count(); ++i)
        names.push_back(static_cast<CRecognitionLanguage*>(languages->objectAtIndex(i))->localizedName()->utf8());
    return names;
}

void StoreRecentSets(std::vector<const char*> sets)
{
    auto array = NSMutableArray::array();
    for (const char* set : sets)
        array->addObject(NSStr(set).get());
    NSUserDefaults::standardUserDefaults()->setObject(array.get(), NSStr(RecentLanguagesSetsKey).get());
}

std::vector<std::string> StoredRecentSets()
{
    std::vector<std::string> sets;
    NSRef<NSArray> stored = NSUserDefaults::standardUserDefaults()->arrayForKey(NSStr(RecentLanguagesSetsKey).get());
    for (NSUInteger i = 0; stored && i < stored->count(); ++i)
        sets.push_back(static_cast<NSString*>(stored->objectAtIndex(i))->utf8());
    return sets;
}

void Drain()
{
    NSRunLoop::mainRunLoop()->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(0.05));
}

}  // namespace

TEST(LanguageChoosers, TheSettingsStringIsReadAndUnknownIdentifiersAreDropped)
{
    StoreRecentSets({});
    auto settings = NSMake<Settings>();
    settings->values["preferencesRecognitionLanguages"] = NSStr("German,Russian,Klingon");
    auto pane = MakeChooser(settings.get());
    EXPECT_EQ(Names(pane->selectedLanguages()), (std::vector<std::string>{"German", "Russian"}));
    EXPECT_EQ(settings->writes["preferencesRecognitionLanguages"], 0);
    // Creating the pane remembered the set.
    EXPECT_EQ(StoredRecentSets(), (std::vector<std::string>{"German,Russian"}));
    EXPECT_EQ(pane->title()->utf8(), "Languages");
}

TEST(LanguageChoosers, WarningsForTooManyAndTooFew)
{
    auto settings = NSMake<Settings>();
    settings->values["preferencesRecognitionLanguages"] = NSStr("English,German,French,Spanish,Italian,Polish");
    auto pane = MakeChooser(settings.get());
    pane->view();
    EXPECT_FALSE(pane->warningView->isHidden());
    EXPECT_EQ(pane->warningTextField->stringValue()->utf8(), "Selecting more than 5 languages makes recognition slow.");
    pane->deselectLanguage(pane->languageWithIdentifier("Polish"));
    EXPECT_TRUE(pane->warningView->isHidden());
    EXPECT_EQ(settings->text("preferencesRecognitionLanguages"), "English,German,French,Spanish,Italian");
    pane->clearSelectedLanguages(nullptr);
    EXPECT_TRUE(Names(pane->selectedLanguages()).empty());
    EXPECT_FALSE(pane->warningView->isHidden());
    EXPECT_EQ(pane->warningTextField->stringValue()->utf8(), "At least one language must be selected.");
}

TEST(LanguageChoosers, RecentSetsAreOrderInsensitiveAndAnEmptiedChoiceFallsBack)
{
    StoreRecentSets({"English,German", "French"});
    auto settings = NSMake<Settings>();
    auto pane = MakeChooser(settings.get());
    pane->addRecentLanguageSet({"German", "English"});
    EXPECT_EQ(StoredRecentSets(), (std::vector<std::string>{"German,English", "French"}));
    NSRef<NSArray> sets = pane->recentLanguagesSets();
    ASSERT_EQ(sets->count(), 2u);
    EXPECT_EQ(Names(static_cast<NSArray*>(sets->objectAtIndex(0))), (std::vector<std::string>{"German", "English"}));
    pane->addRecentLanguageSet({});
    EXPECT_EQ(StoredRecentSets().size(), 2u);

    settings->setValueForKey(NSStr("Spanish,Italian").get(), NSStr("preferencesRecognitionLanguages").get());
    pane->reloadData();
    pane->clearSelectedLanguages(nullptr);
    pane->resetToDefaultIfNeededAndSaveRecentLanguagesSet();
    EXPECT_EQ(Names(pane->selectedLanguages()), (std::vector<std::string>{"Spanish", "Italian"}));
    EXPECT_EQ(StoredRecentSets().front(), "Spanish,Italian");
}

TEST(LanguageChoosers, TokensCheckBoxesAndCompletions)
{
    auto settings = NSMake<Settings>();
    settings->values["preferencesRecognitionLanguages"] = NSStr("English");
    auto pane = MakeChooser(settings.get());
    pane->view();
    Drain();
    EXPECT_EQ(pane->tokenField->stringValue()->utf8(), "English");
    EXPECT_EQ(pane->tokenField->caretLocation(), 7u);

    // A typed language name becomes a token; a name that is no language does not.
    pane->tokenField->setStringValue(NSStr("English, Bulgarian, Elvish").get());
    EXPECT_EQ(Names(pane->selectedLanguages()), (std::vector<std::string>{"English", "Bulgarian"}));
    EXPECT_EQ(settings->text("preferencesRecognitionLanguages"), "English,Bulgarian");
    pane->selectLanguages(pane->tokenField);
    EXPECT_EQ(pane->tokenField->stringValue()->utf8(), "English, Bulgarian");
    // Deleting a token removes the language.
    pane->tokenField->setStringValue(NSStr("Bulgarian").get());
    EXPECT_EQ(settings->text("preferencesRecognitionLanguages"), "Bulgarian");

    // Completions: names beginning with the text (sorted), then names containing it, never a chosen one.
    EXPECT_EQ(pane->completionsForSubstring(NSStr("p").get()), (std::vector<std::string>{"Polish", "Portuguese", "Spanish"}));
    EXPECT_EQ(pane->completionsForSubstring(NSStr("GAR").get()), (std::vector<std::string>{}));
    EXPECT_EQ(pane->completionsForSubstring(NSStr("r").get()),
              (std::vector<std::string>{"Russian", "German", "French", "Portuguese"}));

    // The check box of a language row: on adds, on again only stores again.
    Drain();
    NSOutlineView* outline = pane->outlineView;
    const NSInteger row = outline->rowForItem(pane->languageWithIdentifier("German"));
    ASSERT_GE(row, 0);
    const auto& cells = outline->rowViewAtRow(row)->subviews();
    auto* box = cells.empty() ? nullptr : dynamic_cast<NSButton*>(cells.front().get());
    ASSERT_NE(box, nullptr);
    box->performClick(nullptr);
    EXPECT_EQ(settings->text("preferencesRecognitionLanguages"), "Bulgarian,German");
    const int writes = settings->writes["preferencesRecognitionLanguages"];
    box->setState(NSOnState);
    pane->languageSelectionChanged(box);
    EXPECT_EQ(settings->text("preferencesRecognitionLanguages"), "Bulgarian,German");
    EXPECT_EQ(settings->writes["preferencesRecognitionLanguages"], writes + 1);
}

TEST(LanguageChoosers, ThePopoverGrowsDownwardsForTheWarningAndAppliesRecentSets)
{
    StoreRecentSets({"Russian", "English,German"});
    auto settings = NSMake<Settings>();
    settings->values["preferencesRecognitionLanguages"] = NSStr("English,German,French,Spanish,Italian");
    auto chooser = MakeChooser<CLanguagesPopoverViewController>(settings.get());
    auto window = NSMake<NSWindow>(NSMakeRect(100, 100, 400, 300), NSTitledWindowMask, NSBackingStoreBuffered, false);
    auto button = NSMake<NSButton>(NSMakeRect(10, 10, 200, 24));
    window->contentView()->addSubview(button.get());
    auto popover = NSMake<NSPopover>();
    popover->setContentViewController(chooser.get());
    chooser->popover = popover.get();
    popover->showRelativeToRect(button->bounds(), button.get(), NSMaxYEdge);
    chooser->reloadData();
    ASSERT_TRUE(popover->isShown());
    NSWindow* shown = popover->window();
    EXPECT_TRUE(chooser->warningView->isHidden());
    EXPECT_EQ(chooser->windowHeightWithoutWarning(), 316);
    const NSRect before = shown->frame();

    chooser->selectLanguage(chooser->languageWithIdentifier("Polish"));
    const NSRect after = shown->frame();
    EXPECT_FALSE(chooser->warningView->isHidden());
    EXPECT_EQ(after.size.height - before.size.height, chooser->warningView->frame().size.height);
    EXPECT_EQ(after.origin.y + after.size.height, before.origin.y + before.size.height);

    // The recent sets: the second tab, a double click applies the set and closes the pop-over.
    chooser->toggleRecentLanguages(nullptr);
    EXPECT_TRUE(chooser->tokenField->isHidden());
    EXPECT_EQ(chooser->tableView->numberOfRows(), 3);  // the set chosen first, then the two stored
    chooser->tableView->selectRow(2);
    chooser->selectRecentLanguageSetAndClosePopover(chooser->tableView);
    EXPECT_EQ(settings->text("preferencesRecognitionLanguages"), "English,German");
    EXPECT_FALSE(popover->isShown());
    chooser->toggleRecentLanguages(nullptr);
    EXPECT_FALSE(chooser->tokenField->isHidden());

    // The same with the mouse's events: a click on the second row selects it, a second click applies it.
    popover->showRelativeToRect(button->bounds(), button.get(), NSMaxYEdge);
    ASSERT_TRUE(popover->isShown());
    chooser->toggleRecentLanguages(nullptr);
    // Kept for the events that follow the double click, which closes the pop-over and lets its window go.
    const NSRef<NSWindow> panel = NSRef<NSWindow>::retain(popover->window());
    const NSRect second = chooser->tableView->rectOfRow(1);
    const NSPoint at = chooser->tableView->convertPointToView(NSMakePoint(150, CGRectGetMidY(second)), nullptr);
    ASSERT_EQ(panel->contentView()->hitTest(at) ? 1 : 0, 1);
    // The double click closes the pop-over and its window goes: the events name the window by its number.
    const NSInteger panelNumber = panel->windowNumber();
    for (NSInteger clicks : {1, 2}) {
        NSApp->sendEvent(NSEvent::mouseEventWithType(NSLeftMouseDown, at, 0, -1, panelNumber, nullptr, 0, clicks, 1));
        NSApp->sendEvent(NSEvent::mouseEventWithType(NSLeftMouseUp, at, 0, -1, panelNumber, nullptr, 0, clicks, 1));
        if (clicks == 1) {
            EXPECT_EQ(1, chooser->tableView->selectedRow()) << panel->contentView()->hitTest(at)->className();
        }
    }
    EXPECT_EQ(settings->text("preferencesRecognitionLanguages"), "Russian");
    EXPECT_FALSE(popover->isShown());
    chooser->toggleRecentLanguages(nullptr);

    // Entering the token field puts the caret after the last token.
    popover->showRelativeToRect(button->bounds(), button.get(), NSMaxYEdge);
    ASSERT_TRUE(popover->isShown());
    chooser->tokenField->textEdited(NSStr("English, German, Russian").get());
    EXPECT_LT(chooser->tokenField->caretLocation(), chooser->tokenField->stringValue()->length());
    popover->window()->makeFirstResponder(chooser->tokenField);
    EXPECT_EQ(chooser->tokenField->caretLocation(), chooser->tokenField->stringValue()->length());
}

// The pane's help button opens the program's help book at the languages page: the desktop's
// opener (a stand-in first on PATH, which records its arguments) gets the page's file URL with the
// anchor "DocumentLanguages", and that page carries the anchor.
TEST(LanguageChoosers, TheContextHelpOpensTheLanguagesPageOfTheHelpBook)
{
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / ("help-opener-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path record = folder / "opened.txt";
    {
        std::ofstream opener(folder / "xdg-open");
        opener << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << (folder / "opening").string() << "\"\nmv \""
               << (folder / "opening").string() << "\" \"" << record.string() << "\"\n";
    }
    std::filesystem::permissions(folder / "xdg-open", std::filesystem::perms::owner_all);
    const std::string path = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", (folder.string() + ":" + path).c_str(), 1);

    auto settings = NSMake<Settings>();
    settings->values["preferencesRecognitionLanguages"] = NSStr("English");
    auto pane = MakeChooser(settings.get());
    NSButton* help = nullptr;
    for (const NSRef<NSView>& view : pane->view()->subviews())
        if (auto* button = dynamic_cast<NSButton*>(view.get()); button && sel_isEqual(button->action(), "showContextHelp:"))
            help = button;
    ASSERT_NE(help, nullptr) << "the pane has no help button";
    EXPECT_EQ(help->target(), pane.get());
    help->performClick(nullptr);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    setenv("PATH", path.c_str(), 1);
    std::ifstream in(record);
    std::vector<std::string> arguments;
    for (std::string line; std::getline(in, line);)
        arguments.push_back(line);
    const std::string page = NSBundle::mainBundle()->resourcePath()->utf8() + "/Help/PelmarkHelp/languages.html";
    EXPECT_EQ(arguments, (std::vector<std::string>{NSURL::fileURLWithPath(NSStr(page))->absoluteString()->utf8() + "#DocumentLanguages"}));
    std::ifstream shown(page);
    const std::string text((std::istreambuf_iterator<char>(shown)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("id=\"DocumentLanguages\""), std::string::npos);
    std::filesystem::remove_all(folder);
}

// Which page of a book an anchor opens; names that could leave the book or change the URL open none.
TEST(LanguageChoosers, HelpAnchorsAndBooks)
{
    const std::string book = NSBundle::mainBundle()->resourcePath()->utf8() + "/Help/PelmarkHelp/";
    const struct {
        const char* anchor;
        const char* book;
        std::string page;  // empty: none
    } cases[] = {
        {"DocumentLanguages", "PelmarkHelp", "languages.html#DocumentLanguages"},
        {"", "PelmarkHelp", "index.html"},
        {"CorrectAreas", "PelmarkHelp", "correct.html#CorrectAreas"},
        {"NoSuchAnchor", "PelmarkHelp", ""},
        {"DocumentLanguages", "NoSuchBook", ""},
        {"DocumentLanguages", "../Help/PelmarkHelp", ""},
        {"DocumentLanguages\" onload=\"x", "PelmarkHelp", ""},
        {"a b", "PelmarkHelp", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.anchor) + " in " + c.book);
        NSRef<NSURL> url = NSHelpManager::sharedHelpManager()->URLForAnchor(NSStr(c.anchor), NSStr(c.book));
        if (c.page.empty()) {
            EXPECT_EQ(url, nullptr);
            continue;
        }
        ASSERT_NE(url, nullptr);
        const std::string file = c.page.substr(0, c.page.find('#'));
        const std::string fragment = c.page.find('#') == std::string::npos ? "" : c.page.substr(c.page.find('#'));
        EXPECT_EQ(url->absoluteString()->utf8(), NSURL::fileURLWithPath(NSStr(book + file))->absoluteString()->utf8() + fragment);
    }
    EXPECT_FALSE(NSHelpManager::sharedHelpManager()->openHelpAnchor(NSStr("NoSuchAnchor"), NSStr("PelmarkHelp")));
}
