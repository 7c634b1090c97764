// The block view tests' page and window: a locked page of a memory batch with an image, an undo stack
// attached to it, and a window of one or two scroll views of 420 x 320 side by side for the views.
#pragma once

#include <gtest/gtest.h>

#include "Cocoa/AppKit.h"
#include "Cocoa/NSClock.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSScrollView.h"
#include "Engine/Batch.h"
#include "EngineTesting.h"
#include "PObj/Ptr.h"

namespace PelmUITesting {

class CPageInWindow : public ::testing::Test {
protected:
    // The page, locked, showing the image.
    void MakePage(const PObj::CPtr<Image::IImage>& image)
    {
        batch = EngineTesting::CreateMemoryBatch();
        page = EngineTesting::AddPage(batch);
        batch->GetPages()->LockPage(page);
        page->GetImage()->ReplaceImage(image);
        layout = page->GetLayout();
    }
    // An undo stack on the page from now on: what was made before is not undone.
    void AttachUndo()
    {
        undo = PObj::CreateObject<IUndoStack>(L"UndoStack");
        PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(undo);
    }
    // A shown window of the scroll views side by side.
    void MakeWindow(int views = 1)
    {
        window = NSMake<NSWindow>(NSMakeRect(0, 0, 420 * views, 320), NSTitledWindowMask, NSBackingStoreBuffered, false);
        window->orderFront();
        NSRef<NSView> content = NSMake<NSView>(NSMakeRect(0, 0, 420 * views, 320));
        window->setContentView(content);
        for (int i = 0; i < views; i++) {
            scroll[i] = NSMake<NSScrollView>(NSMakeRect(420 * i, 0, 420, 320));
            content->addSubview(scroll[i]);
        }
    }
    // Once the views are gone: what they left to the run loop runs, the stack is detached and the page
    // unlocked.
    void ReleasePage()
    {
        NSRunLoop::mainRunLoop()->runUntilDate(NSMake<NSDate>(clock.now() + 0.2));
        if (undo)
            PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(nullptr);
        batch->GetPages()->UnlockPage(page);
    }

    VirtualClock clock{1000.0};
    NSAutoreleasePool pool;
    PObj::CPtr<IBatch> batch;
    PObj::CPtr<IBatchPage> page;
    PObj::CPtr<ILayout> layout;
    PObj::CPtr<IUndoStack> undo;
    NSRef<NSWindow> window;
    NSRef<NSScrollView> scroll[2];
};

}  // namespace PelmUITesting
