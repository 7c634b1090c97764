// Paper sizes, locale defaults, the platform text and the system version description.
#include <gtest/gtest.h>

#include <cstring>

#include "PObjTesting.h"
#include "Toolset/Locale/LocaleInfoExt.h"
#include "Toolset/Locale/OsVersion.h"

namespace {

// A twip is 1/1440 inch, so paper 0 at 12240 by 15840 is 8.5 by 11 inches. The rows cover papers 0
// to 9, and the next test takes the numbers just outside that range.
TEST(LocaleInfoExtTest, PaperSizesInTwips)
{
    const struct {
        int paper;
        int width;
        int height;
    } cases[] = {
        {0, 12240, 15840}, {1, 12240, 20160}, {2, 16838, 23811}, {3, 11909, 16834}, {4, 8391, 11909},
        {5, 15840, 24480}, {6, 12240, 18720}, {7, 10555, 15840}, {8, 10440, 15120}, {9, 7920, 12240},
    };
    for (const auto& c : cases) {
        PObj::CSize size = LocaleInfoExt::GetTwipsPaperSize(c.paper);
        EXPECT_EQ(c.width, size.cx) << c.paper;
        EXPECT_EQ(c.height, size.cy) << c.paper;
    }
}

// The same bad number is tried under two error policies. By default the call throws and returns
// nothing; with IEP_ReportAndReturn it reports the error and still answers a size.
TEST(LocaleInfoExtTest, UnknownPaperIsAnInternalErrorAndGivesA4)
{
    for (int paper : {10, -1}) {
        // A new recorder for each paper keeps the count at one per call.
        PObjTesting::InternalErrorRecorder recorder;
        PObj::CSize size;
        try {
            size = LocaleInfoExt::GetTwipsPaperSize(paper);
            ADD_FAILURE() << "no internal error for " << paper;
        } catch (PObj::CInternalError* e) {
            // The exception arrives as a pointer, and the handler has to release it with Delete.
            // No size was assigned by the throwing call, so the handler supplies the constant that
            // the width check below looks at.
            e->Delete();
            size = LocaleInfoExt::StandardSizeA4;
        }
        EXPECT_EQ(1u, recorder.Count());
        EXPECT_EQ(11909, size.cx);
    }
    // Reported and returned, the call still answers A4.
    PObj::TInternalErrorPolicy previous = PObj::SetInternalErrorPolicy(PObj::IEP_ReportAndReturn);
    PObjTesting::InternalErrorRecorder recorder;
    PObj::CSize size = LocaleInfoExt::GetTwipsPaperSize(10);
    // Restores the policy so that later tests in this program again get an exception.
    PObj::SetInternalErrorPolicy(previous);
    EXPECT_EQ(1u, recorder.Count());
    EXPECT_EQ(11909, size.cx);
    EXPECT_EQ(16834, size.cy);
}

TEST(LocaleInfoExtTest, FixedDefaultsAndPlatform)
{
    EXPECT_EQ(0, LocaleInfoExt::GetMeasurementSystem());
    EXPECT_EQ(LocaleInfoExt::PS_A4, LocaleInfoExt::GetUserDefaultPaperSize());
    EXPECT_EQ(44, LocaleInfoExt::GetListSeparatorDefault());
    EXPECT_STREQ(L"XXX", LocaleInfoExt::GetRegion().Ptr());

    // "MACOS.<major>.<minor>.<build>,Sp.x64.,Suite.,Type.,Platform.,"
    const std::wstring platform = LocaleInfoExt::GetPlatform().Ptr();
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix check.
    EXPECT_EQ(0u, platform.rfind(L"MACOS.", 0)) << platform;
    const std::wstring tail = sizeof(void*) == 8 ? L",Sp.x64.,Suite.,Type.,Platform.," : L",Sp.x86.,Suite.,Type.,Platform.,";
    // Without this assertion a shorter text would make the unsigned subtraction below wrap round,
    // and substr would throw.
    ASSERT_GT(platform.size(), tail.size());
    EXPECT_EQ(tail, platform.substr(platform.size() - tail.size()));
    // A percent sign left in the text would be a format placeholder that was never filled in.
    EXPECT_EQ(std::wstring::npos, platform.find(L'%'));
}

// Builds a record with everything zero except the arguments. The size can be overridden to
// describe a record that is not complete.
OSVERSIONINFOW Record(DWORD platform, DWORD major, DWORD minor, DWORD build, const wchar_t* servicePack,
                      DWORD size = OsVersion::VersionRecordSize)
{
    OSVERSIONINFOW record;
    memset(&record, 0, sizeof record);
    record.dwOSVersionInfoSize = size;
    record.dwPlatformId = platform;
    record.dwMajorVersion = major;
    record.dwMinorVersion = minor;
    record.dwBuildNumber = build;
    // Copies at most 127 of the 128 characters, so the zero from memset remains as terminator.
    wcsncpy(record.szCSDVersion, servicePack, 127);
    return record;
}

TEST(OsVersionTest, Descriptions)
{
    // Record leaves these values at zero. The description adds this tail for the full record size
    // only, so the row with size 148 ends right after "SP ".
    const std::wstring zeros = L", SPMajor=0, SP=0, SuiteMask=0, wProductType=0";
    const struct {
        // The three version numbers alone do not settle the name: both 4.10 records share them,
        // yet one is Windows 98 SE and the other Windows 98. A combination outside the known ones,
        // such as 2, 6, 1, still gets its numbers printed after "Unknown Windows".
        OSVERSIONINFOW record;
        std::wstring text;
    } cases[] = {
        {Record(2, 5, 1, 2600, L"Service Pack 3"), L"Windows XP (2, 5, 1), Build 2600, SP Service Pack 3" + zeros},
        {Record(2, 5, 1, 2600, L"", 148), L"Windows XP (2, 5, 1), Build 2600, SP "},
        {Record(2, 6, 0, 6000, L""), L"Windows Vista (2, 6, 0), Build 6000, SP " + zeros},
        {Record(2, 5, 2, 3790, L""), L"Windows Server 2003 or Windows XP'64 (2, 5, 2), Build 3790, SP " + zeros},
        {Record(2, 5, 0, 2195, L""), L"Windows 2000 (2, 5, 0), Build 2195, SP " + zeros},
        {Record(2, 4, 0, 1381, L""), L"Windows NT 4.0 (2, 4, 0), Build 1381, SP " + zeros},
        {Record(1, 4, 90, 3000, L""), L"Windows Me (1, 4, 90), Build 3000, SP " + zeros},
        {Record(1, 4, 10, 2222, L" A"), L"Windows 98 SE (1, 4, 10), Build 2222, SP  A" + zeros},
        {Record(1, 4, 10, 1998, L""), L"Windows 98 (1, 4, 10), Build 1998, SP " + zeros},
        {Record(1, 4, 0, 950, L" C"), L"Windows 95 OSR2 (1, 4, 0), Build 950, SP  C" + zeros},
        {Record(0, 3, 1, 0, L""), L"Win32s (0, 3, 1), Build 0, SP " + zeros},
        {Record(2, 6, 1, 7601, L""), L"Unknown Windows (2, 6, 1), Build 7601, SP " + zeros},
        {Record(7, 1, 0, 0, L""), L"Unknown Windows (7, 1, 0), Build 0, SP " + zeros},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, OsVersion::GetDescriprion(c.record).Ptr());
}

TEST(OsVersionTest, ServicePackFillingItsField)
{
    OSVERSIONINFOW record = Record(2, 5, 1, 1, L"");
    // Overwrites all 128 characters including the terminator, so the description has to stop at
    // the end of the field and not look for a zero.
    wmemset(record.szCSDVersion, L'x', 128);
    const std::wstring text = OsVersion::GetDescriprion(record).Ptr();
    EXPECT_NE(std::wstring::npos, text.find(L"SP " + std::wstring(128, L'x') + L", SPMajor=0"));
}

TEST(OsVersionTest, GetVersionFillsACompleteRecord)
{
    // The nines and the old text show that the call overwrites what the record held.
    OSVERSIONINFOW record = Record(9, 9, 9, 9, L"stale");
    ASSERT_TRUE(OsVersion::GetVersion(record));
    // Five four-byte numbers and 128 wide characters of four bytes make 20 + 512 = 532.
    EXPECT_EQ(532u, record.dwOSVersionInfoSize);
    EXPECT_EQ(2u, record.dwPlatformId);
    // The major version depends on the machine, so the test asks only that it is not zero.
    EXPECT_NE(0u, record.dwMajorVersion);
}

}  // namespace
