// The editor's idle spelling check on a text of 50 pages (about 2,000 paragraphs) shown as one text,
// against one page: (a) one idle step whose first unchecked word lies in the last paragraph, and
// (b) every word brought to a verdict through idle steps against the same words checked directly
// with the engine's English dictionary in the same run. A plain program printing the figures and
// their ratios; run from build-release/bin with FONTCONFIG_FILE set to the Engine tests' DejaVu
// configuration for figures comparable to the tests'.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Engine.h"
#include "EngineTesting.h"
#include "PelmUI/Editor/EditorParagraph.h"
#include "PelmUI/EditorViewSettings.h"
#include "PelmUI/SpellAndFind/WordSpellingChecker.h"
#include "ProseText.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

struct CFigures {
    double LastParagraphStep = 0;  // median ms of one idle step checking a word of the last paragraph
    double AllThroughIdle = 0;     // ms to bring every word to a verdict through idle steps
    double AllDirect = 0;          // ms to check the same words with the dictionary directly
    int Words = 0;
    int Wrong = 0;
};

CFigures Measure(int pages)
{
    CFigures figures;
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(batch);
    batch->GetPages()->LockPage(page);
    IBlock* block = EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Text, PObj::CRect(10, 10, 900, 1300));
    IText* text = EngineTesting::AddText(page, block, PageGenerator::ProseTextPages(pages));
    PObj::CPtr<ICharParams> english = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    english->SetLanguageName(L"English");
    english->SetLanguageId(0x0409);
    for (int i = 0; i < text->GetParagraphsCount(); i++)
        text->GetParagraph(i)->ApplyParams(0, text->GetParagraphLength(i), english, ICharParams::CP_LanguageId | ICharParams::CP_LanguageName, 0, 1);
    PObj::CPtr<IEditorViewSettings> settings = PObj::CreateObject<IEditorViewSettings>(L"PelmUI.EditorViewSettings");
    settings->SetEditorMode(EVM_ExactPage);
    PObj::CPtr<ILanguageDatabase> database = EngineTesting::CreateLanguageDatabase();
    {
        CRenderSystemX system(settings);
        system.SetRenderingPageSize(PObj::CSize(9000, 0));
        system.Create(page->GetTextStorage(), page->GetImage(), text);
        system.SetLanguageDatabase(database);
        system.SetSpellSettings(settings);
        system.RenderItemsNeedToRender();
        auto* root = dynamic_cast<CEditorText*>(system.Tree());

        // (b) every word through idle steps, then the same words straight to the dictionary.
        auto start = Clock::now();
        while (system.IdleCheckSpelling()) {
        }
        figures.AllThroughIdle = Milliseconds(start);
        std::vector<std::pair<CParagraphWord, PObj::CUnicodeString>> words;
        for (int p = 0; p < root->ChildrenCount(); p++) {
            const CParagraphWordSet& set = root->ParagraphItem(p)->ParagraphWordSet();
            for (int i = 0; i < set.Count(); i++)
                words.emplace_back(set.GetWord(i), set.GetWordText(i));
        }
        figures.Words = static_cast<int>(words.size());
        CWordSpellingChecker checker(nullptr, database);
        start = Clock::now();
        int wrong = 0;
        for (const auto& word : words)
            wrong += checker.CheckWord(word.first, word.second) ? 0 : 1;
        figures.AllDirect = Milliseconds(start);

        // (a) the first unchecked word in the last paragraph.
        CEditorParagraph* last = root->ParagraphItem(root->ChildrenCount() - 1);
        std::vector<double> steps;
        for (int i = 0; i < 30; i++) {
            last->ParagraphWordSet().GetWord(0).Flags &= ~static_cast<uint32_t>(CParagraphWord::F_Checked);
            last->SetAttributeUp(CEditorItem::A_SpellingPending, true);
            start = Clock::now();
            system.IdleCheckSpelling();
            steps.push_back(Milliseconds(start));
        }
        std::sort(steps.begin(), steps.end());
        figures.LastParagraphStep = steps[steps.size() / 2];
        figures.Wrong = wrong;
        system.Delete();
    }
    batch->GetPages()->UnlockPage(page);
    return figures;
}

}  // namespace

int PelmMain(int, wchar_t**)
{
    const CFigures one = Measure(1), fifty = Measure(50);
    std::printf("one idle step in the last paragraph, 1 page:   %.4f ms\n", one.LastParagraphStep);
    std::printf("one idle step in the last paragraph, 50 pages: %.4f ms\n", fifty.LastParagraphStep);
    std::printf("50 pages / 1 page: %.2f (at most 2)\n", one.LastParagraphStep > 0 ? fifty.LastParagraphStep / one.LastParagraphStep : 0.0);
    std::printf("50 pages, %d words (%d misspelt) through idle steps: %.1f ms\n", fifty.Words, fifty.Wrong, fifty.AllThroughIdle);
    std::printf("50 pages, the same words checked directly: %.1f ms\n", fifty.AllDirect);
    std::printf("idle / direct: %.2f (at most 5)\n", fifty.AllDirect > 0 ? fifty.AllThroughIdle / fifty.AllDirect : 0.0);
    return 0;
}
