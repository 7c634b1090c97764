// The erase tool on a block image view over a real page image: small drags erase nothing, a larger
// one paints the background colour found there in one described undo step that undo takes back.
#include <gtest/gtest.h>

#include <memory>

#include "Cocoa/AppKit.h"
#include "Cocoa/NSClock.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSScrollView.h"
#include "Engine/Batch.h"
#include "Engine/BinaryAttributes.h"
#include "EngineTesting.h"
#include "ImageBytes.h"
#include "Image/ImageLibrary.h"
#include "PObj/Ptr.h"
#include "PObjTesting.h"
#include "PelmUI/BoxImageView.h"
#include "PelmUI/BoxPresentation.h"
#include "PelmUI/EraseImageTool.h"
#include "PageInWindow.h"
#include "PelmUITestImages.h"

namespace {

using PObj::CPoint;
using PObj::CRect;

class EraseTest : public PelmUITesting::CPageInWindow {
protected:
    void SetUp() override
    {
        // Black top-left quarter (x < 100, y < 75) on white.
        MakePage(PelmUITesting::MarkedImage(400, 300, 72));
        AttachUndo();
        MakeWindow();
        view = std::make_unique<CBoxImageView>();
        scroll[0]->setDocumentView(view->GetNSView());
        view->SetImageDocument(page->GetImage());
        view->SetLayout(layout, new CBoxPresentations(view.get(), layout));
        view->SetToolsSet(0x1000);
        view->SelectTool(13);
    }
    void TearDown() override
    {
        view->ReleaseLayout();
        view.reset();
        ReleasePage();
    }
    void Drag(CPoint from, CPoint to)
    {
        CBoxEditorTools& tools = view->Tools();
        tools.OnMouseMove(0, from);
        tools.OnLButtonDown(KF_LButton, from);
        tools.OnMouseMove(KF_LButton, to);
        tools.OnLButtonUp(0, to);
    }
    std::vector<uint32_t> Pixels() const { return PelmUITesting::ImagePixels(page->GetImage()->GetImage()); }

    std::unique_ptr<CBoxImageView> view;
};

TEST_F(EraseTest, SmallDragsEraseNothing)
{
    const std::vector<uint32_t> before = Pixels();
    struct Case {
        const char* what;
        CPoint from, to;
    } cases[] = {
        {"6 x 40", CPoint(90, 60), CPoint(96, 100)},
        {"40 x 6", CPoint(90, 60), CPoint(130, 66)},
        {"a click", CPoint(95, 70), CPoint(95, 70)},
        {"a press outside the image", CPoint(500, 70), CPoint(90, 60)},
    };
    for (const Case& c : cases) {
        Drag(c.from, c.to);
        EXPECT_EQ(Pixels(), before) << c.what;
        EXPECT_FALSE(undo->CanUndo()) << c.what;
    }
}

TEST_F(EraseTest, ADragPaintsTheBackgroundInOneDescribedStep)
{
    const std::vector<uint32_t> before = Pixels();
    ASSERT_EQ(PelmUITesting::PixelAt(page->GetImage()->GetImage(), 95, 70), 0u);
    // Mostly white: the found background is white; the corner of the black quarter goes.
    Drag(CPoint(130, 100), CPoint(90, 60));
    const PObj::CPtr<const Image::IImage> erased = page->GetImage()->GetImage();
    EXPECT_EQ(PelmUITesting::PixelAt(erased, 95, 70), 0xFFFFFFu);
    EXPECT_EQ(PelmUITesting::PixelAt(erased, 89, 70), 0u) << "outside the rectangle";
    ASSERT_TRUE(undo->CanUndo());
    PObj::CPtr<IUndoStackGroupInfo> info = PObj::CheckCast<IUndoStackWithInfo>(undo.Ptr())->GetUndoInfo();
    ASSERT_NE(info.Ptr(), nullptr);
    EXPECT_EQ(PObj::CheckCast<IBinaryAttributes>(info.Ptr())->GetAllAttributes() & 1, 1u);
    undo->Undo();
    EXPECT_EQ(Pixels(), before) << "undo gives the image back";
    EXPECT_FALSE(undo->CanUndo()) << "one step";
    // Seven by seven erases; a drag that leaves the image erases the part inside.
    Drag(CPoint(97, 72), CPoint(104, 79));
    EXPECT_EQ(PelmUITesting::PixelAt(page->GetImage()->GetImage(), 98, 73), 0xFFFFFFu);
    Drag(CPoint(380, 290), CPoint(450, 350));
    EXPECT_TRUE(undo->CanUndo());
}

TEST(UndoStackGroupWithInfo, NeedsAnUndoableObject)
{
    PObj::CPtr<IUndoStackGroupInfo> info = PObj::CreateObject<IUndoStackGroupInfo>(L"Engine::UndoStackGroupInfo");
    EXPECT_INTERNAL_ERROR(CUndoStackGroupWithInfo(info.Ptr(), info.Ptr()));
}

}  // namespace
