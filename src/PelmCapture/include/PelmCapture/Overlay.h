// Passive displays of the device panes: the message overlay (a translucent child window with a text
// and a spinner or a progress bar, floating over a view) and the placeholder that stands in for a
// pane's content while there is nothing to show.
#pragma once

#include "Cocoa/NSControl.h"
#include "Cocoa/NSImage.h"
#include "Cocoa/NSWindow.h"
#include "PelmCapture/LocalizedMessages.h"
#include "VQUIKit/VQView.h"

class NSNotification;

// The overlay window's content: a rounded, translucent black background.
class PELMCAPTURE_API COverlayView : public NSView {
    NS_DECLARE_CLASS(COverlayView)

    COverlayView() = default;
    explicit COverlayView(NSRect frame) : NSView(frame) {}
    void drawRect(NSRect dirtyRect) override;
    // Black at alpha 0.6, one for every overlay.
    static NSColor* sharedColor();
};

// The overlay's progress bar: a white rounded outline filled from the left, 0 to 100 per cent.
class PELMCAPTURE_API COverlayProgressIndicator : public NSView {
    NS_DECLARE_CLASS(COverlayProgressIndicator)

    COverlayProgressIndicator() = default;
    explicit COverlayProgressIndicator(NSRect frame) : NSView(frame) {}
    float progress() const { return percent; }
    // A value outside 0..100 is an internal error.
    void setProgress(float value);
    void drawRect(NSRect dirtyRect) override;

private:
    float percent = 0;
};

// The overlay's text: white, centred, in the label font at the size the layout chose. It draws
// itself, so that the overlay looks the same on the display and in a rendering.
class PELMCAPTURE_API COverlayTextField : public NSTextField {
    NS_DECLARE_CLASS(COverlayTextField)

    COverlayTextField() = default;
    explicit COverlayTextField(NSRect frame) : NSTextField(frame) {}
    CGFloat fontSize() const { return size; }
    void setFontSize(CGFloat value);
    bool drawsItself() const override { return true; }
    void drawRect(NSRect dirtyRect) override;

private:
    CGFloat size = 18;
};

class PELMCAPTURE_API COverlay : public NSObject {
    NS_DECLARE_CLASS(COverlay)

    enum TProgressStyle : int { PS_None = 0, PS_Spinner = 1, PS_Bar = 2 };

    COverlay();  // init
    ~COverlay() override;

    // Shows the overlay over the view, which must be in a window; the current target again does nothing.
    void beginForView(NSView* view);
    void beginForView(NSView* view, const NSString* text, int style);  // beginForView:withText:progressStyle:
    // Hides the overlay; nothing when none is shown.
    void end();

    NSRef<NSString> text() const;
    void setText(const NSString* value);
    int progressStyle() const { return style; }
    void setProgressStyle(int value);
    double progress() const { return currentProgress; }
    void setProgress(double value);

    void updateWindowFrame();
    NSRef<NSView> createProgress();
    NSRef<NSView> createSpinner();

    // Lays out again when the target view's "frame" changed; every other observation is ignored.
    void observeValueForKeyPath(const NSString* keyPath, NSObject* object, const NSDictionary* change,
                                void* context) override;

    // For tests and the panes.
    NSWindow* window() const { return overlayWindow.get(); }
    NSTextField* textField() const { return field.get(); }
    NSView* progressIndicator() const { return indicator.get(); }
    NSView* targetView() const { return target.get(); }
    // The label font size the last layout chose (18, 17 or 16).
    CGFloat textFontSize() const { return static_cast<COverlayTextField*>(field.get())->fontSize(); }

private:
    void frameDidChange(NSNotification* note);

    NSRef<NSWindow> overlayWindow;
    NSRef<NSTextField> field;
    NSRef<NSView> indicator;
    NSRef<NSView> target;
    int style = PS_None;
    double currentProgress = 0;
};

// A picture and a large grey line of text in place of a pane's content; a click sends the action.
class PELMCAPTURE_API CPlaceholderView : public CVQView {
    NS_DECLARE_CLASS(CPlaceholderView)

    CPlaceholderView() = default;
    explicit CPlaceholderView(NSRect frame) : CVQView(frame) {}

    NSImage* image() const { return picture.get(); }
    void setImage(NSImage* value);
    NSString* text() const { return line.get(); }
    void setText(const NSString* value);
    // Not retained.
    NSObject* target() const { return clickTarget; }
    void setTarget(NSObject* value) { clickTarget = value; }
    SEL action() const { return clickAction; }
    void setAction(SEL value) { clickAction = value; }

    // The picture's rectangle: the bounds less 20 on every side, less 40 at the bottom for a text.
    NSRect imageRect() const;
    void drawRect(NSRect dirtyRect) override;
    void mouseUp(NSEvent* event) override;
    // Always painted in the active colours.
    bool isInMainWindow() const override { return true; }

private:
    NSRef<NSImage> picture;
    NSRef<NSString> line;
    NSObject* clickTarget = nullptr;
    SEL clickAction = nullptr;
};
