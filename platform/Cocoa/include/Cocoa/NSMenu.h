// Menus: items with a title, an action sent to a target or along the responder chain, a key
// equivalent, a state and a tag. Whether an item is enabled is asked of whoever would take its
// action (NSMenuItemValidation) just before it is shown or performed. On a display the main menu is
// the windows' menu bar.
#pragma once

#include <vector>

#include "Cocoa/NSEvent.h"

class NSMenu;
class NSMenuItem;
class NSView;

// Asked by menus whether an item is enabled: the object that would take the item's action.
class COCOA_API NSMenuItemValidation {
public:
    virtual ~NSMenuItemValidation();
    virtual bool validateMenuItem(NSMenuItem* item) = 0;
};

enum : NSInteger { NSOffState = 0, NSOnState = 1, NSMixedState = -1 };

class COCOA_API NSMenuItem : public NSObject {
    NS_DECLARE_CLASS(NSMenuItem)

    NSMenuItem() = default;
    // initWithTitle:action:keyEquivalent:; the key equivalent is a character ("q"), with Command.
    NSMenuItem(const NSString* title, SEL action, const NSString* keyEquivalent);
    static NSRef<NSMenuItem> separatorItem();

    NSString* title() const { return itemTitle.get(); }
    void setTitle(const NSString* title);
    SEL action() const { return itemAction; }
    void setAction(SEL action) { itemAction = action; }
    NSObject* target() const { return itemTarget; }  // not retained
    void setTarget(NSObject* target) { itemTarget = target; }
    NSString* keyEquivalent() const { return key.get(); }
    void setKeyEquivalent(const NSString* value);
    NSUInteger keyEquivalentModifierMask() const { return keyMask; }
    void setKeyEquivalentModifierMask(NSUInteger mask);
    NSInteger tag() const { return itemTag; }
    void setTag(NSInteger tag) { itemTag = tag; }
    NSInteger state() const { return itemState; }
    void setState(NSInteger state);
    NSObject* representedObject() const { return represented.get(); }
    void setRepresentedObject(NSObject* object) { represented = NSRef<NSObject>::retain(object); }
    bool isSeparatorItem() const { return separator; }
    NSMenu* submenu() const { return sub.get(); }
    void setSubmenu(NSMenu* menu);
    NSMenu* menu() const { return owner; }

    // Whether the item may be chosen now: it has an action someone takes, and that one (when it
    // validates) agrees. The enabled flag alone counts for items without an action.
    bool isEnabled() const;
    void setEnabled(bool flag) { enabledFlag = flag; }
    // The object that would take the action: the target, else the first responder of the key
    // window's chain that answers it.
    NSObject* actionTaker() const;
    // Sends the action if the item is enabled; answers whether it was sent.
    bool perform();

private:
    friend class NSMenu;
    NSRef<NSString> itemTitle = NSStr("");
    SEL itemAction = nullptr;
    NSObject* itemTarget = nullptr;
    NSRef<NSString> key = NSStr("");
    NSUInteger keyMask = NSCommandKeyMask;
    NSInteger itemTag = 0;
    NSInteger itemState = NSOffState;
    NSRef<NSObject> represented;
    NSRef<NSMenu> sub;
    NSMenu* owner = nullptr;
    bool separator = false;
    bool enabledFlag = true;
};

class COCOA_API NSMenu : public NSObject {
    NS_DECLARE_CLASS(NSMenu)

    NSMenu() = default;
    explicit NSMenu(const NSString* title);

    NSString* title() const { return menuTitle.get(); }
    void addItem(NSMenuItem* item);
    NSRef<NSMenuItem> addItemWithTitle(const NSString* title, SEL action, const NSString* keyEquivalent);
    void removeItem(NSMenuItem* item);
    const std::vector<NSRef<NSMenuItem>>& itemArray() const { return items; }
    NSInteger numberOfItems() const { return static_cast<NSInteger>(items.size()); }
    NSMenuItem* itemWithTag(NSInteger tag) const;

    // The key down event as a key equivalent of an item (in submenus too): performs the first
    // enabled match and answers true; a disabled match swallows the event and answers true too, as
    // Cocoa does.
    bool performKeyEquivalent(NSEvent* event);
    // Shows the menu at the event's place in its view (headless: nothing is shown); the chosen item
    // is performed.
    static void popUpContextMenu(NSMenu* menu, NSEvent* event, NSView* view);

    // Tells the display the menu changed; called by its items.
    void changed();

private:
    NSRef<NSString> menuTitle = NSStr("");
    std::vector<NSRef<NSMenuItem>> items;
    NSMenuItem* parentItem = nullptr;
    friend class NSMenuItem;
};
