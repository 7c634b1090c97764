// The camera pane on a scripted camera, alone and inside the capture window: the placeholder and
// the list, the ready-for-import rule, a download run reported to the window, the zoom mappings and
// the item identities.
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "CaptureViewTesting.h"
#include "Cocoa/NSAlert.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSUserDefaults.h"
#include "FakeCamera.h"
#include "PelmCapture/CameraViewController.h"
#include "PelmCapture/DeviceOptions.h"
#include "PelmCapture/ImageTransformer.h"
#include "PelmCapture/SourceWindowController.h"

namespace {

// A JPEG picture of one colour, as a camera's preview.
NSRef<NSData> JpegOf(unsigned width, unsigned height)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(width * 3, 200);
    while (info.next_scanline < height) {
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    NSRef<NSData> data = NSData::dataWithBytes(out, size);
    free(out);
    return data;
}

}  // namespace

namespace fs = std::filesystem;

class PaneListener : public CDeviceViewControllerDelegate {
public:
    std::vector<std::string> events;
    void deviceViewControllerDidCloseDevice(CDeviceViewController*) override { events.push_back("closed"); }
    void deviceViewControllerDidBecomeBusy(CDeviceViewController*) override { events.push_back("busy"); }
    void deviceViewControllerDidResignBusy(CDeviceViewController*) override { events.push_back("not busy"); }
    void deviceViewControllerDidBecomeReadyForImport(CDeviceViewController*) override { events.push_back("ready for import"); }
    void deviceViewControllerDidResignReadyForImport(CDeviceViewController*) override { events.push_back("not ready for import"); }
    void deviceViewControllerWillBeginReceiveFiles(CDeviceViewController*) override { events.push_back("will receive"); }
    void deviceViewControllerDidReceiveFile(CDeviceViewController*, NSURL* url) override
    {
        events.push_back("file " + fs::path(url->path()->utf8()).filename().string());
    }
    void deviceViewControllerDidEndReceiveFiles(CDeviceViewController*) override { events.push_back("end"); }
    bool answersSelector(SEL) const override { return true; }
};

class CameraFileCollector : public CSourceWindowControllerDelegate {
public:
    std::vector<std::string> files;
    bool answersSelector(SEL s) const override { return sel_isEqual(s, "sourceWindowController:didReceiveFile:"); }
    void sourceWindowControllerDidReceiveFile(CSourceWindowController*, NSURL* url) override { files.push_back(url->path()->utf8()); }
};

class CameraPane : public SaneSuite {
protected:
    void SetUp() override
    {
        SaneSuite::SetUp();
        camera = FakeCamera::make("Camera A");
        for (const char* name : {"IMG_1.JPG", "IMG_2.JPG", "IMG_3.JPG"})
            camera->add(name);
        pane = NSMake<CCameraViewController>();
        listener = NSMake<PaneListener>();
        pane->view();
        pane->setDelegate(listener);
        pane->deviceController()->setDownloadsURL(NSURL::fileURLWithPath(NSStr(Downloads().string()), true));
    }
    NSIndexSet* Indexes(std::initializer_list<NSUInteger> list)
    {
        NSRef<NSMutableIndexSet> set = NSMutableIndexSet::indexSet();
        for (NSUInteger i : list)
            set->addIndex(i);
        kept = set;
        return kept.get();
    }
    // The capture window on the downloads folder, showing the device.
    NSRef<CSourceWindowController> ShowWindow(CSourceWindowControllerDelegate* collector, ICDevice* device)
    {
        NSRef<CSourceWindowController> window = NSMake<CSourceWindowController>();
        window->setDelegate(collector);
        window->setDownloadsURL(NSURL::fileURLWithPath(NSStr(Downloads().string()), true));
        window->showWindow(nullptr);
        window->setDevice(device);
        return window;
    }
    bool Shows(NSView* v) const { return v->superview() == pane->view(); }
    // The defaults as the library registers them when it loads (the fixture's reset dropped them),
    // and a pane made afterwards, open on the camera; its table.
    NSTableView* OpenPaneOfTheRegisteredDefaults()
    {
        CPreferences::registerDefaultValues();
        pane = NSMake<CCameraViewController>();
        pane->view();
        pane->setDelegate(listener);
        pane->setDevice(camera);
        pane->openDevice();
        return pane->imagesTableView();
    }
    NSRef<FakeCamera> camera;
    NSRef<CCameraViewController> pane;
    NSRef<PaneListener> listener;
    NSRef<NSIndexSet> kept;
};

TEST_F(CameraPane, PlaceholderListAndTheReadyForImportRule)
{
    // Before the camera is open: no pictures, the placeholder with "No Photos".
    EXPECT_TRUE(Shows(pane->placeholderView()));
    EXPECT_EQ("No Photos", pane->placeholderView()->text()->utf8());
    EXPECT_FALSE(pane->imagesListView()->enabled());

    pane->setDevice(camera);
    pane->openDevice();
    EXPECT_EQ(3u, pane->images().size());
    EXPECT_TRUE(Shows(pane->contentView()));
    EXPECT_FALSE(pane->placeholderView()->superview());
    EXPECT_TRUE(pane->imagesListView()->enabled());
    // The array controller chose the first picture by itself while the list was filled; ready, the
    // pane clears that choice and waits for the user's own.
    EXPECT_EQ((std::vector<std::string>{"busy", "ready for import", "not busy", "not ready for import"}), listener->events);
    EXPECT_EQ(0u, pane->imagesArrayController()->selectionIndexes()->count());
    EXPECT_EQ(0u, pane->imagesListView()->selectionIndexes()->count());

    listener->events.clear();
    pane->setSelectionIndexes(Indexes({0}));
    pane->setSelectionIndexes(Indexes({0, 2}));
    pane->setSelectionIndexes(Indexes({}));
    EXPECT_EQ((std::vector<std::string>{"ready for import", "not ready for import"}), listener->events);

    // The last picture removed brings the placeholder back in the list's frame.
    const NSRect frame = pane->contentView()->frame();
    auto* session = pane->cameraController();
    session->cameraDeviceDidRemoveItems(camera, session->cameraImages());
    EXPECT_TRUE(Shows(pane->placeholderView()));
    EXPECT_TRUE(NSEqualRects(frame, pane->placeholderView()->frame()));
    session->cameraDeviceDidAddItems(camera, {camera->add("NEW.JPG")});
    EXPECT_TRUE(Shows(pane->contentView()));
}

// The pictures as a list or as a table, by the view mode of the user defaults; the zoom of the
// defaults sizes the list's cells and the table's rows; a choice in either is the array controller's.
TEST_F(CameraPane, TheListTheTableTheZoomAndTheViewModeOfTheDefaults)
{
    NSTableView* table = OpenPaneOfTheRegisteredDefaults();
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    ASSERT_TRUE(table);
    ASSERT_TRUE(pane->zoomSlider());
    ASSERT_TRUE(pane->viewModePopUp());
    EXPECT_EQ(3, table->numberOfRows());
    auto listShown = [&] { return !pane->imagesListView()->enclosingScrollView()->isHidden(); };
    auto tableShown = [&] { return !table->enclosingScrollView()->isHidden(); };
    struct Case {
        const char* name;
        std::function<void()> change;
        double zoom, cell, row;
        bool list;
    };
    const Case cases[] = {
        {"the registered defaults", [] {}, 0.5, 88, 62.22, true},
        {"a zoom stored elsewhere", [&] { defaults->setDouble(1.0, ImportViewZoomKey); }, 1.0, 160, 100, true},
        {"the slider moved", [&] { pane->zoomSlider()->setDoubleValue(0.1); pane->zoomSlider()->performClick(nullptr); }, 0.1, 32, 32, true},
        {"the table chosen in the pop-up", [&] { pane->viewModePopUp()->chooseItemAtIndex(pane->viewModePopUp()->indexOfItemWithTag(0)); },
         0.1, 32, 32, false},
        {"the list stored elsewhere", [&] { defaults->setInteger(1, ImportViewModeKey); }, 0.1, 32, 32, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_NEAR(c.zoom, defaults->floatForKey(ImportViewZoomKey), 1e-6);
        EXPECT_NEAR(c.zoom, pane->zoomSlider()->doubleValue(), 1e-6);
        EXPECT_EQ(c.cell, pane->imagesListView()->cellSize().width);
        EXPECT_NEAR(c.row, table->rowHeight(), 0.01);
        EXPECT_NEAR(c.row, table->rectOfRow(2).size.height, 0.01);
        EXPECT_EQ(c.list, listShown());
        EXPECT_EQ(!c.list, tableShown());
        EXPECT_EQ(c.list ? 1 : 0, pane->viewModePopUp()->selectedTag());
        EXPECT_EQ(c.list ? 1 : 0, defaults->integerForKey(ImportViewModeKey));
    }
    // A choice in the table is the pane's, and a choice made elsewhere shows in the table.
    listener->events.clear();
    table->selectRowIndexes(Indexes({1, 2}), false);
    EXPECT_TRUE(pane->imagesArrayController()->selectionIndexes()->isEqualToIndexSet(Indexes({1, 2})));
    ASSERT_EQ(2u, pane->selectedObjects().size());
    EXPECT_EQ("IMG_2.JPG", pane->selectedObjects()[0]->name()->utf8());
    EXPECT_EQ((std::vector<std::string>{"ready for import"}), listener->events);
    pane->setSelectionIndexes(Indexes({0}));
    EXPECT_TRUE(table->selectedRowIndexes()->isEqualToIndexSet(Indexes({0})));
    // Disabled while a run is under way, like the list.
    pane->cameraWillBeginDownloadImages(nullptr);
    EXPECT_FALSE(table->isEnabled());
    pane->cameraDidEndDownloadImagesCanceled(nullptr, false);
    EXPECT_TRUE(table->isEnabled());
}

// A pane that goes away tells its delegate nothing more, whatever its table's last choice was: the
// delegate may be gone first.
TEST_F(CameraPane, APaneGoingAwayTellsItsDelegateNothing)
{
    NSTableView* table = OpenPaneOfTheRegisteredDefaults();
    ASSERT_TRUE(table);
    table->selectRowIndexes(Indexes({1}), false);
    pane->cameraWillBeginDownloadImages(nullptr);
    pane->cameraDidEndDownloadImagesCanceled(nullptr, false);
    listener->events.clear();
    pane = nullptr;
    EXPECT_EQ(std::vector<std::string>(), listener->events);
}

TEST_F(CameraPane, ARunShowsItsProgressAndReportsEachFileAndOneError)
{
    pane->setDevice(camera);
    pane->openDevice();
    std::ofstream(Downloads() / "IMG_1.JPG") << "kept";
    pane->setSelectionIndexes(Indexes({0, 1, 2}));
    listener->events.clear();
    NSAlertResponder::setEchoToStderr(false);
    NSAlertResponder::reset();
    pane->startImportImages(nullptr);
    EXPECT_FALSE(pane->imagesListView()->enabled());
    camera->finish();
    camera->finish(-9930);
    camera->finish();
    EXPECT_EQ((std::vector<std::string>{"busy", "will receive", "file IMG_1 2.JPG", "file IMG_3.JPG", "end", "not busy"}),
              listener->events);
    // The failed file is shown to the user once, in an alert.
    ASSERT_EQ(1u, NSAlertResponder::questions().size());
    EXPECT_FALSE(NSAlertResponder::questions()[0].messageText.empty());
    NSAlertResponder::reset();
    EXPECT_TRUE(pane->imagesListView()->enabled());
    EXPECT_EQ("kept", [] {
        std::ifstream in(Downloads() / "IMG_1.JPG");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }());
    EXPECT_ANY_THROW(pane->importImages(nullptr, nullptr));  // the images must be given
}

TEST(CameraPaneParts, ZoomCellsAndItemIdentities)
{
    NSRef<CImageBrowserView> browser = NSMake<CImageBrowserView>(NSMakeRect(0, 0, 300, 300));
    const std::pair<float, int> zooms[] = {{0.1f, 32}, {0.5f, 88}, {1.0f, 160}};
    for (const auto& [zoom, edge] : zooms) {
        browser->setZoomValue(zoom);
        EXPECT_EQ(edge, static_cast<int>(browser->cellSize().width)) << zoom;
        EXPECT_EQ(edge, static_cast<int>(browser->cellSize().height)) << zoom;
    }
    EXPECT_EQ(nullptr, browser->hitTest(NSMakePoint(10, 10)));  // disabled: takes no clicks
    NSValueTransformer* rows = NSValueTransformer::valueTransformerForName(NSStr("ZoomValueToTableViewRowHeightTransformer"));
    ASSERT_NE(nullptr, rows);
    const std::pair<float, float> heights[] = {{0.1f, 32.0f}, {0.5f, 62.2222f}, {1.0f, 100.0f}};
    for (const auto& [zoom, height] : heights)
        EXPECT_NEAR(height, dynamic_cast<NSNumber*>(rows->transformedValue(NSNumber::numberWithFloat(zoom)).get())->floatValue(), 1e-4)
            << zoom;

    NSRef<FakeCamera> a = FakeCamera::make("Camera A"), b = FakeCamera::make("Camera B");
    NSRef<CCameraImageItem> first = CCameraImageItem::itemWithFile(a->add("IMG_1.JPG"));
    NSRef<CCameraImageItem> second = CCameraImageItem::itemWithFile(b->add("IMG_1.JPG"));
    EXPECT_EQ(a->UUIDString()->utf8() + "IMG_1.JPG", first->imageUID()->utf8());
    EXPECT_NE(first->imageUID()->utf8(), second->imageUID()->utf8());
    EXPECT_EQ(nullptr, first->imageRepresentation());  // no preview on the camera

    // The camera's JPEG previews are shown, shrunk to about 320 pixels; a damaged one shows nothing.
    NSRef<ICCameraFile> shot = a->add("IMG_2.JPG");
    shot->setThumbnail(JpegOf(1280, 960));
    NSRef<CCameraImageItem> shown = CCameraImageItem::itemWithFile(shot);  // owns its preview
    CGImageRef preview = shown->imageRepresentation();
    ASSERT_NE(nullptr, preview);
    EXPECT_EQ(320u, CGImageGetWidth(preview));
    EXPECT_EQ(240u, CGImageGetHeight(preview));
    NSRef<ICCameraFile> damaged = a->add("IMG_3.JPG");
    NSRef<NSData> whole = JpegOf(64, 64);
    damaged->setThumbnail(NSData::dataWithBytes(whole->bytes(), whole->length() / 3));
    EXPECT_EQ(nullptr, CCameraImageItem::itemWithFile(damaged)->imageRepresentation());
}

// The colour filters of device pictures: each row a filter and what a red, a light grey and a dark
// grey pixel become.
TEST(CameraPaneParts, ColourFiltersOfDevicePictures)
{
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGContextRef source = CGBitmapContextCreate(nullptr, 3, 1, 8, 0, rgb, kCGImageAlphaNoneSkipFirst);
    const double colours[3][3] = {{1, 0, 0}, {200 / 255.0, 200 / 255.0, 200 / 255.0}, {60 / 255.0, 60 / 255.0, 60 / 255.0}};
    for (int x = 0; x < 3; ++x) {
        CGContextSetRGBFillColor(source, colours[x][0], colours[x][1], colours[x][2], 1);
        CGContextFillRect(source, CGRectMake(x, 0, 1, 1));
    }
    CGImageRef picture = CGBitmapContextCreateImage(source);
    NSRef<NSImage> holder = NSMake<NSImage>();
    holder->initWithCGImage(picture, NSZeroSize);
    struct Row {
        int filter;
        std::vector<int> red, grey;  // red channel of each pixel, and whether the pixels are grey
    };
    const Row rows[] = {
        {0, {255, 200, 60}, {0, 1, 1}},
        {1, {76, 200, 60}, {1, 1, 1}},
        {2, {0, 255, 0}, {1, 1, 1}},
    };
    auto* registered = dynamic_cast<CCGImageToNSImageTransformer*>(NSValueTransformer::valueTransformerForName(NSStr("CGImageToNSImage")));
    ASSERT_NE(nullptr, registered);
    EXPECT_EQ(0, registered->colorFilter());
    NSRef<CCGImageToNSImageTransformer> transformer = NSMake<CCGImageToNSImageTransformer>();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.filter);
        transformer->setColorFilter(row.filter);
        NSRef<NSImage> out = NSRef<NSImage>::retain(dynamic_cast<NSImage*>(transformer->transformedValue(holder).get()));
        ASSERT_TRUE(out);
        EXPECT_EQ(3, out->size().width);
        EXPECT_EQ(1, out->size().height);
        CGContextRef view = CGBitmapContextCreate(nullptr, 3, 1, 8, 0, rgb, kCGImageAlphaNoneSkipFirst);
        CGContextDrawImage(view, CGRectMake(0, 0, 3, 1), out->CGImage());
        for (int x = 0; x < 3; ++x) {
            const CGPixelRGBA p = CGBitmapContextGetPixel(view, x, 0);
            EXPECT_NEAR(row.red[x], p.red, 1) << x;
            EXPECT_EQ(row.grey[x] == 1, p.red == p.green && p.green == p.blue) << x;
        }
        CGContextRelease(view);
    }
    transformer->setColorFilter(3);
    EXPECT_FALSE(transformer->transformedValue(holder));
    transformer->setColorFilter(1);
    EXPECT_FALSE(transformer->transformedValue(nullptr));
    CGImageRelease(picture);
    CGContextRelease(source);
    CGColorSpaceRelease(rgb);
}

// The capture window with a camera: its pane opens (no "Unknown device"), two pictures chosen and
// imported reach the window's delegate as two files.
TEST_F(CameraPane, TheCaptureWindowImportsTwoChosenPictures)
{
    NSRef<CameraFileCollector> collector = NSMake<CameraFileCollector>();
    NSRef<CSourceWindowController> window = ShowWindow(collector, camera);
    auto* cameraPane = dynamic_cast<CCameraViewController*>(window->currentDeviceViewController());
    ASSERT_NE(nullptr, cameraPane);
    EXPECT_EQ(MSG_IMPORT_START->utf8(), window->importButton->title()->utf8());
    // The user's clicks: the first picture, then the third with Command.
    CImageBrowserView* browser = cameraPane->imagesListView();
    auto click = [&](NSUInteger index, NSUInteger modifiers) {
        const NSRect cell = browser->itemFrameAtIndex(index);
        const NSPoint at = browser->convertPointToView(NSMakePoint(cell.origin.x + cell.size.width / 2, cell.origin.y + cell.size.height / 2), nullptr);
        browser->mouseDown(NSEvent::mouseEventWithType(NSLeftMouseDown, at, modifiers, 0, browser->window()->windowNumber(), nullptr, 0, 1, 1));
    };
    EXPECT_FALSE(cameraPane->readyForImport());
    click(0, 0);
    click(2, NSCommandKeyMask);
    EXPECT_TRUE(cameraPane->readyForImport());
    ASSERT_EQ(2u, cameraPane->selectedObjects().size());
    window->importButton->performClick(nullptr);
    EXPECT_EQ(MSG_IMPORT_STOP->utf8(), window->importButton->title()->utf8());
    camera->finish();
    camera->finish();
    EXPECT_EQ((std::vector<std::string>{(Downloads() / "IMG_1.JPG").string(), (Downloads() / "IMG_3.JPG").string()}),
              collector->files);
    EXPECT_EQ(MSG_IMPORT_START->utf8(), window->importButton->title()->utf8());
    EXPECT_TRUE(window->importButton->isEnabled());
    window->closeWithReturnCode(0);
    RunRealUntil([] { return false; }, 0.2);
}

// The same road on a real libgphoto2 camera: its folder driver over a card folder.
TEST_F(CameraPane, TheCaptureWindowImportsFromALibgphoto2Camera)
{
    const fs::path card = Downloads().parent_path() / "card";
    fs::create_directories(card / "DCIM");
    for (const char* name : {"A.jpg", "B.jpg", "C.png"})
        std::ofstream(card / "DCIM" / name) << "picture " << name;
    std::ofstream(card / "DCIM" / "notes.txt") << "not a picture";
    NSRef<ICCameraDevice> folderCamera = ICCameraDevice::cameraWithModel("Directory Browse", "disk:" + card.string());
    NSRef<CameraFileCollector> collector = NSMake<CameraFileCollector>();
    ICCameraDevice::setContentsWatchInterval(0.2);
    NSRef<CSourceWindowController> window = ShowWindow(collector, folderCamera);
    auto* cameraPane = dynamic_cast<CCameraViewController*>(window->currentDeviceViewController());
    ASSERT_NE(nullptr, cameraPane);
    ASSERT_TRUE(RunRealUntil([&] { return cameraPane->images().size() == 3; }));
    // A picture put on the card while the window shows it joins the list and the browser.
    std::ofstream(card / "DCIM" / "D.jpg") << "picture D.jpg";
    ASSERT_TRUE(RunRealUntil([&] { return cameraPane->images().size() == 4; }, 10));
    EXPECT_EQ(4u, cameraPane->imagesListView()->numberOfItems());
    ICCameraDevice::setContentsWatchInterval(2.0);
    cameraPane->setSelectionIndexes(Indexes({0, 1}));
    const std::string first = cameraPane->images()[0]->file()->name()->utf8();
    const std::string second = cameraPane->images()[1]->file()->name()->utf8();
    window->importButton->performClick(nullptr);
    ASSERT_TRUE(RunRealUntil([&] { return window->importButton->isEnabled() && collector->files.size() == 2; }));
    EXPECT_EQ((std::vector<std::string>{(Downloads() / first).string(), (Downloads() / second).string()}), collector->files);
    std::ifstream in(Downloads() / first);
    EXPECT_EQ("picture " + first, std::string(std::istreambuf_iterator<char>(in), {}));
    window->closeWithReturnCode(0);
    RunRealUntil([] { return false; }, 0.3);
    fs::remove_all(card);
}

// The text cell draws its line in the middle of its frame's height, where the plain text cell
// draws it at the top; a frame lower than the line cuts it off at the frame.
TEST(CameraPaneParts, TheTextCellCentresItsLineVertically)
{
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    // The rows (from the top) that hold ink in a frame of the height drawn at the top of a white
    // picture 200 high; the middle of the ink and its extent.
    auto inkOf = [&](NSTextFieldCell* cell, double height, int& first, int& last) {
        CGContextRef port = CGBitmapContextCreate(nullptr, 300, 200, 8, 0, rgb, kCGImageAlphaNoneSkipFirst);
        CGContextSetRGBFillColor(port, 1, 1, 1, 1);
        CGContextFillRect(port, CGRectMake(0, 0, 300, 200));
        // A flipped view's context, as the table's rows have: y runs down from the top.
        CGContextTranslateCTM(port, 0, 200);
        CGContextScaleCTM(port, 1, -1);
        {
            NSRef<NSGraphicsContext> g = NSGraphicsContext::graphicsContextWithGraphicsPort(port, true);
            NSGraphicsContext::setCurrentContext(g);
            cell->drawWithFrame(NSMakeRect(10, 0, 280, height), nullptr);
            NSGraphicsContext::setCurrentContext(nullptr);
        }
        CGContextFlush(port);
        first = -1, last = -1;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                if (CGBitmapContextGetPixel(port, x, y).red < 128) {
                    if (first < 0)
                        first = y;
                    last = y;
                    break;
                }
        CGContextRelease(port);
    };
    NSRef<CTextFieldCell> centred = NSMake<CTextFieldCell>();
    NSRef<NSTextFieldCell> plain = NSMake<NSTextFieldCell>();
    for (NSTextFieldCell* cell : {static_cast<NSTextFieldCell*>(centred.get()), plain.get()})
        cell->setStringValue(NSStr("IMG_0042.JPG"));
    int first = 0, last = 0;
    inkOf(plain, 100, first, last);
    ASSERT_GE(first, 0) << "no text drawn";
    const int line = last - first;
    EXPECT_LT(first, 10) << "the plain cell draws at the top";
    for (const double height : {40.0, 100.0, 180.0}) {
        SCOPED_TRACE(height);
        inkOf(centred, height, first, last);
        ASSERT_GE(first, 0) << "no text drawn";
        EXPECT_NEAR((first + last) / 2.0, height / 2, 4);
        EXPECT_EQ(last - first, line) << "the whole line, no more";
    }
    // Lower than its line the frame shows part of it only, and nothing outside.
    inkOf(centred, 8, first, last);
    EXPECT_LT(last, 8);
    CGColorSpaceRelease(rgb);
}
