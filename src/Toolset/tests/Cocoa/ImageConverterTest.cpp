// Images of the image library as NSImage and image handles, through a fake "Image.ImageServices"
// whose codec of format 1 writes a small PNG.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "Cocoa/NSImage.h"
#include "Image/ImageInterfaces.h"
#include "Image/ImageServices.h"
#include "PObj/Core.h"
#include "PObj/MemoryFile.h"
#include "PObjTesting.h"
#include "Toolset/Cocoa/ImageConverter.h"
#include "Wemu/Gdi.h"

namespace {

// A colour image: its upper half red, its lower half blue.
class CTestImage : public Image::IImage {
public:
    // The image holds only its size. The red and blue halves are painted by PngOf when the writer
    // is asked for them.
    CTestImage(int width, int height) : width(width), height(height) {}
    int GetWidth() const override { return width; }
    int GetHeight() const override { return height; }
    int GetXResolution() const override { return 300; }
    int GetYResolution() const override { return 300; }
    Image::TImageInternalFormat GetInternalFormat() const override { return Image::IIF_Color; }

private:
    int width, height;
};

// What the fake library does, and what it was asked.
struct CFakeLibrary {
    // The faults follow the chain of a conversion: collection, codec, writer, then the bytes
    // written. Each one breaks a single link and leaves the earlier ones working.
    enum TFault { None, NoCollection, NoCodec, NoWriter, NotAPicture };
    TFault fault = None;
    // The starting values differ from what a good conversion records (format 1, growth step 1024,
    // options 0), so a matching check proves that the field was really written.
    int askedFormat = -1;
    int growthStep = -1;
    uint32_t writeOptions = 99;
    // Kept only to compare addresses; it does not keep the image alive.
    const Image::IImage* written = nullptr;
};
// The converter finds the fake services by class name, so a test cannot hand them any state. This
// shared object is the channel in both directions, and SetUp resets it for each test.
CFakeLibrary library;

std::vector<char> PngOf(const Image::IImage* image)
{
    const int w = image->GetWidth(), h = image->GetHeight();
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    // The null buffer and the zero row length leave memory and stride to Core Graphics. The
    // context keeps its own reference to the colour space, which is why it can be released right
    // away.
    CGContextRef c = CGBitmapContextCreate(nullptr, w, h, 8, 0, rgb, kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(rgb);
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(0, h / 2.0, w, h / 2.0));  // y up: the upper half
    CGContextSetRGBFillColor(c, 0, 0, 1, 1);
    // The boundary lies at h / 2, so only an even height gives whole rows of one colour. With
    // height 4, rows 0 and 1 are red and rows 2 and 3 are blue.
    CGContextFillRect(c, CGRectMake(0, 0, w, h / 2.0));
    const std::string path = testing::TempDir() + "ImageConverterTest.png";
    // ASSERT_TRUE cannot be used here, because it returns without a value and this function
    // returns the bytes.
    EXPECT_TRUE(CGBitmapContextWritePNG(c, path.c_str()));
    CGContextRelease(c);
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return bytes;
}

class CFakeWriter : public Image::IImageWriter {
public:
    // The file belongs to the converter; the writer only borrows it and must not outlive it.
    explicit CFakeWriter(PObj::CBaseFile* file) : file(file) {}
    void Write(const Image::IImage* image, uint32_t options) override
    {
        library.written = image;
        library.writeOptions = options;
        // The bad data is 64 bytes long, not empty, and lacks the PNG signature. Writing thus
        // succeeds and the conversion fails only when the bytes are read as a picture.
        const std::vector<char> bytes =
            library.fault == CFakeLibrary::NotAPicture ? std::vector<char>(64, 'x') : PngOf(image);
        file->Write(bytes.data(), static_cast<int>(bytes.size()));
    }

private:
    PObj::CBaseFile* file;
};

class CFakeCodec : public Image::IImageCodec {
public:
    PObj::CPtr<Image::IImageWriter> CreateWriter(PObj::CBaseFile* file) const override
    {
        // The growth step can be read only from a memory file. For any other kind of file the
        // recorded value stays -1 and the check for 1024 fails.
        if (auto* memory = dynamic_cast<PObj::CMemoryFile*>(file))
            library.growthStep = memory->GetGrowthStep();
        if (library.fault == CFakeLibrary::NoWriter)
            return nullptr;
        return new CFakeWriter(file);
    }
};

class CFakeCodecs : public Image::IImageCodecCollection {
public:
    PObj::CPtr<Image::IImageCodec> GetCodec(Image::TImageFileFormat format) const override
    {
        // The format is noted before the fault is considered, so a refused request is recorded as
        // well.
        library.askedFormat = format;
        // Format 1 is the one asked for and the picture still arrives, so IFF_PNG has to be 1.
        if (library.fault == CFakeLibrary::NoCodec || format != Image::IFF_PNG)
            return nullptr;
        return new CFakeCodec;
    }
};

class CFakeServices : public Image::IImageServices {
public:
    PObj::CPtr<Image::IImageCodecCollection> GetCodecCollection() const override
    {
        if (library.fault == CFakeLibrary::NoCollection)
            return nullptr;
        return new CFakeCodecs;
    }
    Image::CColorValue GetBackgroundColor(const Image::IImage*, const Image::IRegion*) const override
    {
        return Image::CColorValue(Image::BWC_White);
    }
};

class ImageConversion : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears what the previous test recorded and any fault it left set, before the fake
        // services become reachable.
        library = CFakeLibrary();
        services.emplace(L"Image.ImageServices");
    }
    // Resetting an empty optional does nothing, so a test may already have ended the registration
    // itself.
    void TearDown() override { services.reset(); }

    // The pixel in the column and row (row 0 at the top) of the image drawn upright.
    static CGPixelRGBA PixelOf(NSImage* image, size_t column, size_t row)
    {
        // The context has the image's own size, so the picture is drawn without scaling and each
        // pixel read corresponds to one pixel of the image.
        const NSSize size = image->size();
        CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
        CGContextRef c = CGBitmapContextCreate(nullptr, static_cast<size_t>(size.width),
                                               static_cast<size_t>(size.height), 8, 0, rgb,
                                               kCGImageAlphaPremultipliedFirst);
        CGColorSpaceRelease(rgb);
        CGContextDrawImage(c, CGRectMake(0, 0, size.width, size.height), image->CGImage());
        const CGPixelRGBA pixel = CGBitmapContextGetPixel(c, column, row);
        // The pixel was copied out by value, so the context can go before the function returns.
        CGContextRelease(c);
        return pixel;
    }

    // The fake class is registered while this holds a value. It is an optional so that a test can
    // take the image library away halfway through.
    std::optional<PObj::CClassRegistrar<CFakeServices>> services;
    NSAutoreleasePool pool;
};

// Internal errors are recorded and return, so that the answer given after one can be seen.
class ReportAndReturn {
public:
    // Setting a policy returns the one before it, which is kept for the destructor. Since errors
    // is declared before previous, the recorder is already in place when the policy changes.
    ReportAndReturn() : previous(PObj::SetInternalErrorPolicy(PObj::IEP_ReportAndReturn)) {}
    ~ReportAndReturn() { PObj::SetInternalErrorPolicy(previous); }
    PObjTesting::InternalErrorRecorder errors;

private:
    PObj::TInternalErrorPolicy previous;
};


TEST_F(ImageConversion, ThePictureComesThroughTheCodecOfFormatOne)
{
    PObj::CPtr<CTestImage> source = new CTestImage(6, 4);
    NSImage* image = VQImageToNSImage(source);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(library.askedFormat, 1);
    EXPECT_EQ(library.growthStep, 1024);
    // The same object reaches the writer; the converter does not make a copy of the image.
    EXPECT_EQ(library.written, source.Ptr());
    EXPECT_EQ(library.writeOptions, 0u);

    EXPECT_EQ(image->size().width, 6);
    EXPECT_EQ(image->size().height, 4);
    // These are opposite corners of the 6 by 4 image, column 0 of row 0 and column 5 of row 3. A
    // picture turned upside down would swap the two colours.
    const CGPixelRGBA top = PixelOf(image, 0, 0), bottom = PixelOf(image, 5, 3);
    EXPECT_EQ((std::vector<int>{top.red, top.green, top.blue, top.alpha}), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ((std::vector<int>{bottom.red, bottom.green, bottom.blue}), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(image->retainCount(), 1u);  // the pool's
}

TEST_F(ImageConversion, InitFillsTheImageItIsGiven)
{
    PObj::CPtr<CTestImage> source = new CTestImage(3, 5);
    NSRef<NSImage> image = NSMake<NSImage>();
    // The object passed in is itself filled and returned, not replaced. The sides 3 and 5 differ,
    // so exchanging width and height would be noticed.
    EXPECT_EQ(VQImageConverter::initWithIImage(image, source), image.get());
    EXPECT_EQ(CGImageGetWidth(image->CGImage()), 3u);
    EXPECT_EQ(CGImageGetHeight(image->CGImage()), 5u);
}

TEST_F(ImageConversion, EveryMissingPieceIsAnInternalErrorAndNoImage)
{
    PObj::CPtr<CTestImage> source = new CTestImage(2, 2);
    for (auto fault : {CFakeLibrary::NoCollection, CFakeLibrary::NoCodec, CFakeLibrary::NoWriter,
                       CFakeLibrary::NotAPicture}) {
        SCOPED_TRACE(fault);
        library.fault = fault;
        // This must run before the guard exists: under the guard's policy an internal error
        // returns to the caller instead of being raised.
        EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { VQImageToNSImage(source); }));
        // The guard ends with each round of the loop, so the next fault is first tested under the
        // normal policy again.
        ReportAndReturn guard;
        EXPECT_EQ(VQImageToNSImage(source), nullptr);
        EXPECT_EQ(VQImageToNSImage_void(source), nullptr);
        // One error for each of the two calls above. The handle version adds no second error of
        // its own when it gets no image.
        EXPECT_EQ(guard.errors.Count(), 2u);
    }
    // With the fault cleared, the absent library is the only reason left for the next error.
    library.fault = CFakeLibrary::None;
    services.reset();  // no image library at all
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { VQImageToNSImage(source); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { VQImageToNSImage(nullptr); }));
}

TEST_F(ImageConversion, ImageHandleHoldsThePictureUntilDeleted)
{
    PObj::CPtr<CTestImage> source = new CTestImage(7, 3);
    NSBITMAP* bitmap = VQImageToNSImage_void(source);
    ASSERT_NE(bitmap, nullptr);
    pool.drain();  // the NSImage goes; the handle keeps its picture
    EXPECT_EQ(CGImageGetWidth(bitmap->Ptr()), 7u);
    EXPECT_EQ(CGImageGetHeight(bitmap->Ptr()), 3u);
    // The caller owns the handle and has to delete it.
    EXPECT_TRUE(DeleteObject(bitmap));
}

TEST(NSImage, DataWithoutAPictureLeavesTheImageEmpty)
{
    const char text[] = "not a picture";
    // The size includes the terminating zero, so the junk data is 14 bytes for 13 characters.
    NSRef<NSData> junk = NSData::dataWithBytes(text, sizeof text), empty = NSData::data();
    // The cast gives the three list elements one common type, which the loop needs to deduce it.
    // Junk, empty and null data must all end the same way.
    for (const NSData* data : {junk.get(), empty.get(), static_cast<NSData*>(nullptr)}) {
        NSRef<NSImage> image = NSMake<NSImage>();
        // Initialisation reports failure with null, but the local reference still holds the
        // object, so its empty state can be examined afterwards.
        EXPECT_EQ(image->initWithData(data), nullptr);
        EXPECT_EQ(image->CGImage(), nullptr);
        EXPECT_EQ(image->size().width, 0);
    }
}

}  // namespace
