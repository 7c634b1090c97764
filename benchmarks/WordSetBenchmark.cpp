// A paragraph's words kept up to date while the user types: one character typed into the middle of
// a rendered paragraph of 5,000 characters of English prose, then the word set brought up to date,
// against extracting the words of that paragraph whole, in the same run. Three figures (median
// milliseconds): the word set's own work for the typed character (the change noted, UpdateWords),
// the whole typed character through the editor (the renderer's edit and layout included), and the
// whole extraction. A plain program; run from build-release/bin with FONTCONFIG_FILE set to the
// Engine tests' DejaVu configuration for figures comparable to the tests'.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Engine.h"
#include "EngineTesting.h"
#include "MedianTime.h"
#include "PelmUI/Editor/EditorParagraph.h"
#include "PelmUI/EditorViewSettings.h"

using PelmBenchmarks::Median;

namespace {

std::wstring Prose(size_t length)
{
    const wchar_t* const words[] = {L"river", L"bank,", L"quiet", L"harbour", L"old", L"mill", L"(late)", L"train.",
                                    L"green", L"field", L"north", L"road;", L"small", L"boat", L"wide", L"bridge"};
    std::wstring text;
    for (size_t i = 0; text.size() < length; i++)
        text += std::wstring(words[(i * 7) % 16]) + L" ";
    return text.substr(0, length);
}

}  // namespace

int PelmMain(int, wchar_t**)
{
    const int length = 5000;
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(batch);
    batch->GetPages()->LockPage(page);
    IBlock* block = EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Text, PObj::CRect(10, 10, 900, 1300));
    IText* text = EngineTesting::AddText(page, block, {Prose(length)});
    PObj::CPtr<ICharParams> english = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    english->SetLanguageName(L"English");
    english->SetLanguageId(0x0409);
    text->GetParagraph(0)->ApplyParams(0, length, english, ICharParams::CP_LanguageId | ICharParams::CP_LanguageName, 0, 1);
    PObj::CPtr<IUndoStack> stack = PObj::CreateObject<IUndoStack>(L"UndoStack");
    PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(stack);
    PObj::CPtr<IEditorViewSettings> settings = PObj::CreateObject<IEditorViewSettings>(L"PelmUI.EditorViewSettings");
    settings->SetEditorMode(EVM_ExactPage);
    PObj::CArray<PObj::CUnicodeString> languages;
    languages.Add(PObj::CUnicodeString(L"English"));
    double typedWords = 0, typedWhole = 0, whole = 0;
    int wordCount = 0;
    {
        CRenderSystemX system(settings);
        system.SetUndoStack(stack);
        system.SetRenderingPageSize(PObj::CSize(9000, 0));
        system.Create(page->GetTextStorage(), page->GetImage(), text);
        auto* root = dynamic_cast<CEditorText*>(system.Tree());
        CEditorParagraph* paragraph = root->ParagraphItem(0);
        CParagraphWordSet& words = paragraph->ParagraphWordSet();
        wordCount = words.Count();
        system.SelectionSystem()->Range().SetLocation(paragraph, length / 2, true, 3);
        system.SelectionSystem()->updateRange();
        int typed = 0;
        // The word set's part of a typed character: the change the renderer reports, then the update.
        typedWords = Median(41, [&] {
            words.OnReplace(length / 2 + typed++ % 7, 0, 0);
            words.UpdateWords(languages);
        });
        typedWhole = Median(41, [&] {
            system.OnChar(L'a' + static_cast<wchar_t>(typed++ % 26));
            system.RenderItemsNeedToRender();
        });
        whole = Median(41, [&] {
            words.InvalidateAllWords();
            words.UpdateWords(languages);
        });
        system.Delete();
    }
    PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(nullptr);
    batch->GetPages()->UnlockPage(page);
    std::printf("paragraph of %d characters, %d words\n", length, wordCount);
    std::printf("typed character, word set (change + UpdateWords): %.3f ms\n", typedWords);
    std::printf("typed character through the editor (layout included): %.3f ms\n", typedWhole);
    std::printf("whole paragraph extracted: %.3f ms\n", whole);
    std::printf("word set / whole extraction: %.3f (target at most 0.1)\n", whole > 0 ? typedWords / whole : 0.0);
    return 0;
}
