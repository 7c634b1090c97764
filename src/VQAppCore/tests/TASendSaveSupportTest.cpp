// The format and destination names, the folder a saved document copy goes to, and the call
// translators that hand pages to the send-out plug-in.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "EngineTesting.h"
#include "Engine/Options.h"
#include "PObj/Object.h"
#include "PObj/Time.h"
#include "PObjTesting.h"
#include "TARestTesting.h"
#include "VQAppCore/TAFormatNames.h"
#include "VQAppCore/TASaveOperations.h"
#include "VQAppCore/TASendSupport.h"

namespace {

using PObjTesting::RaisesInternalError;
using PObjTesting::W;

// The rows are inclusive ranges that join without a gap, so the loops ask for every format from 1
// to 43, and a boundary moved by one shows up as a wrong name.
TEST(TAFormatNames, ImageFormatsAndDestinationsByTheirTables)
{
    const struct {
        int first, last;
        const wchar_t* name;
    } images[] = {
        {1, 3, L"BMP"},       {4, 6, L"DCX"},         {7, 8, L"JPEG"},  {9, 11, L"PCX"},
        {12, 14, L"PNG"},     {15, 32, L"TIFF"},      {33, 33, L"Adobe PDF"}, {34, 35, L"Jpeg2k"},
        {36, 38, L"GIF"},     {39, 41, L"DjVu"},      {42, 42, L"JBig"}, {43, 43, L"XPS"},
    };
    for (const auto& row : images)
        for (int format = row.first; format <= row.last; format++)
            EXPECT_EQ(row.name, W(GetSaveImageFormatName(format))) << format;
    // These lie just outside the range at either end, and one is negative.
    for (int format : {0, 44, -1}) {
        PObj::CUnicodeString name;
        // The result is assigned inside the lambda, so a name that is still empty afterwards shows
        // that the call raised before it returned any text.
        EXPECT_TRUE(RaisesInternalError([&] { name = GetSaveImageFormatName(format); })) << format;
        EXPECT_TRUE(name.IsEmpty());
    }

    const wchar_t* destinations[] = {L"Microsoft Word", L"Microsoft Excel", L"Microsoft PowerPoint",
                                     L"Adobe Acrobat",  L"Browser",         L"OpenOffice.org",
                                     L"WordPerfect",    L"Lotus Word Pro",  L"ProMT"};
    // Destinations count from 1 and the array from 0: destination 4 reads index 3, "Adobe
    // Acrobat".
    for (int destination = 1; destination <= 9; destination++)
        EXPECT_EQ(destinations[destination - 1], W(getSendToFormatName(destination)));
    for (int destination : {0, 10, -1})
        EXPECT_TRUE(RaisesInternalError([&] { getSendToFormatName(destination); })) << destination;
}

// Fixes the current time, so that a folder name with a time in it can be compared as a whole
// string, and gives each test its own folder to save into.
class SaveBatchTarget : public ::testing::Test {
protected:
    SaveBatchTarget() : folder("pelm-save-target")
    {
        // 15 December 2013, 21:30:00 local time.
        PObj::CTime::SetCurrentTimeOverride(PObj::CTime(2013, 12, 15, 21, 30, 0, 0, 0));
    }
    // The override is set through a static call and would outlast the fixture, so a default time
    // replaces it here.
    ~SaveBatchTarget() override { PObj::CTime::SetCurrentTimeOverride(PObj::CTime()); }

    TARestTesting::CTempFolder folder;
};

TEST_F(SaveBatchTarget, TheTimeFollowsTheLastComponentInTheFolderAbove)
{
    TA::CSaveBatchOperationSettings settings;
    settings.batchPath = folder.Wide("saves/Report");
    settings.isBatchNameIncluded = true;
    // "Report" is the last component of the path and takes the time. The document name "Doc" does
    // not appear in the result.
    EXPECT_EQ(folder.Path("saves/Report 15.12.2013 21-30-00"), TARestTesting::Narrow(PrepareSaveBatchTarget(settings, L"Doc")));
    // The call has created the folder above the target, which did not exist before.
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path("saves")));
    // A trailing separator names the same folder.
    settings.batchPath = folder.Wide("saves/Report/");
    EXPECT_EQ(folder.Path("saves/Report 15.12.2013 21-30-00"), TARestTesting::Narrow(PrepareSaveBatchTarget(settings, L"Doc")));
}

TEST_F(SaveBatchTarget, WithoutTheTimeTheDocumentNameGoesIntoTheFolderOrANewBatchFolderBesideIt)
{
    TA::CSaveBatchOperationSettings settings;
    settings.batchPath = folder.Wide("deep/er/copies");
    // With the flag left at its default, the whole path is the folder and the document name is
    // added below it.
    EXPECT_EQ(folder.Path("deep/er/copies/Doc"), TARestTesting::Narrow(PrepareSaveBatchTarget(settings, L"Doc")));
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path("deep/er/copies")));

    // The folder exists already: the same name inside a new folder "batch..." next to it, and the
    // existing folder keeps what it holds.
    std::filesystem::create_directories(folder.Path("deep/er/copies/Doc"));
    TARestTesting::WriteFile(folder.Path("deep/er/copies/Doc/page.xml"), "kept");
    const std::string target = TARestTesting::Narrow(PrepareSaveBatchTarget(settings, L"Doc"));
    const std::filesystem::path targetPath(target);
    EXPECT_EQ("Doc", targetPath.filename().string());
    EXPECT_EQ(folder.Path("deep/er/copies"), targetPath.parent_path().parent_path().string());
    // The result has the form deep/er/copies/batch.../Doc, so two steps up lead back to the given
    // folder. A find result of 0 means that the name begins with "batch"; the rest of it is left
    // open.
    EXPECT_EQ(0u, targetPath.parent_path().filename().string().rfind("batch", 0));
    EXPECT_TRUE(std::filesystem::is_directory(targetPath.parent_path()));
    // Only the new parent folder is created. The target itself is left for the save to make.
    EXPECT_FALSE(std::filesystem::exists(targetPath));
    EXPECT_EQ("kept", TARestTesting::ReadFile(folder.Path("deep/er/copies/Doc/page.xml")));

    // The same with the time in the name.
    settings.batchPath = folder.Wide("deep/Report");
    settings.isBatchNameIncluded = true;
    std::filesystem::create_directories(folder.Path("deep/Report 15.12.2013 21-30-00"));
    const std::filesystem::path timed(TARestTesting::Narrow(PrepareSaveBatchTarget(settings, L"Doc")));
    EXPECT_EQ("Report 15.12.2013 21-30-00", timed.filename().string());
    // Here the new folder lies in "deep", beside the timed folder that was already taken:
    // deep/batch.../Report 15.12.2013 21-30-00.
    EXPECT_EQ(folder.Path("deep"), timed.parent_path().parent_path().string());
}

TEST(SendCallTranslators, HandThePagesToThePlugInWithTheirBatchsExporter)
{
    TARestTesting::CSendOutRegistration registration;
    TARestTesting::CSendOutRecord& record = TARestTesting::SendOutRecord();
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    CBatchPagesArray pages;
    pages.Add(EngineTesting::AddPage(batch.Ptr()));
    pages.Add(EngineTesting::AddPage(batch.Ptr()));
    record.answer = 2;

    PObj::CPtr<CSendToCallTranslator> send(new CSendToCallTranslator);
    EXPECT_EQ(2u, send->SendTo(5, pages, nullptr, nullptr));
    PObj::CPtr<CSendByMailCallTranslator> mail(new CSendByMailCallTranslator);
    EXPECT_EQ(2u, mail->SendByMail(Engine::BEF_PDF, Engine::FEM_FilePerPage, L"Report", pages, nullptr, nullptr,
                                   L"someone@example.org", false));
    // The first line holds the destination and the number of pages. The second also carries the
    // name and the address, so a mixed-up argument changes the text.
    const std::vector<std::string> expected = {
        "send 5 2",
        "mail document " + std::to_string(Engine::BEF_PDF) + " 1 Report 2 someone@example.org no form",
    };
    EXPECT_EQ(expected, record.calls);
    // One exporter is recorded per call, and both must be the one that belongs to the pages'
    // batch.
    ASSERT_EQ(2u, record.exporters.size());
    EXPECT_EQ(batch->GetExporter(), record.exporters[0]);
    EXPECT_EQ(batch->GetExporter(), record.exporters[1]);
    EXPECT_EQ(2, record.created);

    // Nothing to send is the caller's fault.
    EXPECT_TRUE(RaisesInternalError([&] { send->SendTo(5, CBatchPagesArray(), nullptr, nullptr); }));
    EXPECT_TRUE(RaisesInternalError([&] {
        mail->SendByMail(Engine::BEF_PDF, Engine::FEM_SingleFile, L"", CBatchPagesArray(), nullptr, nullptr, L"",
                         true);
    }));
    // Still the two calls from before: the empty page lists raised before anything reached the
    // plug-in.
    EXPECT_EQ(2u, record.calls.size());
}

}  // namespace
