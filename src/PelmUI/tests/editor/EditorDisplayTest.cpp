// The editor's item tree drawn by a test window's view on a real X server: the screen shows what the
// same tree draws headless into a bitmap.
#include "DisplayTesting.h"
#include "EditorScreenTesting.h"
#include "EditorTesting.h"

using namespace DisplayTesting;

namespace EditorDisplayTesting {

constexpr int Left = 100, Top = 90, Width = 420, Height = 160;

// Draws every layer of the tree, glyphs included, into the context.
void DrawTree(CRenderSystemX* system, CGContextRef context)
{
    for (unsigned layer = EDL_Background; layer <= EDL_Foreground; layer <<= 1)
        system->Tree()->Draw(context, layer, PObj::CRect(0, 0, 1 << 20, 1 << 20));
}

class EditorDisplay : public EditorTesting::EditorFixture {};

}  // namespace EditorDisplayTesting

using namespace EditorDisplayTesting;

TEST_F(EditorDisplay, TheScreenShowsWhatTheTreeDrawsHeadless)
{
    std::string reason;
    ASSERT_TRUE(NSConnectDisplay(&reason)) << reason;
    Show({L"A shaded paragraph\twith a tab.", L"Second words here."});
    text->GetParagraph(0)->GetParagraphParams()->SetBackground(0x80E0FF);
    settings->SetShowSpecials(true);
    system->RenderItemsNeedToRender();
    // A selection-coloured error range over a word of the second paragraph.
    CEditorRange& error = system->SelectionSystem()->ErrorRange();
    error.SetLocation(P(1), 7, true, 3);
    error.SetLocation(P(1), 12, false, 3);
    Place(P(1), 0);
    system->SelectionSystem()->updateRange();

    // The lines drew their glyphs: black ink on the picture compared.
    EditorScreenTesting::ExpectScreenShowsHeadless([&](CGContextRef port) { DrawTree(system.get(), port); }, Left, Top, Width, Height,
                                                   "editor-tree.png", 50);
}
