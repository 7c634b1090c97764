// Controls and menus: state, actions, key equivalents and validation; the display shows them.
#include "Cocoa/NSApplication.h"
#include "Cocoa/NSControl.h"
#include "Cocoa/NSDisplay.h"
#include "Cocoa/NSMenu.h"
#include "Cocoa/NSNumber.h"
#include "PObj/Base.h"

NS_IMPLEMENT_CLASS(NSControl, NSView)
NS_IMPLEMENT_CLASS(NSButton, NSControl)
NS_IMPLEMENT_CLASS(NSTextField, NSControl)
NS_IMPLEMENT_CLASS(NSMenuItem, NSObject)
NS_IMPLEMENT_CLASS(NSMenu, NSObject)

// --- NSControl -----------------------------------------------------------------------------------

NSControl::~NSControl()
{
    if (NSDisplayBackend* display = NSCurrentDisplay())
        display->controlChanged(this, true);
}

void NSControl::tellDisplay() const
{
    if (window())
        if (NSDisplayBackend* display = NSCurrentDisplay())
            display->controlChanged(const_cast<NSControl*>(this), false);
}

void NSControl::setStringValue(const NSString* text)
{
    NSRef<NSString> next = text ? NSString::stringWithString(text) : NSStr("");
    if (value && value->isEqual(next.get()))
        return;
    NSRef<NSString> key = NSStr("stringValue");
    willChangeValueForKey(key);
    value = next;
    didChangeValueForKey(key);
    tellDisplay();
}

NSInteger NSControl::integerValue() const
{
    return value ? value->integerValue() : 0;
}

void NSControl::setEnabled(bool flag)
{
    if (enabled == flag)
        return;
    enabled = flag;
    tellDisplay();
}

bool NSControl::sendAction(SEL action, NSObject* to)
{
    if (!action)
        return false;
    NSRef<NSControl> hold = NSRef<NSControl>::retain(this);
    if (to) {
        if (!to->respondsToSelector(action))
            return false;
        NSRef<NSObject> keep = NSRef<NSObject>::retain(to);
        to->performSelector(action, this);
        return true;
    }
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
    tellDisplay();
}

void NSControl::viewDidMoveToWindow()
{
    tellDisplay();
}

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
    placeholder = text ? NSString::stringWithString(text) : nullptr;
    tellDisplay();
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
    itemState = state;
    if (owner)
        owner->changed();
}

void NSMenuItem::setSubmenu(NSMenu* menu)
{
    if (sub)
        sub->parentItem = nullptr;
    sub = NSRef<NSMenu>::retain(menu);
    if (sub)
        sub->parentItem = this;
    if (owner)
        owner->changed();
}

NSObject* NSMenuItem::actionTaker() const
{
    if (!itemAction)
        return nullptr;
    if (itemTarget)
        return itemTarget->respondsToSelector(itemAction) ? itemTarget : nullptr;
    NSApplication* app = NSApp;
    NSWindow* window = app->keyWindow() ? app->keyWindow() : app->mainWindow();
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
    if (!itemAction)
        return enabledFlag || sub;
    NSObject* taker = actionTaker();
    if (!taker)
        return false;
    if (auto* validator = dynamic_cast<NSMenuItemValidation*>(taker))
        return validator->validateMenuItem(const_cast<NSMenuItem*>(this));
    return enabledFlag;
}

bool NSMenuItem::perform()
{
    if (!isEnabled())
        return false;
    NSObject* taker = actionTaker();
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
            item->owner = nullptr;
            items.erase(it);
            changed();
            return;
        }
}

NSMenuItem* NSMenu::itemWithTag(NSInteger tag) const
{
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
    const NSUInteger held = event->modifierFlags() & (NSCommandKeyMask | NSControlKeyMask | NSAlternateKeyMask);
    const std::vector<NSRef<NSMenuItem>> list = items;
    for (const NSRef<NSMenuItem>& item : list) {
        if (item->submenu() && item->submenu()->performKeyEquivalent(event))
            return true;
        NSString* key = item->keyEquivalent();
        if (!key || key->length() == 0 || !key->isEqual(typed))
            continue;
        if ((item->keyEquivalentModifierMask() & (NSCommandKeyMask | NSControlKeyMask | NSAlternateKeyMask)) != held)
            continue;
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
    while (top->parentItem && top->parentItem->owner)
        top = top->parentItem->owner;
    if (top == NSApp->mainMenu())
        if (NSDisplayBackend* display = NSCurrentDisplay())
            display->mainMenuChanged(top);
}

void NSApplication::setMainMenu(NSMenu* value)
{
    menu = NSRef<NSMenu>::retain(value);
    if (NSDisplayBackend* display = NSCurrentDisplay())
        display->mainMenuChanged(value);
}
