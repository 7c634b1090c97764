/*
 * Ties the controls of the settings panels to the parameter store and stacks the panels in the
 * block's main view. AVQControlBinding joins one control property to one store key, and
 * AVQBindingSet holds a panel's bindings so that they can be replaced or dropped together. A
 * change of the view mode goes through the store: the format panel observes the key, resizes
 * itself and tells its delegate, which has the main view lay out again. Observers registered on
 * the store must be removed before their panel goes away, and the destructors see to that.
 */
#include "ActionKit/AVQExportViews.h"

#include <algorithm>
#include <atomic>

#include "ActionKit/AVQAeteResourceController.h"
#include "Cocoa/NSBundle.h"
#include "Cocoa/NSGraphicsContext.h"
#include "Cocoa/NSKeyValueObserving.h"
#include "Cocoa/NSKitSupport.h"
#include "Cocoa/NSLayoutConstraint.h"
#include "Cocoa/NSLog.h"
#include "Cocoa/NSNotification.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSPopover.h"
#include "Cocoa/NSWindow.h"
#include "CoreGraphics/CGContext.h"
#include "VQSharedLib/SharedNames.h"
#include "VQUIKit/VQAppearance.h"

NS_IMPLEMENT_CLASS(AVQControlBinding, NSObject)
NS_IMPLEMENT_CLASS(AVQExportBaseViewController, CVQViewController)
NS_IMPLEMENT_CLASS(AVQOpenSaveViewController, CVQViewController)
NS_IMPLEMENT_CLASS(AVQLanguageSelectorViewController, CVQViewController)
NS_IMPLEMENT_CLASS(AVQMainActionView, NSView)
NS_IMPLEMENT_CLASS(ActionSubview, NSView)

namespace {

// The control's own key behind a binding name.
NSRef<NSString> ControlKey(NSControl* control, const std::string& binding)
{
    // "selectedTag" has to be tested before the button case: a pop-up button is also an NSButton
    // and would otherwise be watched for its state. The "value" binding ends at "state" for
    // buttons and at "stringValue" for other controls.
    if (binding == "selectedTag")
        return NSStr("selectedTag");
    if (binding == "toolTip")
        return NSStr("toolTip");
    if (dynamic_cast<NSButton*>(control))
        return NSStr("state");
    return NSStr("stringValue");
}

// Reads numbers and strings by their own boolValue. Null and other types count as false, so a key
// that has not been set yet leaves a check box off and a dependent control disabled.
bool Truth(const NSObject* value)
{
    if (const auto* number = dynamic_cast<const NSNumber*>(value))
        return number->boolValue();
    if (const auto* text = dynamic_cast<const NSString*>(value))
        return text->boolValue();
    return false;
}

NSRef<NSDictionary> ContinuousOptions()
{
    auto options = NSMutableDictionary::dictionary();
    options->setObject(NSNumber::numberWithBool(true).get(), NSContinuouslyUpdatesValueBindingOption);
    return options;
}

}  // namespace

// --- bindings -------------------------------------------------------------------------------------

NSRef<AVQControlBinding> AVQControlBinding::bind(NSControl* control, const std::string& binding,
                                                 AVQActionBlockParameters* store, const NSString* key,
                                                 const NSDictionary* options)
{
    // Without a control, a store or a key there is nothing to tie together, so null is returned
    // and no observer is registered.
    if (!control || !store || !key)
        return nullptr;
    auto made = NSMake<AVQControlBinding>();
    made->boundControl = control;
    made->store = store;
    made->bindingName = binding;
    made->storeKey = NSRef<NSString>::retain(const_cast<NSString*>(key));
    made->bindingOptions = NSRef<NSDictionary>::retain(const_cast<NSDictionary*>(options));
    made->bound = true;
    // The options are 0, so registering does not report the present value. The refresh at the end
    // brings it into the control.
    store->addObserver(made.get(), key, 0, nullptr);
    // "enabled" and "toolTip" go one way, from the store to the control, so the control is not
    // observed for them. unbind makes the same distinction and has to stay in step with this line.
    if (binding != "enabled" && binding != "toolTip")
        control->addObserver(made.get(), ControlKey(control, binding).get(), 0, nullptr);
    made->refresh();
    return made;
}

void AVQControlBinding::refresh()
{
    // Setting the control makes it report a change, which would call push and write the value
    // straight back. The updating flag breaks that circle, and push uses it for the other
    // direction.
    if (!bound || updating)
        return;
    updating = true;
    NSRef<NSObject> value = store->valueForKey(storeKey.get());
    NSObject* placeholder = bindingOptions ? bindingOptions->objectForKey(NSNullPlaceholderBindingOption) : nullptr;
    if (bindingName == "enabled") {
        boundControl->setEnabled(Truth(value.get()));
    } else if (bindingName == "toolTip") {
        // An empty or missing text shows the placeholder as the tool tip, so an empty name field
        // explains itself. Without a placeholder the tool tip is null.
        const auto* text = dynamic_cast<const NSString*>(value.get());
        const bool empty = !text || text->length() == 0;
        boundControl->setToolTip(empty ? dynamic_cast<NSString*>(placeholder) : text);
    } else if (bindingName == "selectedTag") {
        boundControl->setValueForKey(value.get(), NSStr("selectedTag").get());
    } else if (auto* button = dynamic_cast<NSButton*>(boundControl)) {
        button->setState(Truth(value.get()) ? NSOnState : NSOffState);
    } else {
        // A value that is not a string shows as an empty text, and a text field then displays its
        // placeholder.
        auto* text = dynamic_cast<NSString*>(value.get());
        boundControl->setStringValue(text ? text : NSString::string().get());
        if (auto* field = dynamic_cast<NSTextField*>(boundControl))
            if (auto* shown = dynamic_cast<NSString*>(placeholder))
                field->setPlaceholderString(shown);
    }
    updating = false;
}

void AVQControlBinding::push()
{
    // A disabled control only shows a value: what the panel sets there is not the user's choice.
    if (!bound || updating || !boundControl->isEnabled())
        return;
    // Held while the store is written, because the store's notice of this change would otherwise
    // send refresh back into the control the user is working in.
    updating = true;
    NSRef<NSObject> value;
    // The cast is unchecked, so "selectedTag" may be bound to pop-up buttons alone. For other
    // buttons every state but off is stored as true, and the remaining controls store their text.
    if (bindingName == "selectedTag")
        value = NSNumber::numberWithInteger(static_cast<NSPopUpButton*>(boundControl)->selectedTag());
    else if (auto* button = dynamic_cast<NSButton*>(boundControl))
        value = NSNumber::numberWithBool(button->state() != NSOffState);
    else
        value = NSString::stringWithString(boundControl->stringValue());
    store->setValueForKey(value.get(), storeKey.get());
    updating = false;
}

void AVQControlBinding::observeValueForKeyPath(const NSString*, NSObject* object, const NSDictionary*, void*)
{
    // One observer serves both sides, so the sender decides the direction: the store refreshes the
    // control, and the control pushes to the store.
    if (object == store)
        refresh();
    else if (object == boundControl)
        push();
}

void AVQControlBinding::unbind()
{
    // A second call does nothing, so an observer is not removed twice. bound is cleared first,
    // which also makes a late notice harmless, as refresh and push test it.
    if (!bound)
        return;
    bound = false;
    store->removeObserver(this, storeKey.get());
    if (bindingName != "enabled" && bindingName != "toolTip")
        boundControl->removeObserver(this, ControlKey(boundControl, bindingName).get());
}

void AVQBindingSet::add(NSControl* control, const std::string& binding, AVQActionBlockParameters* store,
                        const NSString* key, const NSDictionary* options)
{
    // Panels pass their controls without a test, so one that the nib does not have is simply
    // skipped here.
    if (!control)
        return;
    // A control has at most one binding of a given name. Adding it again replaces the old one, so
    // a panel may bind repeatedly without doubling its observers. If the new binding cannot be
    // made, the old one is still gone.
    remove(control, binding);
    if (NSRef<AVQControlBinding> made = AVQControlBinding::bind(control, binding, store, key, options))
        bindings.push_back(made);
}

void AVQBindingSet::remove(NSControl* control, const std::string& binding)
{
    for (auto it = bindings.begin(); it != bindings.end();)
        if ((*it)->control() == control && (*it)->binding() == binding) {
            (*it)->unbind();
            it = bindings.erase(it);
        } else {
            ++it;
        }
}

void AVQBindingSet::removeAll()
{
    // Unbinding takes the observers off the store and the controls; it has to happen while the
    // bindings still hold both.
    for (const NSRef<AVQControlBinding>& binding : bindings)
        binding->unbind();
    bindings.clear();
}

AVQControlBinding* AVQBindingSet::find(NSControl* control, const std::string& binding) const
{
    for (const NSRef<AVQControlBinding>& made : bindings)
        if (made->control() == control && made->binding() == binding)
            return made.get();
    return nullptr;
}

// --- the format panels' base ----------------------------------------------------------------------

AVQExportBaseViewController::~AVQExportBaseViewController()
{
    unBindParameters();
}

void AVQExportBaseViewController::initWithBundle(NSBundle*)
{
    // The nib is found by the class's own name and the bundle argument is not used. The heights
    // stay 0 until the view has loaded and can be measured.
    initWithNibName(panelNibName().get(), nullptr);
    shortHeight = 0;
    advancedHeight = 0;
}

NSRef<NSString> AVQExportBaseViewController::panelNibName() const
{
    // Drops the first three characters of the class name: "AVQSomePanel" looks for the nib
    // "SomePanel". A name of three characters or fewer is used whole.
    const std::string name = className();
    return NSStr(name.size() > 3 ? name.substr(3) : name);
}

void AVQExportBaseViewController::vqviewDidLoad()
{
    NSView* own = view();
    own->setAutoresizingMask(own->autoresizingMask() | NSViewWidthSizable | NSViewMaxXMargin);
    // The controls come before the bindings. Binding a pop-up selects an item by its tag, so the
    // items must exist, and observing the view mode calls setViewMode at once, which needs both
    // measured heights.
    prepareControls();
    bindToParameters(ContinuousOptions().get());
    update();
}

void AVQExportBaseViewController::prepareControls()
{
    prepareAdvancedAndShortModeHeight();
    if (imageOptionsPopUpButton)
        populatePopUpButton(imageOptionsPopUpButton, {{ExportImageQualityLow, NSRef<NSString>::retain(MSG_IMAGE_LOW_QUALITY)},
                                                      {ExportImageQualityBalanced, NSRef<NSString>::retain(MSG_IMAGE_BALANCED_QUALITY)},
                                                      {ExportImageQualityHigh, NSRef<NSString>::retain(MSG_IMAGE_HIGH_QUALITY)}});
}

// Fills the menu anew, with the tag as the identity of each item. The selectedTag binding stores
// tags, so items may change their order or their title without changing what a saved setting
// means.
void AVQExportBaseViewController::populatePopUpButton(NSPopUpButton* popUp,
                                                      const std::vector<std::pair<NSInteger, NSRef<NSString>>>& items)
{
    if (!popUp)
        return;
    popUp->removeAllItems();
    for (const auto& [tag, title] : items) {
        popUp->addItemWithTitle(title ? title.get() : NSString::string().get());
        popUp->lastItem()->setTag(tag);
    }
}

void AVQExportBaseViewController::prepareAdvancedAndShortModeHeight()
{
    const double height = view()->frame().size.height;
    // A panel without a triangle has a single height, so both modes give the same size.
    if (!disclosureTriangle) {
        shortHeight = advancedHeight = height;
        return;
    }
    disclosureTriangle->setTarget(this);
    disclosureTriangle->setAction("advancedShortModeSwitcher:");
    // The height in the nib is taken as the advanced one, so this has to run before setViewMode
    // changes the frame.
    advancedHeight = height;
    // The short height reaches from the top of the panel to 10 points below the triangle's lower
    // edge. With a height of 200 and the triangle at y 150, it is 200 - 150 + 10 = 60.
    shortHeight = height - disclosureTriangle->frame().origin.y + 10;
    disclosureTriangle->setState(store && store->integerValue(AVQKeyViewMode) == 1 ? NSOnState : NSOffState);
}

void AVQExportBaseViewController::advancedShortModeSwitcher(NSObject*)
{
    // The click has already changed the triangle, so its state is the mode that is wanted. The
    // mode is written to the store and not applied here; the observer of that key calls
    // setViewMode.
    const bool on = disclosureTriangle && disclosureTriangle->state() != NSOffState;
    if (store)
        store->setValue(NSNumber::numberWithUnsignedInteger(on ? 1 : 0).get(), AVQKeyViewMode);
    update();
}

// This and answerSelector go together: a selector accepted here has to be carried out there, and
// others go to the base class.
bool AVQExportBaseViewController::answersSelector(SEL selector) const
{
    return sel_isEqual(selector, "advancedShortModeSwitcher:") || CVQViewController::answersSelector(selector);
}

NSRef<NSObject> AVQExportBaseViewController::answerSelector(SEL selector, NSObject* argument)
{
    if (sel_isEqual(selector, "advancedShortModeSwitcher:")) {
        advancedShortModeSwitcher(argument);
        return nullptr;
    }
    return CVQViewController::answerSelector(selector, argument);
}

NSRef<NSNumber> AVQExportBaseViewController::viewMode() const
{
    return NSNumber::numberWithUnsignedInteger(mode);
}

void AVQExportBaseViewController::setViewMode(const NSNumber* value)
{
    // A missing value means the short mode. A number other than 0 and 1 is kept as the mode, but
    // leaves the height and the triangle as they are.
    mode = value ? NSUInteger(value->integerValue()) : 0;
    NSView* own = view();
    NSRect frame = own->frame();
    if (mode == 0) {
        frame.size.height = shortHeight;
        if (disclosureTriangle)
            disclosureTriangle->setState(NSOffState);
    } else if (mode == 1) {
        frame.size.height = advancedHeight;
        if (disclosureTriangle)
            disclosureTriangle->setState(NSOnState);
    }
    own->setFrame(frame);
    // What the short mode leaves outside the panel is hidden (the panel clips it).
    for (const NSRef<NSView>& subview : own->subviews()) {
        const NSRect shown = subview->frame();
        // Hides what lies wholly below or above the panel. In a panel 60 high, a subview from -90
        // to -70 is hidden, and one from -5 to 15 still shows.
        subview->setHidden(shown.origin.y + shown.size.height <= 0 || shown.origin.y >= frame.size.height);
    }
    // Comes last, because the delegate restacks the panels by their frames and needs the new
    // height.
    if (panelDelegate)
        panelDelegate->didUpdateViewSize();
}

NSRef<NSObject> AVQExportBaseViewController::valueForKey(const NSString* key) const
{
    if (key && key->isEqualToString(NSStr("viewMode").get()))
        return viewMode();
    return CVQViewController::valueForKey(key);
}

void AVQExportBaseViewController::setValueForKey(NSObject* value, const NSString* key)
{
    // "viewMode" can also be set through its key. A value that is not a number arrives as null and
    // so gives the short mode.
    if (key && key->isEqualToString(NSStr("viewMode").get())) {
        setViewMode(dynamic_cast<NSNumber*>(value));
        return;
    }
    CVQViewController::setValueForKey(value, key);
}

void AVQExportBaseViewController::observeValueForKeyPath(const NSString* keyPath, NSObject* object, const NSDictionary*,
                                                         void*)
{
    // The value is read from the store, not from the change that was sent, so the first notice on
    // registering is handled like a later one.
    if (object == store.get() && keyPath && keyPath->isEqualToString(NSStr(AVQKeyViewMode).get()))
        setViewMode(dynamic_cast<NSNumber*>(store->value(AVQKeyViewMode).get()));
}

void AVQExportBaseViewController::bindToParameters(const NSDictionary* options)
{
    if (!store)
        return;
    // addObserver does not replace an earlier registration as AVQBindingSet does, so the flag
    // prevents a second one when the parameters are bound again.
    if (!modeBound) {
        // The initial option calls back during this line, which gives the panel the height of the
        // stored mode before it is shown.
        store->addObserver(this, NSStr(AVQKeyViewMode).get(), NSKeyValueObservingOptionInitial, nullptr);
        modeBound = true;
    }
    // A format without this key binds neither control. With it, the check box writes the key and
    // the image pop-up follows it, so the pop-up is enabled while pictures are kept.
    if (NSRef<NSString> key = exportKeepPicturesKey()) {
        controlBindings.add(keepPicturesCheckBox, "value", store.get(), key.get(), options);
        controlBindings.add(imageOptionsPopUpButton, "enabled", store.get(), key.get(), options);
    }
    if (NSRef<NSString> key = exportImageQualityKey())
        controlBindings.add(imageOptionsPopUpButton, "selectedTag", store.get(), key.get(), options);
}

void AVQExportBaseViewController::unBindParameters()
{
    // May be called when nothing is bound: removing an absent binding has no effect, and the flag
    // guards the observer. The destructor relies on this for a panel whose view was never loaded.
    controlBindings.remove(keepPicturesCheckBox, "value");
    controlBindings.remove(imageOptionsPopUpButton, "selectedTag");
    controlBindings.remove(imageOptionsPopUpButton, "enabled");
    if (modeBound && store) {
        store->removeObserver(this, NSStr(AVQKeyViewMode).get());
        modeBound = false;
    }
}

// --- the output panel -----------------------------------------------------------------------------

AVQOpenSaveViewController::~AVQOpenSaveViewController()
{
    unbindParameters();
}

void AVQOpenSaveViewController::initWithBundle(NSBundle*, const NSString* extensionText, AVQActionBlockParameters* parameters)
{
    initWithNibName(NSStr("OpenSaveViewController").get(), nullptr);
    // Both are stored before the view loads, since vqviewDidLoad needs the store for its observer
    // and its bindings.
    extension = NSRef<NSString>::retain(const_cast<NSString*>(extensionText));
    store = NSRef<AVQActionBlockParameters>::retain(parameters);
}

void AVQOpenSaveViewController::vqviewDidLoad()
{
    prepareControls();
    bindParameters();
}

void AVQOpenSaveViewController::prepareControls()
{
    view()->setAutoresizingMask(view()->autoresizingMask() | NSViewMaxXMargin);
    // The initial option makes the observer run at once, so ExportSaveOption agrees with the merge
    // setting before the user touches the check box.
    if (store && !observing) {
        observing = true;
        store->addObserver(this, NSStr(AVQMergeFiles).get(), NSKeyValueObservingOptionInitial, nullptr);
    }
}

void AVQOpenSaveViewController::bindParameters()
{
    // The field and its tool tip share these options, so an empty name shows the same hint in both
    // places.
    auto nameOptions = NSMutableDictionary::dictionary();
    nameOptions->setObject(MSG_LEAVE_EMPTY_TO_KEEP_ORIGINAL_NAME ? MSG_LEAVE_EMPTY_TO_KEEP_ORIGINAL_NAME : NSString::string().get(),
                           NSNullPlaceholderBindingOption);
    nameOptions->setObject(NSNumber::numberWithBool(true).get(), NSContinuouslyUpdatesValueBindingOption);
    const NSRef<NSString> nameKey = NSStr(AVQKeySaveFileName);
    controlBindings.add(outputFileNameTextField, "value", store.get(), nameKey.get(), nameOptions.get());
    controlBindings.add(outputFileNameTextField, "toolTip", store.get(), nameKey.get(), nameOptions.get());
    controlBindings.add(mergeAllFilesCheckBox, "value", store.get(), NSStr(AVQMergeFiles).get(), nullptr);
    controlBindings.add(replaceExistingFileCheckBox, "value", store.get(), NSStr(AVQReplaceExistingFile).get(), nullptr);
}

void AVQOpenSaveViewController::unbindParameters()
{
    // The bindings and the merge observer are separate registrations on the store, so both have to
    // be taken back.
    controlBindings.removeAll();
    if (observing && store) {
        store->removeObserver(this, NSStr(AVQMergeFiles).get());
        observing = false;
    }
}

void AVQOpenSaveViewController::observeValueForKeyPath(const NSString*, NSObject* object, const NSDictionary*, void*)
{
    if (object != store.get())
        return;
    // Derives the save option from the merge setting: one file when merging, names after the
    // source images when not. The write goes to another key than the observed one, so it does not
    // call this method again.
    const bool merge = store->boolValue(AVQMergeFiles);
    store->setValueForKey(
        NSNumber::numberWithInt(merge ? ExportSaveOptionSingleFileForAllPage : ExportSaveOptionNamefileAfterSourceImages).get(),
        AVQString(ExportSaveOption).get());
}

// --- the language panel ---------------------------------------------------------------------------

AVQLanguageSelectorViewController::~AVQLanguageSelectorViewController()
{
    // The selection was observed since prepareControls, and the popover can hold that controller
    // longer than this one lives. The pointer is null if the set-up failed before the list was
    // made.
    if (languagesPopoverViewController)
        languagesPopoverViewController->removeObserver(this, NSStr("selectedLanguages").get());
    if (languagesPopover && languagesPopover->isShown())
        languagesPopover->close();
}

NSRef<AVQLanguageSelectorViewController> AVQLanguageSelectorViewController::initWithBundle(NSBundle*,
                                                                                           AVQActionBlockParameters* parameters)
{
    // An exception during the set-up ends as a null controller, which the owner has to test for.
    // The action then shows its error text in place of the panels.
    try {
        auto controller = NSMake<AVQLanguageSelectorViewController>();
        controller->initWithNibName(NSStr("LanguageSelectorViewController").get(), nullptr);
        controller->store = NSRef<AVQActionBlockParameters>::retain(parameters);
        // prepareControls is called here and not on loading, so that its exceptions fall inside
        // this try block.
        controller->prepareControls();
        return controller;
    } catch (const NSException& exception) {
        NSLog("the language panel cannot be set up: %s", exception.reason() ? exception.reason()->UTF8String() : "");
        return nullptr;
    }
}

void AVQLanguageSelectorViewController::prepareControls()
{
    // Called to load the nib; before that the outlets, languagesButton among them, are not
    // connected.
    view();
    if (languagesButton) {
        const std::string& application = AVQAeteResourceController::instance()->pelmarkApplicationPath();
        NSBundle* bundle = application.empty() ? nullptr : NSBundle::bundleWithPath(NSStr(application).get());
        // The arrow image comes from the application's own bundle. Without a known application
        // path, or if no bundle is found there, the button keeps the look it has.
        if (bundle)
            languagesButton->setImage(NSImage_VQUIKit::imageNamed(NSStr("LanguageListArrowTemplate").get(), bundle).get());
    }
    languagesPopover = NSMake<NSPopover>();
    languagesPopover->setBehavior(NSPopoverBehaviorTransient);
    languagesPopover->setDelegate(this);
    auto groups = NSMutableArray::array();
    for (const NSRef<CRecognitionLanguageGroup>& group : AVQAeteResourceController::instance()->languagesList())
        groups->addObject(group.get());
    languagesPopoverViewController = NSMake<CLanguagesPopoverViewController>();
    languagesPopoverViewController->initWithLanguageGroups(groups.get(), store.get());
    languagesPopoverViewController->popover = languagesPopover.get();
    languagesPopover->setContentViewController(languagesPopoverViewController.get());
    languagesPopover->setDelegate(this);
    // Registered last, when the list controller is complete, because the initial option asks it
    // for the selected languages right away. That first call gives the button its title.
    languagesPopoverViewController->addObserver(this, NSStr("selectedLanguages").get(), NSKeyValueObservingOptionInitial, nullptr);
}

bool AVQLanguageSelectorViewController::answersSelector(SEL selector) const
{
    return sel_isEqual(selector, "showLanguagesPopup:") || CVQViewController::answersSelector(selector);
}

NSRef<NSObject> AVQLanguageSelectorViewController::answerSelector(SEL selector, NSObject* argument)
{
    if (sel_isEqual(selector, "showLanguagesPopup:")) {
        showLanguagesPopup(argument);
        return nullptr;
    }
    return CVQViewController::answerSelector(selector, argument);
}

void AVQLanguageSelectorViewController::showLanguagesPopup(NSObject* sender)
{
    // The button works as a switch: a click while the list is open closes it.
    if (languagesPopover->isShown()) {
        languagesPopover->close();
        return;
    }
    // The popover needs a view to attach to, so a sender of another kind, or none, opens nothing.
    auto* view = dynamic_cast<NSView*>(sender);
    if (!view)
        return;
    languagesPopover->showRelativeToRect(view->bounds(), view, NSMaxYEdge);
    languagesPopoverViewController->reloadData();
}

void AVQLanguageSelectorViewController::selectedLanguagesChanged(const std::vector<std::string>& localizedNames)
{
    std::string title;
    // Joins the names with a comma and a space, so "English" and "German" give "English, German".
    // No selection leaves the title empty.
    for (const std::string& name : localizedNames)
        title += (title.empty() ? "" : ", ") + name;
    if (languagesButton)
        languagesButton->setTitle(NSStr(title).get());
    // viewIfLoaded keeps a change of the selection from loading the view.
    if (viewIfLoaded())
        viewIfLoaded()->setNeedsDisplay(true);
}

void AVQLanguageSelectorViewController::observeValueForKeyPath(const NSString*, NSObject* object, const NSDictionary*, void*)
{
    if (object != languagesPopoverViewController.get())
        return;
    std::vector<std::string> names;
    NSArray* chosen = languagesPopoverViewController->selectedLanguages();
    // The cast is unchecked: the selection must hold CRecognitionLanguage objects. A null
    // selection gives an empty list and so an empty title.
    for (NSUInteger i = 0; chosen && i < chosen->count(); ++i)
        names.push_back(static_cast<CRecognitionLanguage*>(chosen->objectAtIndex(i))->localizedName()->utf8());
    selectedLanguagesChanged(names);
}

// --- the main view of the block -------------------------------------------------------------------

namespace {
// The starting pair of 10 and 15 passes isMacOS1010OrGreate. Unless setSystemVersion changes that,
// a block with a superview takes its height from intrinsicContentSize and not from setFrameSize.
std::atomic<int> systemMajor{10};
std::atomic<int> systemMinor{15};
}  // namespace

void AVQMainActionView::setSystemVersion(int major, int minor)
{
    systemMajor = major;
    systemMinor = minor;
}

bool AVQMainActionView::isMacOS1010OrGreate() const
{
    return systemMajor > 9 && systemMinor > 9;
}

bool AVQMainActionView::isInPanelWindow() const
{
    // Goes by the window's class name, so "NSPanel" and classes with "Panel" elsewhere in their
    // name count alike. A view without a window is in none.
    return window() && std::string(window()->className()).find("Panel") != std::string::npos;
}

NSSize AVQMainActionView::calcViewSize(NSSize size) const
{
    // A size of zero by zero asks for the view's own frame. If just one of the two is zero, the
    // size is used as given.
    if (size.width == 0 && size.height == 0)
        size = frame().size;
    NSSize result{size.width, 0};
    for (const NSRef<NSView>& subview : subviews()) {
        result.width = std::max(result.width, subview->frame().size.width);
        // The gap is added after every subview, the last included. Heights of 80 and 50 with a gap
        // of 10 give 150, and a given width of 500 grows to 520 if a subview is that wide.
        result.height += subview->frame().size.height + placeBetweenViews;
    }
    return result;
}

void AVQMainActionView::updateViewPosition()
{
    // The y axis points up, so the first subview goes at the top and y runs downwards. With a
    // height of 200, a gap of 10 and subviews of 80 and 50, they land at y 120 and 60. Their x and
    // size are kept.
    double y = frame().size.height;
    for (const NSRef<NSView>& subview : subviews()) {
        const NSRect own = subview->frame();
        y -= own.size.height;
        subview->setFrame(NSRect{{own.origin.x, y}, own.size});
        y -= placeBetweenViews;
    }
}

void AVQMainActionView::updateBlockHeight()
{
    // Here the layout asks for the height, so it is enough to mark the old answer as stale. The
    // frame is not touched.
    if (isMacOS1010OrGreate() && superview()) {
        intrinsicOutOfDate = true;
        return;
    }
    const bool minimumSet = !(minimum.width == 0 && minimum.height == 0);
    // The recorded minimum is used in a panel window, and also outside the windows that
    // isInWindows tells of if a minimum is set. Otherwise the height follows the subviews.
    if ((!isInWindows() && minimumSet) || isInPanelWindow())
        content = minimum;
    else
        content = calcViewSize(frame().size);
    setFrameSize(content);
}

// Gives the layout the height of the stacked subviews, and a width only when the block has to be
// held at its minimum. fixed and border carry over from one call to the next, so the answer
// depends on the call before as well as on the present frames.
NSSize AVQMainActionView::intrinsicContentSize()
{
    intrinsicOutOfDate = false;
    if (!isMacOS1010OrGreate())
        return content;
    if (isInPanelWindow()) {
        content = minimum;
        return content;
    }
    const NSRect own = frame();
    const double superWidth = superview() ? superview()->frame().size.width : 0;
    const NSSize calculated = calcViewSize(own.size);
    const bool a = minimum.width >= own.size.width;
    // Tests the superview's width less the border found by an earlier call, since border is
    // renewed below this line.
    const bool b = minimum.width >= superWidth - border;
    // While the width is free, the border is the space the superview leaves beside the block. It
    // is frozen once the width is fixed, because the frame then no longer follows the superview.
    if (!fixed)
        border = superWidth - own.size.width;
    double width = NSViewNoInstrinsicMetric;
    // With a minimum of 500, a frame of 480 and a superview of 520, the width is fixed at 500 and
    // the border is 40. At a superview width of 530 it stays fixed, as 500 is at least 490; at 700
    // it is freed, as 500 is below 660.
    if ((fixed && b) || (!fixed && (a || b)))
        width = minimum.width;
    fixed = width != NSViewNoInstrinsicMetric;
    content = NSSize{width, calculated.height};
    return content;
}

void AVQMainActionView::recalcSubviews()
{
    // The height comes first, because the positions are counted down from the top edge of the
    // frame.
    updateBlockHeight();
    updateViewPosition();
    if (window())
        window()->display();
}

void AVQMainActionView::awakeFromNib()
{
    // Clears the remembered sizes, so the first layout starts with a free width and without a
    // minimum.
    intrinsicOutOfDate = true;
    minimum = NSSize{0, 0};
    fixed = false;
    border = 0;
}

void AVQMainActionView::viewDidMoveToSuperview()
{
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    if (superview()) {
        // A view posts its frame changes only when told to, and without them the block would not
        // learn that the space around it has changed.
        superview()->setPostsFrameChangedNotifications(true);
        center->addObserver(this, [this](NSNotification*) { viewDidEndLiveResize(); }, NSViewFrameDidChangeNotification,
                            superview());
        observingSuperview = true;
    } else if (observingSuperview) {
        // The handler captures a bare this, so it is taken out when the block leaves its
        // superview. The flag skips the removal if none was registered.
        center->removeObserver(this);
        observingSuperview = false;
    }
}

void AVQMainActionView::viewDidEndLiveResize()
{
    // Marks the size as stale and computes nothing; the work is left to the next
    // intrinsicContentSize.
    intrinsicOutOfDate = true;
}

void AVQMainActionView::viewDidMoveToWindow()
{
    NSView::viewDidMoveToWindow();
    // isInPanelWindow depends on the window, so the height has to be decided anew when the window
    // changes.
    updateBlockHeight();
}

void AVQMainActionView::didAddSubview(NSView* subview)
{
    NSView::didAddSubview(subview);
    // The panels are stacked again as each one arrives, so their order from the top is the order
    // in which they were added.
    recalcSubviews();
}

void AVQMainActionView::willRemoveSubview(NSView* subview)
{
    NSView::willRemoveSubview(subview);
    recalcSubviews();
}

void AVQMainActionView::setFrame(NSRect frame)
{
    NSView::setFrame(frame);
    // intrinsicContentSize reads the frame, so a new frame makes its last answer stale. The
    // subviews are not moved here; recalcSubviews does that.
    intrinsicOutOfDate = true;
}

void AVQMainActionView::drawRect(NSRect dirtyRect)
{
    NSView::drawRect(dirtyRect);
    // The list is built afresh on each drawing and filled even without a graphics context, so it
    // shows where the lines belong in either case.
    drawnSeparators.clear();
    NSGraphicsContext* context = NSGraphicsContext::currentContext();
    CGContextRef port = context ? context->CGContext() : nullptr;
    const double width = frame().size.width;
    // Starts at 1, so a line stands above every subview but the first: three panels get two lines,
    // and a single one gets none.
    for (size_t i = 1; i < subviews().size(); ++i) {
        const NSRect panel = subviews()[i]->frame();
        // One point above the subview's top edge, in the gap. A subview at y 60 with a height of
        // 50 has its line at 111, and in a block 500 wide it runs from 4 to 496.
        const double y = panel.origin.y + panel.size.height + 1;
        drawnSeparators.push_back({y, 4, width - 4});
        if (port) {
            CGContextSetRGBStrokeColor(port, 0, 0, 0, 1);
            CGContextSetLineWidth(port, 0.3);
            CGContextBeginPath(port);
            CGContextMoveToPoint(port, 4, y);
            CGContextAddLineToPoint(port, width - 4, y);
            CGContextStrokePath(port);
        }
    }
}

void ActionSubview::setFrame(NSRect frame)
{
    // A base width above zero holds the view at that width: with a base of 400, a frame 500 wide
    // is set as 400. Position and height are taken as given, and a base of zero leaves the width
    // free.
    if (base.width > 0)
        frame.size.width = base.width;
    NSView::setFrame(frame);
}
