// The editor's paragraphs drawn layer by layer into a bitmap context, the idle spelling check on the
// installed English dictionary, inline pictures of the page image, and the shared drawing objects.
#include "EditorTesting.h"
#include "Engine/Languages.h"
#include "PelmUITestImages.h"

using EditorTesting::CCanvas;
using EditorTesting::RaisesInternalError;

namespace EditorDrawingTesting {

class EditorDrawing : public EditorTesting::EditorFixture {
protected:
    // The paragraph's rectangle in visible pixels.
    PObj::CRect Visible(const PObj::CRect& render) const { return system->ScaleSystem()->RenderToVisible(render); }
    PObj::CRect Everything() const { return PObj::CRect(0, 0, 1 << 20, 1 << 20); }
};

// The markers of a test: a fixed rectangle.
class CMarkers : public TextRendering::IRenderedBorderMarkers {
public:
    PObj::CRect GetMarkedRect() const override { return rect; }
    int GetCornerLength() const override { return 90; }
    PObj::CRect rect;
};

}  // namespace EditorDrawingTesting

using namespace EditorDrawingTesting;

TEST_F(EditorDrawing, BackgroundLayerFillsOnlyTheClippedParagraph)
{
    Show({L"Shaded paragraph text.", L"Plain paragraph text."});
    text->GetParagraph(0)->GetParagraphParams()->SetBackground(0x0000FF);  // red, COLORREF
    CCanvas canvas(400, 200);
    const PObj::CRect shaded = P(0)->GetRenderedRect();
    const PObj::CRect clip(shaded.left, shaded.top, shaded.left + shaded.Width() / 2, shaded.bottom);
    Root()->Draw(canvas.Context(), EDL_Background, clip);
    const PObj::CRect inside = Visible(clip), outside = Visible(shaded);
    EXPECT_EQ(0xFF0000u, canvas.At(inside.left + 2, inside.top + 2));
    EXPECT_TRUE(canvas.IsWhite(inside.right + 2, inside.top + 2));
    EXPECT_FALSE(canvas.HasInk(Visible(P(1)->GetRenderedRect())));
    EXPECT_LT(inside.right, outside.right);
}

TEST_F(EditorDrawing, ErrorRangeAndUncertainMarksFollowTheSettings)
{
    Show({L"Words with an error in them.", L"Another paragraph."});
    CEditorParagraph* p = P(0);
    CEditorRange& error = system->SelectionSystem()->ErrorRange();
    settings->SetErrorColor(0x00FF00);      // green
    settings->SetUncertainColor(0xFF0000);  // blue
    struct CCase {
        const char* What;
        bool Suspicious, Show, Printing, Foreign;
        uint32_t Expected;  // 0xRRGGBB, white for none
    };
    const CCase cases[] = {
        {"error colour", false, true, false, false, 0x00FF00},
        {"suspicious: uncertain colour", true, true, false, false, 0x0000FF},
        {"not shown", false, false, false, false, 0xFFFFFF},
        {"printing", false, true, true, false, 0xFFFFFF},
        {"anchor in another paragraph", false, true, false, true, 0xFFFFFF},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.What);
        error.SetLocation(c.Foreign ? static_cast<CEditorItem*>(P(1)) : p, 6, true, 3);
        error.SetLocation(p, 10, false, 3);
        system->SelectionSystem()->SetErrorRangeSuspicious(c.Suspicious);
        system->StaticConfig().SetShowErrorRange(c.Show);
        system->SetPrinting(c.Printing);
        Place(p, 0);
        if (!c.Foreign)
            system->SelectionSystem()->updateRange();
        CCanvas canvas(500, 100);
        Root()->Draw(canvas.Context(), EDL_SymbolBackground, Everything());
        PObj::CPtr<TextRendering::IRenderedParagraphLine> line = p->GetLine(0);
        const int x = Visible(PObj::CRect(CEditorParagraph::LinePosition(line, 8), 0, 0, 0)).left;
        const int y = Visible(line->GetRect()).top + 3;
        EXPECT_EQ(c.Expected, canvas.At(x, y));
        // Outside the range nothing is drawn.
        EXPECT_TRUE(canvas.IsWhite(Visible(PObj::CRect(CEditorParagraph::LinePosition(line, 2), 0, 0, 0)).left, y));
    }
    system->SetPrinting(false);
    error.Reset();

    // Uncertain characters are marked only while the setting is on.
    PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    text->GetParagraph(0)->GetParams(0, params);
    params->ChangeFlags(ICharParams::CP_Uncertain, ICharParams::CP_Uncertain);
    text->GetParagraph(0)->ApplyParams(0, 5, params, ICharParams::CP_Uncertain, 0, 1);
    system->RenderItemsNeedToRender();
    for (bool show : {false, true}) {
        settings->SetShowUncertainSymbols(show);
        CCanvas canvas(500, 100);
        Root()->Draw(canvas.Context(), EDL_Uncertain, Everything());
        PObj::CPtr<TextRendering::IRenderedParagraphLine> line = p->GetLine(0);
        const int x = Visible(PObj::CRect(CEditorParagraph::LinePosition(line, 2), 0, 0, 0)).left;
        EXPECT_EQ(show ? 0x0000FFu : 0xFFFFFFu, canvas.At(x, Visible(line->GetRect()).top + 3)) << show;
        EXPECT_TRUE(canvas.IsWhite(Visible(PObj::CRect(CEditorParagraph::LinePosition(line, 7), 0, 0, 0)).left, Visible(line->GetRect()).top + 3));
    }
}

TEST_F(EditorDrawing, IdleSpellingChecksOneWordPerStepOnTheEnglishDictionary)
{
    Show({L"the quick xqzvbnmw", L"Read only words."});
    // The words are English: their characters say so.
    PObj::CPtr<ICharParams> english = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    english->SetLanguageName(L"English");
    english->SetLanguageId(0x0409);
    text->GetParagraph(0)->ApplyParams(0, 18, english, ICharParams::CP_LanguageId | ICharParams::CP_LanguageName, 0, 1);
    system->RenderItemsNeedToRender();
    system->ViewportSystem()->TakeInvalidated();
    system->SetLanguageDatabase(EngineTesting::CreateLanguageDatabase());
    system->SetSpellSettings(settings);  // any object: spelling is on
    settings->SetShowCheckSpelling(true);
    CEditorParagraph* p = P(0);
    // Three words: true, true, true, then false; the last step clears the pending mark.
    std::vector<bool> answers;
    for (int i = 0; i < 4; i++)
        answers.push_back(p->CheckSpelling());
    EXPECT_EQ((std::vector<bool>{true, true, true, false}), answers);
    EXPECT_FALSE(p->HasAttribute(CEditorItem::A_SpellingPending));
    ASSERT_EQ(3, p->ParagraphWordSet().Count());
    const uint32_t checked = CParagraphWord::F_Checked, wrong = CParagraphWord::F_Checked | CParagraphWord::F_Wrong;
    EXPECT_EQ(checked, p->ParagraphWordSet().GetWord(0).Flags);
    EXPECT_EQ(checked, p->ParagraphWordSet().GetWord(1).Flags);
    EXPECT_EQ(wrong, p->ParagraphWordSet().GetWord(2).Flags);
    // Only a word whose verdict changed is invalidated: the wrong one, its whole wave included.
    const PObj::CRect invalidated = system->ViewportSystem()->TakeInvalidated();
    PObj::CPtr<TextRendering::IRenderedParagraphLine> line = p->GetLine(0);
    const PObj::CRect bad = Visible(CEditorParagraph::RunRect(line, 10, 8));
    const PObj::CRect good = Visible(CEditorParagraph::RunRect(line, 0, 9));
    PObj::CRect covered;
    covered.IntersectRect(invalidated, bad);
    EXPECT_EQ(bad, covered);
    EXPECT_LT(invalidated.Width(), bad.Width() + 20);

    // The wave lies under the wrong word only, inside what was invalidated.
    CCanvas canvas(600, 100);
    Root()->Draw(canvas.Context(), EDL_Foreground, Everything());
    EXPECT_TRUE(canvas.HasInk(bad));
    EXPECT_FALSE(canvas.HasInk(good));
    EXPECT_FALSE(canvas.HasInk(PObj::CRect(0, 0, 600, invalidated.top)));
    EXPECT_FALSE(canvas.HasInk(PObj::CRect(0, invalidated.bottom, 600, 100)));
    EXPECT_FALSE(canvas.HasInk(PObj::CRect(invalidated.right, 0, 600, 100)));
    settings->SetShowCheckSpelling(false);
    CCanvas hidden(600, 100);
    Root()->Draw(hidden.Context(), EDL_Foreground, Everything());
    EXPECT_FALSE(hidden.HasInk(bad));

    // An edit makes the paragraph pending again; the two words on each side of it are found anew,
    // unchecked.
    Place(p, 3);
    EXPECT_TRUE(Char(L'!'));
    EXPECT_TRUE(p->HasAttribute(CEditorItem::A_SpellingPending));
    ASSERT_EQ(3, p->ParagraphWordSet().Count());
    EXPECT_EQ(0u, p->ParagraphWordSet().GetWord(2).Flags);
    // A read-only text is never checked and clears its mark at once.
    text->SetReadOnly(true);
    EXPECT_FALSE(p->CheckSpelling());
    EXPECT_FALSE(p->HasAttribute(CEditorItem::A_SpellingPending));
    // The root's idle step answers false once nothing is left.
    EXPECT_FALSE(system->IdleCheckSpelling());
}

TEST_F(EditorDrawing, InlinePicturesRequestClipReloadAndPlaceholder)
{
    page->GetImage()->ReplaceImage(PelmUITesting::MarkedImage(1000, 1400, 300));
    const std::wstring withPicture = std::wstring(L"See ") + L"\uFFFC" + L" here and \uFFFC there.";
    text = nullptr;
    IText* shown = EngineTesting::AddText(page, block, {withPicture});
    IAbstractTextParagraph* source = shown->GetParagraph(0);
    PObj::CPtr<IRecognizedCharParams> rect = PObj::CreateObject<IRecognizedCharParams>(L"Text.RecognizedCharParams");
    rect->SetRect(PObj::CRect(40, 50, 120, 110));
    source->SetRecognizedParams(4, rect);  // the second U+FFFC has no rectangle
    settings->SetFlags(EVF_KeepPictures, true);
    // A fixed zoom: a fitting one would fit the page again when the image is flipped below.
    PObj::CPtr<IScale> hundred = PObj::CreateObject<IScale>(L"PulmUI.Scale");
    hundred->SetScale(100);
    settings->SetScale(hundred);
    system->SetRenderingPageSize(PObj::CSize(6000, 0));
    system->Create(page->GetTextStorage(), page->GetImage(), shown);
    CEditorParagraph* p = P(0);
    ASSERT_EQ(p->GetLength(), p->InlinePicturesCount());
    CEditorInlinePicture* picture = p->GetInlinePicture(4);
    ASSERT_NE(nullptr, picture);
    EXPECT_EQ(nullptr, p->GetInlinePicture(15));
    EXPECT_EQ(nullptr, p->GetInlinePicture(0));

    // The request: grey, clipped to the image, at the editor's scale per image pixel.
    CGetPictureParams params;
    bool large = false;
    ASSERT_TRUE(picture->FillGetPictureParams(params, large));
    EXPECT_EQ(static_cast<uint32_t>(CGetPictureParams::F_Gray), params.flags);
    EXPECT_TRUE(large);
    EXPECT_EQ(PObj::CRect(40, 50, 120, 110), params.modification->RegionToClip()->GetBoundingRect());
    EXPECT_EQ(PObj::rational(9600, 30000), params.modification->GetScale());
    PObj::CArray<PObj::CRect> partly, outside;
    partly.Add(PObj::CRect(950, 1350, 1100, 1500));
    outside.Add(PObj::CRect(2000, 2000, 2100, 2100));
    EXPECT_EQ(PObj::CRect(950, 1350, 1000, 1400), picture->createImageModification(partly)->RegionToClip()->GetBoundingRect());
    EXPECT_EQ(nullptr, picture->createImageModification(outside).Ptr());

    // Drawn with the page image's pixels: the picture's part of the marked (black) quarter.
    const PObj::CRect box(1000, 1000, 1000 + 80 * 1440 / 300, 1000 + 60 * 1440 / 300);
    CCanvas canvas(300, 200);
    picture->Draw(canvas.Context(), box);
    EXPECT_TRUE(picture->HasBitmap());
    const PObj::CRect visible = Visible(box);
    EXPECT_LT(canvas.At(visible.left + visible.Width() / 2, visible.top + visible.Height() / 2) & 0xFF, 0x40u);
    EXPECT_TRUE(canvas.IsWhite(visible.right + 3, visible.top + 3));

    // The image is flipped: the bitmap goes and the next draw asks again, now over white pixels.
    page->GetImage()->TransformImage(Image::TT_FlipVertical);
    EXPECT_FALSE(picture->HasBitmap());
    CCanvas turned(300, 200);
    picture->Draw(turned.Context(), box);
    EXPECT_TRUE(picture->HasBitmap());
    EXPECT_TRUE(turned.IsWhite(visible.left + visible.Width() / 2, visible.top + visible.Height() / 2));

    // Without kept pictures: a placeholder on screen, nothing when printing, and no request.
    settings->SetFlags(EVF_KeepPictures, false);
    picture->ReloadPicture(false);
    CCanvas placeholder(300, 200);
    picture->Draw(placeholder.Context(), box);
    EXPECT_FALSE(picture->HasBitmap());
    const PObj::CRect hidden = Visible(CHiddenEditorItemDrawer(system.get()).InlinePictureRect(PObj::CRect(40, 50, 120, 110)));
    EXPECT_TRUE(placeholder.HasInk(hidden));
    system->SetPrinting(true);
    CCanvas printed(300, 200);
    picture->Draw(printed.Context(), box);
    EXPECT_FALSE(printed.HasInk(PObj::CRect(0, 0, 300, 200)));
    system->SetPrinting(false);

    // Inline pictures take no part in the loading protocol's other calls.
    EXPECT_TRUE(RaisesInternalError([&] { picture->CreateNewLoad(); }));
    EXPECT_TRUE(RaisesInternalError([&] { picture->SetCancelNextPicture(true); }));
}

TEST_F(EditorDrawing, TextLayerDrawsPicturesMarksAndGlyphsInsideTheLines)
{
    page->GetImage()->ReplaceImage(PelmUITesting::MarkedImage(1000, 1400, 300));
    IText* shown = EngineTesting::AddText(page, block, {L"Tab\there \uFFFC and\u2028next line"});
    PObj::CPtr<IRecognizedCharParams> rect = PObj::CreateObject<IRecognizedCharParams>(L"Text.RecognizedCharParams");
    rect->SetRect(PObj::CRect(10, 10, 60, 60));
    shown->GetParagraph(0)->SetRecognizedParams(9, rect);
    settings->SetFlags(EVF_KeepPictures, true);
    settings->SetTextBlockColor(0x00FF00);  // marks in green
    system->SetRenderingPageSize(PObj::CSize(6000, 0));
    system->Create(page->GetTextStorage(), page->GetImage(), shown);
    CEditorParagraph* p = P(0);
    PObj::CPtr<TextRendering::IRenderedParagraphLine> line = p->GetLine(0);
    PObj::CRect pictureBox, tabBox;
    for (int g = 0; g < line->GetGlyphGroupsCount(); g++) {
        const TextRendering::CGlyphGroup group = line->GetGlyphGroup(g);
        const PObj::CRect box(group.X, line->GetRect().top, group.X + group.Width, line->GetRect().bottom);
        if (group.Kind == TextRendering::CGlyphGroup::GK_InlinePicture)
            pictureBox = box;
        if (group.Kind == TextRendering::CGlyphGroup::GK_Tab)
            tabBox = box;
    }
    ASSERT_FALSE(tabBox.IsRectEmpty());
    // The picture stands in the line as large as its rectangle at the editor's scale.
    ASSERT_FALSE(pictureBox.IsRectEmpty());

    for (bool specials : {false, true}) {
        SCOPED_TRACE(specials);
        settings->SetShowSpecials(specials);
        CCanvas canvas(500, 100);
        Root()->Draw(canvas.Context(), EDL_Text, Everything());
        // The picture shows the page image's black corner; the tab mark is green only with specials.
        const PObj::CRect picture = Visible(pictureBox);
        EXPECT_LT(canvas.At(picture.left + picture.Width() / 2, picture.top + picture.Height() / 2) & 0xFF, 0x40u);
        bool green = false;
        const PObj::CRect tab = Visible(tabBox);
        for (int y = tab.top; y < tab.bottom; y++)
            for (int x = tab.left; x < tab.right; x++) {
                const uint32_t c = canvas.At(x, y);
                green = green || (((c >> 8) & 0xFF) > 0x80 && (c >> 16) < 0x80 && (c & 0xFF) < 0x80);
            }
        EXPECT_EQ(specials, green);
        // Glyphs only inside the lines.
        PObj::CRect lines = Visible(p->GetRenderedRect());
        lines.InflateRect(1, 1);
        for (int y = 0; y < 100; y++)
            for (int x = 0; x < 500; x++)
                if (!lines.PtInRect(PObj::CPoint(x, y))) {
                    ASSERT_TRUE(canvas.IsWhite(x, y)) << x << "," << y;
                }
        EXPECT_TRUE(canvas.HasInk(Visible(CEditorParagraph::RunRect(line, 0, 3))));
    }
}

TEST(EditorDrawingObjects, SharedObjectsAndBorderMarkers)
{
    CPelmUIGDIStorage& storage = PelmUIGDIStorage();
    EXPECT_EQ(&storage, &PelmUIGDIStorage());
    // The line-break mark of direction 1 is the fourth bitmap, not the second.
    EXPECT_EQ(storage.Mark(CPelmUIGDIStorage::M_Break1), storage.BreakMark(1));
    EXPECT_EQ(storage.Mark(CPelmUIGDIStorage::M_Break2), storage.BreakMark(2));
    EXPECT_EQ(storage.Mark(CPelmUIGDIStorage::M_Tab1), storage.TabMark(0, true));
    for (int i = 0; i < CPelmUIGDIStorage::M_Count; i++)
        ASSERT_NE(nullptr, storage.Mark(static_cast<CPelmUIGDIStorage::TMark>(i))) << i;
    EXPECT_STREQ(L"IDC_PU_HBEAM", CPelmUIGDIStorage::CursorName(CPelmUIGDIStorage::C_HBeam));

    EXPECT_TRUE(RaisesInternalError([] { CBorderMarkersPainter painter(nullptr); }));
    CScaleSystemX scale(9600);
    CBorderMarkersPainter painter(&scale);
    CMarkers markers;
    markers.rect = PObj::CRect(150, 150, 1500, 1200);  // (10, 10)-(100, 80) visible, corners 6 long
    CCanvas canvas(120, 100);
    painter.Draw(canvas.Context(), &markers);
    // Grey corner marks one pixel wide, nothing in the middle of the sides or inside.
    const uint32_t corner = canvas.At(10, 10);
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(0x80, static_cast<int>((corner >> shift) & 0xFF), 2);
    EXPECT_FALSE(canvas.IsWhite(12, 10));
    EXPECT_TRUE(canvas.IsWhite(12, 11));
    EXPECT_FALSE(canvas.IsWhite(99, 79));
    EXPECT_TRUE(canvas.IsWhite(55, 10));
    EXPECT_TRUE(canvas.IsWhite(55, 45));
}
