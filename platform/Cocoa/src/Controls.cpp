// Controls and menus: state, actions, key equivalents and validation; the display shows them.
#include <algorithm>

#include "Cocoa/NSApplication.h"
#include "Cocoa/NSArray.h"
#include "Cocoa/NSControl.h"
#include "Cocoa/NSDisplay.h"
#include "Cocoa/NSMenu.h"
#include "Cocoa/NSNumber.h"
#include "PObj/Base.h"

// Keeps the state of controls and menus, sends their actions and passes changes on to the display.
// Setters store the new value, inside a pair of key-value notifications where the value is
// observable, and then call tellDisplay, which asks for a redraw if there is no display. Clicks
// and choices change the control's state first and send the action afterwards, so the receiver
// reads the new state. Receivers come from an explicit target or from a walk along the responder
// chain. A changed menu climbs to its topmost menu and reaches the display only if that is the
// application's main menu.
NS_IMPLEMENT_CLASS(NSControl, NSView)
NS_IMPLEMENT_CLASS(NSButton, NSControl)
NS_IMPLEMENT_CLASS(NSTextField, NSControl)
NS_IMPLEMENT_CLASS(NSPopUpButton, NSButton)
NS_IMPLEMENT_CLASS(NSSlider, NSControl)
NS_IMPLEMENT_CLASS(NSProgressIndicator, NSControl)
NS_IMPLEMENT_CLASS(NSTokenField, NSTextField)
NS_IMPLEMENT_CLASS(NSTextView, NSControl)
NS_IMPLEMENT_CLASS(NSBox, NSControl)
NS_IMPLEMENT_CLASS(NSMenuItem, NSObject)
NS_IMPLEMENT_CLASS(NSMenu, NSObject)

// --- NSControl -----------------------------------------------------------------------------------

NSControl::~NSControl()
{
    // Gives the display the chance to drop its entry for this pointer. The parts of derived
    // classes are already destroyed here, so calls back into the control reach no further than
    // NSControl.
    if (NSDisplayBackend* display = NSCurrentDisplay())
        display->controlChanged(this, true);
}

// Const because it changes nothing of the control's value, only what is shown of it; hence the
// casts.
void NSControl::tellDisplay() const
{
    // A control outside a window is not reported. viewDidMoveToWindow calls this again once there
    // is a window, so changes made before then still arrive.
    if (!window())
        return;
    if (NSDisplayBackend* display = NSCurrentDisplay())
        display->controlChanged(const_cast<NSControl*>(this), false);
    else
        const_cast<NSControl*>(this)->setNeedsDisplay(true);  // it draws its own look
}

void NSControl::setStringValue(const NSString* text)
{
    // Null is stored as the empty string.
    NSRef<NSString> next = text ? NSString::stringWithString(text) : NSStr("");
    // An equal value stops here, without notifications or a call to the display. If no value was
    // ever set, even the empty string goes through.
    if (value && value->isEqual(next.get()))
        return;
    NSRef<NSString> key = NSStr("stringValue");
    willChangeValueForKey(key);
    // The assignment has to lie between the two notifications, so that observers can read the old
    // value before it and the new one after it.
    value = next;
    didChangeValueForKey(key);
    tellDisplay();
}

NSInteger NSControl::integerValue() const
{
    // The text is the one stored value; numbers are read from it on demand, and a control without
    // a value counts as 0.
    return value ? value->integerValue() : 0;
}

double NSControl::doubleValue() const
{
    return value ? value->doubleValue() : 0;
}

void NSControl::setDoubleValue(double number)
{
    // The number is kept as its description, so doubleValue reads back what that text expresses.
    setStringValue(NSNumber::numberWithDouble(number)->description());
}

void NSControl::setEnabled(bool flag)
{
    if (enabled == flag)
        return;
    enabled = flag;
    tellDisplay();
}

// Returns whether a receiver was found. A given target is final: if it doesn't respond to the
// action, the responder chain is not tried in its place.
bool NSControl::sendAction(SEL action, NSObject* to)
{
    if (!action)
        return false;
    // The action may drop the last other reference to this control, for instance by closing its
    // window; the hold keeps it alive until the method returns. The target is held below for the
    // same reason.
    NSRef<NSControl> hold = NSRef<NSControl>::retain(this);
    if (to) {
        if (!to->respondsToSelector(action))
            return false;
        NSRef<NSObject> keep = NSRef<NSObject>::retain(to);
        to->performSelector(action, this);
        return true;
    }
    // Without a target the action starts at the window's first responder, so a control outside a
    // window can't deliver it.
    NSWindow* owner = window();
    return owner && owner->firstResponder()->tryToPerform(action, this);
}

void NSControl::performClick(NSObject*)
{
    if (enabled)
        sendAction(actionName, actionTarget);
}

void NSControl::setFrame(NSRect frame)
{
    NSView::setFrame(frame);
    // Told after the base class has stored the frame, so that the display reads the new one.
    tellDisplay();
}

void NSControl::viewDidMoveToWindow()
{
    tellDisplay();
}

// Runs while window() still returns the old window. Leaving for another window or for none takes
// the control off the display; staying in the same window does not.
void NSControl::viewWillMoveToWindow(NSWindow* newWindow)
{
    if (window() && newWindow != window())
        if (NSDisplayBackend* display = NSCurrentDisplay())
            display->controlChanged(this, true);
}

void NSTextField::setEditable(bool flag)
{
    editable = flag;
    tellDisplay();
}

void NSTextField::setPlaceholderString(const NSString* text)
{
    // Null removes the placeholder.
    placeholder = text ? NSString::stringWithString(text) : nullptr;
    tellDisplay();
}

void NSTextView::setPlaceholderString(const NSString* text)
{
    placeholder = text ? NSString::stringWithString(text) : nullptr;
    tellDisplay();
}

NSRef<NSObject> NSTextField::objectValue() const
{
    // Without a formatter the object value is the text itself.
    if (!textFormatter)
        return NSRef<NSObject>::retain(stringValue());
    NSRef<NSObject> value;
    textFormatter->getObjectValue(&value, stringValue(), nullptr);
    return value;
}

void NSTextField::setObjectValue(NSObject* value)
{
    // The formatter's text comes first, then the value's own description. A null value with no
    // text from the formatter empties the field.
    NSRef<NSString> text = textFormatter ? textFormatter->stringForObjectValue(value) : nullptr;
    if (!text && value)
        text = value->description();
    setStringValue(text ? text.get() : NSStr(""));
}

// A formatter can accept the edit, offer a replacement or refuse it. Accepted and replaced text
// goes through setStringValue, so observers hear of it. After a refusal the stored value is
// unchanged, and setStringValue would return early without telling the display, so tellDisplay is
// called directly.
void NSTextField::textEdited(const NSString* text)
{
    NSRef<NSString> replacement;
    if (!textFormatter || textFormatter->isPartialStringValid(text, &replacement, nullptr))
        setStringValue(text);
    else if (replacement)
        setStringValue(replacement.get());
    else
        tellDisplay();  // the widget shows the value before the edit again
}

// --- token fields, text views, boxes -------------------------------------------------------------

NSRef<NSArray> NSTokenField::objectValue() const
{
    NSRef<NSMutableArray> tokens = NSMutableArray::array();
    const std::u16string text = stringValue() ? stringValue()->characters() : std::u16string();
    const std::u16string cuts = separators ? separators->characters() : std::u16string();
    std::u16string token;
    // Trims blanks around the token and drops it if nothing remains: with a comma as separator,
    // "a, ,New York" gives "a" and "New York". Blanks inside a token stay.
    auto flush = [&] {
        const size_t start = token.find_first_not_of(u" \t\n");
        if (start != std::u16string::npos) {
            const size_t end = token.find_last_not_of(u" \t\n");
            tokens->addObject(NSStr(std::u16string_view(token).substr(start, end - start + 1)));
        }
        token.clear();
    };
    for (char16_t unit : text) {
        if (cuts.find(unit) != std::u16string::npos)
            flush();
        else
            token.push_back(unit);
    }
    // The last token has no separator after it, so it has to be flushed here.
    flush();
    return tokens;
}

void NSTokenField::setObjectValue(const NSArray* tokens)
{
    std::u16string text;
    // The first of the separators is the one written between tokens; a comma stands in if there
    // are none.
    const char16_t separator = separators && separators->length() > 0 ? separators->characters()[0] : u',';
    // A null array gives empty text, and objects that are not strings are left out.
    for (NSUInteger i = 0; tokens && i < tokens->count(); ++i)
        if (auto* token = dynamic_cast<NSString*>(tokens->objectAtIndex(i))) {
            if (!text.empty()) {
                // The blank after the separator is for reading only; objectValue trims it off
                // again.
                text.push_back(separator);
                text.push_back(u' ');
            }
            text += token->characters();
        }
    setStringValue(NSStr(std::u16string_view(text)));
}

NSRef<NSString> NSTokenField::tokenBeingTyped() const
{
    const std::u16string text = stringValue() ? stringValue()->characters() : std::u16string();
    const std::u16string cuts = separators ? separators->characters() : std::u16string(u",");
    const size_t last = text.find_last_of(cuts);
    // The token is whatever follows the last separator, or the whole text if there is none: "red,
    // gr" gives "gr", while "red, " gives the empty string.
    std::u16string token = last == std::u16string::npos ? text : text.substr(last + 1);
    const size_t start = token.find_first_not_of(u" \t\n");
    if (start == std::u16string::npos)
        return NSStr("");
    const size_t end = token.find_last_not_of(u" \t\n");
    return NSStr(std::u16string_view(token).substr(start, end - start + 1));
}

std::vector<std::string> NSTokenField::completionsForTokenBeingTyped() const
{
    NSRef<NSString> typed = tokenBeingTyped();
    // With nothing typed yet the completion function is not called, so an empty token offers no
    // list.
    if (!completions || typed->length() == 0)
        return {};
    return completions(typed.get());
}

// Replaces the token being typed and opens the next one. For "red, gr" and the completion "green",
// "red," is kept, a blank is added, and the text becomes "red, green, ".
void NSTokenField::chooseCompletion(const NSString* completion)
{
    if (!completion)
        return;
    const std::u16string text = stringValue() ? stringValue()->characters() : std::u16string();
    const std::u16string cuts = separators ? separators->characters() : std::u16string(u",");
    const size_t last = text.find_last_of(cuts);
    const char16_t separator = cuts.empty() ? u',' : cuts[0];
    std::u16string kept = last == std::u16string::npos ? std::u16string() : text.substr(0, last + 1);
    if (!kept.empty())
        kept.push_back(u' ');
    // Observers told by textEdited may release the field, which still has to send its action
    // afterwards.
    NSRef<NSControl> hold = NSRef<NSControl>::retain(this);
    // Goes the same way as typed text, so a formatter can still replace or refuse it.
    textEdited(NSStr(std::u16string_view(kept + completion->characters() + separator + u' ')));
    sendAction(action(), target());
}

void NSTokenField::setTokenizingCharacters(const NSString* characters)
{
    // Null or an empty set goes back to the comma, so there is always a character to cut at after
    // this call.
    separators = characters && characters->length() > 0 ? NSString::stringWithString(characters) : NSStr(",");
}

NSBox::NSBox(NSRect frame) : NSControl(frame)
{
    setStringValue(NSStr("Title"));
    // The zero frame doesn't matter, since setContentView places the view inside the box.
    setContentView(NSMake<NSView>(NSZeroRect));
}

void NSBox::setBoxType(NSBoxType value)
{
    // Stored before placeContent, which reads the type to decide on the title's room.
    type = value;
    placeContent();
    tellDisplay();
}

void NSBox::setTitlePosition(NSTitlePosition value)
{
    position = value;
    placeContent();
    tellDisplay();
}

void NSBox::setContentView(NSView* view)
{
    // Holds the new view while the old one is taken out. Setting the same view again returns
    // before anything is removed, and null leaves the box without content.
    NSRef<NSView> hold = NSRef<NSView>::retain(view);
    if (content == hold)
        return;
    if (content)
        content->removeFromSuperview();
    content = hold;
    if (content) {
        addSubview(content);
        placeContent();
    }
}

void NSBox::setFrame(NSRect frame)
{
    // The base class goes first, because placeContent works from the new bounds.
    NSControl::setFrame(frame);
    placeContent();
}

// Inside the margins, below the title (the box's own coordinates, y up).
void NSBox::placeContent()
{
    if (!content)
        return;
    const NSSize margins = contentViewMargins();
    // A separator box or one without a title gives the whole height inside the margins to its
    // content.
    const CGFloat titleHeight = position == NSNoTitle || type == NSBoxSeparator ? 0 : 16;
    const NSRect inner = bounds();
    // With margins of 5, a box of 200 by 100 with a title places the content at (5, 5) with 190 by
    // 100 - 10 - 16 = 74. As y runs up, the room left over for the title is at the top. Sizes stop
    // at 0 in a box too small for its margins.
    content->setFrame(NSMakeRect(inner.origin.x + margins.width, inner.origin.y + margins.height,
                                 std::max<CGFloat>(0, inner.size.width - 2 * margins.width),
                                 std::max<CGFloat>(0, inner.size.height - 2 * margins.height - titleHeight)));
}

// --- buttons, pop-up buttons, sliders, progress indicators --------------------------------------

void NSButton::setTitle(const NSString* title)
{
    titleText = title ? NSString::stringWithString(title) : NSStr("");
    tellDisplay();
}

void NSButton::setImage(NSImage* image)
{
    picture = NSRef<NSImage>::retain(image);
    tellDisplay();
}

// Reduces the value to off, on or mixed: mixed becomes on unless the button allows it, and another
// unknown value such as 5 becomes on too.
void NSButton::setState(NSInteger value)
{
    if (value == NSMixedState && !mixedAllowed)
        value = NSOnState;
    if (value != NSOffState && value != NSMixedState)
        value = NSOnState;
    // Besides sparing needless notifications, this ends the work at once for radio siblings that
    // are off already.
    if (value == buttonState)
        return;
    NSRef<NSString> key = NSStr("state");
    willChangeValueForKey(key);
    buttonState = value;
    // The button's own observers hear of the change before its siblings are turned off, so for a
    // moment two radio buttons of a group can read as on.
    didChangeValueForKey(key);
    // A radio button that turns on turns its siblings of the same action off.
    if (type == NSRadioButton && value == NSOnState)
        if (NSView* parent = superview())
            for (const NSRef<NSView>& sibling : parent->subviews())
                if (auto* other = dynamic_cast<NSButton*>(sibling.get());
                    other && other != this && other->isRadio() && sel_isEqual(other->action(), action()))
                    other->setState(NSOffState);
    tellDisplay();
}

void NSButton::performClick(NSObject* sender)
{
    // Tested here as well as in NSControl::performClick, because the state would otherwise change
    // before that test is reached.
    if (!isEnabled())
        return;
    // A click turns a radio button on but never off. The toggling kinds go from off to on, then to
    // mixed if allowed, then back to off; other kinds keep their state.
    if (type == NSRadioButton)
        setState(NSOnState);
    else if (type == NSSwitchButton || type == NSPushOnPushOffButton || type == NSToggleButton || type == NSOnOffButton)
        setState(buttonState == NSOnState ? (mixedAllowed ? NSMixedState : NSOffState)
                 : buttonState == NSMixedState ? NSOffState
                                               : NSOnState);
    // Sent after the state has changed, so that the receiver reads the new state.
    NSControl::performClick(sender);
}

NSRef<NSObject> NSButton::valueForKey(const NSString* key) const
{
    if (key && key->isEqualToString(NSStr("state").get()))
        return NSNumber::numberWithInteger(buttonState);
    return NSControl::valueForKey(key);
}

void NSButton::setValueForKey(NSObject* value, const NSString* key)
{
    if (key && key->isEqualToString(NSStr("state").get())) {
        auto* number = dynamic_cast<NSNumber*>(value);
        // Null or an object that is not a number turns the button off. Going through setState
        // keeps the rules for mixed states and radio groups.
        setState(number ? number->integerValue() : NSOffState);
        return;
    }
    NSControl::setValueForKey(value, key);
}

NSPopUpButton::NSPopUpButton(NSRect frame, bool) : NSButton(frame), items(NSMake<NSMenu>(NSStr(""))) {}

// Brings the selection back into range after the list has changed. If the index is past the end,
// the last item is selected; with no items left that is 0 - 1 = -1, meaning none. If nothing was
// selected, the first item is.
void NSPopUpButton::itemsChanged()
{
    if (selected >= numberOfItems())
        selectItemAtIndex(numberOfItems() - 1);
    else if (selected < 0 && numberOfItems() > 0)
        selectItemAtIndex(0);
    // Titles may have changed while the selected index did not, in which case selectItemAtIndex
    // tells the display nothing.
    tellDisplay();
}

void NSPopUpButton::addItemWithTitle(const NSString* title)
{
    // An item of the same title is replaced, as in Cocoa.
    for (const NSRef<NSMenuItem>& item : items->itemArray())
        if (title && item->title()->isEqualToString(title)) {
            // The loop ends right after the removal, so it does not go on over a list that has
            // changed. The new item goes to the end, not to the old one's place.
            items->removeItem(item.get());
            break;
        }
    // The item gets no action of its own, so choosing it sends just the pop-up's action.
    items->addItemWithTitle(title, nullptr, NSStr(""));
    itemsChanged();
}

void NSPopUpButton::addItemsWithTitles(const NSArray* titles)
{
    for (NSUInteger i = 0; titles && i < titles->count(); ++i)
        if (auto* title = dynamic_cast<NSString*>(titles->objectAtIndex(i)))
            addItemWithTitle(title);
}

void NSPopUpButton::removeAllItems()
{
    while (numberOfItems() > 0)
        items->removeItem(items->itemArray().back().get());
    // Called once at the end, so observers see a single step to no selection rather than one for
    // every item removed.
    itemsChanged();
}

NSMenuItem* NSPopUpButton::itemAtIndex(NSInteger index) const
{
    // An index out of range, including the -1 of an empty selection, gives null. The title and tag
    // lookups build on this.
    return index >= 0 && index < numberOfItems() ? items->itemArray()[static_cast<size_t>(index)].get() : nullptr;
}

NSString* NSPopUpButton::itemTitleAtIndex(NSInteger index) const
{
    NSMenuItem* item = itemAtIndex(index);
    return item ? item->title() : nullptr;
}

NSString* NSPopUpButton::titleOfSelectedItem() const
{
    return itemTitleAtIndex(selected);
}

NSInteger NSPopUpButton::selectedTag() const
{
    NSMenuItem* item = selectedItem();
    // -1 stands for no selection, but an item may carry that tag as well.
    return item ? item->tag() : -1;
}

NSInteger NSPopUpButton::indexOfItemWithTag(NSInteger tag) const
{
    // The first item wins if several share a tag.
    for (NSInteger i = 0; i < numberOfItems(); ++i)
        if (itemAtIndex(i)->tag() == tag)
            return i;
    return -1;
}

void NSPopUpButton::selectItemAtIndex(NSInteger index)
{
    // An index out of range clears the selection instead of being refused.
    if (index < -1 || index >= numberOfItems())
        index = -1;
    if (index == selected)
        return;
    // The selected tag follows from the index, so observers of either key are told. The pairs are
    // nested: the key announced last is closed first.
    NSRef<NSString> indexKey = NSStr("selectedIndex"), tagKey = NSStr("selectedTag");
    willChangeValueForKey(indexKey);
    willChangeValueForKey(tagKey);
    selected = index;
    didChangeValueForKey(tagKey);
    didChangeValueForKey(indexKey);
    tellDisplay();
}

// An unknown tag leaves the selection as it was, unlike selectItemWithTitle, which clears it.
bool NSPopUpButton::selectItemWithTag(NSInteger tag)
{
    const NSInteger index = indexOfItemWithTag(tag);
    if (index < 0)
        return false;
    selectItemAtIndex(index);
    return true;
}

void NSPopUpButton::selectItemWithTitle(const NSString* title)
{
    for (NSInteger i = 0; i < numberOfItems(); ++i)
        if (title && itemTitleAtIndex(i)->isEqualToString(title)) {
            selectItemAtIndex(i);
            return;
        }
    // Reached when no title matches or the title is null.
    selectItemAtIndex(-1);
}

// Selects first, then performs the item's own action if it has one, and last sends the pop-up's
// action. Choosing the item that is already selected still sends both.
void NSPopUpButton::chooseItemAtIndex(NSInteger index)
{
    if (!isEnabled() || index < 0 || index >= numberOfItems())
        return;
    selectItemAtIndex(index);
    NSRef<NSMenuItem> item = NSRef<NSMenuItem>::retain(itemAtIndex(index));
    if (item->action())
        item->perform();
    // Bypasses NSButton::performClick, which could also toggle the button's state.
    NSControl::performClick(this);
}

NSRef<NSObject> NSPopUpButton::valueForKey(const NSString* key) const
{
    if (key && key->isEqualToString(NSStr("selectedIndex").get()))
        return NSNumber::numberWithInteger(selected);
    if (key && key->isEqualToString(NSStr("selectedTag").get()))
        return NSNumber::numberWithInteger(selectedTag());
    return NSButton::valueForKey(key);
}

void NSPopUpButton::setValueForKey(NSObject* value, const NSString* key)
{
    auto* number = dynamic_cast<NSNumber*>(value);
    if (key && key->isEqualToString(NSStr("selectedIndex").get())) {
        // A value that is not a number, null included, clears the selection.
        selectItemAtIndex(number ? number->integerValue() : -1);
        return;
    }
    if (key && key->isEqualToString(NSStr("selectedTag").get())) {
        // A tag that no item carries clears the selection here, although selectItemWithTag alone
        // would keep it.
        if (!number || !selectItemWithTag(number->integerValue()))
            selectItemAtIndex(-1);
        return;
    }
    NSButton::setValueForKey(value, key);
}

NSSlider::NSSlider(NSRect frame) : NSControl(frame)
{
    // Names the base class, so the starting value is stored without being clamped.
    NSControl::setDoubleValue(0);
}

void NSSlider::setMinValue(double value)
{
    minimum = value;
    // Setting the value again pulls it inside the new limits. The display is told in any case,
    // since the limits changed even if the value didn't.
    setDoubleValue(doubleValue());
    tellDisplay();
}

void NSSlider::setMaxValue(double value)
{
    maximum = value;
    setDoubleValue(doubleValue());
    tellDisplay();
}

void NSSlider::setDoubleValue(double number)
{
    // std::clamp needs its lower bound first, and the limits can be the wrong way round while they
    // are set one after the other. With minimum 10 and maximum 1 the value is kept within 1..10.
    NSControl::setDoubleValue(std::clamp(number, std::min(minimum, maximum), std::max(minimum, maximum)));
}

double NSProgressIndicator::fraction() const
{
    // An empty or reversed range counts as no progress, which also avoids a division by zero.
    if (maximum <= minimum)
        return 0;
    // In a range of 0 to 200 the value 50 gives 0.25; values outside the range stop at 0 or 1.
    return std::clamp((doubleValue() - minimum) / (maximum - minimum), 0.0, 1.0);
}

// --- menus ---------------------------------------------------------------------------------------

NSMenuItemValidation::~NSMenuItemValidation() = default;

NSMenuItem::NSMenuItem(const NSString* title, SEL action, const NSString* keyEquivalent) : itemAction(action)
{
    if (title)
        itemTitle = NSString::stringWithString(title);
    if (keyEquivalent)
        key = NSString::stringWithString(keyEquivalent);
}

NSRef<NSMenuItem> NSMenuItem::separatorItem()
{
    NSRef<NSMenuItem> item = NSMake<NSMenuItem>();
    item->separator = true;
    return item;
}

void NSMenuItem::setTitle(const NSString* title)
{
    itemTitle = title ? NSString::stringWithString(title) : NSStr("");
    // An item outside a menu has no owner and nobody to tell.
    if (owner)
        owner->changed();
}

void NSMenuItem::setKeyEquivalent(const NSString* value)
{
    key = value ? NSString::stringWithString(value) : NSStr("");
    if (owner)
        owner->changed();
}

void NSMenuItem::setKeyEquivalentModifierMask(NSUInteger mask)
{
    keyMask = mask;
    if (owner)
        owner->changed();
}

void NSMenuItem::setState(NSInteger state)
{
    if (itemState == state)
        return;  // validation sets states on every look at the menu
    itemState = state;
    if (owner)
        owner->changed();
}

void NSMenuItem::setSubmenu(NSMenu* menu)
{
    // The old submenu may live on elsewhere, so its pointer back to this item is cleared before it
    // is let go. Menus find their topmost menu through that pointer.
    if (sub)
        sub->parentItem = nullptr;
    sub = NSRef<NSMenu>::retain(menu);
    if (sub)
        sub->parentItem = this;
    if (owner)
        owner->changed();
}

// Finds who would receive the action now; the answer can change with the focus, so it is looked up
// afresh on each call. An explicit target that doesn't respond gives null, without a search.
NSObject* NSMenuItem::actionTaker() const
{
    if (!itemAction)
        return nullptr;
    if (itemTarget)
        return itemTarget->respondsToSelector(itemAction) ? itemTarget : nullptr;
    NSApplication* app = NSApp;
    NSWindow* window = app->keyWindow() ? app->keyWindow() : app->mainWindow();
    // Climbs from the first responder of the key window, or of the main window if there is no key
    // window. The application itself is asked last.
    for (NSResponder* responder = window ? window->firstResponder() : nullptr; responder;
         responder = responder->nextResponder())
        if (responder->respondsToSelector(itemAction))
            return responder;
    return app->respondsToSelector(itemAction) ? app : nullptr;
}

bool NSMenuItem::isEnabled() const
{
    if (separator)
        return false;
    // Without an action, a submenu is enough to enable the item, whatever its flag says.
    if (!itemAction)
        return enabledFlag || sub;
    NSObject* taker = actionTaker();
    if (!taker)
        return false;
    // A receiver that validates decides alone, and the item's own flag is not consulted. The cast
    // lets it change the item while validating, such as its state.
    if (auto* validator = dynamic_cast<NSMenuItemValidation*>(taker))
        return validator->validateMenuItem(const_cast<NSMenuItem*>(this));
    return enabledFlag;
}

bool NSMenuItem::perform()
{
    // Validates again at the moment of the choice, as the receiver or its answer may have changed
    // since the menu was shown.
    if (!isEnabled())
        return false;
    NSObject* taker = actionTaker();
    // The action may release its receiver or take this item out of its menu; both are held until
    // it returns.
    NSRef<NSObject> hold = NSRef<NSObject>::retain(taker);
    NSRef<NSMenuItem> self = NSRef<NSMenuItem>::retain(this);
    taker->performSelector(itemAction, this);
    return true;
}

NSMenu::NSMenu(const NSString* title)
{
    if (title)
        menuTitle = NSString::stringWithString(title);
}

void NSMenu::addItem(NSMenuItem* item)
{
    if (!item) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (item->owner) {
        POBJ_INTERNAL_ERROR();  // an item belongs to one menu
        return;
    }
    // A plain pointer back, used to report changes; removeItem clears it, after which the item can
    // be added to another menu.
    item->owner = this;
    items.push_back(NSRef<NSMenuItem>::retain(item));
    changed();
}

NSRef<NSMenuItem> NSMenu::addItemWithTitle(const NSString* title, SEL action, const NSString* keyEquivalent)
{
    NSRef<NSMenuItem> item = NSMake<NSMenuItem>(title, action, keyEquivalent);
    addItem(item);
    return item;
}

void NSMenu::removeItem(NSMenuItem* item)
{
    for (auto it = items.begin(); it != items.end(); ++it)
        if (it->get() == item) {
            // Cleared before the erase, which may release the last reference to the item.
            item->owner = nullptr;
            items.erase(it);
            changed();
            return;
        }
}

NSMenuItem* NSMenu::itemWithTag(NSInteger tag) const
{
    // Looks at this menu's own items only, not into submenus, and returns the first match.
    for (const NSRef<NSMenuItem>& item : items)
        if (item->tag() == tag)
            return item.get();
    return nullptr;
}

bool NSMenu::performKeyEquivalent(NSEvent* event)
{
    if (!event || event->type() != NSKeyDown)
        return false;
    NSString* typed = event->charactersIgnoringModifiers();
    if (!typed || typed->length() == 0)
        return false;
    // Only Command, Control and Option are compared; other modifiers, such as Shift or Caps Lock,
    // neither help nor prevent a match.
    const NSUInteger held = event->modifierFlags() & (NSCommandKeyMask | NSControlKeyMask | NSAlternateKeyMask);
    // Works on a copy whose references keep the items alive, because an action may add or remove
    // items during the loop.
    const std::vector<NSRef<NSMenuItem>> list = items;
    for (const NSRef<NSMenuItem>& item : list) {
        // A submenu is searched before its item's own key, so a match deeper down comes first.
        if (item->submenu() && item->submenu()->performKeyEquivalent(event))
            return true;
        NSString* key = item->keyEquivalent();
        if (!key || key->length() == 0 || !key->isEqual(typed))
            continue;
        if ((item->keyEquivalentModifierMask() & (NSCommandKeyMask | NSControlKeyMask | NSAlternateKeyMask)) != held)
            continue;
        // The key counts as handled even if the item turns out to be disabled, so the search ends
        // at the first match.
        item->perform();
        return true;
    }
    return false;
}

void NSMenu::popUpContextMenu(NSMenu* menu, NSEvent* event, NSView* view)
{
    if (!menu)
        return;
    if (NSDisplayBackend* display = NSCurrentDisplay())
        display->popUpContextMenu(menu, event, view);
}

void NSMenu::changed()
{
    NSMenu* top = this;
    // Climbs until a menu has no parent item, or its parent item is in no menu.
    while (top->parentItem && top->parentItem->owner)
        top = top->parentItem->owner;
    // The display receives the whole main menu, even when the change lies deep in a submenu.
    // Context menus and the menus of pop-ups end here without a call.
    if (top == NSApp->mainMenu())
        if (NSDisplayBackend* display = NSCurrentDisplay())
            display->mainMenuChanged(top);
}

void NSApplication::setMainMenu(NSMenu* value)
{
    // Stored before the display is told. Null is passed on as well, leaving the application
    // without a main menu.
    menu = NSRef<NSMenu>::retain(value);
    if (NSDisplayBackend* display = NSCurrentDisplay())
        display->mainMenuChanged(value);
}
