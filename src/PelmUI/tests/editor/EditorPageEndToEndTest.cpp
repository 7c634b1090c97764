// The generated titled page read with Tesseract, shown by the render system as the exact page
// with its block structure and black separators, and by its page structure with veiled titles:
// the pictures show the read texts in their blocks, the column rule and the titles under the veil.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <memory>
#include <string>
#include <utility>

#include "Cocoa/NSPrintOperation.h"
#include "EditorTesting.h"
#include "PelmUI/Editor/CharRecognizer.h"
#include "PelmUI/Editor/EditorBlocks.h"
#include "PelmUI/Editor/EditorPicture.h"
#include "PelmUI/Editor/EditorLayout.h"
#include "PelmUI/Editor/EditorPageStructure.h"
#include "RendererTestLayout.h"
#include "TitledPageReading.h"
#include "Wemu/Gdi.h"

using EditorTesting::CCanvas;

namespace EditorPageEndToEndTesting {

// At this scale a visible pixel is two image pixels.
constexpr int Scale = 15000;
constexpr int Width = 1240, Height = 1754;

struct CShown {
    std::unique_ptr<CRenderSystemX> System;
    PObj::CPtr<IEditorViewSettings> Settings;
};

CShown Show(IBatchPage* page, int mode, uint32_t flags)
{
    CShown shown;
    shown.Settings = PObj::CreateObject<IEditorViewSettings>(L"PelmUI.EditorViewSettings");
    shown.Settings->SetEditorMode(static_cast<TEditorViewMode>(mode));
    shown.Settings->ApplyFlags(flags);
    shown.System = std::make_unique<CRenderSystemX>(shown.Settings);
    shown.System->ScaleSystem()->SetScale(Scale);
    shown.System->ViewportSystem()->SetViewScreenRect(PObj::CRect(0, 0, Width, Height));
    shown.System->SetPageLayout(page->GetLayout(), EngineTesting::CreateRendererTestLayout(page->GetLayout()), page->GetPageStructure());
    shown.System->Create(page->GetTextStorage(), page->GetImage(), nullptr);
    return shown;
}

PObj::CRect Half(const PObj::CRect& image) { return PObj::CRect(image.left / 2, image.top / 2, image.right / 2, image.bottom / 2); }

int DarkIn(const CCanvas& canvas, const PObj::CRect& r, uint32_t below = 0x60)
{
    int dark = 0;
    for (int y = std::max(0, static_cast<int>(r.top)); y < std::min(Height, static_cast<int>(r.bottom)); y++)
        for (int x = std::max(0, static_cast<int>(r.left)); x < std::min(Width, static_cast<int>(r.right)); x++)
            dark += (canvas.At(x, y) & 0xFF) < below ? 1 : 0;
    return dark;
}

// The words of four or more ASCII letters in the texts of the exact page's blocks, and how many
// of them the printed text holds: {found, words}.
std::pair<int, int> WordsPrinted(CEditorItem* tree, const std::string& printed)
{
    int found = 0, words = 0;
    for (CEditorItem* child = dynamic_cast<CEditorExactPage*>(tree)->GetLayoutChildItem()->First(); child; child = child->Next()) {
        auto* block = dynamic_cast<CEditorTextOrBarcodeBlock*>(child);
        auto* flow = block ? dynamic_cast<CEditorText*>(block->First()) : nullptr;
        if (!flow)
            continue;
        std::wistringstream split(EditorTesting::Wide(flow->RenderedText()->GetText()));
        std::wstring word;
        while (split >> word) {
            if (word.size() < 4 || !std::all_of(word.begin(), word.end(), [](wchar_t c) { return iswalpha(c) && c < 128; }))
                continue;
            words++;
            found += printed.find(std::string(word.begin(), word.end())) != std::string::npos ? 1 : 0;
        }
    }
    return {found, words};
}

}  // namespace EditorPageEndToEndTesting

using namespace EditorPageEndToEndTesting;

TEST(EditorPageEndToEnd, AReadPageShowsItsBlocksRuleAndVeiledTitles)
{
    std::unique_ptr<EditorPageTesting::CTitledRead> read = EditorPageTesting::ReadTitledPage();
    ASSERT_TRUE(read);
    IBatchPage* page = read->Page();

    // The exact page with its block structure and black separators.
    {
        // Pictures kept: the rule, a thin picture for the renderer, shows the page image too.
        CShown shown = Show(page, EVM_ExactPage, 0x1 | 0x10 | 0x10000);
        auto* exact = dynamic_cast<CEditorExactPage*>(shown.System->Tree());
        ASSERT_NE(nullptr, exact);
        CEditorLayout* layout = exact->GetLayoutChildItem();
        ASSERT_GT(layout->ChildrenCount(), 4);
        ASSERT_GE(exact->GetSeparatorsChildItem()->ChildrenCount(), 1);
        CCanvas canvas(Width, Height);
        shown.System->Tree()->Draw(canvas.Context(), EDL_All, PObj::CRect(0, 0, 1 << 20, 1 << 20));
        EXPECT_TRUE(canvas.WritePng(::testing::TempDir() + "read-page-exact.png"));
        // Every text block with a text shows ink inside its place.
        int texts = 0;
        for (CEditorItem* child = layout->First(); child; child = child->Next()) {
            auto* block = dynamic_cast<CEditorTextOrBarcodeBlock*>(child);
            auto* flow = block ? dynamic_cast<CEditorText*>(block->First()) : nullptr;
            if (!flow)
                continue;
            const std::wstring words = EditorTesting::Wide(flow->RenderedText()->GetText());
            // Running titles lie under the grey wash of inactive titles.
            if (std::none_of(words.begin(), words.end(), [](wchar_t c) { return iswalnum(c); }) || flow->RenderedText()->IsRunningTitle())
                continue;
            texts++;
            const PObj::CRect place = shown.System->ScaleSystem()->RenderToVisible(child->GetRenderedRect());
            EXPECT_GT(DarkIn(canvas, place), 20) << place.left << "," << place.top;
        }
        EXPECT_GE(texts, 3);
        // The column rule: a dark line down its whole height.
        const PObj::CRect rule = Half(read->Rule());
        const int x = (rule.left + rule.right) / 2;
        int dark = 0;
        for (int y = rule.top; y < rule.bottom; y++)
            dark += (canvas.At(x, y) & 0xFF) < 0x60 ? 1 : 0;
        EXPECT_GT(dark, rule.Height() * 9 / 10);
        shown.System->Delete();
    }

    // The page by its structure, keeping it: the titles are veiled (no black ink in them), the
    // text between them is black.
    {
        CShown shown = Show(page, EVM_PageStructure, 0x1000);
        auto* structure = dynamic_cast<CEditorPageStructure*>(shown.System->Tree());
        ASSERT_NE(nullptr, structure);
        ASSERT_NE(nullptr, structure->GetHeaderRunningTitle());
        ASSERT_NE(nullptr, structure->GetFooterRunningTitle());
        CCanvas canvas(Width, Height);
        shown.System->Tree()->Draw(canvas.Context(), EDL_All, PObj::CRect(0, 0, 1 << 20, 1 << 20));
        EXPECT_TRUE(canvas.WritePng(::testing::TempDir() + "read-page-structure.png"));
        for (CEditorRunningTitle* title : {structure->GetHeaderRunningTitle(), structure->GetFooterRunningTitle()}) {
            const PObj::CRect area = shown.System->ScaleSystem()->RenderToVisible(title->GetRunningTitleRect(false));
            EXPECT_EQ(0, DarkIn(canvas, area, 0x90)) << area.top;
            EXPECT_GT(DarkIn(canvas, area, 0xD0), 10) << area.top;  // the veiled words
        }
        const PObj::CRect body(0, Half(read->Header()).bottom + 5, Width, Half(read->Footer()).top - 5);
        EXPECT_GT(DarkIn(canvas, body), 500);
        shown.System->Delete();
    }
}

// The read page printed to PDF (its words found again by pdftotext), a picture laid over read
// text showing the page without that text, and one character of a read word read again by
// Tesseract's single-character reader.
TEST(EditorPageEndToEnd, AReadPagePrintsPaintsOutTextUnderPicturesAndReadsACharacterAgain)
{
    std::unique_ptr<EditorPageTesting::CTitledRead> read = EditorPageTesting::ReadTitledPage();
    ASSERT_TRUE(read);
    IBatchPage* page = read->Page();
    // A picture over the upper part of the left column.
    const PObj::CRect header = read->Header(), rule = read->Rule();
    const PObj::CRect over(20, header.bottom + 20, rule.left - 10, header.bottom + 220);
    EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Picture, over);
    CShown shown = Show(page, EVM_ExactPage, 0x1 | 0x10 | 0x10000);
    CEditorItem* tree = shown.System->Tree();
    ASSERT_NE(nullptr, tree);

    // The picture alone: the read characters under it are painted out.
    std::function<CEditorPicture*(CEditorItem*)> findPicture = [&](CEditorItem* item) -> CEditorPicture* {
        auto* picture = dynamic_cast<CEditorPicture*>(item);
        if (picture && picture->Picture()->GetImageRegion()->GetBoundingRect() == over)
            return picture;
        for (CEditorItem* child = item->First(); child; child = child->Next())
            if (CEditorPicture* found = findPicture(child))
                return found;
        return nullptr;
    };
    CEditorPicture* picture = findPicture(tree);
    ASSERT_NE(nullptr, picture);
    CCanvas alone(Width, Height);
    picture->Draw(alone.Context(), EDL_All, PObj::CRect(0, 0, 1 << 20, 1 << 20));
    EXPECT_TRUE(alone.WritePng(::testing::TempDir() + "read-page-picture.png"));
    const PObj::CRect shownOver = Half(over);
    EXPECT_LT(DarkIn(alone, shownOver), shownOver.Width() * shownOver.Height() / 200);

    // Printed: a PDF page of the image's size at 300 dots per inch.
    const std::string pdf = ::testing::TempDir() + "read-page.pdf";
    const PObj::CSize size = shown.System->GetImageSize();
    const int dpi = shown.System->GetImageResolution();
    CGContextRef context = CGPDFContextCreateWithPath(pdf.c_str(), CGRectMake(0, 0, size.cx * 72.0 / dpi, size.cy * 72.0 / dpi), 300);
    ASSERT_NE(nullptr, context);
    shown.System->ScaleSystem()->SetScale(GetDeviceCaps(context, LOGPIXELSX) * 100);
    const PObj::CSize dots = shown.System->ScaleSystem()->RenderToVisible(shown.System->GetPageSize());
    shown.System->ViewportSystem()->SetViewScreenRect(PObj::CRect(PObj::CPoint(0, 0), dots));
    CGContextTranslateCTM(context, 0, dots.cy);
    CGContextScaleCTM(context, 1, -1);
    shown.System->SetPrinting(true);
    tree->Draw(context, EDL_All, PObj::CRect(0, 0, 1 << 20, 1 << 20));
    shown.System->SetPrinting(false);
    CGPDFContextEndPage(context);
    CGPDFContextClose(context);
    CGContextRelease(context);
    const std::string text = ::testing::TempDir() + "read-page.txt";
    ASSERT_EQ(0, std::system(("pdftotext '" + pdf + "' '" + text + "'").c_str()));
    std::ifstream in(text);
    const std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto [found, words] = WordsPrinted(tree, printed);
    EXPECT_GT(words, 20);
    EXPECT_GE(found, words * 9 / 10) << printed;

    // One letter of a read word, read again: it is among the single-character reader's variants.
    std::function<void(CEditorItem*, std::vector<CEditorParagraph*>&)> paragraphs = [&](CEditorItem* item, std::vector<CEditorParagraph*>& out) {
        if (auto* p = dynamic_cast<CEditorParagraph*>(item))
            out.push_back(p);
        for (CEditorItem* child = item->First(); child; child = child->Next())
            paragraphs(child, out);
    };
    std::vector<CEditorParagraph*> all;
    paragraphs(tree, all);
    int tried = 0, listed = 0;
    for (CEditorParagraph* p : all) {
        const std::wstring chars = EditorTesting::Wide(p->Paragraph()->GetText());
        for (int i = 0; i < static_cast<int>(chars.size()) && tried < 8; i++) {
            if (!iswalpha(chars[i]) || chars[i] >= 128 || !p->Paragraph()->GetRecognizedParams(i))
                continue;
            CCharRecognizer recognizer(p, read->Batch()->GetCharRecognizer());
            PObj::CArray<PObj::CUnicodeString> variants;
            recognizer.RecognizeChar(CInterval(i, 1), variants);
            tried++;
            for (int v = 0; v < variants.Size(); v++)
                if (EditorTesting::Wide(variants[v]) == std::wstring(1, chars[i])) {
                    listed++;
                    break;
                }
            i += 3;
        }
    }
    EXPECT_EQ(8, tried);
    EXPECT_GE(listed, 6);
    shown.System->Delete();
}

// The read page printed by the editor's printer in a print job of one A4 page with half-inch margins
// saved to PDF: pdfinfo
// sees one A4 page, pdftotext finds the read words again, and the view keeps its zoom and place.
TEST(EditorPageEndToEnd, TheEditorPrintsAReadPageIntoAPdfFile)
{
    std::unique_ptr<EditorPageTesting::CTitledRead> read = EditorPageTesting::ReadTitledPage();
    ASSERT_TRUE(read);
    CShown shown = Show(read->Page(), EVM_ExactPage, 0x1);
    CEditorItem* tree = shown.System->Tree();
    ASSERT_NE(nullptr, tree);
    shown.System->UpdateControllers(false);
    const int scale = shown.System->ScaleSystem()->GetScale();
    const PObj::CPoint place = shown.System->ScrollSystem()->ScreenPosition();

    // A print job of one A4 page saved to a PDF file; the editor prints inside it.
    const std::string pdf = ::testing::TempDir() + "printed-page.pdf";
    NSRef<NSPrintInfo> paper = NSMake<NSPrintInfo>();
    paper->setPaperSize(NSMakeSize(595, 842));
    for (auto set : {&NSPrintInfo::setLeftMargin, &NSPrintInfo::setRightMargin, &NSPrintInfo::setTopMargin, &NSPrintInfo::setBottomMargin})
        (paper.get()->*set)(36);
    paper->setJobName(NSStr("Read page"));
    paper->setSavingPath(NSStr(pdf));
    TPrintLargePageBehaviour behaviour = PLPB_Print;
    NSRef<NSPrintOperation> job = NSPrintOperation::printOperation(
        paper.get(), 1, [&](CGContextRef context, NSInteger) { shown.System->Print(context, behaviour); });
    ASSERT_TRUE(job->runOperation());
    EXPECT_EQ(scale, shown.System->ScaleSystem()->GetScale());
    EXPECT_EQ(place, shown.System->ScrollSystem()->ScreenPosition());
    EXPECT_FALSE(shown.System->IsPrinting());

    auto run = [](const std::string& command) {
        std::string output;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char chunk[4096];
            size_t n;
            while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
                output.append(chunk, n);
            pclose(pipe);
        }
        return output;
    };
    const std::string info = run("pdfinfo '" + pdf + "'");
    EXPECT_NE(std::string::npos, info.find("Pages:           1")) << info;
    EXPECT_NE(std::string::npos, info.find("Page size:       595 x 842 pts (A4)")) << info;
    const std::string printed = run("pdftotext '" + pdf + "' -");
    const auto [found, words] = WordsPrinted(tree, printed);
    EXPECT_GT(words, 20);
    EXPECT_GE(found * 100, words * 95) << printed;
    shown.System->Delete();
}
