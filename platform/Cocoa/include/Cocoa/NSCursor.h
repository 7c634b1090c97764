// Cursors: an image (any object; none for the standard cursors) with a hot spot, the current
// cursor, the application's cursor stack and hiding. Nothing is shown: tests read the state.
#pragma once

#include "Cocoa/NSGeometry.h"
#include "Cocoa/NSString.h"

class COCOA_API NSCursor : public NSObject {
    NS_DECLARE_CLASS(NSCursor)

    NSCursor() = default;
    // initWithImage:hotSpot:; the image is retained.
    NSCursor(NSObject* image, NSPoint hotSpot);

    static NSCursor* arrowCursor();
    static NSCursor* IBeamCursor();
    static NSCursor* crosshairCursor();
    static NSCursor* resizeLeftRightCursor();
    static NSCursor* resizeUpDownCursor();
    static NSCursor* pointingHandCursor();
    static NSCursor* openHandCursor();
    static NSCursor* closedHandCursor();

    NSObject* image() const { return cursorImage.get(); }
    NSPoint hotSpot() const { return spot; }
    // The standard cursors' names ("arrowCursor", …); empty for made ones.
    NSRef<NSString> description() const override;

    // The cursor shown now (the arrow at first).
    static NSCursor* currentCursor();
    // Makes the cursor current; the stack is left alone.
    void set();
    // Puts the cursor on the stack and makes it current.
    void push();
    // Takes the top cursor off the stack and makes the one below current; the last one stays.
    static void pop();
    static NSUInteger stackDepth();
    // Hiding nests: each hide needs an unhide.
    static void hide();
    static void unhide();
    static bool isHidden();

private:
    static NSCursor* standard(const char* name);
    NSRef<NSObject> cursorImage;
    NSPoint spot{0, 0};
    const char* name = "";
};
