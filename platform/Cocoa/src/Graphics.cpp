// Graphics contexts and the thread's current one.
#include <vector>

#include "Cocoa/NSGraphicsContext.h"
#include "PObj/Base.h"

// Keeps a current drawing context and a stack of saved ones for each thread. Saving pushes the
// current context and its graphics state, and restoring brings back both, so the two calls must be
// paired on the same thread. The current slot and every non-null stack entry own a reference.
NS_IMPLEMENT_CLASS(NSGraphicsContext, NSObject)

namespace {
thread_local NSGraphicsContext* currentContextOfThread = nullptr;  // retained
thread_local std::vector<NSGraphicsContext*> savedContexts;        // retained
}  // namespace

NSGraphicsContext::NSGraphicsContext(CGContextRef port, bool flipped) : port(CGContextRetain(port)), flipped(flipped) {}

NSGraphicsContext::~NSGraphicsContext()
{
    CGContextRelease(port);
}

NSRef<NSGraphicsContext> NSGraphicsContext::graphicsContextWithGraphicsPort(CGContextRef port, bool flipped)
{
    return port ? NSMake<NSGraphicsContext>(port, flipped) : nullptr;
}

NSGraphicsContext* NSGraphicsContext::currentContext()
{
    return currentContextOfThread;
}

void NSGraphicsContext::setCurrentContext(NSGraphicsContext* context)
{
    // Retained before the old one is released, so that setting the same context again cannot
    // destroy it.
    if (context)
        context->retain();
    if (currentContextOfThread)
        currentContextOfThread->release();
    currentContextOfThread = context;
}

void NSGraphicsContext::saveGraphicsState()
{
    NSGraphicsContext* context = currentContextOfThread;
    if (context) {
        context->retain();
        CGContextSaveGState(context->port);
    }
    // Pushed even when null, so that each restore finds its save.
    savedContexts.push_back(context);
}

void NSGraphicsContext::restoreGraphicsState()
{
    if (savedContexts.empty()) {
        POBJ_INTERNAL_ERROR();  // a restore without a save
        return;
    }
    NSGraphicsContext* saved = savedContexts.back();
    savedContexts.pop_back();
    // The state goes back to the saved port, whichever context is current by now.
    if (saved)
        CGContextRestoreGState(saved->port);
    setCurrentContext(saved);
    // The current slot now has its own reference, so the one the stack held is given up.
    if (saved)
        saved->release();
}

void NSGraphicsContext::setShouldAntialias(bool on)
{
    antialias = on;
    CGContextSetShouldAntialias(port, on);
}

void NSGraphicsContext::flushGraphics()
{
    CGContextFlush(port);
}
