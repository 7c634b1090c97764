// The view over an undoable image document, on real pages of a memory batch.
#include <gtest/gtest.h>

#include <memory>

#include "Cocoa/AppKit.h"
#include "Cocoa/NSClock.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSScrollView.h"
#include "Engine/Batch.h"
#include "Image/ImageServices.h"
#include "EngineTesting.h"
#include "PObj/Ptr.h"
#include "PObjTesting.h"
#include "PelmUI/ChangingImageView.h"
#include "PelmUITestImages.h"

namespace {

// Counts the attach hook.
class HookedChangingView : public CChangingImageView {
public:
    // The override only counts and does not call the base version, so the count is the number of
    // times the view called the hook.
    void NotifyImageDocumentChanged() override { hooks++; }
    int hooks = 0;
};

// Two locked pages of a memory batch and a view in a window.
class ChangingImageView : public ::testing::Test {
protected:
    void SetUp() override
    {
        batch = EngineTesting::CreateMemoryBatch();
        pageA = EngineTesting::AddPage(batch);
        pageB = EngineTesting::AddPage(batch);
        // Both pages stay locked for the whole test. The documents in a and b come from these
        // locked pages, and TearDown unlocks them only after the view has gone.
        batch->GetPages()->LockPage(pageA);
        batch->GetPages()->LockPage(pageB);
        a = pageA->GetImage();
        b = pageB->GetImage();
        a->ReplaceImage(PelmUITesting::ColorImage(300, 200, 100, 0xFF0000));
        b->ReplaceImage(PelmUITesting::BlankImage(200, 300, 100));
        cocoa = NSMake<NSWindow>(NSMakeRect(0, 0, 200, 150), NSTitledWindowMask, NSBackingStoreBuffered, false);
        cocoa->orderFront();
        scroll = NSMake<NSScrollView>(NSMakeRect(0, 0, 200, 150));
        cocoa->setContentView(scroll);
        view = std::make_unique<HookedChangingView>();
        scroll->setDocumentView(view->GetNSView());
    }
    void TearDown() override
    {
        // The view goes first, so that it leaves its document while the page is still locked.
        // After a test that has already destroyed the view, this does nothing.
        view.reset();
        // The date is counted from the virtual clock, not from real time. Whatever the main loop
        // has due in the next 0.2 seconds runs before the pages are unlocked.
        NSRunLoop::mainRunLoop()->runUntilDate(NSMake<NSDate>(clock.now() + 0.2));
        batch->GetPages()->UnlockPage(pageA);
        batch->GetPages()->UnlockPage(pageB);
    }
    // Gives a bare pointer for comparing identity, or null when the view has no image, so GetImage
    // is called only when there is one.
    const Image::IImage* Shown() const { return view->HasImage() ? view->GetImage().Ptr() : nullptr; }

    // Members are destroyed in reverse order: the view, scroll view and window go before the pool,
    // and the clock goes last.
    VirtualClock clock{1000.0};
    NSAutoreleasePool pool;
    PObj::CPtr<IBatch> batch;
    PObj::CPtr<IBatchPage> pageA, pageB;
    PObj::CPtr<Image::IUndoableImageDocument> a, b;
    NSRef<NSWindow> cocoa;
    NSRef<NSScrollView> scroll;
    std::unique_ptr<HookedChangingView> view;
};

TEST_F(ChangingImageView, FollowsOnlyTheAttachedDocument)
{
    // Attaching null to a view that has no document is no change, so the hook stays silent.
    view->SetImageDocument(nullptr);
    EXPECT_EQ(0, view->hooks);
    EXPECT_FALSE(view->HasImage());

    view->SetImageDocument(a);
    EXPECT_EQ(1, view->hooks);
    EXPECT_EQ(a->GetColorImage().Ptr(), Shown());
    EXPECT_NE(nullptr, view->Picture()) << "shown at once";

    view->SetImageDocument(b);
    EXPECT_EQ(2, view->hooks);
    EXPECT_EQ(b->GetColorImage().Ptr(), Shown());
    // The view has moved on to b, so this change must leave both the image and the attachment
    // alone.
    a->ReplaceImage(PelmUITesting::BlankImage(50, 50, 100));
    EXPECT_EQ(b->GetColorImage().Ptr(), Shown()) << "A no longer reaches the view";
    b->ReplaceImage(PelmUITesting::BlankImage(60, 60, 100));
    EXPECT_EQ(b->GetColorImage().Ptr(), Shown());
    // The pointer check alone would not show which picture arrived. The width of 60 proves that it
    // is the replacement.
    EXPECT_EQ(60, Shown()->GetWidth());
}

TEST_F(ChangingImageView, ColourModeOffShowsThePlainImageAndModificationsShowTheNewImage)
{
    PObj::CPtr<IImageViewSettings> settings = PObj::CreateObject<IImageViewSettings>(L"PelmUI.ImageViewSettings");
    // Colour mode is off before the document is attached, since the choice between plain and
    // colour image is made when an image is loaded.
    settings->SetColorMode(false);
    view->SetSettings(settings);
    view->SetImageDocument(a);
    EXPECT_EQ(a->GetPlainImage().Ptr(), Shown());
    EXPECT_NE(Image::IIF_Color, Shown()->GetInternalFormat());

    settings->SetColorMode(true);
    view->SetSettings(settings);
    EXPECT_EQ(a->GetPlainImage().Ptr(), Shown()) << "settings alone do not reload";

    PObj::CPtr<Image::IImageModification> modification =
        PObj::CreateObject<Image::IImageModification>(L"Image.ImageModification");
    PObj::CPtr<Image::IRegion> region = PObj::CreateObject<Image::IRegion>(L"Image.Region");
    region->SetRect(PObj::CRect(0, 0, 10, 10));
    modification->RegionsToPaint()->Add(region, Image::CColorValue(Image::BWC_White));
    const Image::IImage* before = a->GetColorImage().Ptr();
    a->ApplyModification(modification);
    EXPECT_NE(before, a->GetColorImage().Ptr());
    // The modification makes the view load again, and only now does the colour mode switched on
    // above take effect: the view goes from the plain image to the new colour one.
    EXPECT_EQ(a->GetColorImage().Ptr(), Shown());
}

TEST_F(ChangingImageView, ErrorTextDropsTheDocumentWithoutAnInternalError)
{
    view->SetImageDocument(a);
    view->SetErrorText(L"The page cannot be read");
    EXPECT_FALSE(view->HasImageDocument());
    EXPECT_FALSE(view->HasImage());
    EXPECT_EQ(nullptr, view->Picture());
    // The document is still alive and changing. If the view were still attached, this would bring
    // a picture back over the error text.
    a->ReplaceImage(PelmUITesting::BlankImage(50, 50, 100));
    EXPECT_FALSE(view->HasImage());
    // An empty text is the base view's internal error.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { view->SetErrorText(L""); }));
}

TEST_F(ChangingImageView, DestroyedWhileAttachedItLeavesTheNotificationList)
{
    view->SetImageDocument(a);
    view.reset();
    // Two kinds of change are sent after the view is gone. An entry left in the notification list
    // would make either of them call a destroyed object.
    a->ReplaceImage(PelmUITesting::BlankImage(50, 50, 100));
    a->ChangeResolution(200);
    EXPECT_EQ(50, a->GetImage()->GetWidth());
}

}  // namespace
