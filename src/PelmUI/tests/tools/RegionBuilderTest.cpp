// The image region of recognised characters over recognised texts of the test's own.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/BinaryAttributes.h"
#include "Engine/Text.h"
#include "PelmUI/Editor/Tools/RecognizedTextRegionBuilder.h"

namespace {

// Lines of the given lengths; character k of line l stands at (10 * (k - first) + x0, 20 * l), 8 x 15
// pixels, so that a rectangle over two characters covers the gap between them.
class CFakeRecognizedText : public IRecognizedText {
public:
    CFakeRecognizedText(std::vector<int> lengths, int x0, std::vector<int> marked = {}) : x0(x0)
    {
        int first = 0;
        for (int length : lengths) {
            lines.push_back({first, length});
            first += length;
        }
        this->marked = std::move(marked);
    }
    int GetLinesCount() const override { return static_cast<int>(lines.size()); }
    CRecognizedTextLine GetLine(int index) const override
    {
        CRecognizedTextLine line;
        line.First = lines[static_cast<size_t>(index)].first;
        line.Count = lines[static_cast<size_t>(index)].second;
        return line;
    }
    void SetLines(const PObj::CArray<CRecognizedTextLine>&) override {}
    PObj::CPtr<IRecognizedCharParams> GetCharParams(int index) const override
    {
        PObj::CPtr<IRecognizedCharParams> params = PObj::CreateObject<IRecognizedCharParams>(L"Text.RecognizedCharParams");
        params->SetRect(Rect(index));
        for (int m : marked)
            if (m == index)
                PObj::CheckCast<IBinaryAttributes>(params.Ptr())->SetAttribute(512, true);
        return params;
    }
    PObj::CRect Rect(int index) const
    {
        for (size_t l = 0; l < lines.size(); l++)
            if (index >= lines[l].first && index < lines[l].first + lines[l].second) {
                const int x = x0 + 10 * (index - lines[l].first), y = 20 * static_cast<int>(l);
                return PObj::CRect(x, y, x + 8, y + 15);
            }
        return PObj::CRect();
    }
    // The rectangle over characters first to last of one line.
    PObj::CRect Run(int first, int last) const
    {
        PObj::CRect r = Rect(first);
        r.UnionRect(r, Rect(last));
        return r;
    }
    std::vector<std::pair<int, int>> lines;
    std::vector<int> marked;
    int x0;
};

bool RegionIs(const PObj::CPtr<Image::IRegion>& region, const std::vector<PObj::CRect>& rects)
{
    PObj::CPtr<Image::IRegion> expected = PObj::CreateObject<Image::IRegion>(L"Image.Region");
    for (const PObj::CRect& r : rects)
        expected->AddRect(r);
    return region->IsEqual(expected.Ptr());
}

TEST(RecognizedTextRegion, RunsLinesStretchesAndTexts)
{
    PObj::CPtr<CFakeRecognizedText> text(new CFakeRecognizedText({10, 10}, 0, {13, 15}));
    // One symbol: its rectangle.
    {
        CRecognizedTextRegionBuilder builder;
        builder.AddSymbol(text.Ptr(), 2, false);
        EXPECT_TRUE(RegionIs(builder.GetRegion(), {text->Rect(2)}));
    }
    // A word of continuing characters in one line: one rectangle; over two lines: two.
    {
        CRecognizedTextRegionBuilder builder;
        for (int k = 2; k <= 5; k++)
            builder.AddSymbol(text.Ptr(), k, k > 2);
        EXPECT_TRUE(RegionIs(builder.GetRegion(), {text->Run(2, 5)}));
        CRecognizedTextRegionBuilder broken;
        for (int k = 7; k <= 11; k++)
            broken.AddSymbol(text.Ptr(), k, k > 7);
        EXPECT_TRUE(RegionIs(broken.GetRegion(), {text->Run(7, 9), text->Run(10, 11)}));
    }
    // Characters 13 and 15 carry attribute 512: one rectangle per stretch of equal state.
    {
        CRecognizedTextRegionBuilder builder;
        for (int k = 12; k <= 16; k++)
            builder.AddSymbol(text.Ptr(), k, k > 12);
        EXPECT_TRUE(RegionIs(builder.GetRegion(),
                             {text->Rect(12), text->Rect(13), text->Rect(14), text->Rect(15), text->Rect(16)}));
    }
    // A symbol that does not continue closes the run: adjacent words stay two rectangles.
    {
        CRecognizedTextRegionBuilder builder;
        builder.AddSymbol(text.Ptr(), 0, false);
        builder.AddSymbol(text.Ptr(), 1, true);
        builder.AddSymbol(text.Ptr(), 2, false);
        builder.AddSymbol(text.Ptr(), 3, true);
        EXPECT_TRUE(RegionIs(builder.GetRegion(), {text->Run(0, 1), text->Run(2, 3)}));
    }
    // A run that continues into a second text: the rest of the first text's run to its last line's
    // end, and the second text's from its start.
    {
        PObj::CPtr<CFakeRecognizedText> first(new CFakeRecognizedText({4}, 500)), second(new CFakeRecognizedText({4}, 800));
        const bool firstIsLower = first.Ptr() < second.Ptr();
        CRecognizedTextRegionBuilder builder;
        CFakeRecognizedText* a = firstIsLower ? first.Ptr() : second.Ptr();
        CFakeRecognizedText* b = firstIsLower ? second.Ptr() : first.Ptr();
        builder.AddSymbol(a, 2, false);
        builder.AddSymbol(b, 1, true);
        EXPECT_TRUE(RegionIs(builder.GetRegion(), {a->Run(2, 3), b->Run(0, 1)}));
    }
    // A symbol outside every line is left out.
    {
        CRecognizedTextRegionBuilder builder;
        builder.AddSymbol(text.Ptr(), 40, false);
        builder.AddSymbol(text.Ptr(), 1, false);
        EXPECT_TRUE(RegionIs(builder.GetRegion(), {text->Rect(1)}));
    }
}

}  // namespace
