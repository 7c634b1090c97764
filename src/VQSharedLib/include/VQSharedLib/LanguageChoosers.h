// The recognition-language choosers: the languages pane (groups with a check box per language, the
// chosen languages as tokens, a warning for none or too many) and its compact form in a pop-over with
// the recently used language sets. The choice lives in a settings object under
// "preferencesRecognitionLanguages" as identifiers joined by ",".
#pragma once

#include <string>
#include <vector>

#include "Cocoa/NSControl.h"
#include "Cocoa/NSPopover.h"
#include "Cocoa/NSTabView.h"
#include "Cocoa/NSTableView.h"
#include "VQSharedLib/RecognitionLanguage.h"
#include "VQUIKit/VQAppearance.h"
#include "VQUIKit/VQControllers.h"

#define VQSHARED_CHOOSER_API __attribute__((visibility("default")))

// The user-defaults key of the recently used language sets.
extern VQSHARED_CHOOSER_API const char* const RecentLanguagesSetsKey;
// The most languages recognised without the slowness warning.
constexpr NSInteger VQMaximumQuickLanguages = 5;

// A row of the language outline and of the recent sets: group rows drawn by their appearance; a
// language row holds its check box.
class VQSHARED_CHOOSER_API CTableRowView : public NSTableRowView {
    NS_DECLARE_CLASS(CTableRowView)
public:
    CTableRowView();
    CVQAppearance* vqAppearance() const { return appearance.get(); }
    bool isOpaque() const override { return false; }
    void drawBackgroundInRect(NSRect dirtyRect) override;
    void drawSelectionInRect(NSRect dirtyRect) override;
    void drawRect(NSRect dirtyRect) override;
    // The row's value (the dictionary of the pane's outline).
    NSRef<NSDictionary> rowValue;
    // A text the row draws itself (the recent sets' names), in the small system font.
    NSRef<NSString> title;

private:
    NSRef<CVQAppearance> appearance;
};

class VQSHARED_CHOOSER_API CLanguagesTokenField : public NSTokenField {
    NS_DECLARE_CLASS(CLanguagesTokenField)
public:
    CLanguagesTokenField() = default;
    explicit CLanguagesTokenField(NSRect frame) : NSTokenField(frame) {}
    bool becomeFirstResponder() override;
    // Where typing goes on (a character index); the end of the text after the field is entered.
    NSUInteger caretLocation() const { return caret; }
    void moveCaretToEndOfLine() { caret = stringValue() ? stringValue()->length() : 0; }

private:
    NSUInteger caret = 0;
};

class VQSHARED_CHOOSER_API CLanguagesPreferencesViewController : public CVQViewController,
                                                                 public NSOutlineViewDataSource,
                                                                 public NSOutlineViewDelegate {
    NS_DECLARE_CLASS(CLanguagesPreferencesViewController)
public:
    CLanguagesPreferencesViewController() = default;
    ~CLanguagesPreferencesViewController() override;
    // The groups in order and the settings object (observed from now on).
    void initWithLanguageGroups(NSArray* groups, NSObject* settings);

    NSRef<NSString> title() const;
    NSArray* selectedLanguages() const { return selection.get(); }
    void setSelectedLanguages(NSArray* languages);
    // Arrays of languages, the most recent first.
    NSRef<NSArray> recentLanguagesSets() const;
    void selectLanguage(CRecognitionLanguage* language);
    void deselectLanguage(CRecognitionLanguage* language);
    bool isLanguageSelected(const CRecognitionLanguage* language) const;
    void clearSelectedLanguages(NSObject* sender);
    virtual void reloadData();
    void resetToDefaultIfNeededAndSaveRecentLanguagesSet();
    void addRecentLanguageSet(const std::vector<std::string>& identifiers);
    void saveSelectedLanguages();
    void updateLanguagesTokenField();
    void updateLanguagesOutlineView();
    virtual void updateWarning();

    // Actions.
    void languageSelectionChanged(NSObject* sender);
    void selectLanguages(NSObject* sender);
    // Opens the help book's page on choosing languages (the anchor "DocumentLanguages").
    void showContextHelp(NSObject* sender);
    // The token field's text changed (typing or deleting tokens).
    void controlTextDidChange();
    // Of the objects offered (languages or typed names), the languages not yet chosen are appended
    // and answered.
    NSRef<NSArray> shouldAddObjects(NSArray* objects);
    // Names that begin with the text (sorted), then names that contain it, never a chosen one.
    std::vector<std::string> completionsForSubstring(const NSString* substring) const;
    CRecognitionLanguage* languageWithName(const NSString* name) const;
    CRecognitionLanguage* languageWithIdentifier(const std::string& identifier) const;

    void vqviewDidLoad() override;
    void observeValueForKeyPath(const NSString* keyPath, NSObject* object, const NSDictionary* change, void* context) override;
    NSRef<NSObject> valueForKey(const NSString* key) const override;
    bool answersSelector(SEL selector) const override;

    // Outline data source and delegate.
    NSInteger numberOfChildrenOfItem(NSOutlineView* outlineView, NSObject* item) override;
    NSObject* child(NSOutlineView* outlineView, NSInteger index, NSObject* item) override;
    bool isItemExpandable(NSOutlineView* outlineView, NSObject* item) override;
    NSRef<NSObject> objectValueForItem(NSOutlineView* outlineView, NSTableColumn* column, NSObject* item) override;
    bool isGroupItem(NSOutlineView* outlineView, NSObject* item) override;
    NSRef<NSTableRowView> rowViewForItem(NSOutlineView* outlineView, NSObject* item) override;
    CGFloat heightOfRowByItem(NSOutlineView* outlineView, NSObject* item) override;
    NSRef<NSObject> persistentObjectForItem(NSObject* item) const;
    NSObject* itemForPersistentObject(const NSObject* object) const;

    // Outlets (set by the view's builder; owned by the view).
    CLanguagesTokenField* tokenField = nullptr;
    NSOutlineView* outlineView = nullptr;
    NSView* warningView = nullptr;
    NSTextField* warningTextField = nullptr;
    // The book of the context help: the program's own (Resources/Help/PelmarkHelp).
    NSRef<NSString> helpBookName = NSStr("PelmarkHelp");

protected:
    NSRef<NSObject> answerSelector(SEL selector, NSObject* argument) override;
    NSArray* languageGroups() const { return groups.get(); }
    // Replaces the selection, announcing "selectedLanguages".
    void replaceSelection(NSArray* languages);
    NSRef<NSString> selectionString() const;
    NSRef<NSString> settingsString() const;
    void setSettingsString(const NSString* value);

private:
    void readSelection();
    std::vector<CRecognitionLanguage*> tokenLanguages() const;
    void reloadOutlineNow();
    NSRef<NSArray> groups;
    std::vector<std::pair<std::string, NSRef<CRecognitionLanguage>>> byName;
    std::vector<std::pair<std::string, NSRef<CRecognitionLanguage>>> byIdentifier;
    NSRef<NSObject> settings;
    NSRef<NSMutableArray> selection = NSMutableArray::array();
    NSRef<NSString> remembered;
    bool observing = false;
    bool fillingTokens = false;
    bool reloadQueued = false;
};

class VQSHARED_CHOOSER_API CLanguagesPopoverViewController : public CLanguagesPreferencesViewController,
                                                            public NSTableViewDataSource,
                                                            public NSTableViewDelegate {
    NS_DECLARE_CLASS(CLanguagesPopoverViewController)
public:
    void vqviewDidLoad() override;
    void reloadData() override;
    void updateWarning() override;
    void toggleRecentLanguages(NSObject* sender);
    void selectRecentLanguageSet(NSObject* sender);
    void selectRecentLanguageSetAndClosePopover(NSObject* sender);
    CGFloat windowHeightWithoutWarning() const;
    CGFloat windowHeightWithWarning() const;
    void hideRecentLanguages() {}

    NSInteger numberOfRowsInTableView(NSTableView* tableView) override;
    NSRef<NSObject> objectValueForTableColumn(NSTableView* tableView, NSTableColumn* column, NSInteger row) override;
    NSRef<NSTableRowView> rowViewForRow(NSTableView* tableView, NSInteger row) override;
    CGFloat heightOfRow(NSTableView* tableView, NSInteger row) override;
    CGFloat heightOfRowByItem(NSOutlineView* outlineView, NSObject* item) override { return 20; }
    bool answersSelector(SEL selector) const override;

    // Outlets (not owned).
    NSView* headerView = nullptr;
    NSTextField* headerTextField = nullptr;
    NSView* borderView = nullptr;
    NSButton* recentLanguagesButton = nullptr;
    NSTabView* tabView = nullptr;
    NSTableView* tableView = nullptr;
    NSPopover* popover = nullptr;

protected:
    NSRef<NSObject> answerSelector(SEL selector, NSObject* argument) override;
};
