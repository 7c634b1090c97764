#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "KitTestSupport.h"
#include "Cocoa/NSKitSupport.h"
#include "Cocoa/NSLog.h"
#include "Cocoa/NSNumber.h"
#include "CoreGraphics/CGImage.h"
#include "VQUIKit/VQView.h"

namespace {
// The folder the pictures of these tests are written to.
std::string PictureFolder()
{
    const auto dir = std::filesystem::temp_directory_path() / "VQUIKitPictures";
    std::filesystem::create_directories(dir);
    return dir.string();
}

class CountingView : public CVQView {
public:
    using CVQView::CVQView;
    void drawRect(NSRect dirty) override
    {
        ++draws;
        CVQView::drawRect(dirty);
    }
    int draws = 0;
};

struct Shown {
    explicit Shown(NSView* view, const char* picture = nullptr)
    {
        window = NSMake<NSWindow>(NSRect{NSZeroPoint, view->frame().size}, NSTitledWindowMask, NSBackingStoreBuffered, false);
        window->setContentView(view);
        window->makeKeyAndOrderFront();
        window->makeMainWindow();
        window->display();
        if (picture)
            CGBitmapContextWritePNG(window->backingContext(), (PictureFolder() + "/" + picture).c_str());
    }
    CGPixelRGBA at(size_t x, size_t y) const { return CGBitmapContextGetPixel(window->backingContext(), x, y); }
    NSRef<NSWindow> window;
};

CGContextRef MakeBitmap(size_t w, size_t h)
{
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGContextRef c = CGBitmapContextCreate(nullptr, w, h, 8, 0, rgb, kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(rgb);
    return c;
}

bool Near(CGPixelRGBA p, int r, int g, int b, int tolerance = 2)
{
    return std::abs(p.red - r) <= tolerance && std::abs(p.green - g) <= tolerance && std::abs(p.blue - b) <= tolerance;
}
}  // namespace

TEST(Appearance, BordersInOrderInFlippedAndUnflippedViews)
{
    for (bool flipped : {false, true}) {
        NSRef<CVQView> view = NSMake<CVQView>(NSMakeRect(0, 0, 40, 30));
        view->setFlipped(flipped);
        CVQAppearance* a = view->vqAppearance();
        a->setBackgroundColor(NSColorWithCalibratedWhite(1, 1));
        // Colours in the order top, left, bottom, right; widths in the order top, right, bottom, left.
        a->setBorderColorTop(NSColorWithCalibratedRGB(1, 0, 0, 1), NSColorWithCalibratedRGB(1, 1, 0, 1),
                             NSColorWithCalibratedRGB(0, 0, 1, 1), NSColorWithCalibratedRGB(0, 1, 0, 1));
        a->setBorderWidthTop(3, 2, 4, 1);
        Shown s(view, flipped ? "borders-flipped.png" : "borders.png");
        // Rows counted from the top of the window. Unflipped the top border lies at the top; in a
        // flipped view the same rectangle lies at the visual bottom.
        const size_t topRow = flipped ? 28 : 1, bottomRow = flipped ? 1 : 28;
        EXPECT_TRUE(Near(s.at(20, topRow), 255, 0, 0)) << flipped;
        EXPECT_TRUE(Near(s.at(20, bottomRow), 0, 0, 255)) << flipped;
        EXPECT_TRUE(Near(s.at(39, 15), 0, 255, 0));
        EXPECT_TRUE(Near(s.at(0, 15), 255, 255, 0));
        // Drawn top, right, bottom, left: the right border covers the top one's end, the left
        // border both corners on its side.
        EXPECT_TRUE(Near(s.at(39, topRow), 0, 255, 0));
        EXPECT_TRUE(Near(s.at(0, topRow), 255, 255, 0));
        EXPECT_TRUE(Near(s.at(0, bottomRow), 255, 255, 0));
        EXPECT_TRUE(Near(s.at(20, 15), 255, 255, 255));
    }
}

TEST(Appearance, ColourBeforeGradientBeforeImage)
{
    NSRef<NSImage> image = NSMake<NSImage>();
    image->initWithSize(NSMakeSize(10, 10));  // white
    NSRef<NSGradient> green = NSGradient::gradientWithStartingColor(NSColorWithCalibratedRGB(0, 1, 0, 1),
                                                                   NSColorWithCalibratedRGB(0, 1, 0, 1));
    struct Case {
        bool colour, gradient;
        int r, g, b;
    } cases[] = {{true, true, 255, 0, 0}, {false, true, 0, 255, 0}, {false, false, 255, 255, 255}};
    for (const Case& c : cases) {
        NSRef<CVQView> view = NSMake<CVQView>(NSMakeRect(0, 0, 20, 20));
        CVQAppearance* a = view->vqAppearance();
        if (c.colour)
            a->setBackgroundColor(NSColorWithCalibratedRGB(1, 0, 0, 1));
        if (c.gradient)
            a->setBackgroundGradient(green, 30);
        a->setBackgroundImage(image);
        Shown s(view);
        EXPECT_TRUE(Near(s.at(10, 10), c.r, c.g, c.b));
    }
    // A fresh appearance draws nothing; two views never share one.
    NSRef<CVQView> plain = NSMake<CVQView>(NSMakeRect(0, 0, 20, 20));
    EXPECT_NE(plain->vqAppearance(), NSMake<CVQView>(NSMakeRect(0, 0, 5, 5))->vqAppearance());
    Shown s(plain);
    EXPECT_EQ(s.at(10, 10).alpha, 0);
}

TEST(Appearance, OneRedrawInDesaturatedColoursWhenTheWindowResignsMain)
{
    NSRef<CountingView> view = NSMake<CountingView>(NSMakeRect(0, 0, 20, 20));
    view->vqAppearance()->setBackgroundColor(NSColorWithCalibratedRGB(0.8, 0.1, 0.1, 1));
    Shown s(view, "main.png");
    EXPECT_TRUE(view->isInMainWindow());
    EXPECT_TRUE(Near(s.at(5, 5), 204, 26, 26));
    view->draws = 0;
    NSRef<NSWindow> other = NSMake<NSWindow>(NSMakeRect(0, 0, 10, 10), NSTitledWindowMask, NSBackingStoreBuffered, false);
    other->makeMainWindow();
    EXPECT_FALSE(view->isInMainWindow());
    s.window->displayIfNeeded();
    s.window->displayIfNeeded();
    EXPECT_EQ(view->draws, 1);
    CGBitmapContextWritePNG(s.window->backingContext(), (PictureFolder() + "/resigned-main.png").c_str());
    // Grey 0.299·0.8 + 0.587·0.1 + 0.114·0.1, half way to white.
    const int grey = static_cast<int>(std::lround((0.5 * (0.299 * 0.8 + 0.587 * 0.1 + 0.114 * 0.1) + 0.5) * 255));
    EXPECT_TRUE(Near(s.at(5, 5), grey, grey, grey));
    // Without main-window handling the colours never change.
    view->vqAppearance()->setHandleMainWindow(false);
    view->setNeedsDisplay(true);
    s.window->displayIfNeeded();
    EXPECT_TRUE(Near(s.at(5, 5), 204, 26, 26));
}

TEST(Appearance, NoiseIsScreenedFaintlyOverTheBackground)
{
    NSRef<CVQView> view = NSMake<CVQView>(NSMakeRect(0, 0, 150, 130));
    view->vqAppearance()->setBackgroundColor(NSColorWithCalibratedWhite(0, 1));
    view->vqAppearance()->setNoise(0.05);
    Shown s(view, "noise.png");
    int brightest = 0, lit = 0;
    for (size_t y = 0; y < 130; ++y)
        for (size_t x = 0; x < 150; ++x) {
            const CGPixelRGBA p = s.at(x, y);
            brightest = std::max<int>(brightest, p.red);
            lit += p.red > 0;
            EXPECT_EQ(p.red, p.blue);
        }
    EXPECT_LE(brightest, 14);  // 5 % of white at most
    EXPECT_GT(lit, 150 * 130 / 2);
    // The same texture every time: one process-wide image.
    EXPECT_EQ(CVQAppearance::noiseImage(), CVQAppearance::noiseImage());
    EXPECT_EQ(CGImageGetWidth(CVQAppearance::noiseImage()), 124u);
    // Noise 0 draws none; a NaN opacity is refused.
    view->vqAppearance()->setNoise(0);
    s.window->display();
    EXPECT_EQ(s.at(70, 70).red, 0);
    EXPECT_THROW(view->vqAppearance()->setNoise(std::nan("")), NSException);
    EXPECT_THROW(view->vqAppearance()->setBorderWidthTop(-1), NSException);
    EXPECT_THROW(view->vqAppearance()->setBorderWidth(INFINITY), NSException);
}

TEST(Appearance, BorderWidthsOffsetTheViewsConstraintsOnce)
{
    NSRef<CVQView> view = NSMake<CVQView>(NSMakeRect(0, 0, 100, 100));
    NSRef<NSView> child = NSMake<NSView>(NSMakeRect(0, 0, 10, 10));
    view->addSubview(child);
    NSViewSetTranslatesAutoresizingMaskIntoConstraints(child, false);
    NSRef<NSLayoutConstraint> top = NSLayoutConstraint::constraintWithItem(
        child, NSLayoutAttributeTop, NSLayoutRelationEqual, view, NSLayoutAttributeTop, 1, 0);
    view->addConstraint(top);
    EXPECT_DOUBLE_EQ(top->constant(), 0);
    view->vqAppearance()->setBorderWidthTop(1);
    EXPECT_DOUBLE_EQ(top->constant(), 1);
    view->vqAppearance()->setBorderWidthTop(3);
    EXPECT_DOUBLE_EQ(top->constant(), 3);
    view->vqAppearance()->setBorderWidthTop(3);
    EXPECT_DOUBLE_EQ(top->constant(), 3);
    // A constraint added later, leading first, gets the left width at once.
    view->vqAppearance()->setBorderWidthLeft(2);
    NSRef<NSLayoutConstraint> leading = NSLayoutConstraint::constraintWithItem(
        child, NSLayoutAttributeLeading, NSLayoutRelationEqual, view, NSLayoutAttributeLeading, 1, 0);
    view->addConstraint(leading);
    EXPECT_DOUBLE_EQ(leading->constant(), 2);
    NSViewLayoutSubtreeIfNeeded(view);
    EXPECT_DOUBLE_EQ(child->frame().origin.x, 2);
    EXPECT_DOUBLE_EQ(child->frame().origin.y, 100 - 3 - 10);  // unflipped: 3 below the top edge
}

TEST(Appearance, CentredImagesAndCentredDocuments)
{
    struct Case {
        NSSize image;
        NSRect expected;
    } cases[] = {{{50, 20}, {{25, 40}, {50, 20}}}, {{200, 100}, {{0, 25}, {100, 50}}}, {{40, 300}, {{43.333, 0}, {13.333, 100}}}};
    for (const Case& c : cases) {
        NSRef<NSImage> image = NSMake<NSImage>();
        image->initWithSize(c.image);
        CGContextRef ctx = MakeBitmap(100, 100);
        NSRef<NSGraphicsContext> g = NSGraphicsContext::graphicsContextWithGraphicsPort(ctx, false);
        NSGraphicsContext::saveGraphicsState();
        NSGraphicsContext::setCurrentContext(g);
        NSImage_VQUIKit::drawCenteredinRect(image, NSMakeRect(0, 0, 100, 100), NSCompositingOperationSourceOver, 1.0f);
        NSGraphicsContext::restoreGraphicsState();
        // The white picture's extent (rows from the top).
        size_t left = 100, right = 0, topRow = 100, bottomRow = 0;
        for (size_t y = 0; y < 100; ++y)
            for (size_t x = 0; x < 100; ++x)
                if (CGBitmapContextGetPixel(ctx, x, y).alpha > 128) {
                    left = std::min(left, x);
                    right = std::max(right, x + 1);
                    topRow = std::min(topRow, y);
                    bottomRow = std::max(bottomRow, y + 1);
                }
        EXPECT_NEAR(left, c.expected.origin.x, 1);
        EXPECT_NEAR(right - left, c.expected.size.width, 2);
        EXPECT_NEAR(100 - bottomRow, c.expected.origin.y, 1);
        EXPECT_NEAR(bottomRow - topRow, c.expected.size.height, 2);
        CGContextRelease(ctx);
    }

    for (auto [clip, origin, container] : std::vector<std::tuple<NSSize, NSPoint, NSSize>>{
             {{300, 200}, {100, 75}, {300, 200}}, {{90, 40}, {4, 4}, {108, 58}}}) {
        NSRef<CVQCenteringScrollView> scroll = NSMake<CVQCenteringScrollView>(NSRect{NSZeroPoint, clip});
        NSRef<NSView> document = NSMake<NSView>(NSMakeRect(0, 0, 100, 50));
        scroll->setDocumentView(document);
        EXPECT_TRUE(CGPointEqualToPoint(document->frame().origin, origin));
        EXPECT_TRUE(CGSizeEqualToSize(document->superview()->frame().size, container));
    }
}

TEST(SmallViews, PlaceholderTextAndBindingTools)
{
    NSRef<CVQTextView> text = NSMake<CVQTextView>(NSMakeRect(0, 0, 100, 20));
    text->setPlaceHolderString(NSStr("Search"));
    EXPECT_TRUE(text->needShowPlaceHolder());
    Shown s(text);
    s.window->makeFirstResponder(text);
    EXPECT_FALSE(text->needShowPlaceHolder());

    class Model : public NSObject {
    public:
        NSRef<NSObject> valueForKey(const NSString* key) const override
        {
            return key->isEqualToString(NSStr("title")) ? title : NSObject::valueForKey(key);
        }
        void setValueForKey(NSObject* value, const NSString* key) override
        {
            if (key->isEqualToString(NSStr("title")))
                title = NSRef<NSObject>::retain(value);
            else
                NSObject::setValueForKey(value, key);
        }
        NSRef<NSObject> title = NSStr("old");
    };
    class OneWay : public NSValueTransformer {};
    class Field : public NSObject {
    public:
        void setValueForKey(NSObject* value, const NSString*) override { shown = NSRef<NSObject>::retain(value); }
        NSRef<NSObject> shown;
    };
    NSRef<Model> model = NSMake<Model>();
    NSRef<Field> field = NSMake<Field>();
    field->bind(NSStr("value"), model, NSStr("title"), nullptr);
    NSObject_VQUIKit::propagateValue(field, NSStr("new"), NSStr("value"));
    EXPECT_TRUE(static_cast<NSString*>(model->title.get())->isEqualToString(NSStr("new")));
    std::vector<std::string> lines;
    NSLogSetHook([&](const std::string& line) { lines.push_back(line); });
    NSRef<NSDictionary> options = NSDictionary::dictionaryWithObject(NSMake<OneWay>(), NSValueTransformerBindingOption);
    field->bind(NSStr("value"), model, NSStr("title"), options);
    NSObject_VQUIKit::propagateValue(field, NSStr("newer"), NSStr("value"));
    NSLogSetHook(nullptr);
    EXPECT_TRUE(static_cast<NSString*>(model->title.get())->isEqualToString(NSStr("newer")));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("WARNING: binding \"value\" has value transformer, but it doesn't allow reverse "
                            "transformations in -[NSObject(VQUIKit) propagateValue:forBinding:]"),
              std::string::npos);
    // rebind reads the value anew; an unknown binding is left alone.
    model->title = NSStr("direct");
    NSObject_VQUIKit::rebind(field, NSStr("value"));
    EXPECT_TRUE(static_cast<NSString*>(field->shown.get())->isEqualToString(NSStr("direct")));
    NSObject_VQUIKit::rebind(field, NSStr("enabled"));

    // Associations: owned values live with the object, weak ones end with their value.
    static const char key = 0, weakKey = 0;
    {
        NSRef<NSObject> value = NSMake<NSObject>();
        NSObject_VQUIKit::associateValue(model, value, &key);
        NSObject_VQUIKit::weaklyAssociateValue(model, value, &weakKey);
    }
    EXPECT_NE(NSObject_VQUIKit::associatedValueForKey(model, &key), nullptr);
    NSObject_VQUIKit::associateValue(model, nullptr, &key);
    EXPECT_EQ(NSObject_VQUIKit::associatedValueForKey(model, &weakKey), nullptr);
}

TEST(StackPicture, BadgeSitsAtTheTopRightCorner)
{
    NSRef<NSImage> image = NSMake<NSImage>();
    image->initWithSize(NSMakeSize(60, 40));
    NSRef<NSImage> stack = CVQDraggingPlaceholder::createStackImageWithImage(image, 3);
    EXPECT_TRUE(CGSizeEqualToSize(stack->size(), NSMakeSize(80, 60)));
    const NSSize badge = CVQDraggingPlaceholder::badgeSizeForString(NSStr("3"));
    CGContextRef ctx = MakeBitmap(80, 60);
    CGContextDrawImage(ctx, CGRectMake(0, 0, 80, 60), stack->CGImage());
    CGBitmapContextWritePNG(ctx, (PictureFolder() + "/stack.png").c_str());
    // Red inside the badge (near its left end, away from the white text), nothing beyond it at the
    // top right, the white picture in the middle.
    const CGPixelRGBA inBadge = CGBitmapContextGetPixel(ctx, static_cast<size_t>(80 - badge.width + 4),
                                                        static_cast<size_t>(badge.height / 2));
    EXPECT_GT(inBadge.red, 150);
    EXPECT_LT(inBadge.green, 120);
    EXPECT_GT(CGBitmapContextGetPixel(ctx, 40, 30).red, 200);
    EXPECT_EQ(CGBitmapContextGetPixel(ctx, 2, 2).alpha, 0);
    CGContextRelease(ctx);
}
