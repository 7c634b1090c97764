// The drawing destination of AppKit: a Core Graphics context and whether its y axis points down.
// The current context belongs to the thread.
#pragma once

#include "Cocoa/NSObject.h"
#include "CoreGraphics/CGContext.h"

class COCOA_API NSGraphicsContext : public NSObject {
    NS_DECLARE_CLASS(NSGraphicsContext)

    NSGraphicsContext() = default;
    NSGraphicsContext(CGContextRef port, bool flipped);
    ~NSGraphicsContext() override;

    static NSRef<NSGraphicsContext> graphicsContextWithGraphicsPort(CGContextRef port, bool flipped);
    // The thread's current context (borrowed), or null.
    static NSGraphicsContext* currentContext();
    static void setCurrentContext(NSGraphicsContext* context);
    // Saves the drawing state of the current context and which context is current; restoring brings
    // both back. Pairs nest.
    static void saveGraphicsState();
    static void restoreGraphicsState();

    CGContextRef graphicsPort() const { return port; }
    CGContextRef CGContext() const { return port; }
    bool isFlipped() const { return flipped; }
    bool shouldAntialias() const { return antialias; }
    void setShouldAntialias(bool on);
    void flushGraphics();

private:
    CGContextRef port = nullptr;  // retained
    bool flipped = false;
    bool antialias = true;
};
