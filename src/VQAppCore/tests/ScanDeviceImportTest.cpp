// An import from a capture device: the device wrapper, the scan source's name and device kind, and
// the document object's road from the import's start through the application's pages to its end.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Cocoa/NSArray.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSURL.h"
#include "ImageCapture/ICScannerDevice.h"
#include "PObjTesting.h"
#include "PageGenerator.h"
#include "TATesting.h"
#include "VQAppCore/ICAScanSession.h"

namespace {

// The application's document delegate: records the import's start and answers "sourceName" when
// told to.
class CImportingDelegate : public IDocumentDelegate {
public:
    // False until a test flips it. answersSelector reads it again on each query, so a test can
    // change the answer between two sessions.
    bool answersSourceName = false;
    std::vector<std::string> heard;
    // Runs later from the main run loop, not inside the notification. When it is left empty, the
    // notification is still recorded in heard and nothing else happens.
    std::function<void()> onStart;

    // The start notification is claimed in each case, while sourceName depends on the flag.
    // Selectors not named here keep the base class's answer.
    bool answersSelector(SEL selector) const override
    {
        if (sel_isEqual(selector, "document:willStartImportOperationFromDevice:"))
            return true;
        if (sel_isEqual(selector, "sourceName"))
            return answersSourceName;
        return IDocumentDelegate::answersSelector(selector);
    }
    void documentWillStartImportOperationFromDevice(VQDocument*, ICDevice* device) override
    {
        heard.push_back("will start " + (device ? device->name()->utf8() : std::string("nil")));
        // Posting the block lets the notification return first, so the files are not handed over
        // from within the call that begins the import. The block needs a test that runs the loop
        // afterwards.
        if (onStart)
            NSRunLoop::mainRunLoop()->performBlock(onStart);
    }
};

class ScanDeviceImport : public TATesting::CTATest {
protected:
    void SetUp() override
    {
        TATesting::CTATest::SetUp();
        delegate = NSMake<CImportingDelegate>();
    }
    void TearDown() override
    {
        // The device a test set is cleared before the base class tears down what it has set up.
        frame.SetCurrentDevice(nullptr);
        TATesting::CTATest::TearDown();
    }
    void UseDevice(ICDevice* device)
    {
        // The NSRef holding the wrapper is a temporary that ends with this statement, so nothing
        // in this fixture keeps the wrapper. Null clears the current device instead of wrapping a
        // null one.
        frame.SetCurrentDevice(device ? ICADeviceWrapper::ICADeviceWrapperWithDevice(device).get() : nullptr);
    }
    std::string Scanned(const std::string& name, unsigned seed)
    {
        // A failed write marks the test as failed but does not stop it, and the path is returned
        // either way. Different seeds are passed for pages of the same test.
        EXPECT_TRUE(TATesting::WriteScannedPage(Path(name), seed));
        return Path(name);
    }

    NSRef<CImportingDelegate> delegate;
};

NSRef<ICDevice> Scanner(const char* name)
{
    return ICScannerDevice::scannerWithSaneDevice(NSStr(name), nullptr, nullptr);
}

TEST_F(ScanDeviceImport, TheDeviceKindFollowsTheCurrentDevice)
{
    CreateDocument(0);
    recording->setDelegate(delegate);
    PObj::CPtr<CICAScanSession> session(new CICAScanSession(nullptr));
    ScanManager::ICAScanSourceImpl* source = session->GetScanSourceObject();
    struct Case {
        NSRef<ICDevice> device;
        int kind;
    };
    // The first two rows are both made by Scanner and differ only in the name, yet 1 and 2 are
    // expected. The class of the device alone therefore does not settle the kind.
    const Case cases[] = {{Scanner("test:0"), 1},
                          {Scanner("Ann's iPhone"), 2},
                          {ICCameraDevice::cameraWithName(NSStr("Camera")), 2},
                          {nullptr, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device ? c.device->name()->utf8() : "none");
        // The session and its source stay the same through all rows, so the kind has to be worked
        // out when asked. The last row shows it falling back to 0 once the device is gone.
        UseDevice(c.device);
        EXPECT_EQ(c.kind, source->GetDeviceType());
        EXPECT_EQ(c.kind, source->GetCapabilities()->GetDeviceType());
    }
    // Two calls give the same capabilities object, so callers may compare or keep the pointer.
    EXPECT_EQ(source->GetCapabilities().Ptr(), source->GetCapabilities().Ptr());
}

TEST_F(ScanDeviceImport, TheSourceNamesTheDeviceOnlyWhenTheDelegateAnswersSourceName)
{
    CreateDocument(0);
    recording->setDelegate(delegate);
    NSRef<ICDevice> device = Scanner("test:1");
    UseDevice(device);
    {
        // The block ends this session before the flag changes, so the name below comes from a
        // session created after the delegate began to answer.
        PObj::CPtr<CICAScanSession> session(new CICAScanSession(nullptr));
        EXPECT_EQ(L"No name device", PObjTesting::W(session->GetScanSource()));
    }
    delegate->answersSourceName = true;
    PObj::CPtr<CICAScanSession> session(new CICAScanSession(nullptr));
    EXPECT_EQ(L"test:1", PObjTesting::W(session->GetScanSource()));
    UseDevice(nullptr);
    // Without a device the name is empty, not the placeholder, although the delegate still answers
    // sourceName.
    EXPECT_EQ(L"", PObjTesting::W(session->GetScanSource()));
}

TEST_F(ScanDeviceImport, WhatTheSourceCannotDoIsAnInternalErrorWithAnEmptyAnswer)
{
    PObj::CPtr<CICAScanSession> session(new CICAScanSession(nullptr));
    ScanManager::ICAScanSourceImpl* source = session->GetScanSourceObject();
    PObj::CPtr<ScanManager::ISourceCapabilities> capabilities = source->GetCapabilities();
    // The text and the array start with contents of their own, so an output left alone can be told
    // from one that was cleared.
    PObj::CUnicodeString text = L"kept";
    PObj::CArray<int> resolutions;
    resolutions.Add(7);
    // An expectation inside a lambda is evaluated only if the call returns a value, so it adds to
    // the check for the internal error and does not replace it.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"GetApiType", [&] { EXPECT_EQ(-1, source->GetApiType()); }},
        {"GetStatus", [&] { EXPECT_EQ(-1, source->GetStatus()); }},
        {"Scan", [&] { source->Scan(nullptr, L"", nullptr, nullptr); }},
        {"ShowNativeScanDialog", [&] { source->ShowNativeScanDialog(L"", nullptr); }},
        {"CancelScan", [&] { source->CancelScan(); }},
        {"DetachCallback", [&] { source->DetachCallback(); }},
        {"GetSourceInfo", [&] { EXPECT_FALSE(source->GetSourceInfo()); }},
        {"GetDefaultSettings", [&] { EXPECT_FALSE(source->GetDefaultSettings()); }},
        {"GetLastError", [&] { EXPECT_EQ(0, source->GetLastError(text)); }},
        {"GetResolutions", [&] { capabilities->GetResolutions(resolutions); }},
        {"HasAdf", [&] { EXPECT_FALSE(capabilities->HasAdf()); }},
        {"HasFlatbed", [&] { EXPECT_FALSE(capabilities->HasFlatbed()); }},
        {"IsUIOnlySupported", [&] { EXPECT_FALSE(capabilities->IsUIOnlySupported()); }},
        {"GetMaxPaperSize", [&] { EXPECT_EQ(0, capabilities->GetMaxPaperSize().cx); }},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(PObjTesting::RaisesInternalError(c.second)) << c.first;
    EXPECT_EQ(L"kept", PObjTesting::W(text));
    ASSERT_EQ(1, resolutions.Size());
    EXPECT_EQ(7, resolutions[0]);
}

TEST_F(ScanDeviceImport, TheDeviceWrapperAnswersNameAndKindAlsoByName)
{
    NSRef<ICDevice> nameless = Scanner("");
    NSRef<ICADeviceWrapper> wrapper = ICADeviceWrapper::ICADeviceWrapperWithDevice(nameless);
    // The wrapper hands on an empty name as it is and puts no placeholder in its place.
    EXPECT_EQ("", wrapper->sourceName()->utf8());
    EXPECT_FALSE(wrapper->isCamera());
    EXPECT_EQ(nameless.get(), wrapper->device());
    NSRef<ICDevice> camera = ICCameraDevice::cameraWithName(NSStr("Camera"));
    NSRef<ICADeviceWrapper> cameraWrapper = ICADeviceWrapper::ICADeviceWrapperWithDevice(camera);
    EXPECT_TRUE(cameraWrapper->isCamera());
    // performSelector returns a plain NSObject, hence the cast before the text can be read.
    NSRef<NSObject> name = cameraWrapper->performSelector("sourceName");
    EXPECT_EQ("Camera", dynamic_cast<NSString*>(name.get())->utf8());
}

// The application starts the import with its device, hands over the pages it acquired when the
// document tells it the import starts, and ends the import: the pages join the document.
TEST_F(ScanDeviceImport, AnImportFromADeviceAddsThePagesTheApplicationHandsOver)
{
    CreateDocument(0);
    recording->setDelegate(delegate);
    const std::string first = Scanned("scan1.png", 11), second = Scanned("scan2.png", 12);
    // The lambda holds first and second by reference. That works because the loop that runs it is
    // driven from within this test, while both are alive.
    delegate->onStart = [&] {
        NSRef<NSArray> urls = NSArray::arrayWithObjects({NSURL::fileURLWithPath(NSStr(first)).get(),
                                                          NSURL::fileURLWithPath(NSStr(second)).get()});
        recording->importFiles(urls, nullptr);
        // Ending comes after the files are handed over, since the pages have to arrive while the
        // import is still open.
        recording->endLongImportOperation();
    };
    NSRef<ICDevice> device = Scanner("test:0");
    recording->beginLongImportOperationFromDevice(device);
    // This first run gives the posted onStart block its turn. Without it the loop below could find
    // no scenario running yet and stop at once.
    RunForSeconds(1.0);
    // Waits at most 300 further rounds of one second each, so a scenario that hangs fails the next
    // expectation instead of blocking the test run.
    for (int i = 0; i < 300 && document->IsScenarioExecute(); i++)
        RunForSeconds(1.0);
    EXPECT_FALSE(document->IsScenarioExecute());
    EXPECT_EQ((std::vector<std::string>{"will start test:0"}), delegate->heard);
    EXPECT_EQ(2, document->GetPagesCount());
    EXPECT_FALSE(recording->isScanning());
    EXPECT_EQ(nullptr, CICAScanSession::GetCurrentICAScanSession());
    // The test passed a bare device and never called UseDevice, so the wrapper found here was set
    // by the import itself, and it stays after the end.
    ICADeviceWrapper* wrapper = dynamic_cast<ICADeviceWrapper*>(frame.CurrentDevice());
    ASSERT_NE(nullptr, wrapper);
    EXPECT_EQ(device.get(), wrapper->device());
    // Files after the import are the user's own: no session takes them.
    recording->importScanImages(NSArray::arrayWithObjects({NSURL::fileURLWithPath(NSStr(first)).get()}));
    EXPECT_EQ(2, document->GetPagesCount());
}

}  // namespace
