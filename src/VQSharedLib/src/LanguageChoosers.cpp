/*
 * Lets the user choose recognition languages by check boxes in an outline, by names in a token
 * field and, in the pop-over, from a list of recent sets. The shared state is the selection: the
 * controls replace it, and it is written to a settings object as identifiers joined by commas. The
 * controller also observes that setting, so a change made elsewhere is read back into the
 * selection and the controls. Recent sets are kept in the user defaults. initWithLanguageGroups()
 * comes first, since it fills the lookup tables by which names and identifiers become languages.
 */
#include "VQSharedLib/LanguageChoosers.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

#include "Cocoa/Dispatch.h"
#include "Cocoa/NSKeyValueObserving.h"
#include "Cocoa/NSFont.h"
#include "Cocoa/NSHelpManager.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSStringDrawing.h"
#include "Cocoa/NSUserDefaults.h"
#include "Cocoa/NSWindow.h"
#include "PObj/Strings.h"
#include "VQSharedLib/InterfaceStrings.h"
#include "VQSharedLib/SdefXml.h"
#include "VQSharedLib/SharedNames.h"
#include "VQUIKit/VQAppearance.h"
#include "VQUIKit/VQView.h"

NS_IMPLEMENT_CLASS(CTableRowView, NSTableRowView)
NS_IMPLEMENT_CLASS(CLanguagesTokenField, NSTokenField)
NS_IMPLEMENT_CLASS(CLanguagesPreferencesViewController, CVQViewController)
NS_IMPLEMENT_CLASS(CLanguagesPopoverViewController, CLanguagesPreferencesViewController)

const char* const RecentLanguagesSetsKey = "com.zarvo.recent-recognition-languages";

namespace {

// The recent-sets button's picture: a drawing of the library's own resources.
NSRef<NSImage> HistoryImage(const char* name)
{
    return NSImage_VQUIKit::imageNamed(NSStr(name).get(), VQSharedLibBundle());
}

// Observing, reading and writing the setting go through this one key, so that they cannot drift
// apart.
NSRef<NSString> SelectionKey()
{
    return NSString::stringWithUnicodeString(PObj::CUnicodeString(PreferencesRecognitionLanguages));
}

// Empty text gives no parts, but empty parts inside a text are kept: "en,,de" gives "en", "" and
// "de". For "en,de" the first comma is at 2, so "en" is cut and the search goes on from 3, where
// no comma is left and the rest, "de", ends the loop.
std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> parts;
    if (text.empty())
        return parts;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return parts;
}

// The separator goes in once there is text before it, so {"en", "de"} with "," gives "en,de" and a
// single part comes back unchanged.
std::string Join(const std::vector<std::string>& parts, const char* separator)
{
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : separator) + part;
    return text;
}

// Works byte by byte. The unsigned char matters, since std::tolower() is undefined for negative
// values, which the bytes of UTF-8 letters can be where char is signed. In the C locale only A to
// Z change.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Callers edit the copy and pass it to replaceSelection(), so the current selection stays
// untouched until its observers have been told that it will change.
NSRef<NSMutableArray> MutableCopy(const NSArray* array)
{
    auto copy = NSMutableArray::array();
    copy->addObjectsFromArray(array);
    return copy;
}

// Makes sets comparable whatever order they were chosen in: {"fr", "en"} and {"en", "fr"} both
// become "en,fr". The argument is taken by value, so the caller's order survives the sort.
std::string ComparisonForm(std::vector<std::string> identifiers)
{
    std::sort(identifiers.begin(), identifiers.end());
    return Join(identifiers, ",");
}

// The small system font as drawing attributes.
NSRef<NSDictionary> SmallFont()
{
    auto attributes = NSMutableDictionary::dictionary();
    attributes->setObject(NSFont::systemFontOfSize(11).get(), NSFontAttributeName);
    return attributes;
}

// The format must take exactly one long. A null format falls back to the bare number, and a result
// of more than 255 bytes is cut to fit the buffer.
NSRef<NSString> Formatted(const NSString* format, long number)
{
    char text[256];
    std::snprintf(text, sizeof text, format ? format->UTF8String() : "%ld", number);
    return NSStr(text);
}

}  // namespace

// --- rows -----------------------------------------------------------------------------------------

CTableRowView::CTableRowView() : appearance(NSMake<CVQAppearance>())
{
    auto top = NSColorWithCalibratedRGB(245 / 255.0, 247 / 255.0, 251 / 255.0, 0.9);
    auto bottom = NSColorWithCalibratedRGB(230 / 255.0, 235 / 255.0, 243 / 255.0, 0.9);
    appearance->setBackgroundGradient(NSGradient::gradientWithStartingColor(top.get(), bottom.get()).get(), 90);
    appearance->setNoise(0.01);
    appearance->setBorderWidthTop(1);
    appearance->setBorderColorTop(NSColorWithCalibratedRGB(189 / 255.0, 192 / 255.0, 199 / 255.0, 1).get());
    appearance->setView(this);
}

// The appearance set up in the constructor is used for group rows only; other rows keep the
// standard background.
void CTableRowView::drawBackgroundInRect(NSRect dirtyRect)
{
    if (isGroupRowStyle())
        appearance->drawWithFrame(bounds(), dirtyRect);
    else
        NSTableRowView::drawBackgroundInRect(dirtyRect);
}

// Without emphasis the row gets a flat grey, made as a gradient between two equal colours. With
// emphasis a darker gradient fills the row and a lighter one covers all but one point at the top
// and bottom, which leaves a thin edge: in a row 22 points high the inner part is 20.
void CTableRowView::drawSelectionInRect(NSRect)
{
    if (!isEmphasized()) {
        auto grey = NSColorWithCalibratedWhite(193 / 255.0, 1);
        NSGradient::gradientWithStartingColor(grey.get(), grey.get())->drawInRect(bounds(), 90);
        return;
    }
    NSGradient::gradientWithStartingColor(NSColorWithCalibratedRGB(0.36, 0.55, 0.86, 1).get(),
                                          NSColorWithCalibratedRGB(0.17, 0.37, 0.76, 1).get())
        ->drawInRect(bounds(), 90);
    NSRect inner = bounds();
    inner.origin.y += 1;
    inner.size.height -= 2;
    NSGradient::gradientWithStartingColor(NSColorWithCalibratedRGB(0.43, 0.62, 0.91, 1).get(),
                                          NSColorWithCalibratedRGB(0.22, 0.44, 0.82, 1).get())
        ->drawInRect(inner, 90);
}

void CTableRowView::drawRect(NSRect dirtyRect)
{
    // The base class draws first, so that the title lands on top of the background and the
    // selection. Only rows of the recent sets have a title; outline rows show their content in
    // subviews and stop after this call.
    NSTableRowView::drawRect(dirtyRect);
    if (!title)
        return;
    // Drawn by the row, so that a click reaches the table (a text field would take it).
    NSStringDrawAtPoint(title.get(), NSMakePoint(4, 3), SmallFont().get());
}

bool CLanguagesTokenField::becomeFirstResponder()
{
    // The caret moves after the base class has taken the focus, so that typing continues behind
    // the existing tokens whatever selection the focus change has made.
    const bool took = NSTokenField::becomeFirstResponder();
    moveCaretToEndOfLine();
    return took;
}

// --- the pane -------------------------------------------------------------------------------------

CLanguagesPreferencesViewController::~CLanguagesPreferencesViewController()
{
    // Key-value observing does not keep its observer alive, so the registrations must end before
    // this object does.
    if (observing && settings)
        settings->removeObserver(this, SelectionKey().get());
    if (tokenField) {
        tokenField->removeObserver(this, NSStr("stringValue").get());
        // The completion source captures this controller, and the field may outlive it, so the
        // source is replaced by an empty one.
        tokenField->setCompletionSource({});
    }
}

// The order matters: texts first, because the warning shows them, then the lookup tables, then the
// observer, whose first call already looks up identifiers. Null groups leave the tables empty, and
// entries of other classes are passed over.
void CLanguagesPreferencesViewController::initWithLanguageGroups(NSArray* languageGroups, NSObject* settingsObject)
{
    VQSharedLibLocalizedStrings::load();
    groups = NSRef<NSArray>::retain(languageGroups);
    // Behaves like a map that keeps the order of insertion: a repeated key stays in its place and
    // takes the later language. completionsForSubstring() relies on that order for part of its
    // list.
    auto put = [](auto& table, const std::string& key, CRecognitionLanguage* language) {
        for (auto& entry : table)
            if (entry.first == key) {
                entry.second = NSRef<CRecognitionLanguage>::retain(language);
                return;
            }
        table.emplace_back(key, NSRef<CRecognitionLanguage>::retain(language));
    };
    for (NSUInteger g = 0; groups && g < groups->count(); ++g)
        if (auto* group = dynamic_cast<CRecognitionLanguageGroup*>(groups->objectAtIndex(g)))
            for (NSUInteger i = 0; group->languages() && i < group->languages()->count(); ++i)
                if (auto* language = dynamic_cast<CRecognitionLanguage*>(group->languages()->objectAtIndex(i))) {
                    // A language without a name or identifier is filed under the empty key, where
                    // the next such language replaces it.
                    put(byName, language->localizedName() ? language->localizedName()->utf8() : "", language);
                    put(byIdentifier, language->identifier() ? language->identifier()->utf8() : "", language);
                }
    settings = NSRef<NSObject>::retain(settingsObject);
    if (settings) {
        observing = true;
        // The Initial option sends a notification before addObserver() returns, so readSelection()
        // has filled the selection by the time the next step looks at it.
        settings->addObserver(this, SelectionKey().get(), NSKeyValueObservingOptionInitial, nullptr);
    }
    // Records the selection just read as the most recent set.
    resetToDefaultIfNeededAndSaveRecentLanguagesSet();
}

NSRef<NSString> CLanguagesPreferencesViewController::title() const
{
    VQSharedLibLocalizedStrings::load();
    return NSRef<NSString>::retain(MSG_PREFERENCES_LANGUAGES);
}

// The match is exact, including case, because tokens are compared with the full localized names.
// Unknown and null names give null.
CRecognitionLanguage* CLanguagesPreferencesViewController::languageWithName(const NSString* name) const
{
    if (!name)
        return nullptr;
    const std::string key = name->utf8();
    for (const auto& entry : byName)
        if (entry.first == key)
            return entry.second.get();
    return nullptr;
}

CRecognitionLanguage* CLanguagesPreferencesViewController::languageWithIdentifier(const std::string& identifier) const
{
    for (const auto& entry : byIdentifier)
        if (entry.first == identifier)
            return entry.second.get();
    return nullptr;
}

// Keeps the order in which the languages were chosen. The cast is unchecked and the identifier is
// used at once, so the selection may hold only languages that have an identifier.
NSRef<NSString> CLanguagesPreferencesViewController::selectionString() const
{
    std::vector<std::string> identifiers;
    for (NSUInteger i = 0; i < selection->count(); ++i)
        identifiers.push_back(static_cast<CRecognitionLanguage*>(selection->objectAtIndex(i))->identifier()->utf8());
    return NSStr(Join(identifiers, ","));
}

// Null stands for a missing settings object as well as for a value that is no string;
// readSelection() treats both as no languages.
NSRef<NSString> CLanguagesPreferencesViewController::settingsString() const
{
    if (!settings)
        return nullptr;
    NSRef<NSObject> value = settings->valueForKey(SelectionKey().get());
    return NSRef<NSString>::retain(dynamic_cast<NSString*>(value.get()));
}

// What follows depends on the observer: while it is registered, the change comes back through
// readSelection(), which refreshes the controls. saveSelectedLanguages() takes it off first to
// prevent just that.
void CLanguagesPreferencesViewController::setSettingsString(const NSString* value)
{
    if (settings)
        settings->setValueForKey(const_cast<NSString*>(value), SelectionKey().get());
}

// Puts a new array in place of the old one between the two notifications, so observers of
// "selectedLanguages" see one change however many languages differ. The argument must be an array
// of the caller's own and not the current selection itself, which the assignment can release
// before the loop reads it.
void CLanguagesPreferencesViewController::replaceSelection(NSArray* languages)
{
    NSRef<NSString> key = NSStr("selectedLanguages");
    willChangeValueForKey(key.get());
    selection = NSMutableArray::array();
    for (NSUInteger i = 0; languages && i < languages->count(); ++i)
        selection->addObject(languages->objectAtIndex(i));
    didChangeValueForKey(key.get());
}

// Identifiers that no group offers are skipped: "en,xx" with no language "xx" selects just the one
// for "en". The setting is not written back, so reading causes no further notification and the
// unknown identifier stays stored.
void CLanguagesPreferencesViewController::readSelection()
{
    NSRef<NSString> text = settingsString();
    auto languages = NSMutableArray::array();
    for (const std::string& identifier : Split(text ? text->utf8() : std::string()))
        if (CRecognitionLanguage* language = languageWithIdentifier(identifier))
            languages->addObject(language);
    replaceSelection(languages.get());
    updateLanguagesTokenField();
    updateLanguagesOutlineView();
    updateWarning();
}

void CLanguagesPreferencesViewController::observeValueForKeyPath(const NSString*, NSObject* object, const NSDictionary*, void*)
{
    // One callback serves both registrations, told apart by the object. Changes of the field made
    // by updateLanguagesTokenField() are ignored through fillingTokens, as they already reflect
    // the selection.
    if (object == settings.get())
        readSelection();
    else if (object == tokenField && !fillingTokens)
        controlTextDidChange();
}

void CLanguagesPreferencesViewController::setSelectedLanguages(NSArray* languages)
{
    replaceSelection(languages);
    saveSelectedLanguages();
    // The save below the observer's notice does not reach readSelection(), so the field is
    // refreshed here.
    updateLanguagesTokenField();
}

// The observer is off during the write. Otherwise the controller's own change would return through
// readSelection(), which replaces the selection again and refills the token field while the user
// may be typing in it.
void CLanguagesPreferencesViewController::saveSelectedLanguages()
{
    if (settings && observing)
        settings->removeObserver(this, SelectionKey().get());
    setSettingsString(selectionString().get());
    if (settings && observing)
        settings->addObserver(this, SelectionKey().get(), 0, nullptr);
    updateWarning();
}

// Compares pointers, not identifiers, so a language counts as selected only if it is the same
// object that the selection holds.
bool CLanguagesPreferencesViewController::isLanguageSelected(const CRecognitionLanguage* language) const
{
    for (NSUInteger i = 0; i < selection->count(); ++i)
        if (selection->objectAtIndex(i) == language)
            return true;
    return false;
}

// Unlike saveSelectedLanguages(), writes with the observer in place, so that readSelection()
// refreshes the token field, the outline and the warning. Null and languages already selected
// change nothing.
void CLanguagesPreferencesViewController::selectLanguage(CRecognitionLanguage* language)
{
    if (!language || isLanguageSelected(language))
        return;
    auto languages = MutableCopy(selection.get());
    languages->addObject(language);
    replaceSelection(languages.get());
    setSettingsString(selectionString().get());
}

// The counterpart of selectLanguage(): the remaining languages keep their order, and the controls
// follow through the observer.
void CLanguagesPreferencesViewController::deselectLanguage(CRecognitionLanguage* language)
{
    if (!language || !isLanguageSelected(language))
        return;
    auto languages = NSMutableArray::array();
    for (NSUInteger i = 0; i < selection->count(); ++i)
        if (selection->objectAtIndex(i) != language)
            languages->addObject(selection->objectAtIndex(i));
    replaceSelection(languages.get());
    setSettingsString(selectionString().get());
}

// Only the setting is written here; the selection and the controls follow through the observer.
void CLanguagesPreferencesViewController::clearSelectedLanguages(NSObject*)
{
    setSettingsString(NSStr("").get());
}

// Rebuilds the sets from the user defaults at each call. Unknown identifiers are skipped and a set
// with none left is omitted, so an index into the result can differ from the index in the stored
// array. The rows of the pop-over's table count in this list.
NSRef<NSArray> CLanguagesPreferencesViewController::recentLanguagesSets() const
{
    auto sets = NSMutableArray::array();
    NSRef<NSArray> stored = NSUserDefaults::standardUserDefaults()->arrayForKey(NSStr(RecentLanguagesSetsKey).get());
    for (NSUInteger i = 0; stored && i < stored->count(); ++i) {
        auto* text = dynamic_cast<NSString*>(stored->objectAtIndex(i));
        auto languages = NSMutableArray::array();
        for (const std::string& identifier : Split(text ? text->utf8() : std::string()))
            if (CRecognitionLanguage* language = languageWithIdentifier(identifier))
                languages->addObject(language);
        if (languages->count() > 0)
            sets->addObject(languages.get());
    }
    return sets;
}

// Puts the set at the front and removes an equal one further down, so choosing a set again moves
// it up. With "en,fr" and "de" stored, adding {"fr", "en"} leaves "fr,en" and "de": the comparison
// ignores the order, but the new order is the one stored. An empty set is not recorded.
void CLanguagesPreferencesViewController::addRecentLanguageSet(const std::vector<std::string>& identifiers)
{
    if (identifiers.empty())
        return;
    const std::string form = ComparisonForm(identifiers);
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    NSRef<NSArray> stored = defaults->arrayForKey(NSStr(RecentLanguagesSetsKey).get());
    auto sets = NSMutableArray::array();
    sets->addObject(NSStr(Join(identifiers, ",")).get());
    bool dropped = false;
    for (NSUInteger i = 0; stored && i < stored->count(); ++i) {
        auto* text = dynamic_cast<NSString*>(stored->objectAtIndex(i));
        if (!dropped && text && ComparisonForm(Split(text->utf8())) == form) {
            dropped = true;
            continue;
        }
        sets->addObject(stored->objectAtIndex(i));
    }
    // The key under which valueForKey() answers the sets; the pair of calls tells its observers of
    // the change in the defaults.
    NSRef<NSString> key = NSStr("recentLanguagesSets");
    willChangeValueForKey(key.get());
    defaults->setObject(sets.get(), NSStr(RecentLanguagesSetsKey).get());
    didChangeValueForKey(key.get());
}

// Remembers the stored setting as it is now. resetToDefaultIfNeededAndSaveRecentLanguagesSet()
// falls back on it when the user ends with nothing selected.
void CLanguagesPreferencesViewController::reloadData()
{
    remembered = settingsString();
    updateWarning();
}

// With a selection, only records it as recent. With none, the remembered setting is written back
// and recorded: if reloadData() saw "en" and the user then unticked it, "en" returns, and the
// observer brings it into the controls. Before the first reloadData() there is nothing to return
// to.
void CLanguagesPreferencesViewController::resetToDefaultIfNeededAndSaveRecentLanguagesSet()
{
    if (selection->count() > 0) {
        addRecentLanguageSet(Split(selectionString()->utf8()));
        return;
    }
    if (!remembered)
        return;
    setSettingsString(remembered.get());
    addRecentLanguageSet(Split(remembered->utf8()));
}

void CLanguagesPreferencesViewController::updateLanguagesTokenField()
{
    if (!tokenField)
        return;
    auto names = NSMutableArray::array();
    for (NSUInteger i = 0; i < selection->count(); ++i)
        names->addObject(static_cast<CRecognitionLanguage*>(selection->objectAtIndex(i))->localizedName());
    // Setting the tokens can notify this controller through its observer on "stringValue". The
    // flag makes it ignore that, or its own refill would be handled like typing.
    fillingTokens = true;
    tokenField->setObjectValue(names.get());
    fillingTokens = false;
    tokenField->moveCaretToEndOfLine();
}

void CLanguagesPreferencesViewController::updateLanguagesOutlineView()
{
    // After the current callback: a change made inside an outline callback does not reload it there.
    if (!outlineView || reloadQueued)
        return;
    // Several changes before the block runs share one reload. The block holds a reference, so the
    // controller lives at least until then.
    reloadQueued = true;
    NSRef<CLanguagesPreferencesViewController> self = NSRef<CLanguagesPreferencesViewController>::retain(this);
    dispatch_async(dispatch_get_main_queue(), [self] {
        // Cleared before the reload, so that a change made while it runs can queue another one.
        self->reloadQueued = false;
        self->reloadOutlineNow();
    });
}

void CLanguagesPreferencesViewController::reloadOutlineNow()
{
    if (outlineView)
        outlineView->reloadData();
}

// A count equal to VQMaximumQuickLanguages still shows no warning; the first one above it does.
// The pop-over overrides this method to fit its window as well, so callers here reach that version
// too.
void CLanguagesPreferencesViewController::updateWarning()
{
    const NSInteger count = static_cast<NSInteger>(selection->count());
    // The area shows first, so that its text reaches the display with it.
    if (count > VQMaximumQuickLanguages) {
        if (warningView)
            warningView->setHidden(false);
        if (warningTextField)
            warningTextField->setStringValue(Formatted(FMT_COMMON_TOO_MANU_LANGUAGES_WARNING, VQMaximumQuickLanguages).get());
    } else if (count == 0) {
        if (warningView)
            warningView->setHidden(false);
        if (warningTextField)
            warningTextField->setStringValue(MSG_COMMON_TOO_FEW_LANGUAGES_WARNING);
    } else if (warningView) {
        warningView->setHidden(true);
    }
}

// Finds the language from the check box alone: it climbs the superviews to the row, whose rowValue
// holds the language under "language". A sender that is no button, or lies in no such row, changes
// nothing.
void CLanguagesPreferencesViewController::languageSelectionChanged(NSObject* sender)
{
    auto* box = dynamic_cast<NSButton*>(sender);
    CTableRowView* row = nullptr;
    for (NSView* view = box; view && !row; view = view->superview())
        row = dynamic_cast<CTableRowView*>(view);
    auto* language = row && row->rowValue ? dynamic_cast<CRecognitionLanguage*>(row->rowValue->objectForKey(NSStr("language").get()))
                                          : nullptr;
    if (!box || !language)
        return;
    auto languages = MutableCopy(selection.get());
    // The button has already taken its new state when the action arrives. Comparing it with the
    // selection keeps a language from being added twice. The outline needs no reload, as the box
    // already shows the result.
    if (box->state() != NSOffState && !isLanguageSelected(language)) {
        languages->addObject(language);
        replaceSelection(languages.get());
    } else if (box->state() == NSOffState && isLanguageSelected(language)) {
        languages->removeObject(language);
        replaceSelection(languages.get());
    }
    saveSelectedLanguages();
    updateLanguagesTokenField();
}

// Translates the field's tokens in their order. Tokens that name no language are dropped, and a
// name typed twice counts once, so the size of the result can be compared with that of the
// selection.
std::vector<CRecognitionLanguage*> CLanguagesPreferencesViewController::tokenLanguages() const
{
    std::vector<CRecognitionLanguage*> languages;
    NSRef<NSArray> tokens = tokenField ? tokenField->objectValue() : nullptr;
    for (NSUInteger i = 0; tokens && i < tokens->count(); ++i)
        if (CRecognitionLanguage* language = languageWithName(dynamic_cast<NSString*>(tokens->objectAtIndex(i))))
            if (std::find(languages.begin(), languages.end(), language) == languages.end())
                languages.push_back(language);
    return languages;
}

// Answers the languages actually taken. Two checks are needed: one against the selection, one
// against the array being built, which catches repeats within the offer. With A selected and A, B,
// B offered, only the first B is accepted.
NSRef<NSArray> CLanguagesPreferencesViewController::shouldAddObjects(NSArray* objects)
{
    auto accepted = NSMutableArray::array();
    auto languages = MutableCopy(selection.get());
    for (NSUInteger i = 0; objects && i < objects->count(); ++i) {
        auto* language = dynamic_cast<CRecognitionLanguage*>(objects->objectAtIndex(i));
        if (language && !isLanguageSelected(language) && languages->indexOfObject(language) == NSNotFound) {
            languages->addObject(language);
            accepted->addObject(language);
        }
    }
    if (accepted->count() > 0)
        replaceSelection(languages.get());
    saveSelectedLanguages();
    updateLanguagesOutlineView();
    return accepted;
}

// The field's tokens are the languages' names: names of languages not chosen yet are added, a
// deleted token leaves the selection, and anything else is no token.
void CLanguagesPreferencesViewController::controlTextDidChange()
{
    const std::vector<CRecognitionLanguage*> named = tokenLanguages();
    auto offered = NSMutableArray::array();
    for (CRecognitionLanguage* language : named)
        if (!isLanguageSelected(language))
            offered->addObject(language);
    // Additions come first. After them every language named in the field is selected, so a smaller
    // number of tokens can only mean that some were deleted.
    if (offered->count() > 0)
        shouldAddObjects(offered.get());
    std::vector<CRecognitionLanguage*> kept;
    for (CRecognitionLanguage* language : tokenLanguages())
        kept.push_back(language);
    // With A and B selected and A and C in the field, C is added, which makes three; the field
    // names two, so the selection becomes A and C and B is gone. The new selection takes the order
    // of the tokens.
    if (kept.size() < selection->count()) {
        auto languages = NSMutableArray::array();
        for (CRecognitionLanguage* language : kept)
            languages->addObject(language);
        replaceSelection(languages.get());
        saveSelectedLanguages();
        updateLanguagesOutlineView();
    }
}

// Runs as the token field's action. If the number of named languages differs from the selection,
// the tokens decide.
void CLanguagesPreferencesViewController::selectLanguages(NSObject*)
{
    const std::vector<CRecognitionLanguage*> named = tokenLanguages();
    if (named.size() != selection->count()) {
        auto languages = NSMutableArray::array();
        for (CRecognitionLanguage* language : named)
            languages->addObject(language);
        replaceSelection(languages.get());
        saveSelectedLanguages();
        updateLanguagesOutlineView();
    }
    // Refilling from the selection, even when nothing changed, removes typed text that names no
    // language.
    updateLanguagesTokenField();
}

// Names that begin with the typed part come first, sorted; names that merely contain it follow in
// the order of the groups. For "en", "English" precedes "French", which has it in the middle.
// Empty text is the beginning of every name, so all unselected names are offered.
std::vector<std::string> CLanguagesPreferencesViewController::completionsForSubstring(const NSString* substring) const
{
    const std::string part = Lower(substring ? substring->utf8() : std::string());
    std::vector<std::string> prefixed, containing;
    for (const auto& [name, language] : byName) {
        const std::string lower = Lower(name);
        // rfind() with position 0 can match only at the start, so it tests the prefix without
        // searching the rest.
        if (lower.rfind(part, 0) == 0)
            prefixed.push_back(name);
        else if (lower.find(part) != std::string::npos)
            containing.push_back(name);
    }
    std::sort(prefixed.begin(), prefixed.end());
    prefixed.insert(prefixed.end(), containing.begin(), containing.end());
    std::vector<std::string> answer;
    // Languages already selected are left out, as a second token for them would add nothing.
    for (const std::string& name : prefixed)
        if (!isLanguageSelected(languageWithName(NSStr(name).get())))
            answer.push_back(name);
    return answer;
}

void CLanguagesPreferencesViewController::vqviewDidLoad()
{
    if (tokenField) {
        // Without the Initial option, so the field's empty state at loading is not taken for the
        // user deleting the selection.
        tokenField->addObserver(this, NSStr("stringValue").get(), 0, nullptr);
        // The field's completion list offers the languages that the typed part names.
        tokenField->setCompletionSource([this](const NSString* substring) { return completionsForSubstring(substring); });
    }
    if (outlineView) {
        outlineView->setDataSource(this);
        outlineView->setDelegate(this);
    }
    // The selection may have been read before the view existed, when the update methods found no
    // controls; these calls catch up.
    updateLanguagesTokenField();
    updateLanguagesOutlineView();
    updateWarning();
    if (outlineView && groups && groups->count() > 0)
        outlineView->expandItem(groups->objectAtIndex(0));
}

// Serves the two keys that this class announces changes for. "selectedLanguages" gives the live
// array, not a copy, so a caller should not modify it.
NSRef<NSObject> CLanguagesPreferencesViewController::valueForKey(const NSString* key) const
{
    if (key && key->utf8() == "selectedLanguages")
        return selection;
    if (key && key->utf8() == "recentLanguagesSets")
        return recentLanguagesSets();
    return CVQViewController::valueForKey(key);
}

// Must name the same selectors as answerSelector() handles; a new action belongs in both.
bool CLanguagesPreferencesViewController::answersSelector(SEL selector) const
{
    return sel_isEqual(selector, "languageSelectionChanged:") || sel_isEqual(selector, "selectLanguages:") ||
           sel_isEqual(selector, "clearSelectedLanguages:") || sel_isEqual(selector, "showContextHelp:") ||
           CVQViewController::answersSelector(selector);
}

void CLanguagesPreferencesViewController::showContextHelp(NSObject*)
{
    NSHelpManager::sharedHelpManager()->openHelpAnchor(NSStr("DocumentLanguages"), helpBookName);
}

NSRef<NSObject> CLanguagesPreferencesViewController::answerSelector(SEL selector, NSObject* argument)
{
    if (sel_isEqual(selector, "languageSelectionChanged:"))
        languageSelectionChanged(argument);
    else if (sel_isEqual(selector, "selectLanguages:"))
        selectLanguages(argument);
    else if (sel_isEqual(selector, "clearSelectedLanguages:"))
        clearSelectedLanguages(argument);
    else if (sel_isEqual(selector, "showContextHelp:"))
        showContextHelp(argument);
    else
        return CVQViewController::answerSelector(selector, argument);
    return nullptr;
}

// The tree has two levels: a null item stands for the root, whose children are the groups, and a
// group has its languages. A language has no children.
NSInteger CLanguagesPreferencesViewController::numberOfChildrenOfItem(NSOutlineView*, NSObject* item)
{
    if (!item)
        return groups ? static_cast<NSInteger>(groups->count()) : 0;
    auto* group = dynamic_cast<CRecognitionLanguageGroup*>(item);
    return group && group->languages() ? static_cast<NSInteger>(group->languages()->count()) : 0;
}

// Does no range check: it relies on indexes below what numberOfChildrenOfItem() gave, and on any
// item that is not null being a group.
NSObject* CLanguagesPreferencesViewController::child(NSOutlineView*, NSInteger index, NSObject* item)
{
    if (!item)
        return groups->objectAtIndex(static_cast<NSUInteger>(index));
    return static_cast<CRecognitionLanguageGroup*>(item)->languages()->objectAtIndex(static_cast<NSUInteger>(index));
}

bool CLanguagesPreferencesViewController::isItemExpandable(NSOutlineView*, NSObject* item)
{
    return dynamic_cast<CRecognitionLanguageGroup*>(item) != nullptr;
}

bool CLanguagesPreferencesViewController::isGroupItem(NSOutlineView* outline, NSObject* item)
{
    return isItemExpandable(outline, item);
}

// Collects what a row shows. The "language" entry is for languageSelectionChanged(), which reads
// it back from the row, and "isChecked" is a snapshot, so changes made outside the check box need
// the outline to reload.
NSRef<NSObject> CLanguagesPreferencesViewController::objectValueForItem(NSOutlineView*, NSTableColumn*, NSObject* item)
{
    auto value = NSMutableDictionary::dictionary();
    if (auto* group = dynamic_cast<CRecognitionLanguageGroup*>(item)) {
        value->setObject(group->localizedName(), NSStr("text").get());
        const long count = group->languages() ? long(group->languages()->count()) : 0;
        // The count's text ("%ld languages") says "1 language" for one.
        value->setObject((count == 1 ? NSStr("1 language") : Formatted(FMT_COMMON_LANGUAGES, count)).get(),
                         NSStr("informativeText").get());
    } else if (auto* language = dynamic_cast<CRecognitionLanguage*>(item)) {
        value->setObject(language->localizedName(), NSStr("text").get());
        value->setObject(NSNumber::numberWithBool(language->hasDictionary()).get(), NSStr("hasDictionary").get());
        value->setObject(NSNumber::numberWithBool(isLanguageSelected(language)).get(), NSStr("isChecked").get());
        value->setObject(language, NSStr("language").get());
    }
    return value;
}

// Each row holds its cell: the group's title and count, or the language's check box.
NSRef<NSTableRowView> CLanguagesPreferencesViewController::rowViewForItem(NSOutlineView* outline, NSObject* item)
{
    auto row = NSMake<CTableRowView>();
    NSRef<NSObject> value = objectValueForItem(outline, nullptr, item);
    // Ties the row to its language; the check box's action depends on it.
    row->rowValue = NSRef<NSDictionary>::retain(static_cast<NSDictionary*>(value.get()));
    const CGFloat width = outline ? outline->frame().size.width : 300;
    const CGFloat height = heightOfRowByItem(outline, item);
    row->setFrame(NSMakeRect(0, 0, width, height));
    auto* text = dynamic_cast<NSString*>(row->rowValue->objectForKey(NSStr("text").get()));
    if (dynamic_cast<CRecognitionLanguageGroup*>(item)) {
        row->setGroupRowStyle(true);
        // The title and the count share the width 60 to 40. At a width of 400 the title runs from
        // 6 to 246 and the count from there to 394, which leaves 6 points at the right.
        auto title = NSMake<NSTextField>(NSMakeRect(6, 1, width * 0.6, height - 2));
        title->setEditable(false);
        title->setStringValue(text);
        row->addSubview(title.get());
        auto count = NSMake<NSTextField>(NSMakeRect(width * 0.6 + 6, 1, width * 0.4 - 12, height - 2));
        count->setEditable(false);
        count->setStringValue(static_cast<NSString*>(row->rowValue->objectForKey(NSStr("informativeText").get())));
        row->addSubview(count.get());
    } else {
        // The indent of 22 sets languages off from the group titles; the width of 28 less leaves
        // the same 6 points at the right. This branch expects a language, since "isChecked" is
        // read without a null check.
        auto box = NSMake<NSButton>(NSMakeRect(22, 1, width - 28, height - 2));
        box->setButtonType(NSSwitchButton);
        box->setTitle(text);
        box->setState(static_cast<NSNumber*>(row->rowValue->objectForKey(NSStr("isChecked").get()))->boolValue() ? NSOnState
                                                                                                              : NSOffState);
        box->setTarget(this);
        box->setAction("languageSelectionChanged:");
        row->addSubview(box.get());
    }
    return row;
}

CGFloat CLanguagesPreferencesViewController::heightOfRowByItem(NSOutlineView*, NSObject* item)
{
    return dynamic_cast<CRecognitionLanguageGroup*>(item) ? 32 : 22;
}

// Groups are stored by identifier, which still finds them when the objects have been created anew.
// Languages cannot be expanded, so they give null.
NSRef<NSObject> CLanguagesPreferencesViewController::persistentObjectForItem(NSObject* item) const
{
    auto* group = dynamic_cast<CRecognitionLanguageGroup*>(item);
    return group ? NSRef<NSObject>::retain(group->identifier()) : nullptr;
}

// The reverse of persistentObjectForItem(): null when no present group has the identifier or the
// object is no string.
NSObject* CLanguagesPreferencesViewController::itemForPersistentObject(const NSObject* object) const
{
    auto* identifier = dynamic_cast<const NSString*>(object);
    for (NSUInteger g = 0; identifier && groups && g < groups->count(); ++g)
        if (auto* group = dynamic_cast<CRecognitionLanguageGroup*>(groups->objectAtIndex(g)))
            if (group->identifier() && group->identifier()->isEqualToString(identifier))
                return group;
    return nullptr;
}

// --- the pop-over ---------------------------------------------------------------------------------

void CLanguagesPopoverViewController::vqviewDidLoad()
{
    VQSharedLibLocalizedStrings::load();
    // The view is built with room for the warning, so that room is taken off before the base class
    // does its part: 356 - 40 = 316. updateWarning() then sizes the window once there is one.
    if (NSView* own = view(); own && warningView) {
        NSRect frame = own->frame();
        frame.size.height -= warningView->frame().size.height;
        own->setFrame(frame);
    }
    CLanguagesPreferencesViewController::vqviewDidLoad();
    if (auto* header = dynamic_cast<VQAppearanceCarrier*>(headerView)) {
        auto look = NSMake<CVQAppearance>();
        look->setBackgroundGradient(
            NSGradient::gradientWithStartingColor(NSColorWithCalibratedWhite(245 / 255.0, 1).get(),
                                                  NSColorWithCalibratedWhite(230 / 255.0, 1).get())
                .get(),
            90);
        look->setNoise(0.08);
        look->setBorderWidthBottom(1);
        look->setBorderColorBottom(NSColorWithCalibratedWhite(147 / 255.0, 1).get());
        look->setHandleMainWindow(false);
        header->setVqAppearance(look.get());
    }
    if (auto* border = dynamic_cast<VQAppearanceCarrier*>(borderView)) {
        if (!border->vqAppearance())
            border->setVqAppearance(NSMake<CVQAppearance>().get());
        // Clear at both ends and strongest in the middle, so the line fades out towards the sides.
        border->vqAppearance()->setBackgroundGradient(
            NSGradient::gradientWithColors({NSColorWithCalibratedWhite(147 / 255.0, 0), NSColorWithCalibratedWhite(147 / 255.0, 0.6),
                                            NSColorWithCalibratedWhite(147 / 255.0, 0)})
                .get());
        border->vqAppearance()->setHandleMainWindow(false);
    }
    if (auto* warning = dynamic_cast<VQAppearanceCarrier*>(warningView)) {
        // The appearance is used right below, so a view that has none yet gets one first.
        if (!warning->vqAppearance())
            warning->setVqAppearance(NSMake<CVQAppearance>().get());
        warning->vqAppearance()->setBorderWidthTop(1);
        warning->vqAppearance()->setBorderColorTop(NSColorWithCalibratedWhite(147 / 255.0, 1).get());
    }
    if (headerTextField) {
        headerTextField->setStringValue(MSG_COMMON_RECENT_LANGUAGES);
        // The languages page shows first, with the token field in the place that this text shares.
        headerTextField->setHidden(true);
    }
    if (recentLanguagesButton) {
        recentLanguagesButton->setImage(HistoryImage("MainTBHistoryTemplate").get());
        recentLanguagesButton->setToolTip(MSG_COMMON_SHOW_RECENT_LANGUAGES);
    }
    if (tableView) {
        tableView->setDataSource(this);
        tableView->setDelegate(this);
        tableView->setTarget(this);
        // A double click chooses the set and closes the pop-over; the name must match
        // answerSelector().
        tableView->setDoubleAction("selectRecentLanguageSetAndClosePopover:");
    }
    if (tabView)
        tabView->selectTabViewItemAtIndex(0);
}

// The table draws on the stored recent sets, which may have changed since it was last filled.
void CLanguagesPopoverViewController::reloadData()
{
    CLanguagesPreferencesViewController::reloadData();
    if (tableView)
        tableView->reloadData();
}

void CLanguagesPopoverViewController::updateWarning()
{
    // The base class goes first, because it decides whether the warning is hidden, and the height
    // follows from that.
    CLanguagesPreferencesViewController::updateWarning();
    NSWindow* w = viewIfLoaded() ? viewIfLoaded()->window() : nullptr;
    if (!w)
        return;
    const CGFloat target = warningView && !warningView->isHidden() ? windowHeightWithWarning() : windowHeightWithoutWarning();
    NSRect frame = w->frame();
    const CGFloat difference = target - frame.size.height;
    if (difference == 0)
        return;
    // The top edge stays where it is.
    frame.size.height += difference;
    // Window coordinates start at the bottom, so a taller window must also move down. Going from
    // 316 to 356 at y = 500 gives y = 460, and the top stays at 816.
    frame.origin.y -= difference;
    w->setFrame(frame, true, true);
}

// For the built-in layout 30 + 260 + 26 = 316; the 26 are the gaps above the header and below the
// tabs. A missing view counts as zero.
CGFloat CLanguagesPopoverViewController::windowHeightWithoutWarning() const
{
    return (headerView ? headerView->frame().size.height : 0) + (tabView ? tabView->frame().size.height : 0) + 26;
}

// Adds the warning area, for example 316 + 40 = 356.
CGFloat CLanguagesPopoverViewController::windowHeightWithWarning() const
{
    return windowHeightWithoutWarning() + (warningView ? warningView->frame().size.height : 0);
}

void CLanguagesPopoverViewController::toggleRecentLanguages(NSObject*)
{
    if (!tabView)
        return;
    NSWindow* w = viewIfLoaded() ? viewIfLoaded()->window() : nullptr;
    // The page showing decides the direction, so no separate flag has to be kept in step. The
    // header's text, the button's picture and its tool tip change together with the page.
    if (tabView->indexOfTabViewItem(tabView->selectedTabViewItem()) == 0) {
        tabView->selectNextTabViewItem(nullptr);
        if (tokenField)
            tokenField->setHidden(true);
        if (headerTextField)
            headerTextField->setHidden(false);
        if (recentLanguagesButton) {
            recentLanguagesButton->setImage(HistoryImage("MainTBHistoryHigh").get());
            recentLanguagesButton->setToolTip(MSG_COMMON_HIDE_RECENT_LANGUAGES);
        }
        // Moves the focus to the table, as the token field that may have held it is now hidden.
        if (w && tableView)
            w->makeFirstResponder(tableView);
    } else {
        tabView->selectPreviousTabViewItem(nullptr);
        if (headerTextField)
            headerTextField->setHidden(true);
        if (tokenField)
            tokenField->setHidden(false);
        if (recentLanguagesButton) {
            recentLanguagesButton->setImage(HistoryImage("MainTBHistoryTemplate").get());
            recentLanguagesButton->setToolTip(MSG_COMMON_SHOW_RECENT_LANGUAGES);
        }
        // The field is visible again by now; taking the focus also puts the caret behind its last
        // token.
        if (w && tokenField)
            w->makeFirstResponder(tokenField);
    }
}

void CLanguagesPopoverViewController::selectRecentLanguageSet(NSObject*)
{
    // A selected row of -1 means that none is selected.
    if (!tableView || tableView->selectedRow() < 0)
        return;
    NSRef<NSArray> sets = recentLanguagesSets();
    const auto row = static_cast<NSUInteger>(tableView->selectedRow());
    // The sets are read anew and may be fewer than when the table was filled, so the row is
    // checked against them.
    if (row < sets->count())
        setSelectedLanguages(static_cast<NSArray*>(sets->objectAtIndex(row)));
}

// Closes the pop-over even if no row was selected, in which case the languages stay as they are.
void CLanguagesPopoverViewController::selectRecentLanguageSetAndClosePopover(NSObject* sender)
{
    selectRecentLanguageSet(sender);
    if (popover)
        popover->close();
}

NSInteger CLanguagesPopoverViewController::numberOfRowsInTableView(NSTableView*)
{
    return static_cast<NSInteger>(recentLanguagesSets()->count());
}

// One line of localized names, such as "English, French"; a row outside the present list gives
// null. The row view and the row height both start from this text.
NSRef<NSObject> CLanguagesPopoverViewController::objectValueForTableColumn(NSTableView*, NSTableColumn*, NSInteger row)
{
    NSRef<NSArray> sets = recentLanguagesSets();
    if (row < 0 || static_cast<NSUInteger>(row) >= sets->count())
        return nullptr;
    auto* set = static_cast<NSArray*>(sets->objectAtIndex(static_cast<NSUInteger>(row)));
    std::vector<std::string> names;
    for (NSUInteger i = 0; i < set->count(); ++i)
        names.push_back(static_cast<CRecognitionLanguage*>(set->objectAtIndex(i))->localizedName()->utf8());
    return NSStr(Join(names, ", "));
}

NSRef<NSTableRowView> CLanguagesPopoverViewController::rowViewForRow(NSTableView* table, NSInteger row)
{
    auto view = NSMake<CTableRowView>();
    NSRef<NSObject> text = objectValueForTableColumn(table, nullptr, row);
    view->title = NSRef<NSString>::retain(static_cast<NSString*>(text.get()));
    return view;
}

// What the names need in the small system font within the table's width, plus 6 points.
CGFloat CLanguagesPopoverViewController::heightOfRow(NSTableView* table, NSInteger row)
{
    NSRef<NSObject> text = objectValueForTableColumn(table, nullptr, row);
    // The width is kept at 1 or more, so that a table without a size yet still gives the
    // measurement a positive width. 300 serves when there is no table.
    const CGFloat width = table ? std::max<CGFloat>(table->frame().size.width, 1) : 300;
    const NSRect needed = NSStringBoundingRect(static_cast<NSString*>(text.get()), NSMakeSize(width, 10000),
                                               NSStringDrawingUsesLineFragmentOrigin, SmallFont().get());
    // Rounded up so that no part of a line is cut: a text of 13.2 points gives 14 + 6 = 20. Half
    // of the 6 is the offset of 3 at which drawRect() places the title.
    return std::ceil(needed.size.height) + 6;
}

bool CLanguagesPopoverViewController::answersSelector(SEL selector) const
{
    return sel_isEqual(selector, "toggleRecentLanguages:") || sel_isEqual(selector, "selectRecentLanguageSet:") ||
           sel_isEqual(selector, "selectRecentLanguageSetAndClosePopover:") ||
           CLanguagesPreferencesViewController::answersSelector(selector);
}

// Handles the pop-over's own actions and passes the rest to the pane, so the inherited ones keep
// working. Handled actions have no result and give null.
NSRef<NSObject> CLanguagesPopoverViewController::answerSelector(SEL selector, NSObject* argument)
{
    if (sel_isEqual(selector, "toggleRecentLanguages:"))
        toggleRecentLanguages(argument);
    else if (sel_isEqual(selector, "selectRecentLanguageSet:"))
        selectRecentLanguageSet(argument);
    else if (sel_isEqual(selector, "selectRecentLanguageSetAndClosePopover:"))
        selectRecentLanguageSetAndClosePopover(argument);
    else
        return CLanguagesPreferencesViewController::answerSelector(selector, argument);
    return nullptr;
}
