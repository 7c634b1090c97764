// The texts of a running title: their rectangle by mode and activity, their frame and cursor.
#include <gtest/gtest.h>

#include <memory>

#include "EditorTesting.h"
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/EditorPageStructure.h"
#include "TitledPageReading.h"

namespace {

using EditorTesting::CCanvas;
using PObj::CRect;

class TitleTexts : public EditorTesting::PageFixture {
protected:
    // A page with a header of one short text and a body; the header's text item.
    CEditorRunningTitleText* ShowHeader(uint32_t flags)
    {
        ::IBlock* root = page->GetLayout()->GetBlock();
        ::IBlock* header = EngineTesting::AddBlock(root, Engine::BT_Text, CRect(400, 30, 600, 80));
        PObj::CheckCast<::ITextBlock>(header)->SetRole(1);
        EngineTesting::AddText(page, header, {L"Heading"});
        ::IBlock* body = EngineTesting::AddBlock(root, Engine::BT_Text, CRect(100, 100, 900, 600));
        EngineTesting::AddText(page, body, {L"The river bent twice before it reached the mill."});
        PObj::CArray<CPageStructureItem> items;
        items.Add(EditorPageTesting::StructureItem(IPageStructure::PSI_HeaderTitle, CRect(400, 30, 600, 80), header));
        items.Add(EditorPageTesting::StructureItem(IPageStructure::PSI_Section, CRect(100, 100, 900, 600), nullptr, 1));
        items.Add(EditorPageTesting::StructureItem(IPageStructure::PSI_Column, CRect(100, 100, 900, 600)));
        page->GetPageStructure()->SetItems(items);
        ShowPage(EVM_PageStructure, flags);
        auto* structure = dynamic_cast<CEditorPageStructure*>(system->Tree());
        if (structure == nullptr || structure->GetHeaderRunningTitle() == nullptr)
            return nullptr;
        return dynamic_cast<CEditorRunningTitleText*>(structure->GetHeaderRunningTitle()->First());
    }
};

TEST_F(TitleTexts, AnOnlyTextSpansThePageWidthInPageStructureModeAndTheRenderedRectangleOtherwise)
{
    CEditorRunningTitleText* text = ShowHeader(0x1000);
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->Next(), nullptr);
    const CRect own = text->RunningTitleText()->GetRunningTitleTextRect();
    const CRect inactive = text->getRunningTitleRect(false);
    EXPECT_EQ(inactive, CRect(0, own.top, system->GetPageSize().cx, own.bottom));
    EXPECT_EQ(text->getRunningTitleRect(true), text->GetRenderedRect());
    // A point of the page's width beside the text still takes the text's cursor; one below it the
    // default cursor.
    EXPECT_EQ(text->GetCursor(PObj::CPoint(inactive.left + 10, own.bottom + 2000)), system->ViewportSystem()->GetDefaultCursor());
    // Outside page-structure mode the rectangle is the rendered one whatever the activity.
    settings->SetFlags(0x1000, false);
    EXPECT_EQ(text->getRunningTitleRect(false), text->GetRenderedRect());
}

TEST_F(TitleTexts, AnActiveTextIsFramedOnScreenAndPrintsWithoutFrame)
{
    CEditorRunningTitleText* text = ShowHeader(0x1000);
    ASSERT_NE(text, nullptr);
    text->Activate(true);
    const CRect frame = system->ScaleSystem()->RenderToVisible(text->getRunningTitleRect(true));
    CCanvas shown(1000, 1400), printed(1000, 1400);
    text->Draw(shown.Context(), EDL_All, CRect(0, 0, 1 << 20, 1 << 20));
    system->SetPrinting(true);
    text->Draw(printed.Context(), EDL_All, CRect(0, 0, 1 << 20, 1 << 20));
    system->SetPrinting(false);
    // The dotted frame lies one pixel outside the text's rectangle at its left and top.
    int dots = 0;
    for (int x = frame.left; x < frame.right; x++)
        dots += shown.IsWhite(x, frame.top - 1) ? 0 : 1;
    EXPECT_GT(dots, frame.Width() / 4);
    EXPECT_FALSE(printed.HasInk(CRect(frame.left, frame.top - 1, frame.right, frame.top)));
}

}  // namespace

namespace {

// A point in the header answers true whether the titles are items or hidden regions; one in the
// body false.
TEST_F(TitleTexts, APointInTheHeaderIsInARunningTitleWithItemsOrHidden)
{
    for (uint32_t flags : {0x1000u, 0x1000u | 0x80u}) {
        SCOPED_TRACE(flags);
        TearDown();
        SetUp();
        ShowHeader(flags);
        auto* structure = dynamic_cast<CEditorPageStructure*>(system->Tree());
        ASSERT_NE(structure, nullptr);
        PObj::CPtr<TextRendering::IRenderedRunningTitle> header = structure->PageStructure()->GetHeaderRunningTitle();
        ASSERT_TRUE(header);
        CIsPointInRunningTitleCommand inHeader(header->GetRect().CenterPoint());
        EXPECT_TRUE(system->ExecuteCommand(inHeader));
        const CRect page(PObj::CPoint(0, 0), system->GetPageSize());
        CIsPointInRunningTitleCommand inBody(PObj::CPoint(page.Width() / 2, page.Height() / 4));
        EXPECT_FALSE(system->ExecuteCommand(inBody));
    }
}

}  // namespace
