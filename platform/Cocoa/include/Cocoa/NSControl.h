// Controls: views with a value, a target and an action. Headless they keep their state and send
// their actions; on a display each is shown as the desktop's own widget at the view's frame, and
// what the user does there reaches the control as its value and its action.
#pragma once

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

private:
    NSObject* actionTarget = nullptr;
    SEL actionName = nullptr;
    NSInteger controlTag = 0;
    NSRef<NSString> value = NSStr("");
    bool enabled = true;
};

class COCOA_API NSButton : public NSControl {
    NS_DECLARE_CLASS(NSButton)

    NSButton() = default;
    explicit NSButton(NSRect frame) : NSControl(frame) {}

    NSString* title() const { return stringValue(); }
    void setTitle(const NSString* title) { setStringValue(title); }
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

private:
    bool editable = true;
    NSRef<NSString> placeholder;
};
