// The read titled page's exact page drawn by a test window's view on a real X server: the screen
// shows what the same tree draws headless into a bitmap.
#include "EditorScreenTesting.h"
#include "EditorTesting.h"
#include "PelmUI/Editor/EditorLayout.h"
#include "RendererTestLayout.h"
#include "TitledPageReading.h"

using namespace DisplayTesting;

namespace EditorPageDisplayTesting {

constexpr int Left = 60, Top = 60, Width = 1000, Height = 700;

}  // namespace EditorPageDisplayTesting

using namespace EditorPageDisplayTesting;

TEST(EditorPageDisplay, TheScreenShowsTheReadExactPageAsDrawnHeadless)
{
    std::string reason;
    ASSERT_TRUE(NSConnectDisplay(&reason)) << reason;
    std::unique_ptr<EditorPageTesting::CTitledRead> read = EditorPageTesting::ReadTitledPage();
    ASSERT_TRUE(read);
    IBatchPage* page = read->Page();
    PObj::CPtr<IEditorViewSettings> settings = PObj::CreateObject<IEditorViewSettings>(L"PelmUI.EditorViewSettings");
    settings->SetEditorMode(EVM_ExactPage);
    settings->ApplyFlags(0x1 | 0x10000);
    CRenderSystemX system(settings);
    system.ScaleSystem()->SetScale(15000);
    system.ViewportSystem()->SetViewScreenRect(PObj::CRect(0, 0, Width, Height));
    system.SetPageLayout(page->GetLayout(), EngineTesting::CreateRendererTestLayout(page->GetLayout()), page->GetPageStructure());
    system.Create(page->GetTextStorage(), page->GetImage(), nullptr);
    ASSERT_NE(nullptr, dynamic_cast<CEditorExactPage*>(system.Tree()));

    // The picture compared holds the columns' black words and the rule.
    EditorScreenTesting::ExpectScreenShowsHeadless(
        [&](CGContextRef port) { system.Tree()->Draw(port, EDL_All, PObj::CRect(0, 0, 1 << 20, 1 << 20)); }, Left, Top, Width, Height,
        "read-page-window.png", 2000);
    system.Delete();
}
