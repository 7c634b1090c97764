/*
 * Runs the export settings panels for word processor, e-book, plain text and PowerPoint output.
 * Controllers fill their pop-ups in prepareControls and tie their controls to the parameter store
 * in bindToParameters. The word and e-book controllers also observe that store, so a change of
 * layout, paper size or font option locks or frees the boxes that depend on it; unBindParameters
 * ends the bindings and the observation. Word and RTF share one controller, EPUB and FB2 another,
 * and their subclasses supply a table of store keys. The views are built in code by functions that
 * a static object registers under interface names.
 */
#include "ActionKit/AVQExportPanels.h"

#include "Cocoa/NSGeometryStrings.h"
#include "Cocoa/NSKeyValueObserving.h"
#include "Cocoa/NSKitSupport.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSViewController.h"
#include "MacResKit/MacResKit.h"
#include "VQSharedLib/PaperFormats.h"
#include "VQSharedLib/PaperSizeChooser.h"
#include "VQSharedLib/SharedNames.h"

NS_IMPLEMENT_CLASS(AVQWordRtfOdtExportSettingsViewController, AVQExportBaseViewController)
NS_IMPLEMENT_CLASS(AVQEpubFb2ExportSettingsViewController, AVQExportBaseViewController)
NS_IMPLEMENT_CLASS(AVQPlainTextExportSettingsViewController, AVQExportBaseViewController)
NS_IMPLEMENT_CLASS(AVQPowerPointExportSettingsViewController, AVQExportBaseViewController)
NS_IMPLEMENT_CLASS(AVQWordExportSettingsViewController, AVQWordRtfOdtExportSettingsViewController)
NS_IMPLEMENT_CLASS(AVQRtfExportSettingsViewController, AVQWordRtfOdtExportSettingsViewController)
NS_IMPLEMENT_CLASS(AVQEpubExportSettingsViewController, AVQEpubFb2ExportSettingsViewController)
NS_IMPLEMENT_CLASS(AVQFb2ExportSettingsViewController, AVQEpubFb2ExportSettingsViewController)

namespace {

// A null key stays null instead of becoming an empty string, so callers can still tell that a
// format has no such setting.
NSRef<NSString> Key(const wchar_t* key)
{
    return key ? AVQString(key) : NSRef<NSString>();
}

// Turns a missing message into an empty string, because the result goes into menu items and into
// an options dictionary, and a Cocoa dictionary does not accept null objects.
NSRef<NSString> Text(NSString* text)
{
    return text ? NSRef<NSString>::retain(text) : NSString::string();
}

void Bind(AVQBindingSet& set, NSControl* control, const std::string& binding, AVQActionBlockParameters* store,
          const wchar_t* key, const NSDictionary* options)
{
    // A missing control, store or key skips the binding silently. This lets an interface leave out
    // a control, or a format leave out a key, without a check at the place of the call.
    if (control && store && key)
        set.add(control, binding, store, AVQString(key).get(), options);
}

// Shows a value the control cannot be changed from: disabled first, so the value is not taken as
// the user's choice.
void ShowFixed(NSButton* box, bool on)
{
    if (!box)
        return;
    box->setEnabled(false);
    box->setState(on ? NSOnState : NSOffState);
}

// Establishes the box's value binding anew: enabled, showing the stored value again.
void Rebind(AVQBindingSet& set, NSButton* box)
{
    // This undoes ShowFixed. If the store holds off and ShowFixed displayed the box as on, the
    // refresh brings back off. A box without a binding is enabled but keeps the state it shows.
    if (!box)
        return;
    box->setEnabled(true);
    if (AVQControlBinding* binding = set.find(box, "value"))
        binding->refresh();
}

// The placeholder appears while the stored value is null. Continuous updating passes the text to
// the store as the user types, not just when the field loses the focus.
NSRef<NSDictionary> WithPlaceholder(NSString* placeholder)
{
    auto options = NSMutableDictionary::dictionary();
    options->setObject(Text(placeholder).get(), NSNullPlaceholderBindingOption);
    options->setObject(NSNumber::numberWithBool(true).get(), NSContinuouslyUpdatesValueBindingOption);
    return options;
}

}  // namespace

// --- word processors ------------------------------------------------------------------------------

void AVQWordRtfOdtExportSettingsViewController::prepareControls()
{
    AVQExportBaseViewController::prepareControls();
    // The first member of each pair is the item's tag. bindToParameters binds selectedTag, so
    // these layout constants are what the store holds, and the order of the items can change
    // without touching stored settings.
    populatePopUpButton(layoutPopUpButton, {{ExportLayoutDocExactCopy, Text(MSG_EXPORT_DOCX_EXACT_COPY)},
                                            {ExportLayoutDocEditableCopy, Text(MSG_EXPORT_DOCX_EDITABLE_COPY)},
                                            {ExportLayoutDocFormattedText, Text(MSG_EXPORT_DOCX_FORMATTED_TEXT)},
                                            {ExportLayoutDocPlainText, Text(MSG_EXPORT_DOCX_PLAIN_TEXT)}});
    // The action is dispatched by name, so this string must match the one tested in
    // answersSelector and answerSelector.
    if (pageSizePopUpButton) {
        pageSizePopUpButton->setTarget(this);
        pageSizePopUpButton->setAction("paperFormatChanged:");
    }
    // The flag keeps a repeated call from registering a second time, which would bring each change
    // twice and leave a registration behind after unBindParameters. Without a layout key there is
    // nothing to observe.
    if (store && !observing && exportLayoutKey()) {
        observing = true;
        // With the Initial option addObserver notifies this object before it returns, so the
        // dependent boxes match the stored layout at once and not just after the first change.
        store->addObserver(this, Key(exportLayoutKey()).get(), NSKeyValueObservingOptionInitial, nullptr);
        store->addObserver(this, Key(exportPaperSizeKey()).get(), NSKeyValueObservingOptionInitial, nullptr);
    }
}

void AVQWordRtfOdtExportSettingsViewController::observeValueForKeyPath(const NSString* keyPath, NSObject* object,
                                                                       const NSDictionary* change, void* context)
{
    // Notices from other objects, or without a key path, belong to the base class.
    if (object != store.get() || !keyPath) {
        AVQExportBaseViewController::observeValueForKeyPath(keyPath, object, change, context);
        return;
    }
    // The value is read from the store and not from the change dictionary, so the handler does not
    // depend on which change options were requested.
    if (keyPath->isEqualToString(Key(exportLayoutKey()).get()))
        updateSettingsForLayoutMode(store->integerValue(Key(exportLayoutKey())->UTF8String()));
    else if (keyPath->isEqualToString(Key(exportPaperSizeKey()).get())) {
        // The temporary key string lives until the end of the full expression, which covers the
        // call that reads its characters. Keeping the UTF8String pointer in a variable for later
        // use would lose that guarantee.
        NSRef<NSString> size = store->stringValue(Key(exportPaperSizeKey())->UTF8String());
        // Text such as {595, 842} gives a width of 595 and a height of 842. A missing value
        // becomes zero by zero, which updateSettingsForPageSizeMode treats as the automatic paper
        // size.
        updateSettingsForPageSizeMode(size ? NSSizeFromString(size.get()) : NSSize{0, 0});
    } else
        AVQExportBaseViewController::observeValueForKeyPath(keyPath, object, change, context);
}

// Both boxes are freed first and then at most one is locked, so nothing remains from the previous
// layout. Exact copy locks page breaks on, formatted and plain text lock line numbers off, and the
// editable copy locks neither. For example, a stored off for page breaks shows as on and disabled
// under exact copy, and as off again after a switch to editable copy.
void AVQWordRtfOdtExportSettingsViewController::updateSettingsForLayoutMode(NSInteger layout)
{
    Rebind(controlBindings, keepPageBreaksCheckBox);
    Rebind(controlBindings, keepLineNumbersCheckBox);
    if (layout == ExportLayoutDocExactCopy)
        ShowFixed(keepPageBreaksCheckBox, true);
    else if (layout == ExportLayoutDocFormattedText || layout == ExportLayoutDocPlainText)
        ShowFixed(keepLineNumbersCheckBox, false);
}

void AVQWordRtfOdtExportSettingsViewController::updateSettingsForPageSizeMode(NSSize size)
{
    Rebind(controlBindings, increasePaperSizeCheckBox);
    // Both sides must be zero to mean automatic paper; the box is then shown on and cannot be
    // changed. With a real size it shows the stored choice.
    if (size.width == 0 && size.height == 0)
        ShowFixed(increasePaperSizeCheckBox, true);
}

// Reacts to the user's choice in the pop-up and changes just whether the box can be used. The
// check mark follows from updateSettingsForPageSizeMode, when the stored paper size changes.
void AVQWordRtfOdtExportSettingsViewController::paperFormatChanged(NSObject*)
{
    if (increasePaperSizeCheckBox && pageSizePopUpButton)
        increasePaperSizeCheckBox->setEnabled(pageSizePopUpButton->selectedTag() != AutomaticPaperSizeItemTag);
}

// Works as a pair with answerSelector: a new action has to be added to both, or it is either not
// announced or passed on to the base class.
bool AVQWordRtfOdtExportSettingsViewController::answersSelector(SEL selector) const
{
    return sel_isEqual(selector, "paperFormatChanged:") || AVQExportBaseViewController::answersSelector(selector);
}

NSRef<NSObject> AVQWordRtfOdtExportSettingsViewController::answerSelector(SEL selector, NSObject* argument)
{
    if (sel_isEqual(selector, "paperFormatChanged:")) {
        paperFormatChanged(argument);
        // The action has no result, so null is returned.
        return nullptr;
    }
    return AVQExportBaseViewController::answerSelector(selector, argument);
}

// Applies the stored layout and paper size on request, with the same steps as the observer and the
// same zero size for a missing value. It does nothing when the store or the layout key is absent.
void AVQWordRtfOdtExportSettingsViewController::update()
{
    if (!store || !exportLayoutKey())
        return;
    updateSettingsForLayoutMode(store->integerValue(Key(exportLayoutKey())->UTF8String()));
    NSRef<NSString> size = store->stringValue(Key(exportPaperSizeKey())->UTF8String());
    updateSettingsForPageSizeMode(size ? NSSizeFromString(size.get()) : NSSize{0, 0});
}

void AVQWordRtfOdtExportSettingsViewController::bindToParameters(const NSDictionary* options)
{
    AVQExportBaseViewController::bindToParameters(options);
    // Read after the base class has done its part. A null store is allowed: Bind then skips the
    // controls, and the paper pop-up has its own test below.
    AVQActionBlockParameters* parameters = store.get();
    Bind(controlBindings, layoutPopUpButton, "selectedTag", parameters, exportLayoutKey(), options);
    Bind(controlBindings, keepPageNumberHeadersFootersCheckBox, "value", parameters, exportKeepPageNumbersHeadersAndFootersKey(), options);
    Bind(controlBindings, keepLineBreaksCheckBox, "value", parameters, exportKeepLineBreaksAndHyphensKey(), options);
    Bind(controlBindings, keepPageBreaksCheckBox, "value", parameters, exportKeepPageBreaksKey(), options);
    Bind(controlBindings, increasePaperSizeCheckBox, "value", parameters, exportIncreasePaperSizeFitToContentKey(), options);
    Bind(controlBindings, keepTextAndBackgroundColorCheckBox, "value", parameters, exportKeepTextAndBackgroundColorKey(), options);
    Bind(controlBindings, highlightUncertainCharacterCheckBox, "value", parameters, exportHighlightUncertainCharacterKey(), options);
    Bind(controlBindings, keepLineNumbersCheckBox, "value", parameters, exportKeepLineNumbersKey(), options);
    // The paper pop-up stands for two settings, size and margins, so it binds itself instead of
    // going through controlBindings. It has to be released separately in unBindParameters, with
    // the same two keys.
    if (pageSizePopUpButton && parameters && exportPaperSizeKey())
        pageSizePopUpButton->bindPaperSizeAndMarginsToObject(parameters, Key(exportPaperSizeKey()).get(),
                                                             Key(exportPaperMarginsKey()).get());
}

void AVQWordRtfOdtExportSettingsViewController::unBindParameters()
{
    // This list and the pop-up after it mirror the Bind calls in bindToParameters. A control bound
    // there needs its removal here, under the same binding name.
    for (NSControl* control : std::initializer_list<NSControl*>{
             keepPageNumberHeadersFootersCheckBox, keepLineBreaksCheckBox, keepPageBreaksCheckBox, increasePaperSizeCheckBox,
             keepTextAndBackgroundColorCheckBox, highlightUncertainCharacterCheckBox, keepLineNumbersCheckBox})
        controlBindings.remove(control, "value");
    controlBindings.remove(layoutPopUpButton, "selectedTag");
    if (pageSizePopUpButton && exportPaperSizeKey())
        pageSizePopUpButton->unbindPaperSizeAndMarginsWithPaperSizeKey(Key(exportPaperSizeKey()).get(),
                                                                       Key(exportPaperMarginsKey()).get());
    // The keys must be the ones used in prepareControls, since an observer is removed by object
    // and key path. Clearing the flag lets a later prepareControls register again.
    if (observing && store) {
        store->removeObserver(this, Key(exportLayoutKey()).get());
        store->removeObserver(this, Key(exportPaperSizeKey()).get());
        observing = false;
    }
    AVQExportBaseViewController::unBindParameters();
}

// --- e-books --------------------------------------------------------------------------------------

void AVQEpubFb2ExportSettingsViewController::prepareControls()
{
    // E-books offer two layouts and use the text constants, not the document ones, as tags.
    populatePopUpButton(layoutPopUpButton, {{ExportLayoutTxtFormattedText, Text(MSG_EXPORT_EBOOK_FORMATTED_TEXT)},
                                            {ExportLayoutTxtPlainText, Text(MSG_EXPORT_EBOOK_PLAIN_TEXT)}});
    if (hideFontOptions() && preserveFontAndFontSizeCheckBox) {
        NSRect frame = view()->frame();
        const NSRect box = preserveFontAndFontSizeCheckBox->frame();
        // Cuts off the strip at the bottom that holds the font boxes and leaves a margin of 8.
        // With the view registered below, 230 high and with the upper box at 40 and 18 high, the
        // new height is 230 - 58 + 8 = 180. The remaining controls keep their distance to the top,
        // so they move down by 50.
        frame.size.height = frame.size.height - (box.origin.y + box.size.height) + 8;
        view()->setFrame(frame);
        preserveFontAndFontSizeCheckBox->removeFromSuperview();
        if (embedFontCheckBox)
            embedFontCheckBox->removeFromSuperview();
    }
    if (store && !observing && exportLayoutKey()) {
        observing = true;
        store->addObserver(this, Key(exportLayoutKey()).get(), NSKeyValueObservingOptionInitial, nullptr);
        // The embed box depends on this setting as well as on the layout, so both keys are
        // observed.
        store->addObserver(this, Key(exportPreserveFontsAndFontsSizeKey()).get(), NSKeyValueObservingOptionInitial, nullptr);
    }
    AVQExportBaseViewController::prepareControls();
}

void AVQEpubFb2ExportSettingsViewController::observeValueForKeyPath(const NSString* keyPath, NSObject* object,
                                                                   const NSDictionary* change, void* context)
{
    // Either key leads to the full update, because the state of the embed box follows from the two
    // values together.
    if (object == store.get() && keyPath &&
        (keyPath->isEqualToString(Key(exportLayoutKey()).get()) ||
         keyPath->isEqualToString(Key(exportPreserveFontsAndFontsSizeKey()).get())))
        update();
    else
        AVQExportBaseViewController::observeValueForKeyPath(keyPath, object, change, context);
}

void AVQEpubFb2ExportSettingsViewController::update()
{
    if (store && exportLayoutKey())
        updateSettingsForLayoutMode(store->integerValue(Key(exportLayoutKey())->UTF8String()));
}

// Expects a store, which update checks before it calls. Both boxes are freed first, then locked
// according to the layout and the stored font setting.
void AVQEpubFb2ExportSettingsViewController::updateSettingsForLayoutMode(NSInteger layout)
{
    if (hideFontOptions())
        return;
    Rebind(controlBindings, preserveFontAndFontSizeCheckBox);
    Rebind(controlBindings, embedFontCheckBox);
    // Plain text carries no fonts, so both boxes are shown off and locked whatever the store
    // holds.
    if (layout == ExportLayoutTxtPlainText) {
        ShowFixed(preserveFontAndFontSizeCheckBox, false);
        ShowFixed(embedFontCheckBox, false);
    }
    // Embedding requires preserved fonts. With formatted text and a stored 0, the preserve box
    // stays usable while the embed box is off and locked; a stored 1 leaves both usable.
    if (store->integerValue(Key(exportPreserveFontsAndFontsSizeKey())->UTF8String()) == 0)
        ShowFixed(embedFontCheckBox, false);
}

void AVQEpubFb2ExportSettingsViewController::bindToParameters(const NSDictionary* options)
{
    AVQExportBaseViewController::bindToParameters(options);
    AVQActionBlockParameters* parameters = store.get();
    // The two text fields take their own options with a placeholder in place of the ones passed
    // in. A caller's options therefore reach the other controls but not these fields.
    Bind(controlBindings, bookTitleTextField, "value", parameters, exportBookTitleKey(),
         WithPlaceholder(MSG_UNTITLED_BATCH_NAME).get());
    Bind(controlBindings, bookAuthorTextField, "value", parameters, exportAuthorKey(),
         WithPlaceholder(MSG_EXPORT_EBOOK_AUTHOR_PLACEHOLDER).get());
    Bind(controlBindings, layoutPopUpButton, "selectedTag", parameters, exportLayoutKey(), options);
    Bind(controlBindings, firstPageAsBookCoverCheckBox, "value", parameters, exportUseFirstPageAsBookCoverKey(), options);
    // When the font options are hidden, prepareControls has taken these boxes out of the view, so
    // they are not bound either.
    if (!hideFontOptions()) {
        Bind(controlBindings, preserveFontAndFontSizeCheckBox, "value", parameters, exportPreserveFontsAndFontsSizeKey(), options);
        Bind(controlBindings, embedFontCheckBox, "value", parameters, exportEmbedFontsKey(), options);
    }
}

void AVQEpubFb2ExportSettingsViewController::unBindParameters()
{
    AVQExportBaseViewController::unBindParameters();
    controlBindings.remove(bookTitleTextField, "value");
    controlBindings.remove(bookAuthorTextField, "value");
    controlBindings.remove(layoutPopUpButton, "selectedTag");
    controlBindings.remove(firstPageAsBookCoverCheckBox, "value");
    controlBindings.remove(preserveFontAndFontSizeCheckBox, "value");
    controlBindings.remove(embedFontCheckBox, "value");
    // Ends the two registrations made in prepareControls. Key-value observing requires this before
    // the observer goes away, as the store would otherwise notify an object that no longer exists.
    if (observing && store) {
        store->removeObserver(this, Key(exportLayoutKey()).get());
        store->removeObserver(this, Key(exportPreserveFontsAndFontsSizeKey()).get());
        observing = false;
    }
}

// --- plain text and PowerPoint --------------------------------------------------------------------

void AVQPlainTextExportSettingsViewController::prepareControls()
{
    AVQExportBaseViewController::prepareControls();
    // The layout tags are the constants that e-books use too, while the titles are borrowed from
    // the word processor messages.
    populatePopUpButton(retainLayoutPopUpButton, {{ExportLayoutTxtFormattedText, Text(MSG_EXPORT_DOCX_FORMATTED_TEXT)},
                                                  {ExportLayoutTxtPlainText, Text(MSG_EXPORT_DOCX_PLAIN_TEXT)}});
    // The encoding names are the same in all languages, so they are literals and not localized
    // messages.
    populatePopUpButton(encodingPopUpButton,
                        {{ExportTextEncodingUTF8, NSStr("UTF-8")}, {ExportTextEncodingUTF16, NSStr("UTF-16")}});
}

void AVQPlainTextExportSettingsViewController::bindToParameters(const NSDictionary* options)
{
    AVQExportBaseViewController::bindToParameters(options);
    AVQActionBlockParameters* parameters = store.get();
    // This panel serves a single format, so the keys are constants here and no key table is
    // needed.
    Bind(controlBindings, retainLayoutPopUpButton, "selectedTag", parameters, ExportTxtLayout, options);
    Bind(controlBindings, keepPageNumberHeadersFootersCheckBox, "value", parameters, ExportTxtKeepPageNumbersHeadersAndFooters, options);
    Bind(controlBindings, keepLineBreaksCheckBox, "value", parameters, ExportTxtKeepLineBreaksAndHyphens, options);
    Bind(controlBindings, insertPageBreakAsSeparatorCheckBox, "value", parameters, ExportTxtInsertPageBreakCharacter, options);
    Bind(controlBindings, useBlankLinesToSeparateParagraph, "value", parameters, ExportTxtUseBlankLineParagraphSeparator, options);
    Bind(controlBindings, encodingPopUpButton, "selectedTag", parameters, ExportTxtTextEncoding, options);
}

void AVQPlainTextExportSettingsViewController::unBindParameters()
{
    AVQExportBaseViewController::unBindParameters();
    // Empties the whole set, so a control added to bindToParameters needs no matching line here,
    // unlike in the other panels.
    controlBindings.removeAll();
}

// The pictures box and the image quality pop-up are missing from this class's bindToParameters. It
// supplies just their keys, through this method and the next.
NSRef<NSString> AVQPowerPointExportSettingsViewController::exportKeepPicturesKey() const
{
    return Key(ExportPptXKeepPictures);
}

NSRef<NSString> AVQPowerPointExportSettingsViewController::exportImageQualityKey() const
{
    return Key(ExportPptXImageQuality);
}

void AVQPowerPointExportSettingsViewController::bindToParameters(const NSDictionary* options)
{
    AVQExportBaseViewController::bindToParameters(options);
    AVQActionBlockParameters* parameters = store.get();
    // PowerPoint has no layout choice, so no box depends on another setting and the controller
    // needs no observer.
    Bind(controlBindings, keepPageNumberHeadersFootersCheckBox, "value", parameters, ExportPptXKeepPageNumbersHeadersAndFooters, options);
    Bind(controlBindings, keepLineBreaksCheckBox, "value", parameters, ExportPptXTextLineBreaksAndHyphens, options);
    Bind(controlBindings, wrapTextCheckBox, "value", parameters, ExportPptXWrapText, options);
}

void AVQPowerPointExportSettingsViewController::unBindParameters()
{
    AVQExportBaseViewController::unBindParameters();
    // One removal for each of the three Bind calls above; keep the two lists in step.
    controlBindings.remove(keepPageNumberHeadersFootersCheckBox, "value");
    controlBindings.remove(keepLineBreaksCheckBox, "value");
    controlBindings.remove(wrapTextCheckBox, "value");
}

// --- the members' keys ----------------------------------------------------------------------------

NSRef<NSString> AVQWordRtfOdtExportSettingsViewController::exportKeepPicturesKey() const
{
    // Without a key table the answer is null, the same as for a null entry in the table, so
    // callers have one case to handle.
    return keyTable() ? Key(keyTable()->keepPictures) : nullptr;
}

NSRef<NSString> AVQWordRtfOdtExportSettingsViewController::exportImageQualityKey() const
{
    return keyTable() ? Key(keyTable()->imageQuality) : nullptr;
}

NSRef<NSString> AVQEpubFb2ExportSettingsViewController::exportKeepPicturesKey() const
{
    return keyTable() ? Key(keyTable()->keepPictures) : nullptr;
}

NSRef<NSString> AVQEpubFb2ExportSettingsViewController::exportImageQualityKey() const
{
    return keyTable() ? Key(keyTable()->imageQuality) : nullptr;
}

const AVQWordRtfOdtExportSettingsViewController::Keys* AVQWordExportSettingsViewController::keyTable() const
{
    // The entries are matched to the members of Keys by position. Swapping two of them still
    // compiles but ties a control to the wrong setting, so a new member has to be inserted at the
    // same place in the RTF table too. The table is static, so the returned pointer stays valid
    // after the call.
    static const Keys keys = {ExportDocXLayout, ExportDocXKeepPageNumbersHeadersAndFooters, ExportDocXKeepLineBreaksAndHyphens,
                              ExportDocXKeepPageBreaks, ExportDocXPaperSize, ExportDocXPaperMargins,
                              ExportDocXIncreasePaperSizeFitToContent, ExportDocXKeepTextAndBackgroundColor,
                              ExportDocXHighlightUncertainCharacter, ExportDocXKeepLineNumbers, ExportDocXKeepPictures,
                              ExportDocXImageQuality};
    return &keys;
}

const AVQWordRtfOdtExportSettingsViewController::Keys* AVQRtfExportSettingsViewController::keyTable() const
{
    // Must list the settings in the same order as the Word table, with the RTF keys.
    static const Keys keys = {ExportRtfLayout, ExportRtfKeepPageNumbersHeadersAndFooters, ExportRtfKeepLineBreaksAndHyphens,
                              ExportRtfKeepPageBreaks, ExportRtfPaperSize, ExportRtfPaperMargins,
                              ExportRtfIncreasePaperSizeFitToContent, ExportRtfKeepTextAndBackgroundColor,
                              ExportRtfHighlightUncertainCharacter, ExportRtfKeepLineNumbers, ExportRtfKeepPictures,
                              ExportRtfImageQuality};
    return &keys;
}

const AVQEpubFb2ExportSettingsViewController::Keys* AVQEpubExportSettingsViewController::keyTable() const
{
    // Filled by position like the word processor tables, but for the e-book Keys: title and author
    // first, then layout, cover, fonts and pictures.
    static const Keys keys = {ExportEpubBookTitle, ExportEpubAuthor, ExportEpubLayout, ExportEpubUseFirstPageAsBookCover,
                              ExportEpubPreserveFontsAndFontsSize, ExportEpubEmbedFonts, ExportEpubKeepPictures,
                              ExportEpubImageQuality};
    return &keys;
}

const AVQEpubFb2ExportSettingsViewController::Keys* AVQFb2ExportSettingsViewController::keyTable() const
{
    // Same order as the EPUB table; the shared controller tells the two formats apart by these
    // keys.
    static const Keys keys = {ExportFb2BookTitle, ExportFb2Author, ExportFb2Layout, ExportFb2UseFirstPageAsBookCover,
                              ExportFb2PreserveFontsAndFontsSize, ExportFb2EmbedFonts, ExportFb2KeepPictures,
                              ExportFb2ImageQuality};
    return &keys;
}

// --- the interfaces -------------------------------------------------------------------------------

namespace {

// Every control keeps its distance to the panel's top: the short mode shows the top of the panel.
constexpr NSAutoresizingMaskOptions Top = NSViewMinYMargin;

// y is the lower edge, measured from the bottom of the parent, so larger values lie higher. The
// parent retains its subview, which keeps the box alive after the returned reference is gone.
NSRef<NSButton> Box(NSView* parent, double y, const char* title, NSAutoresizingMaskOptions mask = Top)
{
    auto box = NSMake<NSButton>(NSRect{{20, y}, {300, 18}});
    box->setButtonType(NSSwitchButton);
    box->setTitle(NSStr(title).get());
    box->setAutoresizingMask(mask);
    parent->addSubview(box.get());
    return box;
}

NSRef<NSPopUpButton> PopUp(NSView* parent, NSRect frame, NSAutoresizingMaskOptions mask = Top)
{
    // The false argument asks for a pop-up that shows the selected item, not for a pull-down menu
    // with a fixed title.
    auto popUp = NSMake<NSPopUpButton>(frame, false);
    popUp->setAutoresizingMask(mask);
    parent->addSubview(popUp.get());
    return popUp;
}

NSRef<NSButton> Triangle(NSView* parent, double y, NSAutoresizingMaskOptions mask = Top)
{
    auto triangle = NSMake<NSButton>(NSRect{{4, y}, {13, 13}});
    // A push-on, push-off button keeps its state between clicks, which is how the triangle
    // remembers whether it is open.
    triangle->setButtonType(NSPushOnPushOffButton);
    triangle->setBezelStyle(NSDisclosureBezelStyle);
    triangle->setAutoresizingMask(mask);
    parent->addSubview(triangle.get());
    return triangle;
}

// Gives null for a null owner and for one of another class. The builders below then create the
// view but assign nothing, and it is released when they return.
template <class T>
T* Owner(NSObject* owner)
{
    return dynamic_cast<T*>(owner);
}

// The constructor of this static object runs when the module is loaded, which puts the interfaces
// in place without an explicit call. The functions it registers run later, when an interface is
// requested.
struct PanelInterfaces {
    PanelInterfaces();
} panelInterfaces;

PanelInterfaces::PanelInterfaces()
{
    // One interface serves Word and RTF, since the cast goes to their shared base class. New
    // controls are made on each call, so two panels do not share a view.
    NSRegisterNib(NSStr("WordRtfOdtExportSettingsViewController").get(), [](NSObject* owner) {
        auto* panel = Owner<AVQWordRtfOdtExportSettingsViewController>(owner);
        // Rows run from the top at 220 down to 2. If the height dropped to 60, the controls would
        // move down by 190: the triangle from 196 to 6, still visible, and the first box from 170
        // to -20, below the edge.
        auto view = NSMake<NSView>(NSRect{{0, 0}, {500, 250}});
        auto layout = PopUp(view.get(), NSRect{{104, 220}, {250, 24}});
        auto triangle = Triangle(view.get(), 196);
        auto pageNumbers = Box(view.get(), 170, "Keep page numbers, headers and footers");
        auto lineBreaks = Box(view.get(), 150, "Keep line breaks and hyphens");
        auto pageBreaks = Box(view.get(), 130, "Keep page breaks");
        // Built directly and not with PopUp, because the controller needs the paper size bindings
        // of this class. The mask and the parent therefore have to be set here by hand.
        auto paper = NSMake<CVQPaperSizePopUpButton>(NSRect{{104, 104}, {250, 24}});
        paper->setAutoresizingMask(Top);
        view->addSubview(paper.get());
        auto increase = Box(view.get(), 84, "Increase paper size to fit content");
        auto colors = Box(view.get(), 64, "Keep text and background colors");
        auto uncertain = Box(view.get(), 44, "Highlight uncertain characters");
        auto lineNumbers = Box(view.get(), 24, "Keep line numbers");
        auto pictures = Box(view.get(), 4, "Keep pictures");
        // Shares the row of the pictures box, which ends at 320, so the pop-up starts at 330.
        auto quality = PopUp(view.get(), NSRect{{330, 2}, {160, 22}});
        if (panel) {
            panel->layoutPopUpButton = layout.get();
            panel->disclosureTriangle = triangle.get();
            panel->keepPageNumberHeadersFootersCheckBox = pageNumbers.get();
            panel->keepLineBreaksCheckBox = lineBreaks.get();
            panel->keepPageBreaksCheckBox = pageBreaks.get();
            panel->pageSizePopUpButton = paper.get();
            panel->increasePaperSizeCheckBox = increase.get();
            panel->keepTextAndBackgroundColorCheckBox = colors.get();
            panel->highlightUncertainCharacterCheckBox = uncertain.get();
            panel->keepLineNumbersCheckBox = lineNumbers.get();
            panel->keepPicturesCheckBox = pictures.get();
            panel->imageOptionsPopUpButton = quality.get();
            // The local references end with this function. From here on the controller holds the
            // view, and the view holds its subviews, which keeps the assigned controls alive.
            panel->setView(view.get());
        }
    });
    NSRegisterNib(NSStr("EpubFb2ExportSettingsViewController").get(), [](NSObject* owner) {
        auto* panel = Owner<AVQEpubFb2ExportSettingsViewController>(owner);
        auto view = NSMake<NSView>(NSRect{{0, 0}, {500, 230}});
        // Equal to the default mask of the helpers, so the two font boxes below, which leave it
        // out, behave the same.
        const NSAutoresizingMaskOptions top = Top;
        auto title = NSMake<NSTextField>(NSRect{{104, 200}, {380, 22}});
        title->setAutoresizingMask(top);
        view->addSubview(title.get());
        auto author = NSMake<NSTextField>(NSRect{{104, 174}, {380, 22}});
        author->setAutoresizingMask(top);
        view->addSubview(author.get());
        auto layout = PopUp(view.get(), NSRect{{104, 148}, {250, 24}}, top);
        auto triangle = Triangle(view.get(), 124, top);
        auto cover = Box(view.get(), 100, "Use the first page as the book cover", top);
        auto pictures = Box(view.get(), 78, "Keep pictures", top);
        auto quality = PopUp(view.get(), NSRect{{330, 76}, {160, 22}}, top);
        // The font boxes must stay the lowest rows, with the preserve box above the embed box:
        // prepareControls removes everything up to the top edge of the preserve box when font
        // options are hidden.
        auto preserve = Box(view.get(), 40, "Preserve fonts and font sizes");
        auto embed = Box(view.get(), 20, "Embed fonts");
        if (panel) {
            panel->bookTitleTextField = title.get();
            panel->bookAuthorTextField = author.get();
            panel->layoutPopUpButton = layout.get();
            panel->disclosureTriangle = triangle.get();
            panel->firstPageAsBookCoverCheckBox = cover.get();
            panel->keepPicturesCheckBox = pictures.get();
            panel->imageOptionsPopUpButton = quality.get();
            panel->preserveFontAndFontSizeCheckBox = preserve.get();
            panel->embedFontCheckBox = embed.get();
            panel->setView(view.get());
        }
    });
    NSRegisterNib(NSStr("PlainTextExportSettingsViewController").get(), [](NSObject* owner) {
        auto* panel = Owner<AVQPlainTextExportSettingsViewController>(owner);
        auto view = NSMake<NSView>(NSRect{{0, 0}, {500, 150}});
        auto layout = PopUp(view.get(), NSRect{{104, 120}, {250, 24}});
        auto triangle = Triangle(view.get(), 96);
        auto pageNumbers = Box(view.get(), 70, "Keep page numbers, headers and footers");
        auto lineBreaks = Box(view.get(), 50, "Keep line breaks and hyphens");
        auto pageBreak = Box(view.get(), 30, "Insert a page break character as the page separator");
        auto blankLines = Box(view.get(), 10, "Use blank lines to separate paragraphs");
        // Stands beside the layout pop-up, which ends at 354, so it remains in the top row when
        // the panel is shortened.
        auto encoding = PopUp(view.get(), NSRect{{360, 120}, {130, 24}});
        // This format has no pictures, so the pictures box and the image quality pop-up are
        // neither built nor assigned.
        if (panel) {
            panel->retainLayoutPopUpButton = layout.get();
            panel->disclosureTriangle = triangle.get();
            panel->keepPageNumberHeadersFootersCheckBox = pageNumbers.get();
            panel->keepLineBreaksCheckBox = lineBreaks.get();
            panel->insertPageBreakAsSeparatorCheckBox = pageBreak.get();
            panel->useBlankLinesToSeparateParagraph = blankLines.get();
            panel->encodingPopUpButton = encoding.get();
            panel->setView(view.get());
        }
    });
    NSRegisterNib(NSStr("PowerPointExportSettingsViewController").get(), [](NSObject* owner) {
        auto* panel = Owner<AVQPowerPointExportSettingsViewController>(owner);
        auto view = NSMake<NSView>(NSRect{{0, 0}, {500, 120}});
        // With no layout pop-up, the triangle forms the top row and the boxes follow directly
        // below it.
        auto triangle = Triangle(view.get(), 90);
        auto pageNumbers = Box(view.get(), 64, "Keep page numbers, headers and footers");
        auto lineBreaks = Box(view.get(), 44, "Keep line breaks and hyphens");
        auto wrap = Box(view.get(), 24, "Wrap text");
        auto pictures = Box(view.get(), 4, "Keep pictures");
        auto quality = PopUp(view.get(), NSRect{{330, 2}, {160, 22}});
        if (panel) {
            panel->disclosureTriangle = triangle.get();
            panel->keepPageNumberHeadersFootersCheckBox = pageNumbers.get();
            panel->keepLineBreaksCheckBox = lineBreaks.get();
            panel->wrapTextCheckBox = wrap.get();
            panel->keepPicturesCheckBox = pictures.get();
            panel->imageOptionsPopUpButton = quality.get();
            panel->setView(view.get());
        }
    });
}

}  // namespace
