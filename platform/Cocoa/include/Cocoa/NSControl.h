// Controls: views with a value, a target and an action. Headless they keep their state and send
// their actions; on a display each is shown as the desktop's own widget at the view's frame, and
// what the user does there reaches the control as its value and its action.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Cocoa/NSFormatter.h"
#include "Cocoa/NSImage.h"
#include "Cocoa/NSMenu.h"
#include "Cocoa/NSView.h"

class COCOA_API NSControl : public NSView {
    NS_DECLARE_CLASS(NSControl)

    NSControl() = default;
    explicit NSControl(NSRect frame) : NSView(frame) {}
    ~NSControl() override;

    // Not retained.
    NSObject* target() const { return actionTarget; }
    void setTarget(NSObject* target) { actionTarget = target; }
    SEL action() const { return actionName; }
    void setAction(SEL action) { actionName = action; }
    NSInteger tag() const { return controlTag; }
    void setTag(NSInteger tag) { controlTag = tag; }

    // The value, announced to observers and bindings of "stringValue".
    NSString* stringValue() const { return value.get(); }
    virtual void setStringValue(const NSString* text);
    NSInteger integerValue() const;
    // The value as a number (its text is the number's shortest form).
    double doubleValue() const;
    virtual void setDoubleValue(double number);
    bool isEnabled() const { return enabled; }
    void setEnabled(bool flag);

    // Sends the action to the target, or along the responder chain from the window's first
    // responder when there is no target; answers whether someone took it.
    bool sendAction(SEL action, NSObject* target);
    // What a click does: the action of the control.
    virtual void performClick(NSObject* sender);
    // A control that draws itself through Core Graphics and takes its input as events (a matrix of
    // cells) has no widget of the display under it.
    virtual bool drawsItself() const { return false; }

    void setFrame(NSRect frame) override;
    void viewDidMoveToWindow() override;
    void viewWillMoveToWindow(NSWindow* newWindow) override;

protected:
    // Tells the display the control changed (its widget follows).
    void tellDisplay() const;
    // Whether the control draws its own look: in a picture of the view (displayRectIgnoringOpacity)
    // and without a display; on a display its widget shows it instead.
    bool drawsLook() const;
    // Sets a field the display shows and tells it.
    template <typename T, typename V>
    void update(T& field, V value)
    {
        field = value;
        tellDisplay();
    }

private:
    NSObject* actionTarget = nullptr;
    SEL actionName = nullptr;
    NSInteger controlTag = 0;
    NSRef<NSString> value = NSStr("");
    bool enabled = true;
};

typedef NSUInteger NSButtonType;
enum : NSButtonType {
    NSMomentaryLightButton = 0,
    NSPushOnPushOffButton = 1,
    NSToggleButton = 2,
    NSSwitchButton = 3,  // a check box
    NSRadioButton = 4,
    NSMomentaryChangeButton = 5,
    NSOnOffButton = 6,
    NSMomentaryPushInButton = 7,
};

// Where a button's image stands against its title.
typedef NSUInteger NSCellImagePosition;
enum : NSCellImagePosition { NSNoImage = 0, NSImageOnly = 1, NSImageLeft = 2, NSImageRight = 3, NSImageBelow = 4, NSImageAbove = 5 };

// The frame a button (or a button cell) draws around its content. A button with the disclosure
// bezel is a small triangle without a frame: pointing right while off, down while on.
typedef NSUInteger NSBezelStyle;
enum : NSBezelStyle { NSRegularSquareBezelStyle = 2, NSDisclosureBezelStyle = 5, NSShadowlessSquareBezelStyle = 6 };

class COCOA_API NSButton : public NSControl {
    NS_DECLARE_CLASS(NSButton)

    NSButton() = default;
    explicit NSButton(NSRect frame) : NSControl(frame) {}

    // The title is the button's text; its value is its state.
    NSString* title() const { return titleText.get(); }
    void setTitle(const NSString* title);
    // A push button (the default), a check box (NSSwitchButton) or a radio button.
    NSButtonType buttonType() const { return type; }
    void setButtonType(NSButtonType value) { update(type, value); }
    // NSOffState, NSOnState or (when allowed) NSMixedState; announced as "state".
    NSInteger state() const { return buttonState; }
    void setState(NSInteger value);
    bool allowsMixedState() const { return mixedAllowed; }
    void setAllowsMixedState(bool flag) { mixedAllowed = flag; }
    bool isCheckBox() const { return type == NSSwitchButton; }
    bool isRadio() const { return type == NSRadioButton; }
    // A check box or a toggle goes to its next state (off → on, on → off, or through mixed when
    // allowed); a radio button turns on and its siblings with the same action off; then the action.
    void performClick(NSObject* sender) override;
    NSRef<NSObject> valueForKey(const NSString* key) const override;
    void setValueForKey(NSObject* value, const NSString* key) override;
    // The picture shown beside (or instead of) the title, at its own size (retained; null: none).
    NSImage* image() const { return picture.get(); }
    void setImage(NSImage* image);
    // Where the image stands: NSNoImage (not shown, the default), NSImageOnly (the title is not
    // shown), or left, right, above or below the title.
    NSCellImagePosition imagePosition() const { return position; }
    void setImagePosition(NSCellImagePosition value) { update(position, value); }
    // Whether the image is shown, and the title.
    bool showsImage() const { return picture && position != NSNoImage; }
    bool showsTitle() const { return position != NSImageOnly && titleText->length() > 0; }
    // The bezel: a push button's frame (NSRegularSquareBezelStyle, the default) or the disclosure
    // triangle (NSDisclosureBezelStyle).
    NSBezelStyle bezelStyle() const { return bezel; }
    void setBezelStyle(NSBezelStyle value) { update(bezel, value); }
    bool isDisclosure() const { return bezel == NSDisclosureBezelStyle && !isCheckBox() && !isRadio(); }
    // Takes the size its title and image need in the controls' look (the same on a display, whose
    // widgets have that look): the content, its padding and the border; its origin stays.
    void sizeToFit();
    void drawRect(NSRect dirtyRect) override;

private:
    NSRef<NSString> titleText = NSStr("");
    NSRef<NSImage> picture;
    NSCellImagePosition position = NSNoImage;
    NSBezelStyle bezel = NSRegularSquareBezelStyle;
    NSButtonType type = NSMomentaryPushInButton;
    NSInteger buttonState = NSOffState;
    bool mixedAllowed = false;
};

// A pop-up button: a menu of items, one of them selected (its title shown). Selection announces
// "selectedIndex" and "selectedTag", which bindings may set and follow.
class COCOA_API NSPopUpButton : public NSButton {
    NS_DECLARE_CLASS(NSPopUpButton)

    NSPopUpButton() : NSPopUpButton(NSZeroRect, false) {}
    NSPopUpButton(NSRect frame, bool pullsDown);

    NSMenu* menu() const { return items.get(); }
    void addItemWithTitle(const NSString* title);
    void addItemsWithTitles(const NSArray* titles);
    void removeAllItems();
    NSInteger numberOfItems() const { return static_cast<NSInteger>(items->numberOfItems()); }
    NSMenuItem* itemAtIndex(NSInteger index) const;
    NSMenuItem* lastItem() const { return itemAtIndex(numberOfItems() - 1); }
    NSString* itemTitleAtIndex(NSInteger index) const;
    // −1 when nothing is selected.
    NSInteger indexOfSelectedItem() const { return selected; }
    NSMenuItem* selectedItem() const { return itemAtIndex(selected); }
    NSString* titleOfSelectedItem() const;
    NSInteger selectedTag() const;
    void selectItemAtIndex(NSInteger index);
    // Answers whether an item had the tag.
    bool selectItemWithTag(NSInteger tag);
    void selectItemWithTitle(const NSString* title);
    NSInteger indexOfItemWithTag(NSInteger tag) const;
    // The user chose the item: it is selected and the action sent.
    void chooseItemAtIndex(NSInteger index);
    NSRef<NSObject> valueForKey(const NSString* key) const override;
    void setValueForKey(NSObject* value, const NSString* key) override;
    void drawRect(NSRect dirtyRect) override;

private:
    void itemsChanged();
    NSRef<NSMenu> items;
    NSInteger selected = -1;
};

// A slider between its minimum and maximum; its value is a number. Vertical when taller than wide.
class COCOA_API NSSlider : public NSControl {
    NS_DECLARE_CLASS(NSSlider)

    NSSlider() = default;
    explicit NSSlider(NSRect frame);
    double minValue() const { return minimum; }
    void setMinValue(double value);
    double maxValue() const { return maximum; }
    void setMaxValue(double value);
    // Kept within the minimum and maximum.
    void setDoubleValue(double number) override;
    bool isVertical() const { return frame().size.height > frame().size.width; }

private:
    double minimum = 0;
    double maximum = 1;
};

typedef NSUInteger NSProgressIndicatorStyle;
enum : NSProgressIndicatorStyle { NSProgressIndicatorBarStyle = 0, NSProgressIndicatorSpinningStyle = 1 };

// A progress bar (or a spinner) showing a value between minimum and maximum, or that something goes
// on (indeterminate, while animated). A control here so that the display shows it as one.
class COCOA_API NSProgressIndicator : public NSControl {
    NS_DECLARE_CLASS(NSProgressIndicator)

    NSProgressIndicator() = default;
    explicit NSProgressIndicator(NSRect frame) : NSControl(frame) {}
    double minValue() const { return minimum; }
    void setMinValue(double value) { update(minimum, value); }
    double maxValue() const { return maximum; }
    void setMaxValue(double value) { update(maximum, value); }
    void incrementBy(double delta) { setDoubleValue(doubleValue() + delta); }
    bool isIndeterminate() const { return indeterminate; }
    void setIndeterminate(bool flag) { update(indeterminate, flag); }
    NSProgressIndicatorStyle style() const { return indicatorStyle; }
    void setStyle(NSProgressIndicatorStyle value) { update(indicatorStyle, value); }
    bool isDisplayedWhenStopped() const { return shownStopped; }
    void setDisplayedWhenStopped(bool flag) { update(shownStopped, flag); }
    bool isAnimating() const { return animating; }
    void startAnimation(NSObject* sender = nullptr) { update(animating, true); }
    void stopAnimation(NSObject* sender = nullptr) { update(animating, false); }
    // The share of the way done (0 to 1), for a determinate indicator.
    double fraction() const;

private:
    double minimum = 0;
    double maximum = 100;
    bool indeterminate = true;
    bool animating = false;
    bool shownStopped = true;
    NSProgressIndicatorStyle indicatorStyle = NSProgressIndicatorBarStyle;
};

class COCOA_API NSTextField : public NSControl {
    NS_DECLARE_CLASS(NSTextField)

    NSTextField() = default;
    explicit NSTextField(NSRect frame) : NSControl(frame) {}

    bool isEditable() const { return editable; }
    void setEditable(bool flag);
    NSString* placeholderString() const { return placeholder.get(); }
    void setPlaceholderString(const NSString* text);
    bool acceptsFirstResponder() const override { return editable; }
    // The formatter that reads and checks what the user types (retained; null: plain text).
    NSFormatter* formatter() const { return textFormatter.get(); }
    void setFormatter(NSFormatter* formatter) { textFormatter = NSRef<NSFormatter>::retain(formatter); }
    // The value the text stands for: the formatter's reading of it (null when it reads none), else
    // the text.
    NSRef<NSObject> objectValue() const;
    // Shows the value through the formatter (as its text without one).
    void setObjectValue(NSObject* value);
    // The user's edit: the text becomes the value when the formatter lets it stand, else the
    // formatter's replacement, else the value stays.
    void textEdited(const NSString* text);
    void drawRect(NSRect dirtyRect) override;

private:
    bool editable = true;
    NSRef<NSString> placeholder;
    NSRef<NSFormatter> textFormatter;
};

// A token field: its text holds tokens separated by the tokenizing characters (a comma unless
// others are set); its object value is the array of tokens (strings, blanks around them dropped).
class COCOA_API NSTokenField : public NSTextField {
    NS_DECLARE_CLASS(NSTokenField)

    NSTokenField() = default;
    explicit NSTokenField(NSRect frame) : NSTextField(frame) {}
    NSRef<NSArray> objectValue() const;
    // The tokens written with the first tokenizing character and a blank between them.
    void setObjectValue(const NSArray* tokens);
    NSString* tokenizingCharacters() const { return separators.get(); }
    void setTokenizingCharacters(const NSString* characters);

    // What the field offers for the token being typed (the text after the last tokenizing
    // character, blanks dropped): the display shows it as a list under the field.
    using CompletionSource = std::function<std::vector<std::string>(const NSString* substring)>;
    void setCompletionSource(CompletionSource source) { completions = std::move(source); }
    // The token being typed, and what the source offers for it (nothing for an empty token).
    NSRef<NSString> tokenBeingTyped() const;
    std::vector<std::string> completionsForTokenBeingTyped() const;
    // The user chose a completion: it takes the place of the token being typed, as a whole token,
    // and the field sends its action.
    void chooseCompletion(const NSString* completion);

private:
    NSRef<NSString> separators = NSStr(",");
    CompletionSource completions;
};

// Multi-line text the user edits (with the desktop's input methods on a display); its text is the
// control's value, announced as "stringValue". (A view in Cocoa; a control here so that the display
// shows it as one.)
class COCOA_API NSTextView : public NSControl {
    NS_DECLARE_CLASS(NSTextView)

    NSTextView() = default;
    explicit NSTextView(NSRect frame) : NSControl(frame) {}
    NSString* string() const { return stringValue(); }
    void setString(const NSString* text) { setStringValue(text); }
    bool isEditable() const { return editable; }
    void setEditable(bool flag) { update(editable, flag); }
    bool drawsBackground() const { return background; }
    void setDrawsBackground(bool flag) { update(background, flag); }
    // Shown in grey while the text is empty and the view does not have the keyboard focus.
    NSString* placeholderString() const { return placeholder.get(); }
    void setPlaceholderString(const NSString* text);
    bool acceptsFirstResponder() const override { return editable; }

private:
    bool editable = true;
    bool background = true;
    NSRef<NSString> placeholder;
};

typedef NSUInteger NSBoxType;
enum : NSBoxType { NSBoxPrimary = 0, NSBoxSecondary = 1, NSBoxSeparator = 2, NSBoxOldStyle = 3, NSBoxCustom = 4 };
typedef NSUInteger NSTitlePosition;
enum : NSTitlePosition { NSNoTitle = 0, NSAboveTop = 1, NSAtTop = 2 };

// A box: a titled frame around its content view (which fills it inside a margin). (A view in
// Cocoa; a control here so that the display shows its frame; it takes no input.)
class COCOA_API NSBox : public NSControl {
    NS_DECLARE_CLASS(NSBox)

    NSBox() : NSBox(NSZeroRect) {}
    explicit NSBox(NSRect frame);
    NSString* title() const { return stringValue(); }
    void setTitle(const NSString* text) { setStringValue(text); }
    NSBoxType boxType() const { return type; }
    void setBoxType(NSBoxType value);
    NSTitlePosition titlePosition() const { return position; }
    void setTitlePosition(NSTitlePosition value);
    NSView* contentView() const { return content.get(); }
    // The view takes the place of the previous content view, inside the box's margins.
    void setContentView(NSView* view);
    NSSize contentViewMargins() const { return NSMakeSize(5, 5); }
    void setFrame(NSRect frame) override;

private:
    void placeContent();
    NSRef<NSView> content;
    NSBoxType type = NSBoxPrimary;
    NSTitlePosition position = NSAtTop;
};
