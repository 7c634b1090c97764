// Single characters read by the batch's character recogniser with the page-image reader: the
// recognised character first among its variants.
#include <gtest/gtest.h>

#include <string>

#include <leptonica/allheaders.h>

#include "Image/ImagePix.h"
#include "PageGenerator.h"
#include "ReadingTesting.h"

namespace {

class ReadingChars : public ReadingTesting::CReadingFixture {
protected:
    // The gray image of the glyph cut to its ink; its height when asked.
    static Pix* GlyphImage(const char* glyph, const char* font, double points, int* height)
    {
        PageGenerator::CPage generated;
        generated.Width = 200;
        generated.Height = 200;
        PageGenerator::CText text;
        text.Left = 40;
        text.Top = 20;
        text.Text = glyph;
        text.Font = font;
        text.Points = points;
        generated.Texts.push_back(text);
        Pix* page = PageGenerator::Render(generated);
        Pix* gray = page ? pixConvertRGBToLuminance(page) : nullptr;
        Pix* binary = gray ? pixThresholdToBinary(gray, 128) : nullptr;
        Box* box = nullptr;
        if (binary)
            pixClipToForeground(binary, nullptr, &box);
        Pix* cut = box ? pixClipRectangle(gray, box, nullptr) : nullptr;
        if (cut && height)
            *height = pixGetHeight(cut);
        boxDestroy(&box);
        pixDestroy(&binary);
        pixDestroy(&gray);
        pixDestroy(&page);
        return cut;
    }
};

TEST_F(ReadingChars, TheRecognisedCharacterComesFirstAmongItsVariants)
{
    struct CCase {
        const char* glyph;
        const char* font;
        double points;
    } cases[] = {{"A", "DejaVu Sans", 24}, {"g", "DejaVu Serif", 24}, {"7", "DejaVu Sans Mono", 20},
                 {"R", "DejaVu Sans", 8}, {"k", "DejaVu Serif", 14}};
    IBatchCharRecognizer* recognizer = batch->GetCharRecognizer();
    PObj::CArray<PObj::CUnicodeString> languages;
    languages.Add(L"English");
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.glyph);
        // The character's own box, as the editor cuts it from a page, and the text's height as it
        // gives it: a capital's of the same face and size.
        int capitalHeight = 0;
        Pix* glyph = GlyphImage(c.glyph, c.font, c.points, nullptr);
        Pix* capital = GlyphImage("H", c.font, c.points, &capitalHeight);
        ASSERT_TRUE(glyph && capital);
        PObj::CPtr<Image::IImage> image = Image::ImageFromPix(glyph);
        PObj::CArray<PObj::CUnicodeString> variants;
        recognizer->RecognizeChar(image, languages, capitalHeight, 1, variants);
        ASSERT_GE(variants.Size(), 1);
        std::string all;
        for (int i = 0; i < variants.Size(); i++)
            all += EngineTesting::Utf8Of(variants[i]) + " ";
        EXPECT_EQ(c.glyph, EngineTesting::Utf8Of(variants[0])) << all;
        for (int i = 1; i < variants.Size(); i++)
            EXPECT_NE(variants[0], variants[i]);
        pixDestroy(&glyph);
        pixDestroy(&capital);
    }
    // A language without data is refused before the reader sees it.
    PObj::CArray<PObj::CUnicodeString> unknown, variants;
    unknown.Add(L"../eng");
    Pix* blank = pixCreate(40, 40, 8);
    pixSetAll(blank);
    PObj::CPtr<Image::IImage> image = Image::ImageFromPix(blank);
    pixDestroy(&blank);
    bool refused = false;
    try {
        recognizer->RecognizeChar(image, unknown, 40, 1, variants);
    } catch (PObj::CException* e) {
        refused = EngineTesting::Utf8Of(e->MessageText()).find("is not installed") != std::string::npos;
        e->Delete();
    }
    EXPECT_TRUE(refused);
}

}  // namespace
