// Pages turned and skewed: preprocessing sets them upright and level, and they read as well as
// clean ones.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <leptonica/allheaders.h>

#include "Image/ImagePix.h"
#include "PageGenerator.h"
#include "ReadingTesting.h"

namespace {

using ReadingTesting::CLocked;

// Hands back through words the very string put on the page, so the accuracy checks compare against
// what was drawn; a fixed seed keeps it repeatable. The text is 960 wide from 70, which leaves 70
// free on the right of the 1100 too.
PageGenerator::CPage TextPage(unsigned seed, std::string& words)
{
    PageGenerator::CPage page;
    page.Width = 1100;
    page.Height = 900;
    PageGenerator::CText text;
    text.Left = 70;
    text.Top = 70;
    text.Width = 960;
    text.Points = 12;
    text.Text = words = PageGenerator::SampleWords(seed, 40);
    page.Texts.push_back(text);
    return page;
}

class ReadingPreprocess : public ReadingTesting::CReadingFixture {
protected:
    // Runs one image operation on a single page and returns the result of Run, which the tests
    // expect to be 0.
    uint32_t RunImageOperation(IBatchPage* page, Engine::TImageOperation kind)
    {
        PObj::CPtr<ReadingTesting::CCallbacks> callbacks{new ReadingTesting::CCallbacks};
        PObj::CPtr<IBatchOperation> operation = batch->GetProcessor()->CreateImageOperation(kind, nullptr);
        CBatchPagesArray pages;
        pages.Add(PObj::CPtr<IBatchPage>(page));
        return Run(operation, pages, *callbacks);
    }
    // The page stays locked until its text has been read and compared, so callers need not hold a
    // lock of their own.
    double Accuracy(IBatchPage* page, const std::string& words)
    {
        CLocked locked(batch, page);
        return PageGenerator::WordAccuracy(PageGenerator::WordsOf(words), PageGenerator::WordsOf(ReadingTesting::PageText(page)));
    }
};

TEST_F(ReadingPreprocess, ATurnedPageIsSetUprightWithItsTurnKeptAndReads)
{
    std::string words;
    PageGenerator::CPage generated = TextPage(31, words);
    Pix* upright = PageGenerator::Render(generated);
    ASSERT_TRUE(upright);
    // The sides differ, so the turn shows in the size: 1100 by 900 becomes 900 by 1100.
    Pix* turned = pixRotateOrth(upright, 1);  // a quarter turn clockwise
    PObj::CPtr<IBatchPage> page = AddImage(turned, "turned");
    pixDestroy(&turned);
    pixDestroy(&upright);
    batch->GetOptions()->ImagePreprocessOptions()->SetAttribute(Engine::IPA_DetectOrientation, true);
    // Laid out as it is, its text blocks tell the turn.
    {
        PObj::CPtr<ReadingTesting::CCallbacks> callbacks{new ReadingTesting::CCallbacks};
        CBatchPagesArray pages;
        pages.Add(page);
        ASSERT_EQ(0u, Run(batch->GetProcessor()->CreateLayoutAnalysisOperation(), pages, *callbacks));
        // The enclosing block ends this lock's life before the next operation runs on the page.
        CLocked locked(batch, page);
        int turned = 0, texts = 0;
        for (IBlock* block : ReadingTesting::BlocksOf(page, Engine::BS_Text | Engine::BS_Descend)) {
            texts++;
            // The comparison adds 0 or 1, so turned counts the text blocks whose orientation is
            // not upright.
            turned += PObj::CheckCast<ITextBlock>(block)->GetOrientation() != 0;
        }
        // Without a block found, the equality below would hold as 0 == 0 and prove nothing.
        EXPECT_GT(texts, 0);
        EXPECT_EQ(texts, turned);
    }
    ASSERT_EQ(0u, RunImageOperation(page, Engine::IO_PreprocessImage));
    {
        CLocked locked(batch, page);
        PObj::CPtr<const Image::IImage> image = page->GetImage()->GetImage();
        EXPECT_EQ(1100, image->GetWidth());
        EXPECT_EQ(900, image->GetHeight());
    }
    const CBatchPagePreprocessingInfo info = page->GetPreprocessingInfo();
    EXPECT_TRUE(info.OrientationCorrected);
    // The size alone would also fit a page left upside down; the recorded angle tells them apart.
    // The 90 degrees put in and these 270 make a full turn.
    EXPECT_EQ(270, info.Rotation);
    // Laid out again upright: its text blocks are upright too, and read.
    {
        PObj::CPtr<ReadingTesting::CCallbacks> callbacks{new ReadingTesting::CCallbacks};
        CBatchPagesArray pages;
        pages.Add(page);
        ASSERT_EQ(0u, Run(batch->GetProcessor()->CreateLayoutAnalysisOperation(), pages, *callbacks));
        CLocked locked(batch, page);
        for (IBlock* block : ReadingTesting::BlocksOf(page, Engine::BS_Text | Engine::BS_Descend))
            EXPECT_EQ(0, PObj::CheckCast<ITextBlock>(block)->GetOrientation());
    }
    // Recognition ends with this flag, not with 0 as the layout and image operations do.
    ASSERT_EQ(static_cast<uint32_t>(Engine::PPR_DocumentSynthesysNeeded), RecognizePage(page));
    EXPECT_GE(Accuracy(page, words), 0.95);
}

TEST_F(ReadingPreprocess, ASkewedPageIsLevelledAndReads)
{
    std::string words;
    PageGenerator::CPage generated = TextPage(32, words);
    Pix* level = PageGenerator::Render(generated);
    ASSERT_TRUE(level);
    // Three degrees in radians. With 0, 0 for the size the image keeps its own, and the text stays
    // inside: at most about 29 pixels of shift (550 * sin 3°) against margins of 70.
    Pix* skewed = pixRotate(level, 3.0f * 3.14159265f / 180.0f, L_ROTATE_AREA_MAP, L_BRING_IN_WHITE, 0, 0);
    pixSetResolution(skewed, 300, 300);
    PObj::CPtr<IBatchPage> page = AddImage(skewed, "skewed");
    pixDestroy(&skewed);
    pixDestroy(&level);
    ASSERT_EQ(0u, RunImageOperation(page, Engine::IO_Deskew));
    {
        CLocked locked(batch, page);
        PObj::CPtr<const Image::IImage> image = page->GetImage()->GetImage();
        Pix* pix = Image::PixFromImage(image);
        ASSERT_TRUE(pix);
        // pixFindSkew takes only 1-bit images, so pixels darker than 160 become ink first.
        Pix* binary = pixConvertTo1(pix, 160);
        // 99 lies far beyond the limit below, so an angle never written could not pass.
        l_float32 angle = 99, confidence = 0;
        ASSERT_EQ(0, pixFindSkew(binary, &angle, &confidence));
        pixDestroy(&binary);
        pixDestroy(&pix);
        // The angle is in degrees and may have either sign; the 3 put in would fail.
        EXPECT_LT(std::fabs(angle), 0.5f);
    }
    ASSERT_EQ(static_cast<uint32_t>(Engine::PPR_DocumentSynthesysNeeded), RecognizePage(page));
    EXPECT_GE(Accuracy(page, words), 0.95);
}

}  // namespace
