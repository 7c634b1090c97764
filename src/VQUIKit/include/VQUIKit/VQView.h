// The kit's base view and scroll view (drawn by an appearance, following their window's main
// state), the centring scroll view, the placeholder text view, the list view's selection overlay,
// and the NSObject(VQUIKit) binding and association tools.
#pragma once

#include "Cocoa/NSControl.h"
#include "Cocoa/NSNotification.h"
#include "Cocoa/NSScrollView.h"
#include "Cocoa/NSWindow.h"
#include "VQUIKit/VQAppearance.h"

// What every view drawn by an appearance keeps: the appearance (bound to the view) and whether
// its window is the main window, followed from the window's notifications.
template <class Base>
class CVQAppearanceView : public Base, public VQAppearanceCarrier {
public:
    using Base::Base;
    ~CVQAppearanceView() override { NSNotificationCenter::defaultCenter()->removeObserver(this); }

    CVQAppearance* vqAppearance() const override { return appearance.get(); }
    // A new object is bound to this view and redisplays it; the same object again does nothing.
    void setVqAppearance(CVQAppearance* value) override
    {
        if (value == appearance.get())
            return;
        appearance = NSRef<CVQAppearance>::retain(value);
        if (appearance)
            appearance->setView(this);
        this->setNeedsDisplay(true);
    }
    bool isInMainWindow() const override { return inMainWindow; }
    void setIsInMainWindow(bool value)
    {
        if (value == inMainWindow)
            return;
        inMainWindow = value;
        this->setNeedsDisplay(true);
    }
    void windowDidBecomeMain(NSNotification*) { setIsInMainWindow(true); }
    void windowDidResignMain(NSNotification*) { setIsInMainWindow(false); }
    // The appearance draws the whole look.
    void drawRect(NSRect dirtyRect) override
    {
        if (appearance)
            appearance->drawWithFrame(this->bounds(), dirtyRect);
    }
    void viewWillMoveToWindow(NSWindow*) override { stopObservingMainState(); }
    void viewDidMoveToWindow() override
    {
        stopObservingMainState();
        NSWindow* w = this->window();
        if (w) {
            NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
            center->addObserver(this, [this](NSNotification* n) { windowDidBecomeMain(n); },
                                NSWindowDidBecomeMainNotification, w);
            center->addObserver(this, [this](NSNotification* n) { windowDidResignMain(n); },
                                NSWindowDidResignMainNotification, w);
        }
        setIsInMainWindow(w && w->isMainWindow());
    }

private:
    void stopObservingMainState()
    {
        NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
        center->removeObserver(this, NSWindowDidBecomeMainNotification, nullptr);
        center->removeObserver(this, NSWindowDidResignMainNotification, nullptr);
    }
    NSRef<CVQAppearance> appearance;
    bool inMainWindow = false;
};

class VQUIKIT_API CVQView : public CVQAppearanceView<NSView> {
    NS_DECLARE_CLASS(CVQView)

    CVQView() : CVQView(NSZeroRect) {}
    explicit CVQView(NSRect frame) : CVQView(frame, nullptr) {}  // initWithFrame:
    CVQView(NSRect frame, CVQAppearance* appearance);            // initWithFrame:vqAppearance:

    bool isFlipped() const override { return flipped; }
    void setFlipped(bool value) { flipped = value; }
    // Offsets the constraint through the appearance, then installs it.
    void addConstraint(NSLayoutConstraint* constraint);

private:
    bool flipped = false;
};

class VQUIKIT_API CVQScrollView : public CVQAppearanceView<NSScrollView> {
    NS_DECLARE_CLASS(CVQScrollView)

    CVQScrollView() : CVQScrollView(NSZeroRect) {}
    explicit CVQScrollView(NSRect frame);
};

class VQUIKIT_API CVQCenteringDocumentViewContainer : public NSView {
    NS_DECLARE_CLASS(CVQCenteringDocumentViewContainer)

    CVQCenteringDocumentViewContainer() = default;
    explicit CVQCenteringDocumentViewContainer(NSRect frame) : NSView(frame) {}
    ~CVQCenteringDocumentViewContainer() override;
    bool isFlipped() const override { return true; }

    NSView* documentView() const { return document.get(); }
    void setDocumentView(NSView* view);
    void viewWillMoveToSuperview(NSView* newSuperview) override;
    void centerDocumentView();
    void drawRect(NSRect dirtyRect) override;
    static NSShadow* sharedShadow();

private:
    NSRef<NSView> document;
};

class VQUIKIT_API CVQCenteringScrollView : public CVQScrollView {
    NS_DECLARE_CLASS(CVQCenteringScrollView)

    CVQCenteringScrollView() = default;
    explicit CVQCenteringScrollView(NSRect frame) : CVQScrollView(frame) {}
    void setDocumentView(NSView* view);

private:
    NSRef<CVQCenteringDocumentViewContainer> container;
};

// A text view with a placeholder. (The layer has no text view: this one keeps a string and draws it
// as one line; what editing needs comes with the platform's text view.)
// A text view the user edits, showing its placeholder in grey while it is empty and does not have
// the keyboard focus.
class VQUIKIT_API CVQTextView : public NSTextView {
    NS_DECLARE_CLASS(CVQTextView)

    CVQTextView() = default;
    explicit CVQTextView(NSRect frame) : NSTextView(frame) {}
    NSString* placeHolderString() const { return placeholderString(); }
    void setPlaceHolderString(const NSString* value);
    bool needShowPlaceHolder() const;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void drawRect(NSRect dirtyRect) override;
};

class VQUIKIT_API CVQListViewSelectionOverlay : public CVQView {
    NS_DECLARE_CLASS(CVQListViewSelectionOverlay)

    CVQListViewSelectionOverlay() : CVQListViewSelectionOverlay(NSZeroRect) {}
    explicit CVQListViewSelectionOverlay(NSRect frame);
};

struct VQUIKIT_API NSObject_VQUIKit {
    static NSBundle* bundle(const NSObject* object) { return NSBundle::mainBundle(); }
    static void associateValue(NSObject* object, NSObject* value, const void* key);
    static void weaklyAssociateValue(NSObject* object, NSObject* value, const void* key);
    static NSObject* associatedValueForKey(const NSObject* object, const void* key);
    static void notifyChangeValueForKey(NSObject* object, const NSString* key);
    static void rebind(NSObject* object, const NSString* binding);
    static void propagateValue(NSObject* object, NSObject* value, const NSString* binding);
};
