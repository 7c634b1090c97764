// Pages of prose photographed under a desk lamp (light falling off across the page, a shadowed
// edge, a slight tilt, blur, grain, JPEG) and read through the recognition operation: the engine
// reads nearly all their words in order, and never fewer than the tesseract program reads from
// the same file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <leptonica/allheaders.h>

#include "../src/ImageOperations.h"
#include "../src/PageReader.h"
#include "ExportFixture.h"
#include "ProsePages.h"
#include "ReadingTesting.h"
#include "TurnedPages.h"

namespace {

using PageGenerator::CProsePage;
using ReadingTesting::CLocked;

// The brightness of a strip of an 8-bit image down the page (from and to, shares of its width) at
// the rank (a share of its pixels darker): at 0.95 its paper, at 0.5 most of its paper, at 0.01 its
// ink.
double BrightnessOf(Pix* grey, double from, double to, float rank)
{
    const int w = pixGetWidth(grey), h = pixGetHeight(grey);
    Box* strip = boxCreate(static_cast<int>(from * w), h / 10, static_cast<int>((to - from) * w), h * 8 / 10);
    Pix* part = pixClipRectangle(grey, strip, nullptr);
    boxDestroy(&strip);
    Numa* histogram = part ? pixGetGrayHistogram(part, 1) : nullptr;
    l_float32 value = 0;
    if (histogram)
        numaHistogramGetValFromRank(histogram, rank, &value);
    numaDestroy(&histogram);
    pixDestroy(&part);
    return value;
}

double PaperOf(Pix* grey, double from, double to)
{
    return BrightnessOf(grey, from, to, 0.95f);
}

TEST(EvenLight, PhotographedPagesLoseTheirLightAndOtherPagesAreLeft)
{
    std::vector<CProsePage> table = PageGenerator::ProsePageTable({PageGenerator::PK_Plain, PageGenerator::PK_Grey}, 1);
    Pix* clean = PageGenerator::Render(table[0].Layout);
    ASSERT_NE(nullptr, clean);
    // Pages lit evenly: a clean page, a scan's grey uneven ground, a page with a dark picture...
    Pix* scanned = PageGenerator::RenderProsePage(table[1]);
    Pix* boxed = pixCopy(nullptr, clean);
    Box* dark = boxCreate(pixGetWidth(boxed) / 3, pixGetHeight(boxed) / 4, pixGetWidth(boxed) / 2, pixGetHeight(boxed) / 3);
    pixSetInRectArbitrary(boxed, dark, 0x30303000);
    boxDestroy(&dark);
    // and a page whose paragraphs lie on a box shaded in halftone across the page.
    Pix* shaded = pixCopy(nullptr, clean);
    PageGenerator::ShadeInHalftone(shaded, 100, pixGetHeight(shaded) / 3, pixGetWidth(shaded) - 100,
                                   pixGetHeight(shaded) * 2 / 3);
    // and a few lines of light text on a ground that darkens across the page (a poster).
    PageGenerator::CPage lines;
    lines.Width = 2480;
    lines.Height = 3508;
    for (int i = 0; i < 3; i++) {
        PageGenerator::CText line;
        line.Left = 300;
        line.Top = 600 + 900 * i;
        line.Text = "Harbour festival on the northern pier";
        line.Points = 28;
        lines.Texts.push_back(line);
    }
    Pix* poster = PageGenerator::Render(lines);
    ASSERT_NE(nullptr, poster);
    pixInvert(poster, poster);
    for (int y = 0; y < pixGetHeight(poster); y++)
        for (int x = 0; x < pixGetWidth(poster); x++) {
            l_uint32 value = 0;
            pixGetPixel(poster, x, y, &value);
            l_int32 r = 0, g = 0, b = 0;
            extractRGBValues(value, &r, &g, &b);
            const int ground = 120 - 90 * x / pixGetWidth(poster);
            auto lit = [&](int v) { return std::max(ground, v); };
            composeRGBPixel(lit(r), lit(g), lit(b), &value);
            pixSetPixel(poster, x, y, value);
        }
    for (Pix* even : {clean, scanned, boxed, shaded, poster}) {
        ASSERT_NE(nullptr, even);
        EXPECT_FALSE(EngineImpl::EvenlyLit(even));
    }
    pixDestroy(&poster);
    pixDestroy(&scanned);
    pixDestroy(&boxed);
    pixDestroy(&shaded);
    // Photographed ones, in colour or as grey photographs: the far side's paper as bright as the
    // near side's, within a tenth; the grain on the paper gone (most of it plain white) and the
    // ink as dark on the far side as on the near one.
    const PageGenerator::CPhotoLook looks[] = {{0.4, false, 0.6, 55}, {0.6, false, -0.8, 50}, {0.5, true, 0.4, 60}};
    for (const PageGenerator::CPhotoLook& look : looks)
        for (const bool inGrey : {false, true}) {
            SCOPED_TRACE(std::to_string(look.LightFalloff) + (look.ShadowedEdge ? " shadowed" : "") + (inGrey ? " grey" : ""));
            Pix* photo = PageGenerator::Photographed(clean, look, 5);
            ASSERT_NE(nullptr, photo);
            Pix* grey = pixConvertRGBToLuminance(photo);
            EXPECT_LT(PaperOf(grey, 0.8, 0.9), 0.8 * PaperOf(grey, 0.05, 0.15));
            EngineImpl::CPixelsPtr even = EngineImpl::EvenlyLit(inGrey ? grey : photo);
            ASSERT_TRUE(even);
            // Rows taken eight pixels at a time give the very pixels the pixel-by-pixel loop gives,
            // also where a row's last pixels are fewer than eight.
            {
                Pix* source = inGrey ? grey : photo;
                Box* box = boxCreate(0, 0, pixGetWidth(source) - 3, pixGetHeight(source));
                Pix* narrower = pixClipRectangle(source, box, nullptr);
                boxDestroy(&box);
                for (Pix* page : {source, narrower}) {
                    const EngineImpl::CPixelsPtr wide = EngineImpl::EvenlyLit(page, true), single = EngineImpl::EvenlyLit(page, false);
                    ASSERT_TRUE(wide && single);
                    l_int32 same = 0;
                    pixEqual(wide->Get(), single->Get(), &same);
                    EXPECT_TRUE(same) << pixGetWidth(page);
                }
                pixDestroy(&narrower);
            }
            ASSERT_EQ(8, pixGetDepth(even->Get()));
            EXPECT_EQ(pixGetWidth(photo), pixGetWidth(even->Get()));
            EXPECT_EQ(pixGetHeight(photo), pixGetHeight(even->Get()));
            const double near = PaperOf(even->Get(), 0.05, 0.15), far = PaperOf(even->Get(), 0.8, 0.9);
            EXPECT_GT(near, 230);
            EXPECT_NEAR(near, far, 0.1 * near);
            EXPECT_GE(BrightnessOf(even->Get(), 0.05, 0.15, 0.5f), 254.0);
            EXPECT_GE(BrightnessOf(even->Get(), 0.8, 0.9, 0.5f), 254.0);
            const double nearInk = BrightnessOf(even->Get(), 0.05, 0.15, 0.01f);
            EXPECT_LT(nearInk, 100);
            EXPECT_NEAR(nearInk, BrightnessOf(even->Get(), 0.8, 0.9, 0.01f), 30);
            if (look.ShadowedEdge) {
                EXPECT_NEAR(near, PaperOf(even->Get(), 0.93, 0.98), 0.1 * near);
            }
            pixDestroy(&grey);
            pixDestroy(&photo);
        }
    pixDestroy(&clean);
}

class ReadingPhotographed : public ReadingTesting::CReadingFixture {};

TEST_F(ReadingPhotographed, UnevenlyLitPagesReadAsWellAsTheyLookAndNoWorseThanTesseract)
{
    struct CCase {
        const char* Name;
        PageGenerator::TProseKind Kind;
        PageGenerator::CPhotoLook Look;
    };
    const CCase cases[] = {
        {"half the light across one column", PageGenerator::PK_Plain, {0.5, false, 0.6, 55}},
        {"light falling off by 60 % over two columns", PageGenerator::PK_TwoColumns, {0.6, false, -0.8, 50}},
        {"a shadowed edge over one column", PageGenerator::PK_Plain, {0.4, true, 0.6, 60}},
        {"a shadowed edge over two columns", PageGenerator::PK_TwoColumns, {0.5, true, -0.4, 55}},
    };
    std::vector<CProsePage> table = PageGenerator::ProsePageTable({PageGenerator::PK_Plain, PageGenerator::PK_TwoColumns}, 2);
    std::vector<CProsePage> pages;
    size_t plainAt = 0, columnsAt = 2;
    for (const CCase& c : cases)
        pages.push_back(table[c.Kind == PageGenerator::PK_Plain ? plainAt++ : columnsAt++]);

    // Each photograph as a JPEG file, and what the tesseract program reads from it.
    std::vector<std::string> files;
    std::vector<double> theirs;
    for (size_t i = 0; i < pages.size(); i++) {
        Pix* drawn = PageGenerator::Render(pages[i].Layout);
        ASSERT_NE(nullptr, drawn);
        Pix* photo = PageGenerator::Photographed(drawn, cases[i].Look, 17u + static_cast<unsigned>(i));
        pixDestroy(&drawn);
        ASSERT_NE(nullptr, photo);
        const std::string file = root + "/photo" + std::to_string(i) + ".jpg";
        ASSERT_EQ(0, pixWrite(file.c_str(), photo, IFF_JFIF_JPEG));
        pixDestroy(&photo);
        files.push_back(file);
        theirs.push_back(ReadingTesting::TesseractAccuracy(file, root + "/tesseract" + std::to_string(i),
                                                           PageGenerator::ProseWords(pages[i])));
        ASSERT_GE(theirs.back(), 0.0);
    }

    // Read as they come, and with orientation detection and image enhancement on.
    for (const uint32_t preprocess : {0u, static_cast<uint32_t>(Engine::IPA_DetectOrientation | Engine::IPA_EnhanceImages)}) {
        SCOPED_TRACE(preprocess ? "enhanced" : "as they come");
        ReadingTesting::SetUprightAndEnhanced(batch, preprocess != 0);
        CBatchPagesArray added;
        for (const std::string& file : files)
            added.Add(AddFile(file));
        ASSERT_EQ(static_cast<uint32_t>(Engine::PPR_DocumentSynthesysNeeded), Recognize(added));
        for (size_t i = 0; i < pages.size(); i++) {
            SCOPED_TRACE(cases[i].Name);
            CLocked locked(batch, added[static_cast<int>(i)]);
            const double ours = ReadingTesting::ExpectReadsAsWellAsTesseract(
                added[static_cast<int>(i)], PageGenerator::ProseWords(pages[i]), theirs[i]);
            std::printf("%s, %s: %.2f %% of the words in order (tesseract %.2f %%)\n", cases[i].Name,
                        preprocess ? "enhanced" : "as it came", ours, theirs[i]);
        }
        batch->GetPages()->DeletePages(added);
    }
}

// A photograph taken with the page turned by a quarter: told upright and levelled on its evenly
// lit copy, the page's own image (in colour, as it came) takes the same steps and reads as well.
TEST_F(ReadingPhotographed, APageTurnedByAQuarterIsSetUprightOnItsOwnImage)
{
    std::vector<CProsePage> table = PageGenerator::ProsePageTable({PageGenerator::PK_Plain}, 1);
    Pix* drawn = PageGenerator::Render(table[0].Layout);
    ASSERT_NE(nullptr, drawn);
    Pix* photo = PageGenerator::Photographed(drawn, {0.5, true, 0.6, 55}, 3);
    pixDestroy(&drawn);
    ASSERT_NE(nullptr, photo);
    const int width = pixGetWidth(photo), height = pixGetHeight(photo);
    Pix* turned = PageGenerator::Turned(photo, 1, 0.0);
    pixDestroy(&photo);
    ASSERT_NE(nullptr, turned);
    ASSERT_EQ(height, pixGetWidth(turned));
    const std::string file = root + "/turned.jpg";
    ASSERT_EQ(0, pixWrite(file.c_str(), turned, IFF_JFIF_JPEG));
    pixDestroy(&turned);
    batch->GetOptions()->ImagePreprocessOptions()->SetAttribute(Engine::IPA_DetectOrientation | Engine::IPA_EnhanceImages,
                                                                true);
    PObj::CPtr<IBatchPage> page = AddFile(file);
    ASSERT_TRUE(page);
    ASSERT_EQ(static_cast<uint32_t>(Engine::PPR_DocumentSynthesysNeeded), RecognizePage(page));
    CLocked locked(batch, page);
    PObj::CPtr<const Image::IImage> image = page->GetImage()->GetImage();
    EXPECT_EQ(width, image->GetWidth());
    EXPECT_EQ(height, image->GetHeight());
    EXPECT_EQ(Image::IIF_Color, image->GetInternalFormat());  // its own image, not the grey copy read
    const std::string text = ReadingTesting::PageText(page);
    EXPECT_GE(PageGenerator::WordAccuracy(PageGenerator::ProseWords(table[0]), PageGenerator::WordsOf(text)), 0.95) << text;
}

}  // namespace

namespace {

// Whether the two 32-bit images hold the same colours everywhere (the fourth byte is no colour).
bool SameColours(Pix* a, Pix* b)
{
    if (pixGetDepth(a) != 32 || pixGetDepth(b) != 32 || pixGetWidth(a) != pixGetWidth(b) ||
        pixGetHeight(a) != pixGetHeight(b))
        return false;
    for (int y = 0; y < pixGetHeight(a); y++) {
        const l_uint32* lineA = pixGetData(a) + static_cast<ptrdiff_t>(y) * pixGetWpl(a);
        const l_uint32* lineB = pixGetData(b) + static_cast<ptrdiff_t>(y) * pixGetWpl(b);
        for (int x = 0; x < pixGetWidth(a); x++)
            if ((lineA[x] >> 8) != (lineB[x] >> 8))
                return false;
    }
    return true;
}

// A colour page all in grey is measured and turned as its 8-bit copy: the copy holds each pixel's
// grey, a page with any colour has none, and the copy levelled and set upright is, back in
// colour, the colour page taken through the same steps to the last pixel.
TEST(GreyCopy, AGreyColourPageIsPreparedAsItsGreyCopyAndComesBackTheSame)
{
    PageGenerator::CPage layout = PageGenerator::ProsePage(3);
    Pix* upright = PageGenerator::Render(layout);
    ASSERT_NE(nullptr, upright);
    Pix* scanned = PageGenerator::Turned(upright, 1, 3);
    pixDestroy(&upright);
    Pix* colour = pixConvertTo32(scanned);
    pixDestroy(&scanned);
    ASSERT_NE(nullptr, colour);

    const EngineImpl::CPixelsPtr grey = EngineImpl::GreyOfNeutralColour(colour);
    ASSERT_TRUE(grey);
    ASSERT_EQ(8, pixGetDepth(grey->Get()));
    EXPECT_EQ(pixGetXRes(colour), pixGetXRes(grey->Get()));
    const EngineImpl::CPixelsPtr back = EngineImpl::ColourOfGrey(grey->Get());
    EXPECT_TRUE(SameColours(colour, back->Get()));

    // Prepared as the recognition prepares it: levelled, turned upright, levelled again.
    const uint32_t asked = Engine::IPA_DetectOrientation | Engine::IPA_EnhanceImages;
    TOrientationCorrection turn = OC_None;
    EngineImpl::CPreparationSteps steps;
    const EngineImpl::CPixelsPtr read = EngineImpl::PreparedForReading(grey->Get(), asked, turn, &steps);
    ASSERT_TRUE(read);
    EXPECT_NE(OC_None, turn);
    EXPECT_NE(0.0f, steps.SecondLevelling);
    const EngineImpl::CPixelsPtr prepared = EngineImpl::Prepared(colour, steps);
    ASSERT_TRUE(prepared);
    EXPECT_TRUE(SameColours(prepared->Get(), EngineImpl::ColourOfGrey(read->Get())->Get()));

    // One pixel of colour, anywhere: the page has no grey copy.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{pixGetWidth(colour) - 1, pixGetHeight(colour) - 1}}) {
        Pix* tinted = pixCopy(nullptr, colour);
        pixSetPixel(tinted, x, y, 0xFFFEFF00);
        EXPECT_FALSE(EngineImpl::GreyOfNeutralColour(tinted)) << x << "," << y;
        pixDestroy(&tinted);
    }
    // Nor has an image that is not in colour.
    EXPECT_FALSE(EngineImpl::GreyOfNeutralColour(grey->Get()));
    pixDestroy(&colour);
}

// The colour copy of grey pixels is word for word the one Leptonica makes (the fourth byte zero),
// three samples a pixel, with the grey's resolution; the grey copy of that colour is the grey to
// the last byte, and one tinted pixel at a row's end leaves none. At widths that end inside a word
// and not.
TEST(GreyCopy, TheColourOfGreyAndTheGreyOfColourAreExact)
{
    for (int width : {1, 7, 1001}) {
        Pix* grey = pixCreate(width, 9, 8);
        for (int y = 0; y < 9; y++)
            for (int x = 0; x < width; x++)
                pixSetPixel(grey, x, y, static_cast<l_uint32>((x * 37 + y * 11) & 0xFF));
        pixSetResolution(grey, 300, 300);
        Pix* expected = pixConvert8To32(grey);
        const EngineImpl::CPixelsPtr colour = EngineImpl::ColourOfGrey(grey);
        ASSERT_TRUE(colour) << width;
        Pix* made = colour->Get();
        ASSERT_EQ(32, pixGetDepth(made)) << width;
        EXPECT_EQ(3, pixGetSpp(made)) << width;
        EXPECT_EQ(300, pixGetXRes(made)) << width;
        EXPECT_EQ(300, pixGetYRes(made)) << width;
        ASSERT_EQ(pixGetWpl(expected), pixGetWpl(made)) << width;
        EXPECT_EQ(0, memcmp(pixGetData(expected), pixGetData(made), sizeof(l_uint32) * pixGetWpl(made) * 9)) << width;

        const EngineImpl::CPixelsPtr back = EngineImpl::GreyOfNeutralColour(expected);
        ASSERT_TRUE(back) << width;
        ASSERT_EQ(pixGetWpl(grey), pixGetWpl(back->Get())) << width;
        EXPECT_EQ(0, memcmp(pixGetData(grey), pixGetData(back->Get()), sizeof(l_uint32) * pixGetWpl(grey) * 9)) << width;
        for (int x : {0, width - 1}) {
            pixSetPixel(expected, x, 4, 0x10101100);  // blue off by one
            EXPECT_FALSE(EngineImpl::GreyOfNeutralColour(expected)) << width << " at " << x;
            pixSetPixel(expected, x, 4, 0x10101000);
        }
        pixDestroy(&expected);
        pixDestroy(&grey);
    }
}

}  // namespace

namespace {

// A read of one paragraph: so many characters read with certainty, so many not, and blanks
// between words, which count for neither.
std::vector<EngineImpl::CReaderText> ReadOf(int certain, int uncertain)
{
    std::vector<EngineImpl::CReaderChar> paragraph;
    for (int i = 0; i < certain + uncertain; i++) {
        EngineImpl::CReaderChar read;
        read.Char = i % 5 == 4 ? L' ' : L'a';
        read.Uncertain = read.Char != L' ' && i >= certain;
        paragraph.push_back(read);
    }
    std::vector<EngineImpl::CReaderText> texts(1);
    if (!paragraph.empty())
        texts[0].Paragraphs.push_back(paragraph);
    return texts;
}

// A read of a prepared page is checked against the page as it came only when it is doubtful (next
// to nothing read with certainty, or much uncertain), and the other read is kept only when it
// reads more with certainty.
TEST(KeepingTheBetterRead, OnlyADoubtfulReadIsCheckedAndTheSurerReadIsKept)
{
    struct Case {
        int certain, uncertain;
        bool doubtful;
    };
    const Case doubts[] = {
        {0, 0, true},       // nothing read
        {20, 0, true},      // 16 letters with 4 blanks: too few
        {500, 0, false},    // a page read with certainty
        {500, 30, false},   // a few doubts
        {500, 70, true},    // a tenth or more uncertain
        {25, 10, true},
    };
    for (const Case& c : doubts) {
        const EngineImpl::CReadScore score = EngineImpl::ScoreOf(ReadOf(c.certain, c.uncertain));
        EXPECT_EQ(c.doubtful, EngineImpl::IsDoubtfulRead(score)) << c.certain << " sure, " << c.uncertain << " unsure";
    }
    struct Choice {
        int otherCertain, otherUncertain, oneCertain, oneUncertain;
        bool better;
    };
    const Choice choices[] = {
        {400, 0, 100, 300, true},   // the page as it came reads far more with certainty
        {100, 0, 100, 0, false},    // as good: the prepared read stays
        {50, 400, 100, 0, false},   // more characters, but fewer sure ones
    };
    for (const Choice& c : choices)
        EXPECT_EQ(c.better, EngineImpl::ReadsBetter(EngineImpl::ScoreOf(ReadOf(c.otherCertain, c.otherUncertain)),
                                                    EngineImpl::ScoreOf(ReadOf(c.oneCertain, c.oneUncertain))))
            << c.otherCertain << "/" << c.otherUncertain << " against " << c.oneCertain << "/" << c.oneUncertain;
}


// The band where a read of the page as it came is tried first: the quarter of the page holding
// the most uncertain characters, and a band's score counts only the characters whose middle lies
// in its rows.
TEST(KeepingTheBetterRead, TheBandToTryIsWhereTheReadDoubtsMost)
{
    // Lines of ten characters, 40 pixels high, at the tops given; the uncertain ones as asked.
    auto lineAt = [](int top, int uncertain) {
        std::vector<EngineImpl::CReaderChar> line;
        for (int i = 0; i < 10; i++) {
            EngineImpl::CReaderChar read;
            read.Char = L'a';
            read.Box = PObj::CRect(20 * i, top, 20 * i + 18, top + 40);
            read.Uncertain = i < uncertain;
            line.push_back(read);
        }
        return line;
    };
    const int width = 1000, height = 1600;
    struct Case {
        std::vector<std::pair<int, int>> Lines;  // top, uncertain characters
        int BandTop;
    };
    const Case cases[] = {
        {{{100, 0}, {1100, 6}, {1500, 1}}, 800},  // the doubtful line's band, the first holding it
        {{{100, 3}, {300, 3}, {1300, 3}}, 0},     // two doubtful lines outweigh one
        {{{100, 0}, {1200, 0}}, 600},            // nothing uncertain: the middle of the page
        {{}, 600},
    };
    for (const Case& c : cases) {
        std::vector<EngineImpl::CReaderText> texts(1);
        for (const auto& [top, uncertain] : c.Lines)
            texts[0].Paragraphs.push_back(lineAt(top, uncertain));
        const PObj::CRect band = EngineImpl::DoubtfulBand(texts, width, height);
        EXPECT_EQ(PObj::CRect(0, c.BandTop, width, c.BandTop + height / 4), band) << c.BandTop;
    }
    // A line counts in the band that holds its middle, and in no other: the second line's top
    // lies in the first band, its middle in the second.
    std::vector<EngineImpl::CReaderText> texts(1);
    texts[0].Paragraphs = {lineAt(100, 2), lineAt(385, 10), lineAt(700, 0)};
    const PObj::CRect first(0, 0, width, 400), second(0, 400, width, 800);
    EXPECT_EQ(10u, EngineImpl::ScoreOf(texts, &first).Total);
    EXPECT_EQ(8u, EngineImpl::ScoreOf(texts, &first).Certain);
    EXPECT_EQ(20u, EngineImpl::ScoreOf(texts, &second).Total);
    EXPECT_EQ(10u, EngineImpl::ScoreOf(texts, &second).Certain);
    EXPECT_EQ(30u, EngineImpl::ScoreOf(texts).Total);
}

}  // namespace
