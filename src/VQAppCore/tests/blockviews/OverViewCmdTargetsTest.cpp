// The overview and zoom targets with their real views: the stored zooms of the settings given to the
// views and taken back when they go, the over-view's image settings and the view's lifetime.
#include <gtest/gtest.h>

#include "Cocoa/NSObject.h"
#include "PelmUI/ImageViewSettings.h"
#include "PelmUI/Scale.h"
#include "VQAppCore/OverViewCmdTargets.h"
#include "VQAppCore/ShellSettings.h"
#include "PObjTesting.h"

namespace {

// The pool is declared first, so it is destroyed last and still exists while the settings are
// released.
class OverViewCmdTargetsTest : public ::testing::Test {
protected:
    NSAutoreleasePool pool;
    CShellSettings settings;
};

TEST_F(OverViewCmdTargetsTest, StoredZoomsGoToTheViewsAndComeBack)
{
    EXPECT_EQ(settings.OverViewScale->GetType(), ST_Whole) << "first start";
    EXPECT_EQ(settings.ZoomViewScale->GetType(), ST_Width);
    {
        COverViewCmdTarget over(&settings);
        CZoomViewCmdTarget zoom(&settings);
        // HasOverView can be asked at any time, whereas OverView raises until CreateView has run.
        EXPECT_FALSE(over.HasOverView());
        EXPECT_INTERNAL_ERROR(over.OverView());
        over.CreateView();
        zoom.CreateView();
        EXPECT_TRUE(over.HasOverView() && over.HasBoxImageView() && over.HasOverViewBase());
        EXPECT_EQ(over.ImageView()->GetScale()->GetType(), ST_Whole);
        EXPECT_EQ(zoom.ImageView()->GetScale()->GetType(), ST_Width);
        EXPECT_TRUE(over.ImageView()->GetSettings()->IsColorMode());
        EXPECT_NE(over.ImageView()->GetSettings().Ptr(), settings.ImageViewSettings) << "a copy of the settings";
        EXPECT_NE(over.BlockViewControllerDelegateWrapper()->GetBlockEditorViewControllerDelegate(), nullptr);
        // The target already has its view, so announcing the same one again is refused.
        EXPECT_INTERNAL_ERROR(over.OnCreateView(over.ViewObject()));

        // The scale is changed on a duplicate and handed over through SetScale, so the view's
        // current scale object is not altered behind its back.
        PObj::CPtr<IScale> fixed = PObj::DuplicateObject<IScale>(zoom.ImageView()->GetScale());
        fixed->SetScale(150);
        zoom.ImageView()->SetScale(fixed);
        // The destroy notification is what writes the view's zoom back to the settings. A fixed
        // 150 replaces the width fit stored at the start.
        zoom.NotifyImageOnDestroy(PObj::CheckCast<IImageViewBase>(zoom.ViewObject()));
        EXPECT_FALSE(zoom.HasZoomView());
        EXPECT_EQ(settings.ZoomViewScale->GetType(), ST_Normal);
        EXPECT_EQ(settings.ZoomViewScale->GetValue(), 150);
        // A target accepts this notification for its own view only. The refusal leaves its view in
        // place, so the proper notification after it still works.
        EXPECT_INTERNAL_ERROR(over.NotifyImageOnDestroy(PObj::CheckCast<IImageViewBase>(zoom.ViewObject())));
        over.NotifyImageOnDestroy(PObj::CheckCast<IImageViewBase>(over.ViewObject()));
        EXPECT_EQ(settings.OverViewScale->GetType(), ST_Whole) << "a fit mode stays that fit mode";
        // The view has already gone with the notification above, so there is nothing left to
        // destroy.
        EXPECT_INTERNAL_ERROR(over.OnDestroyView());
    }
}

}  // namespace
