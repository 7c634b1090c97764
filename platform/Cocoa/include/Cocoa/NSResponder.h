// Responders: the objects events travel through. An event a responder does not take goes to its
// next responder (a view's superview, the content view's window); at the end of the chain it is
// dropped.
#pragma once

#include "Cocoa/NSEvent.h"

class COCOA_API NSResponder : public NSObject {
    NS_DECLARE_CLASS(NSResponder)

    NSResponder() = default;

    // Not retained.
    NSResponder* nextResponder() const { return next; }
    void setNextResponder(NSResponder* responder) { next = responder; }

    virtual bool acceptsFirstResponder() const { return false; }
    // Asked when the window makes the responder first; refusing keeps the previous one.
    virtual bool becomeFirstResponder() { return true; }
    virtual bool resignFirstResponder() { return true; }

    virtual void mouseDown(NSEvent* event);
    virtual void mouseUp(NSEvent* event);
    virtual void mouseDragged(NSEvent* event);
    virtual void mouseMoved(NSEvent* event);
    virtual void mouseEntered(NSEvent* event);
    virtual void mouseExited(NSEvent* event);
    virtual void rightMouseDown(NSEvent* event);
    virtual void rightMouseUp(NSEvent* event);
    virtual void rightMouseDragged(NSEvent* event);
    virtual void keyDown(NSEvent* event);
    virtual void keyUp(NSEvent* event);
    virtual void flagsChanged(NSEvent* event);
    virtual void scrollWheel(NSEvent* event);
    virtual void magnifyWithEvent(NSEvent* event);
    virtual void cursorUpdate(NSEvent* event);

    // Sends an action message (a menu command, say) to the first responder of the chain, from this
    // one on, that responds to it; answers whether one took it.
    bool tryToPerform(SEL action, NSObject* argument);

private:
    NSResponder* next = nullptr;
};
