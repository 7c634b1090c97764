// The inline members of the image library's interfaces, over small fake images and documents.
#include <gtest/gtest.h>

#include <string>

#include "Image/ImageInterfaces.h"
#include "PObj/Core.h"
#include "PObjTesting.h"

namespace {

// Records the questions it is asked, in order.
class CFakeImage : public Image::IImage {
public:
    // The format is a plain int so that tests can pass values outside the enumeration.
    CFakeImage(int width, int height, int xResolution, int yResolution, int format)
        : width(width), height(height), xResolution(xResolution), yResolution(yResolution), format(format)
    {
    }
    int GetWidth() const override { return width; }
    int GetHeight() const override { return height; }
    // The comma operator notes the letter and then yields the resolution, so the order and number
    // of the questions can be read from asked.
    int GetXResolution() const override { return asked += 'x', xResolution; }
    int GetYResolution() const override { return asked += 'y', yResolution; }
    Image::TImageInternalFormat GetInternalFormat() const override
    {
        return static_cast<Image::TImageInternalFormat>(format);
    }

    // Mutable because the getters that append to it are const.
    mutable std::string asked;

private:
    int width, height, xResolution, yResolution, format;
};

class CFakeDocument : public Image::IImageDocument {
public:
    explicit CFakeDocument(Image::IImage* image) : image(image) {}
    PObj::CPtr<const Image::IImage> GetImage() const override { return image.Ptr(); }
    PObj::CSize GetPageSize(Image::TImagePageType type) const override
    {
        askedType = type;
        // The size carries the type in it: type 0 gives 100 by 200 and type 2 gives 102 by 202, so
        // a page rectangle shows which type was asked for.
        return PObj::CSize(100 + type, 200 + type);
    }

    mutable int askedType = -1;

private:
    PObj::CPtr<Image::IImage> image;
};

// Internal errors are recorded and return, so that the answer given after one can be seen.
class ReportAndReturn {
public:
    // The old policy is kept and put back by the destructor, so it returns even when a failed
    // ASSERT leaves the test early.
    ReportAndReturn() : previous(PObj::SetInternalErrorPolicy(PObj::IEP_ReportAndReturn)) {}
    ~ReportAndReturn() { PObj::SetInternalErrorPolicy(previous); }
    // Declared before previous, so the recorder exists before the policy is switched and is
    // destroyed after it is restored.
    PObjTesting::InternalErrorRecorder errors;

private:
    PObj::TInternalErrorPolicy previous;
};

}  // namespace

TEST(ImageColorType, InternalFormatsMapToColourTypes)
{
    struct Case {
        int format;
        Image::TImageColorType expected;
        bool error;
    } cases[] = {
        {0, Image::ICT_BlackWhite, false}, {1, Image::ICT_Gray, false}, {2, Image::ICT_Color, false},
        {3, Image::ICT_BlackWhite, true},  {-1, Image::ICT_BlackWhite, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // A new guard for each row starts the error count at zero. The two formats out of range
        // still get an answer, black and white, along with one error.
        ReportAndReturn guard;
        EXPECT_EQ(Image::GetColorType(static_cast<Image::TImageInternalFormat>(c.format)), c.expected);
        EXPECT_EQ(guard.errors.Count(), c.error ? 1u : 0u);
    }
    // No guard is alive here, so the former policy applies and the same kind of bad value raises.
    EXPECT_TRUE(
        PObjTesting::RaisesInternalError([] { Image::GetColorType(static_cast<Image::TImageInternalFormat>(7)); }));
}

TEST(ImageInfo, ResolutionIsTheFirstOfTheTwoAskedInOrder)
{
    PObj::CPtr<CFakeImage> square = new CFakeImage(10, 20, 300, 300, 2);
    {
        ReportAndReturn guard;
        EXPECT_EQ(square->GetResolution(), 300);
        EXPECT_EQ(guard.errors.Count(), 0u);
    }
    // Exactly one question for each direction, horizontal first; a repeated or swapped call would
    // change the string.
    EXPECT_EQ(square->asked, "xy");

    PObj::CPtr<CFakeImage> stretched = new CFakeImage(10, 20, 200, 400, 2);
    {
        ReportAndReturn guard;
        // With 200 across and 400 down, the horizontal value is returned and the mismatch is
        // recorded once.
        EXPECT_EQ(stretched->GetResolution(), 200);
        EXPECT_EQ(guard.errors.Count(), 1u);
    }
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { stretched->GetResolution(); }));
    {
        ReportAndReturn guard;
        stretched->GetResolution();
        // Stops the test if nothing was recorded, since the first entry is read next.
        ASSERT_EQ(1u, guard.errors.Count());
        EXPECT_EQ("Image/inc/ImageInfo", guard.errors.Entries()[0].sourcePath);
        // The reported path and line are part of what is checked, so a change to either in the
        // recorded error fails this test.
        EXPECT_EQ(33, guard.errors.Entries()[0].line);
    }
}

TEST(ImageInfo, SizeAndRectStartAtTheOrigin)
{
    PObj::CPtr<CFakeImage> image = new CFakeImage(640, 480, 96, 96, 1);
    EXPECT_EQ(image->GetSize(), PObj::CSize(640, 480));
    const PObj::CRect rect = image->GetRect();
    EXPECT_EQ(rect, PObj::CRect(0, 0, 640, 480));
}

TEST(ImageDocument, PageRectIsThePageSizeAtTheOrigin)
{
    PObj::CPtr<CFakeDocument> document = new CFakeDocument(new CFakeImage(1, 1, 1, 1, 0));
    // IPT_Page is 2, so the fake document answers 102 by 202 and the rectangle must span that from
    // the origin.
    EXPECT_EQ(document->GetPageRect(Image::IPT_Page), PObj::CRect(0, 0, 102, 202));
    EXPECT_EQ(document->askedType, Image::IPT_Page);
    EXPECT_EQ(document->GetPageRect(Image::IPT_Current), PObj::CRect(0, 0, 100, 200));
    EXPECT_EQ(document->askedType, Image::IPT_Current);
}

TEST(ImageDocument, ColourTypeComesFromTheCurrentImage)
{
    for (int format : {0, 1, 2}) {
        PObj::CPtr<CFakeImage> image = new CFakeImage(1, 1, 1, 1, format);
        PObj::CPtr<CFakeDocument> document = new CFakeDocument(image);
        // The three valid formats and their colour types share the values 0, 1 and 2, so the
        // format itself serves as the expected answer.
        EXPECT_EQ(document->GetImageColorType(), format);
        EXPECT_EQ(image->RefCount(), 2);  // the document's reference and ours: none kept by the call
    }
    PObj::CPtr<CFakeDocument> odd = new CFakeDocument(new CFakeImage(1, 1, 1, 1, 5));
    ReportAndReturn guard;
    // Format 5 is outside the enumeration, so the document passes on the fallback of GetColorType
    // and its single error.
    EXPECT_EQ(odd->GetImageColorType(), Image::ICT_BlackWhite);
    EXPECT_EQ(guard.errors.Count(), 1u);
}

TEST(RleStroke, KeepsBothEndsAsSixteenBits)
{
    // Four bytes leave room for just two 16-bit ends, with no padding.
    static_assert(sizeof(Image::CRleStroke) == 4);
    // 0x7fff is the largest signed 16-bit value, and -1 must come back negative, so the ends have
    // to be signed.
    const Image::CRleStroke sentinel(0x7fff, -1);
    EXPECT_EQ(sentinel.Start, 0x7fff);
    EXPECT_EQ(sentinel.End, -1);
    const Image::CRleStroke stroke(-5, 1200);
    EXPECT_EQ(stroke.Start, -5);
    EXPECT_EQ(stroke.End, 1200);
}
