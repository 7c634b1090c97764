// A generated page read by the engine with Tesseract, its text shown by the editor: the paragraphs'
// words extracted in the reader's language and checked against the installed English dictionary,
// and the first word redacted, the image region lying on its recognised characters, undone in one
// step.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "EditorTesting.h"
#include "PelmUI/Editor/Tools/ParagraphRedactionMaker.h"
#include "ReadPage.h"

namespace {

TEST(WordsEndToEnd, ARecognisedTextsWordsSpellingAndRedaction)
{
    std::unique_ptr<BlockViewTesting::CReadPage> read = BlockViewTesting::ReadGeneratedPage();
    ASSERT_TRUE(read);
    IBatchPage* page = read->Page();
    IUndoStack* stack = read->Edit();
    IText* text = BlockViewTesting::FirstReadText(page);
    ASSERT_NE(nullptr, text);
    PObj::CPtr<IEditorViewSettings> settings = PObj::CreateObject<IEditorViewSettings>(L"PelmUI.EditorViewSettings");
    settings->SetEditorMode(EVM_ExactPage);
    auto system = std::make_unique<CRenderSystemX>(settings);
    system->SetUndoStack(stack);
    system->SetRenderingPageSize(PObj::CSize(6000, 0));
    system->Create(page->GetTextStorage(), page->GetImage(), text);
    auto* root = dynamic_cast<CEditorText*>(system->Tree());
    ASSERT_NE(nullptr, root);
    CEditorParagraph* first = root->ParagraphItem(0);

    // Words in the reader's language, checked one per idle step against hunspell's English.
    CParagraphWordSet& words = first->ParagraphWordSet();
    ASSERT_GE(words.Count(), 3);
    EXPECT_EQ(L"English", EditorTesting::Wide(words.GetWord(0).Language));
    system->SetSpellSettings(settings);  // any object: spelling on, default options
    int steps = 0;
    while (system->IdleCheckSpelling() && steps < 10000)
        steps++;
    int checked = 0, wrong = 0, total = 0;
    for (int p = 0; p < root->ChildrenCount(); p++) {
        const CParagraphWordSet& set = root->ParagraphItem(p)->ParagraphWordSet();
        for (int i = 0; i < set.Count(); i++) {
            total++;
            checked += (set.GetWord(i).Flags & CParagraphWord::F_Checked) ? 1 : 0;
            wrong += (set.GetWord(i).Flags & CParagraphWord::F_Wrong) ? 1 : 0;
        }
    }
    EXPECT_EQ(total, checked);
    EXPECT_LE(wrong * 5, total) << wrong << " of " << total << " words misspelt";

    // The first word redacted: full stops as wide as the word, the image region on its characters.
    TextRendering::IRenderedParagraph* paragraph = first->Paragraph();
    const CParagraphWord word = words.GetWord(0);
    PObj::CRect read_;
    for (int p = word.Start; p < word.End(); p++) {
        PObj::CPtr<IRecognizedCharParams> params = paragraph->GetRecognizedParams(p);
        ASSERT_TRUE(params) << p;
        if (read_.IsRectEmpty())
            read_ = params->GetRect();
        else
            read_.UnionRect(read_, params->GetRect());
    }
    const std::wstring before = EditorTesting::Wide(paragraph->GetText());
    PObj::CArray<CInterval> intervals;
    intervals.Add(CInterval(word.Start, word.Length));
    CParagraphRedactionMaker maker(paragraph, 0);
    PObj::CArray<CParagraphRedactionMaker::CSingleRedaction> runs;
    maker.BuildRedactions(intervals, runs);
    ASSERT_EQ(1, runs.Size());
    stack->BeginGroup();
    PObj::CPtr<Image::IRegion> region = maker.DoRedaction(nullptr, intervals);
    stack->EndGroup();
    system->RenderItemsNeedToRender();
    EXPECT_EQ(read_, region->GetBoundingRect());
    const std::wstring after = EditorTesting::Wide(paragraph->GetText());
    EXPECT_EQ(std::wstring(static_cast<size_t>(runs[0].SymbolCount), L'.') + before.substr(static_cast<size_t>(word.End())),
              after.substr(static_cast<size_t>(word.Start)));
    stack->Undo();
    system->RenderItemsNeedToRender();
    EXPECT_EQ(before, EditorTesting::Wide(paragraph->GetText()));
    system->Delete();
    system.reset();
    read->EndEdit();
}

}  // namespace
