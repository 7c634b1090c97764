// The format panels of the export actions: the word-processor family (DOCX, RTF), the e-book family
// (EPUB, FB2), plain text and PowerPoint, and the members of the families that the action modules
// show. One copy serves every module of the process.
#pragma once

#include "ActionKit/AVQExportViews.h"

// A forward declaration is enough because the class is used here only through a pointer; code that
// calls the button needs its full definition.
class CVQPaperSizePopUpButton;

class ACTIONKIT_API AVQWordRtfOdtExportSettingsViewController : public AVQExportBaseViewController {
    NS_DECLARE_CLASS(AVQWordRtfOdtExportSettingsViewController)
public:
    // The name is fixed for the family and not derived from the class, so the Word and RTF panels
    // load the same layout.
    NSRef<NSString> panelNibName() const override { return NSStr("WordRtfOdtExportSettingsViewController"); }
    void prepareControls() override;
    void bindToParameters(const NSDictionary* options) override;
    void unBindParameters() override;
    void update() override;
    void updateSettingsForLayoutMode(NSInteger layout);
    void updateSettingsForPageSizeMode(NSSize size);
    void paperFormatChanged(NSObject* sender);
    // These two overrides go together: a selector that one reports as answered has to be handled
    // by the other. An action method added to this panel concerns both.
    bool answersSelector(SEL selector) const override;
    NSRef<NSObject> answerSelector(SEL selector, NSObject* argument) override;
    void observeValueForKeyPath(const NSString* keyPath, NSObject* object, const NSDictionary* change, void* context) override;

    // The keys of a member of the family (null in the family class itself).
    struct Keys {
        // All fields have the same type, so two entries swapped in a table filled by position
        // would still compile. Keep the order in step with every member's table; entries left out
        // at the end of such a table become null. The strings are not owned here and have to
        // outlive the panel.
        const wchar_t* layout;
        const wchar_t* keepPageNumbersHeadersAndFooters;
        const wchar_t* keepLineBreaksAndHyphens;
        const wchar_t* keepPageBreaks;
        const wchar_t* paperSize;
        const wchar_t* paperMargins;
        const wchar_t* increasePaperSizeFitToContent;
        const wchar_t* keepTextAndBackgroundColor;
        const wchar_t* highlightUncertainCharacter;
        const wchar_t* keepLineNumbers;
        const wchar_t* keepPictures;
        const wchar_t* imageQuality;
    };
    // The single point where members differ: an override supplies the table, and the readers below
    // pick their field from it. They call this twice, once to test and once to read, so an
    // override should return the same lasting table each time.
    virtual const Keys* keyTable() const { return nullptr; }
    // Null means that the panel has no such key, either because there is no table or because its
    // field is null. Callers have to check before making a string of it; the same goes for the
    // readers that follow.
    const wchar_t* exportLayoutKey() const { return keyTable() ? keyTable()->layout : nullptr; }
    const wchar_t* exportKeepPageNumbersHeadersAndFootersKey() const { return keyTable() ? keyTable()->keepPageNumbersHeadersAndFooters : nullptr; }
    const wchar_t* exportKeepLineBreaksAndHyphensKey() const { return keyTable() ? keyTable()->keepLineBreaksAndHyphens : nullptr; }
    const wchar_t* exportKeepPageBreaksKey() const { return keyTable() ? keyTable()->keepPageBreaks : nullptr; }
    const wchar_t* exportPaperSizeKey() const { return keyTable() ? keyTable()->paperSize : nullptr; }
    const wchar_t* exportPaperMarginsKey() const { return keyTable() ? keyTable()->paperMargins : nullptr; }
    const wchar_t* exportIncreasePaperSizeFitToContentKey() const { return keyTable() ? keyTable()->increasePaperSizeFitToContent : nullptr; }
    const wchar_t* exportKeepTextAndBackgroundColorKey() const { return keyTable() ? keyTable()->keepTextAndBackgroundColor : nullptr; }
    const wchar_t* exportHighlightUncertainCharacterKey() const { return keyTable() ? keyTable()->highlightUncertainCharacter : nullptr; }
    const wchar_t* exportKeepLineNumbersKey() const { return keyTable() ? keyTable()->keepLineNumbers : nullptr; }
    // These two override the base panel, hence the NSString result where the family's own readers
    // give the raw characters.
    NSRef<NSString> exportKeepPicturesKey() const override;
    NSRef<NSString> exportImageQualityKey() const override;

    // The controls are plain pointers that start as null and hold no reference, so this class does
    // not keep them alive.
    NSPopUpButton* layoutPopUpButton = nullptr;
    NSButton* keepPageNumberHeadersFootersCheckBox = nullptr;
    NSButton* keepLineBreaksCheckBox = nullptr;
    NSButton* keepPageBreaksCheckBox = nullptr;
    CVQPaperSizePopUpButton* pageSizePopUpButton = nullptr;
    NSButton* increasePaperSizeCheckBox = nullptr;
    NSButton* keepTextAndBackgroundColorCheckBox = nullptr;
    NSButton* highlightUncertainCharacterCheckBox = nullptr;
    NSButton* keepLineNumbersCheckBox = nullptr;

private:
    // Private to the family class: a member that overrides the binding methods can reach this
    // state only through the family's own versions, so it has to call them.
    bool observing = false;
    NSRef<NSDictionary> bindingOptions;
};

class ACTIONKIT_API AVQEpubFb2ExportSettingsViewController : public AVQExportBaseViewController {
    NS_DECLARE_CLASS(AVQEpubFb2ExportSettingsViewController)
public:
    // As in the word-processor family, one layout serves both members, here EPUB and FB2.
    NSRef<NSString> panelNibName() const override { return NSStr("EpubFb2ExportSettingsViewController"); }
    void prepareControls() override;
    void bindToParameters(const NSDictionary* options) override;
    void unBindParameters() override;
    void update() override;
    void updateSettingsForLayoutMode(NSInteger layout);
    // Lets a member do without the font controls of the shared layout. The default shows them; FB2
    // answers true.
    virtual bool hideFontOptions() const { return false; }
    void observeValueForKeyPath(const NSString* keyPath, NSObject* object, const NSDictionary* change, void* context) override;

    // The table follows the same rules as the one of the word-processor family, but it is a
    // separate type: a member of one family cannot return the other's table.
    struct Keys {
        const wchar_t* bookTitle;
        const wchar_t* author;
        const wchar_t* layout;
        const wchar_t* useFirstPageAsBookCover;
        const wchar_t* preserveFontsAndFontsSize;
        const wchar_t* embedFonts;
        const wchar_t* keepPictures;
        const wchar_t* imageQuality;
    };
    // Null here as well, so the family class used by itself has no keys and its readers answer
    // null.
    virtual const Keys* keyTable() const { return nullptr; }
    const wchar_t* exportBookTitleKey() const { return keyTable() ? keyTable()->bookTitle : nullptr; }
    const wchar_t* exportAuthorKey() const { return keyTable() ? keyTable()->author : nullptr; }
    const wchar_t* exportLayoutKey() const { return keyTable() ? keyTable()->layout : nullptr; }
    const wchar_t* exportUseFirstPageAsBookCoverKey() const { return keyTable() ? keyTable()->useFirstPageAsBookCover : nullptr; }
    const wchar_t* exportPreserveFontsAndFontsSizeKey() const { return keyTable() ? keyTable()->preserveFontsAndFontsSize : nullptr; }
    const wchar_t* exportEmbedFontsKey() const { return keyTable() ? keyTable()->embedFonts : nullptr; }
    NSRef<NSString> exportKeepPicturesKey() const override;
    NSRef<NSString> exportImageQualityKey() const override;

    NSTextField* bookTitleTextField = nullptr;
    NSTextField* bookAuthorTextField = nullptr;
    NSPopUpButton* layoutPopUpButton = nullptr;
    NSButton* firstPageAsBookCoverCheckBox = nullptr;
    NSButton* preserveFontAndFontSizeCheckBox = nullptr;
    NSButton* embedFontCheckBox = nullptr;

private:
    // Separate from the fields of the same names in the word-processor family; the two classes
    // share only the base panel.
    bool observing = false;
    NSRef<NSDictionary> bindingOptions;
};

class ACTIONKIT_API AVQPlainTextExportSettingsViewController : public AVQExportBaseViewController {
    // This panel stands alone, without a key table. It does not override the layout name or the
    // two picture keys, so those answers come from the base panel.
    NS_DECLARE_CLASS(AVQPlainTextExportSettingsViewController)
public:
    void prepareControls() override;
    void bindToParameters(const NSDictionary* options) override;
    void unBindParameters() override;

    NSPopUpButton* retainLayoutPopUpButton = nullptr;
    NSButton* keepPageNumberHeadersFootersCheckBox = nullptr;
    NSButton* keepLineBreaksCheckBox = nullptr;
    NSButton* insertPageBreakAsSeparatorCheckBox = nullptr;
    NSButton* useBlankLinesToSeparateParagraph = nullptr;
    NSPopUpButton* encodingPopUpButton = nullptr;
};

class ACTIONKIT_API AVQPowerPointExportSettingsViewController : public AVQExportBaseViewController {
    NS_DECLARE_CLASS(AVQPowerPointExportSettingsViewController)
public:
    // The picture keys are overridden directly, as there is no key table to take them from.
    NSRef<NSString> exportKeepPicturesKey() const override;
    NSRef<NSString> exportImageQualityKey() const override;
    // Binding and unbinding are overridden as a pair, so a control added to one belongs in the
    // other too. Preparing the controls is left to the base panel.
    void bindToParameters(const NSDictionary* options) override;
    void unBindParameters() override;

    NSButton* keepPageNumberHeadersFootersCheckBox = nullptr;
    NSButton* keepLineBreaksCheckBox = nullptr;
    NSButton* wrapTextCheckBox = nullptr;
};

// The members of the families, each answering its keys.
class ACTIONKIT_API AVQWordExportSettingsViewController : public AVQWordRtfOdtExportSettingsViewController {
    NS_DECLARE_CLASS(AVQWordExportSettingsViewController)
public:
    // The only difference from the RTF panel is this table. The DOCX module creates this class by
    // name, so renaming it means changing ACTION_PANEL in OutAction.cpp.
    const Keys* keyTable() const override;
};

class ACTIONKIT_API AVQRtfExportSettingsViewController : public AVQWordRtfOdtExportSettingsViewController {
    NS_DECLARE_CLASS(AVQRtfExportSettingsViewController)
public:
    // Being a separate table, it can give RTF keys of its own for the same controls.
    const Keys* keyTable() const override;
};

class ACTIONKIT_API AVQEpubExportSettingsViewController : public AVQEpubFb2ExportSettingsViewController {
    NS_DECLARE_CLASS(AVQEpubExportSettingsViewController)
public:
    // hideFontOptions is not overridden, so the EPUB panel keeps the font options.
    const Keys* keyTable() const override;
};

class ACTIONKIT_API AVQFb2ExportSettingsViewController : public AVQEpubFb2ExportSettingsViewController {
    NS_DECLARE_CLASS(AVQFb2ExportSettingsViewController)
public:
    // The family's key table still has fields for the font options, so this answer, not a missing
    // field, is what marks them as hidden for FB2.
    bool hideFontOptions() const override { return true; }
    const Keys* keyTable() const override;
};
