// Recognition variants on the titled page read by Tesseract: a caret before a read letter lists the
// letter among its variants; applying a variant is one undo step and leaves no recognition marks.
#include <gtest/gtest.h>

#include <cwctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EditorTesting.h"
#include "Engine/UndoStack.h"
#include "PelmUI/Editor/EditorCommands.h"
#include "RendererTestLayout.h"
#include "TitledPageReading.h"

namespace {

void CollectParagraphs(CEditorItem* item, std::vector<CEditorParagraph*>& out)
{
    if (auto* p = dynamic_cast<CEditorParagraph*>(item))
        out.push_back(p);
    for (CEditorItem* child = item->First(); child; child = child->Next())
        CollectParagraphs(child, out);
}

}  // namespace

TEST(EditorVariantEndToEnd, ACaretBeforeAReadLetterListsItAndApplyingAVariantIsOneUndoStep)
{
    std::unique_ptr<EditorPageTesting::CTitledRead> read = EditorPageTesting::ReadTitledPage();
    ASSERT_TRUE(read);
    IBatchPage* page = read->Page();
    PObj::CPtr<IUndoStack> stack = PObj::CreateObject<IUndoStack>(L"UndoStack");
    PObj::CheckCast<IUndoable>(page)->AttachUndoStack(stack);
    PObj::CPtr<IEditorViewSettings> settings = PObj::CreateObject<IEditorViewSettings>(L"PelmUI.EditorViewSettings");
    settings->SetEditorMode(EVM_ExactPage);
    settings->ApplyFlags(0x1);
    auto system = std::make_unique<CRenderSystemX>(settings);
    system->ScaleSystem()->SetScale(15000);
    system->ViewportSystem()->SetViewScreenRect(PObj::CRect(0, 0, 1240, 1754));
    system->SetPageLayout(page->GetLayout(), EngineTesting::CreateRendererTestLayout(page->GetLayout()), page->GetPageStructure());
    system->Create(page->GetTextStorage(), page->GetImage(), nullptr);
    system->SetCharRecognizer(read->Batch()->GetCharRecognizer());
    system->SetUndoStack(stack);
    std::vector<CEditorParagraph*> paragraphs;
    CollectParagraphs(system->Tree(), paragraphs);
    CEditorRange& range = system->SelectionSystem()->Range();

    // The engine offers variants only for languages it checks by the reader's letter variants
    // (Chinese, Japanese, Korean): the English text has none until its characters are marked
    // Japanese.
    CEditorParagraph* first = nullptr;
    for (CEditorParagraph* p : paragraphs)
        if (!first && p->Paragraph()->GetLength() > 10 && p->Paragraph()->GetRecognizedParams(0))
            first = p;
    ASSERT_NE(first, nullptr);
    range.SetLocation(first, 0, true, 3);
    CGetSymbolRecognitionInfoCommand english(&range, nullptr);
    EXPECT_FALSE(system->ExecuteCommand(english));
    PObj::CPtr<ICharParams> japanese = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    japanese->SetLanguageId(0x0411);
    for (CEditorParagraph* p : paragraphs)
        p->Paragraph()->ApplyParams(0, p->Paragraph()->GetLength(), japanese, 0x20000, 0, true);
    system->RenderItemsNeedToRender();
    paragraphs.clear();
    CollectParagraphs(system->Tree(), paragraphs);

    // Letters of read words, a caret before each: the letter is among the variants of most.
    int tried = 0, listed = 0;
    CEditorParagraph* target = nullptr;
    int targetAt = -1;
    for (CEditorParagraph* p : paragraphs) {
        const std::wstring chars = EditorTesting::Wide(p->Paragraph()->GetText());
        for (int i = 0; i + 1 < static_cast<int>(chars.size()) && tried < 8; i += 5) {
            if (!iswalpha(chars[i]) || chars[i] >= 128 || !p->Paragraph()->GetRecognizedParams(i))
                continue;
            range.SetLocation(p, i, true, 3);
            CGetSymbolRecognitionInfoCommand command(&range, nullptr);
            if (!system->ExecuteCommand(command))
                continue;
            tried++;
            for (int v = 0; v < command.RecognitionVariants().Size(); v++)
                if (EditorTesting::Wide(command.RecognitionVariants()[v]) == std::wstring(1, chars[i])) {
                    listed++;
                    target = p;
                    targetAt = i;
                    break;
                }
        }
    }
    EXPECT_EQ(tried, 8);
    EXPECT_GE(listed, 6);
    ASSERT_NE(target, nullptr);

    // Four characters, or a caret at the paragraph's end, have none.
    range.SetLocation(target, targetAt, true, 3);
    range.SetLocation(target, targetAt + 4, false, 3);
    CGetSymbolRecognitionInfoCommand four(&range, nullptr);
    EXPECT_FALSE(system->ExecuteCommand(four));
    range.SetLocation(target, target->Paragraph()->GetLength(), true, 3);
    CGetSymbolRecognitionInfoCommand atEnd(&range, nullptr);
    EXPECT_FALSE(system->ExecuteCommand(atEnd));

    // Applying a variant: one undo group, the new character without marks, the caret after it.
    const std::wstring before = EditorTesting::Wide(target->Paragraph()->GetText());
    range.SetLocation(target, targetAt, true, 3);
    stack->BeginGroup();
    CApplySymbolRecognitionVariantCommand apply(&range, L'Q', PObj::CUnicodeString());
    EXPECT_TRUE(system->ExecuteCommand(apply));
    stack->EndGroup();
    system->RenderItemsNeedToRender();
    const std::wstring after = EditorTesting::Wide(target->Paragraph()->GetText());
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[static_cast<size_t>(targetAt)], L'Q');
    PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    target->Paragraph()->GetCharParams(targetAt, params);
    EXPECT_EQ(params->GetFlags() & (0x4 | 0x10 | 0x20), 0u);
    EXPECT_EQ(range.Cursor().GetItem(), target);
    EXPECT_EQ(range.Cursor().GetIndex(), targetAt + 1);
    stack->Undo();
    system->RenderItemsNeedToRender();
    std::vector<CEditorParagraph*> again;
    CollectParagraphs(system->Tree(), again);
    bool restored = false;
    for (CEditorParagraph* p : again)
        restored = restored || EditorTesting::Wide(p->Paragraph()->GetText()) == before;
    EXPECT_TRUE(restored);
    system->Delete();
    PObj::CheckCast<IUndoable>(page)->AttachUndoStack(nullptr);
}
