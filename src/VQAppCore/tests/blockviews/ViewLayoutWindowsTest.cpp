// The layout windows of the page-image views: the zoom steps, the scale ids, and the windows created
// over the real views of their command targets.
#include <gtest/gtest.h>

#include <vector>

#include "Cocoa/NSObject.h"
#include "Engine/Batch.h"
#include "EngineTesting.h"
#include "PelmUITestImages.h"
#include "PelmUI/ChangingImageView.h"
#include "VQAppCore/ImageViewCmdTargets.h"
#include "VQAppCore/OverViewCmdTargets.h"
#include "VQAppCore/PacketDocCmdTarget.h"
#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/ViewLayoutWindows.h"
#include "PObjTesting.h"

namespace {

// Opens rebuildScaleArray to the tests and does nothing in OnInitView, so the zoom steps can be
// checked from plain numbers without creating a view.
class CProbeWindow : public CViewLayoutWindowBase {
public:
    CProbeWindow() : CViewLayoutWindowBase(0, L"IDR_TB_IMAGE_VIEW") {}
    using CViewLayoutWindowBase::rebuildScaleArray;
    // The list's values from the first at or above the start.
    std::vector<int> List(unsigned mask, int start = 0) const
    {
        std::vector<int> values;
        // GetNext returns the next value strictly above its argument, so the walk begins at start
        // - 1 to include the start itself. -1 marks the end, and the mask picks the list.
        for (int v = GetScaleArray()->GetNext(mask, start - 1); v != -1; v = GetScaleArray()->GetNext(mask, v))
            values.push_back(v);
        return values;
    }

protected:
    void OnInitView(WEMU::CWindow*) override {}
};

// Builds an expected list from runs of {from, to, step}. The end of a run is left out because the
// next run begins with it: {25, 75, 10} gives 25, 35, 45, 55 and 65. The last value is added on
// its own.
std::vector<int> Steps(std::initializer_list<std::initializer_list<int>> runs, int last)
{
    std::vector<int> values;
    for (auto run : runs) {
        auto [from, to, step] = std::tuple<int, int, int>(run.begin()[0], run.begin()[1], run.begin()[2]);
        for (int v = from; v < to; v += step)
            values.push_back(v);
    }
    values.push_back(last);
    return values;
}

TEST(ViewLayoutSteps, From5To800)
{
    NSAutoreleasePool pool;
    CProbeWindow window;
    // The top stays at 800 although 300 is passed here. A larger value raises it, as the next test
    // shows with 1200.
    window.rebuildScaleArray(5, 300, 200);
    // After the single steps up to 25, every five steps double the step: 10, 20, 40, 80. From 775
    // another 80 would pass the maximum, so the list closes with 800 itself.
    EXPECT_EQ(window.List(LargeStepList),
              Steps({{5, 25, 1}, {25, 75, 10}, {75, 175, 20}, {175, 375, 40}, {375, 775, 80}, {775, 776, 1}}, 800));
    // The finer list keeps its steps of 1 up to 45 and then grows more slowly, up to 60. It also
    // reaches 775 and closes with 800.
    EXPECT_EQ(window.List(SmallStepList), Steps({{5, 45, 1}, {45, 145, 10}, {145, 245, 20}, {245, 395, 30},
                                                 {395, 595, 40}, {595, 775, 60}, {775, 776, 1}},
                                                800));
    // The combo list holds just four zooms, each twice the one before.
    EXPECT_EQ(window.List(ScaleComboList), (std::vector<int>{25, 50, 100, 200}));
    // The same maximum again: nothing is rebuilt.
    window.GetScaleArray()->AddItem(8, 333);
    // The 333 added under the unused mask 8 is a marker: a rebuilt array would have lost it.
    window.rebuildScaleArray(5, 300, 200);
    EXPECT_EQ(window.List(8), std::vector<int>{333});
}

TEST(ViewLayoutSteps, FitWidth1200AndMinimum60)
{
    NSAutoreleasePool pool;
    CProbeWindow window;
    // A maximum above 800 is taken as it is, and both step lists end exactly there. They start at
    // the given minimum of 60 instead of 5.
    window.rebuildScaleArray(60, 1200, 900);
    EXPECT_EQ(window.GetScaleArray()->GetMaxValue(), 1200);
    EXPECT_EQ(window.List(LargeStepList).back(), 1200);
    EXPECT_EQ(window.List(SmallStepList).back(), 1200);
    EXPECT_EQ(window.List(LargeStepList).front(), 60);
    EXPECT_EQ(window.List(ScaleComboList), (std::vector<int>{75, 150, 300, 600}));
}

TEST(ViewLayoutScaleIds, Table)
{
    NSAutoreleasePool pool;
    // Several scales have two ids, such as 40413 and 40455 for 200 percent. The 0 of the fit modes
    // is only a filler, since the loop compares values for ST_Normal alone.
    const struct {
        unsigned id;
        TScaleType type;
        int value;
    } cases[] = {{40413, ST_Normal, 200}, {40455, ST_Normal, 200}, {40414, ST_Normal, 100}, {40456, ST_Normal, 100},
                 {40415, ST_Normal, 50},  {40457, ST_Normal, 50},  {40458, ST_Normal, 25},  {40465, ST_Normal, 300},
                 {40466, ST_Normal, 400}, {40467, ST_Normal, 600}, {40468, ST_Normal, 800}, {40417, ST_Width, 0},
                 {40459, ST_Width, 0},    {40460, ST_Height, 0},   {40461, ST_Whole, 0},    {40472, ST_PixelToPixel, 0}};
    for (const auto& c : cases) {
        PObj::CPtr<IScale> scale = idToScale(c.id);
        EXPECT_EQ(scale->GetType(), c.type) << c.id;
        if (c.type == ST_Normal) {
            EXPECT_EQ(scale->GetValue(), c.value) << c.id;
        }
    }
    // Two ids of the same zoom must give equal scales, not merely the same type.
    EXPECT_TRUE(idToScale(40455)->IsEqual(idToScale(40413)));
    // The ids are not one continuous range: 40416 lies between two known ones and still raises.
    EXPECT_INTERNAL_ERROR(idToScale(40416));
}

// The image editor's delegate reads the current page's resolution when its view is created.
class CPageHost : public IImageEditingHost {
public:
    CPacketDoc* PacketDocument() const override { return nullptr; }
    IBatchPage* CurrentPage() const override { return page.Ptr(); }
    NSObject* DocumentDelegate() const override { return nullptr; }
    bool ValidateFreeSpace() override { return true; }
    void BeginFreeSpaceValidate() override {}
    void EndFreeSpaceValidate() override {}
    bool IsRightToLeftOrder() const override { return false; }
    // The batch has to be declared before the page, because the page's initialiser adds it to this
    // batch.
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(batch);
};

TEST(ViewLayoutWindows, CreatedOverTheirTargetsViews)
{
    NSAutoreleasePool pool;
    CPageHost host;
    // The page is locked before its image is replaced and stays locked until the views have let
    // the image go at the end.
    host.batch->GetPages()->LockPage(host.page);
    host.page->GetImage()->ReplaceImage(PelmUITesting::BlankImage(200, 100, 100));
    // Has to come before the edit window is created, as that creates the view whose delegate asks
    // the host for the page.
    SetImageEditingHost(&host);
    CShellSettings settings;
    COverViewCmdTarget overTarget(&settings);
    CZoomViewCmdTarget zoomTarget(&settings);
    CModifyViewCmdTarget editTarget;
    // The windows are declared after their targets and so are destroyed before them. The host,
    // declared earlier still, outlives both.
    CViewLayoutWindow over;
    CZoomViewLayoutWindow zoom;
    CEditViewLayoutWindow edit;
    // A window has no view until Create, and Create needs a target. The refused call leaves the
    // window usable for the proper one below.
    EXPECT_INTERNAL_ERROR(over.GetOverView());
    EXPECT_INTERNAL_ERROR(over.Create(nullptr));
    over.Create(&overTarget);
    zoom.Create(&zoomTarget);
    edit.Create(&editTarget);
    EXPECT_EQ(over.GetRelativeScales().Size(), 3);
    EXPECT_EQ(over.GetRelativeScales()[2], ST_Whole);
    ASSERT_EQ(zoom.GetRelativeScales().Size(), 2);
    EXPECT_EQ(zoom.GetRelativeScales()[1], ST_PixelToPixel);
    // Window and target return different interface pointers, so both are compared as IObject to
    // show that they mean the same view.
    EXPECT_EQ(dynamic_cast<PObj::IObject*>(over.GetOverView()), overTarget.ViewObject());
    EXPECT_EQ(dynamic_cast<PObj::IObject*>(zoom.GetZoomView()), zoomTarget.ViewObject());
    EXPECT_EQ(dynamic_cast<PObj::IObject*>(edit.GetModifyImageView()), editTarget.ViewObject());
    zoom.SetShowScrollbars(true);  // the same value: nothing
    EXPECT_TRUE(zoom.GetShowScrollbars());

    // Without an image nothing zooms.
    EXPECT_FALSE(over.IsZoomInEnable());
    EXPECT_FALSE(over.IsZoomOutEnable());
    CCmdUI ui;
    ui.id = 40421;
    // Set to true beforehand, so the false afterwards must come from the update. The true result
    // only says that the id belongs to the window, not that the command is available.
    ui.enabled = true;
    EXPECT_TRUE(zoom.OnUpdateCommand(&ui));
    EXPECT_FALSE(ui.enabled);
    EXPECT_FALSE(over.OnCommand(1));

    // With the page's image: steps, zooming by command (nothing raised after it), scales by id.
    PObj::CheckCast<IChangingImageView>(editTarget.ViewObject())->SetImageDocument(host.page->GetImage());
    // The maximum depends on the image and the view's size, so only its lower bound of 800 is
    // fixed.
    EXPECT_EQ(edit.GetScaleArray()->GetMaxValue() >= 800, true);
    EXPECT_TRUE(edit.OnCommand(40456));
    EXPECT_EQ(edit.GetImageView()->GetScaleValue(), 100);
    ui.id = 40456;
    EXPECT_TRUE(edit.OnUpdateCommand(&ui));
    // The check mark follows the current scale: 40456 stands for 100 percent, which the command
    // above has just set.
    EXPECT_TRUE(ui.check);
    EXPECT_TRUE(edit.IsZoomInEnable());
    // The steps depend on the rebuilt list, so the test compares directions, not numbers: 40508
    // has to enlarge and 40509 has to reduce again.
    const int before = edit.GetImageView()->GetScaleValue();
    EXPECT_NO_THROW(edit.OnScale(40508));
    const int larger = edit.GetImageView()->GetScaleValue();
    EXPECT_GT(larger, before);
    EXPECT_NO_THROW(edit.OnScale(40509));
    EXPECT_LT(edit.GetImageView()->GetScaleValue(), larger);
    // OnScale raises for an id it does not know, while OnCommand above just returned false for a
    // foreign one.
    EXPECT_INTERNAL_ERROR(edit.OnScale(40469));
    // Choosing the fit mode in force again freezes it at its value.
    EXPECT_TRUE(edit.OnScaleCommand(40459));
    // Read before the second command, because this fitted percentage is the value the fixed scale
    // has to keep.
    const int fitted = edit.GetImageView()->GetScaleValue();
    EXPECT_TRUE(edit.OnScaleCommand(40459));
    EXPECT_EQ(edit.GetImageView()->GetScale()->GetType(), ST_Normal);
    EXPECT_EQ(edit.GetImageView()->GetScaleValue(), fitted);
    // The order matters: the view lets go of the image, the global host pointer is cleared before
    // the local host disappears, and only then is the page unlocked.
    PObj::CheckCast<IChangingImageView>(editTarget.ViewObject())->SetImageDocument(nullptr);
    SetImageEditingHost(nullptr);
    host.batch->GetPages()->UnlockPage(host.page);
}

}  // namespace
