// Batch page tools on the engine's pages and text support on its text model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Engine.h"
#include "EngineTesting.h"
#include "PObjTesting.h"
#include "ShellTools/ShellBatchTools.h"
#include "ShellTools/TextSupport.h"

namespace BatchToolsAndTextTests {

EngineTesting::CPageFixture pageWith(bool recognized, bool structured)
{
    EngineTesting::CPageFixture fixture;
    if (recognized)
        fixture.Events.push_back({IBatchPageEditor::E_Recognized, L"read", L"", L""});
    if (structured)
        fixture.Events.push_back({IBatchPageEditor::E_Structure, L"", L"found", L""});
    return fixture;
}

std::vector<int> numbersOf(const CBatchPagesArray& pages)
{
    std::vector<int> numbers;
    for (int i = 0; i < pages.Size(); i++)
        numbers.push_back(pages[i]->GetNumber());
    return numbers;
}

TEST(BatchToolsTest, FiltersKeepTheirOrder)
{
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    PObj::CPtr<IBatchPage> a = EngineTesting::AddPage(batch.Ptr(), pageWith(true, true));
    PObj::CPtr<IBatchPage> b = EngineTesting::AddPage(batch.Ptr(), pageWith(true, false));
    PObj::CPtr<IBatchPage> c = EngineTesting::AddPage(batch.Ptr(), pageWith(false, false));
    const int na = a->GetNumber(), nb = b->GetNumber(), nc = c->GetNumber();
    struct Case {
        const char* what;
        void (*filter)(CBatchPagesArray&);
        std::vector<int> kept;
    } cases[] = {
        {"recognized", &ShellBatchTools::FilterRecognizedPages, {na}},
        {"not recognized", &ShellBatchTools::FilterNotRecognizedPages, {nb, nc}},
        {"for synthesis", &ShellBatchTools::FilterPagesForSynthesis, {nb}},
        {"not deleted", &ShellBatchTools::FilterNotDeletedPages, {na, nb, nc}},
    };
    for (const Case& c2 : cases) {
        CBatchPagesArray pages;
        pages.Add(a);
        pages.Add(b);
        pages.Add(c);
        c2.filter(pages);
        EXPECT_EQ(c2.kept, numbersOf(pages)) << c2.what;
    }
    CBatchPagesArray all;
    all.Add(a);
    all.Add(b);
    all.Add(c);
    CBatchPagesArray recognized;
    CBatchPagesArray other;
    other.Add(a);
    ShellBatchTools::SeparateRecognizePages(all, recognized, other);
    EXPECT_EQ(std::vector<int>{na}, numbersOf(recognized));
    EXPECT_EQ((std::vector<int>{na, nc, nb}), numbersOf(other));

    EXPECT_TRUE(ShellBatchTools::IsAllPagesRecognized(CBatchPagesArray()));
    EXPECT_FALSE(ShellBatchTools::IsAllPagesRecognized(all));
    EXPECT_TRUE(ShellBatchTools::IsPageRecognizedAndNotSynthesized(b.Ptr()));
    EXPECT_FALSE(ShellBatchTools::IsPageRecognizedAndNotSynthesized(a.Ptr()));
    EXPECT_TRUE(ShellBatchTools::IsPageAnalyzed(a.Ptr()));
    EXPECT_FALSE(ShellBatchTools::IsPageAnalyzed(c.Ptr()));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { ShellBatchTools::IsPageAnalyzed(nullptr); }));

    CBatchPagesArray gone;
    gone.Add(c);
    batch->GetPages()->DeletePages(gone);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { ShellBatchTools::IsPageAnalyzed(c.Ptr()); }));
    CBatchPagesArray withDeleted;
    withDeleted.Add(a);
    withDeleted.Add(c);
    ShellBatchTools::FilterNotDeletedPages(withDeleted);
    EXPECT_EQ(std::vector<int>{na}, numbersOf(withDeleted));
}

TEST(BatchToolsTest, ModeSwitchersNestAndResolutionWarnings)
{
    PObj::CPtr<IUserSession> session = PObj::CreateObject<IUserSession>(L"Engine.UserSession");
    const uint32_t saved = session->GetModes();
    session->SetModes(0x80 | 0x1);
    {
        ShellBatchTools::CEngineModeSwitcher outer(0x20, 0x1);
        EXPECT_EQ(0x80u | 0x20u, session->GetModes());
        {
            ShellBatchTools::CEngineModeSwitcher inner(0x800, 0x80);
            EXPECT_EQ(0x20u | 0x800u, session->GetModes());
        }
        EXPECT_EQ(0x80u | 0x20u, session->GetModes());
    }
    EXPECT_EQ(0x80u | 0x1u, session->GetModes());
    session->SetModes(saved);

    EngineTesting::CPageFixture fixture;
    fixture.Warnings.push_back({L"low", Engine::BPWT_Resolution, Engine::WS_Warning});
    fixture.Warnings.push_back({L"other", Engine::BPWT_Deskew, Engine::WS_Warning});
    fixture.Warnings.push_back({L"again", Engine::BPWT_Resolution, Engine::WS_Info});
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(batch.Ptr(), fixture);
    EXPECT_TRUE(ShellBatchTools::HasSeriousResolutionWarning(page.Ptr()));
    ShellBatchTools::ClearResolutionWarning(page.Ptr());
    ASSERT_EQ(2, page->GetWarningsCount());
    EXPECT_STREQ(L"other", page->GetWarning(0).Text.Ptr());
    EXPECT_FALSE(ShellBatchTools::HasSeriousResolutionWarning(page.Ptr()));
    ShellBatchTools::ClearResolutionWarning(page.Ptr());
    ShellBatchTools::ClearResolutionWarning(page.Ptr());
    EXPECT_EQ(1, page->GetWarningsCount());
}

TEST(TextSupportTest, TextsAndCharacterParameters)
{
    PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(TextSupport::CharParamsClass);
    params->ChangeFlags(0x7FF, 0x31);
    PObj::CPtr<IAbstractText> empty = TextSupport::CreateText(L"", params.Ptr());
    ASSERT_EQ(1, empty->GetParagraphsCount());
    EXPECT_EQ(0, empty->GetParagraph(0)->GetLength());

    PObj::CPtr<IAbstractText> text = TextSupport::CreateText(L"ab\tcd", params.Ptr());
    IAbstractTextParagraph* paragraph = text->GetParagraph(0);
    EXPECT_STREQ(L"ab\tcd", paragraph->GetText().Ptr());
    TextSupport::ParagraphRangeReplace(paragraph, 1, 2, L"XY\tZ");
    EXPECT_STREQ(L"aXY\tZcd", paragraph->GetText().Ptr());
    PObj::CPtr<ICharParams> at = PObj::CreateObject<ICharParams>(TextSupport::CharParamsClass);
    paragraph->GetParams(1, at.Ptr());
    EXPECT_EQ(0x31u, at->GetFlags() & 0x7FF);

    TextSupport::ResetRecAttributes(text.Ptr());
    paragraph->GetParams(1, at.Ptr());
    EXPECT_EQ(0x1u, at->GetFlags() & 0x7FF);

    struct Case {
        uint32_t mask;
        uint32_t flags;
        int style;
    } cases[] = {{0x0, 0x400, 5}, {0x3, 0x403, 5}, {0x2, 0x402, 5}, {0x10000, 0x400, 9}, {0x707FF, 0x3, 9}};
    for (const Case& c : cases) {
        PObj::CPtr<ICharParams> source = PObj::CreateObject<ICharParams>(TextSupport::CharParamsClass);
        source->ChangeFlags(0x7FF, 0x3);
        source->SetStyleId(9);
        PObj::CPtr<ICharParams> target = PObj::CreateObject<ICharParams>(TextSupport::CharParamsClass);
        target->ChangeFlags(0x7FF, 0x400);
        target->SetStyleId(5);
        TextSupport::CopyCharParams(target.Ptr(), source.Ptr(), c.mask, 0);
        EXPECT_EQ(c.flags, target->GetFlags() & 0x7FF) << std::hex << c.mask;
        EXPECT_EQ(c.style, target->GetStyleId()) << std::hex << c.mask;
    }
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { TextSupport::CopyCharParams(at.Ptr(), params.Ptr(), 0x80000, 0); }));
}

TEST(TextSupportTest, StringsPositionsAndRegions)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* withoutBreaks;
        const wchar_t* withoutLineBreaks;
    } cases[] = {
        {L"\u00AC\u2028\u00AC", L"", L"\u00AC\u00AC"},
        {L"a\u2028b\u00ACc", L"abc", L"ab\u00ACc"},
        {L"plain", L"plain", L"plain"},
    };
    for (const Case& c : cases) {
        PObj::CUnicodeString a = c.text;
        PObj::CUnicodeString b = c.text;
        TextSupport::RemoveBreakSymbols(a);
        TextSupport::RemoveLineBreaks(b);
        EXPECT_STREQ(c.withoutBreaks, a.Ptr());
        EXPECT_STREQ(c.withoutLineBreaks, b.Ptr());
    }
    EXPECT_GT(TextSupport::CompareTextPos({2, 0}, {1, 50}), 0);
    EXPECT_LT(TextSupport::CompareTextPos({1, 3}, {1, 4}), 0);
    EXPECT_EQ(0, TextSupport::CompareTextPos({1, 4}, {1, 4}));

    PObj::CArray<PObj::CRect> rects;
    rects.Add(PObj::CRect(0, 0, 10, 10));
    rects.Add(PObj::CRect(10, 0, 20, 10));
    int index = -1;
    EXPECT_TRUE(TextSupport::PtInRegion(PObj::CPoint(10, 5), rects, index));
    EXPECT_EQ(1, index);
    EXPECT_FALSE(TextSupport::PtInRegion(PObj::CPoint(20, 5), rects, index));
    EXPECT_EQ(2, index);
    EXPECT_FALSE(TextSupport::PtInRegion(PObj::CPoint(5, 10), rects, index));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { TextSupport::GetDraftFontFamily(nullptr, L"Courier"); }));
}

}  // namespace BatchToolsAndTextTests
