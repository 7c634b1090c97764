// The scanning session of a device import: one current session, its identity and settings, and
// the engine's scan over it taking the files the document object hands on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "EngineTesting.h"
#include "PObjTesting.h"
#include "PageGenerator.h"
#include "SettingsTesting.h"
#include "TATesting.h"
#include "VQAppCore/ICAScanSession.h"

namespace {

// Each test makes sessions over one in-memory batch. The current session and the long import are
// reached through static members of CICAScanSession and do not belong to one session object, so
// what a test leaves behind would reach the next one. TearDown ends the import first and lets the
// batch go after it.
class TAScanSession : public SettingsTesting::CSettingsTest {
protected:
    void SetUp() override
    {
        SettingsTesting::CSettingsTest::SetUp();
        batch = EngineTesting::CreateMemoryBatch();
    }
    void TearDown() override
    {
        // This also runs after tests that began no import or have already ended it, so ending must
        // be harmless when nothing is under way.
        CICAScanSession::EndLongImportOperation();
        batch = PObj::CPtr<IBatch>();
        SettingsTesting::CSettingsTest::TearDown();
    }
    std::string Scanned(const std::string& name, unsigned seed)
    {
        const std::string path = folder + "/" + name;
        EXPECT_TRUE(TATesting::WriteScannedPage(path, seed));
        return path;
    }

    PObj::CPtr<IBatch> batch;
};

TEST_F(TAScanSession, OneCurrentSessionAtATimeEachWithItsOwnId)
{
    EXPECT_EQ(nullptr, CICAScanSession::GetCurrentICAScanSession());
    std::wstring firstId;
    {
        // The inner block holds the only owning pointer. Leaving it destroys the session, and that
        // clears the current one; GetCurrentICAScanSession does not keep a session alive.
        PObj::CPtr<CICAScanSession> session(new CICAScanSession(batch.Ptr()));
        EXPECT_EQ(session.Ptr(), CICAScanSession::GetCurrentICAScanSession());
        firstId = PObjTesting::W(session->GetSessionId());
        EXPECT_EQ(38u, firstId.size());
        EXPECT_EQ(L"No name device", PObjTesting::W(session->GetScanSource()));
        EXPECT_FALSE(session->GetScanSettings());
        EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { session->SetScanSettings(nullptr); }));
        EXPECT_FALSE(session->GetScanSettings());
        // A second session while one is current.
        EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { PObj::CPtr<CICAScanSession> second(new CICAScanSession(batch.Ptr())); }));
        // The constructor that failed must neither replace nor clear the current session.
        EXPECT_EQ(session.Ptr(), CICAScanSession::GetCurrentICAScanSession());
    }
    EXPECT_EQ(nullptr, CICAScanSession::GetCurrentICAScanSession());
    PObj::CPtr<CICAScanSession> next(new CICAScanSession(batch.Ptr()));
    EXPECT_NE(firstId, PObjTesting::W(next->GetSessionId()));
    // The source answers only its name; driving a device itself is not available.
    EXPECT_EQ(0, next->GetScanSourceObject()->GetDeviceType());
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { next->GetScanSourceObject()->Scan(nullptr, L"", nullptr, nullptr); }));
}

TEST_F(TAScanSession, TheEnginesScanAddsTheFilesTheDocumentHandsOnUntilTheImportEnds)
{
    const std::string first = Scanned("first.png", 1), second = Scanned("second.png", 2), late = Scanned("late.png", 3);
    PObj::CArray<PObj::CUnicodeString> files;
    // The array holds only the first file here. The same array is handed on again later, so a file
    // that was ignored must still be accepted then.
    files.Add(SettingsTesting::Wide(first));
    // Before any session: ignored.
    EXPECT_EQ(0, CICAScanSession::ImportScanImages(files));

    CICAScanSession::BeginLongImportOperation();
    PObj::CPtr<CICAScanSession> session(new CICAScanSession(batch.Ptr()));
    EXPECT_TRUE(session->IsScanning()) << "the import began before the session existed";
    // The session is the source of the engine's scan. Starting the scan gives the session its
    // callback, and files handed on afterwards reach the scan that way.
    PObj::CPtr<IBatchScan> scan = batch->GetProcessor()->CreateScan(session.Ptr(), nullptr, nullptr, nullptr);
    scan->Start(nullptr);
    EXPECT_NE(nullptr, session->GetScanningCallBack());
    // Starting a started session.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { session->StartScan(session->GetScanningCallBack(), nullptr); }));

    files.Add(SettingsTesting::Wide(second));
    // Two files are in the array and both are taken: the earlier call that answered 0 did not use
    // up the first.
    EXPECT_EQ(2, CICAScanSession::ImportScanImages(files));
    EXPECT_TRUE(scan->IsRunning());
    CICAScanSession::EndLongImportOperation();
    EXPECT_FALSE(session->IsScanning());
    EXPECT_FALSE(scan->IsRunning()) << "the end of the import stops the scan";

    PObj::CArray<PObj::CUnicodeString> after;
    after.Add(SettingsTesting::Wide(late));
    EXPECT_EQ(0, CICAScanSession::ImportScanImages(after)) << "files after the import are not taken";

    CBatchPagesArray pages;
    // The scan has stopped by now, yet the pages it took in are still there to collect, in the
    // order of the files.
    scan->TakeNewPages(pages);
    ASSERT_EQ(2, pages.Size());
    EXPECT_EQ("first.png", std::filesystem::path(EngineTesting::Utf8Of(pages[0]->GetImageSource().Path)).filename().string());
    EXPECT_EQ("second.png", std::filesystem::path(EngineTesting::Utf8Of(pages[1]->GetImageSource().Path)).filename().string());
}

}  // namespace
