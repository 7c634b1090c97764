// The watcher of a folder copy, over real folders and the toolset's tree copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PObj/Object.h"
#include "PacketTesting.h"
#include "Toolset/FileSystem/FileSystemEx.h"
#include "VQAppCore/FileOperationsCallback.h"

namespace {

// A progress dialog that records the percentages and answers "cancelled" from a given call on.
class CScriptedDialog : public ISimpleProgressDialog {
public:
    // True means carry on. The call is counted before the comparison, so with cancelAt 3 the first
    // two calls pass, and the third and all later ones are refused.
    bool ProcessMessages() override
    {
        calls++;
        return cancelAt == 0 || calls < cancelAt;
    }
    void SetSourceText(const PObj::CUnicodeString&) override {}
    void SetComment(const PObj::CUnicodeString&) override {}
    void SetPercentage(int percent) override { percentages.push_back(percent); }

    int calls = 0;
    int cancelAt = 0;  // 0: never
    std::vector<int> percentages;
};

class FileOperationsCallbackTest : public PacketTesting::CTempFolderTest {
protected:
    void SetUp() override
    {
        // The base class goes first, because Path needs its temporary folder.
        PacketTesting::CTempFolderTest::SetUp();
        dialog = PObj::CPtr<CScriptedDialog>(new CScriptedDialog);
        std::filesystem::create_directories(Path("source"));
    }
    void AddFiles(int count)
    {
        for (int i = 0; i < count; i++)
            std::ofstream(Path("source/page" + std::to_string(i) + ".xml")) << i;
    }
    PObj::CUnicodeString Source() const { return PacketTesting::W(Path("source")); }

    // The callbacks receive the raw pointer, so this reference has to keep the dialog alive for as
    // long as they are used.
    PObj::CPtr<CScriptedDialog> dialog;
};

TEST_F(FileOperationsCallbackTest, CountsTopEntriesAskingTheDialogEveryTenth)
{
    AddFiles(25);
    CFileOperationsCallback callback(dialog.Ptr(), Source());
    ASSERT_TRUE(callback.GetFilesCount());
    EXPECT_EQ(25, callback.FilesCount());
    // With 25 entries the dialog is asked at the tenth and the twentieth, so twice.
    EXPECT_EQ(2, dialog->calls);

    dialog->calls = 0;
    // The call counter runs on, so it is reset first. The second question is then refused, and the
    // count is left at 0, not at the entries seen so far.
    dialog->cancelAt = 2;
    CFileOperationsCallback cancelled(dialog.Ptr(), Source());
    EXPECT_FALSE(cancelled.GetFilesCount());
    EXPECT_EQ(0, cancelled.FilesCount());
}

TEST_F(FileOperationsCallbackTest, AnEmptyFolderCountsNothingAndAdvancesNothing)
{
    CFileOperationsCallback callback(dialog.Ptr(), Source());
    ASSERT_TRUE(callback.GetFilesCount());
    EXPECT_EQ(0, callback.FilesCount());
    // With a total of zero there is no percentage to work out, yet the copy itself still succeeds.
    EXPECT_TRUE(FileSystemEx::CopyTreeEx(Source(), PacketTesting::W(Path("target")), &callback));
    EXPECT_TRUE(dialog->percentages.empty());
}

TEST_F(FileOperationsCallbackTest, ProgressCountsTopEntriesAndCopiesArriveWritable)
{
    AddFiles(3);
    std::filesystem::create_directories(Path("source/images"));
    std::ofstream(Path("source/images/inner.png")) << "png";
    // Made read-only so that the copy has to gain the owner's write permission.
    std::filesystem::permissions(Path("source/page0.xml"), std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::group_read);
    // The callback gets the path with a slash at the end and the copy gets it without one; the
    // entries must still be recognised as top entries.
    CFileOperationsCallback callback(dialog.Ptr(), Source() + L"/");
    ASSERT_TRUE(callback.GetFilesCount());
    // Three files and the images folder make four, so each finished top entry adds 25 percent.
    ASSERT_EQ(4, callback.FilesCount());
    ASSERT_TRUE(FileSystemEx::CopyTreeEx(Source(), PacketTesting::W(Path("target")), &callback));
    // The inner file and the root's own completion advance nothing.
    EXPECT_EQ((std::vector<int>{25, 50, 75, 100}), dialog->percentages);
    auto perms = std::filesystem::status(Path("target/page0.xml")).permissions();
    EXPECT_NE(std::filesystem::perms::none, perms & std::filesystem::perms::owner_write);
    EXPECT_TRUE(std::filesystem::exists(Path("target/images/inner.png")));
}

TEST_F(FileOperationsCallbackTest, CancellingStopsTheCopyAndTheListing)
{
    AddFiles(5);
    CFileOperationsCallback callback(dialog.Ptr(), Source());
    ASSERT_TRUE(callback.GetFilesCount());
    dialog->calls = 0;
    // Two of the five entries finish, giving 20 and 40 percent, and the third question stops the
    // copy.
    dialog->cancelAt = 3;
    EXPECT_FALSE(FileSystemEx::CopyTreeEx(Source(), PacketTesting::W(Path("target")), &callback));
    EXPECT_EQ((std::vector<int>{20, 40}), dialog->percentages);

    bool cancelled = false;
    try {
        // The dialog keeps refusing after the copy has stopped, and here the refusal arrives as an
        // exception, not as a return value.
        callback.IsDirAccepted(Source());
    } catch (PObj::CUserException* e) {
        cancelled = true;
        // The exception is thrown as a pointer, so the handler has to release it.
        e->Delete();
    }
    EXPECT_TRUE(cancelled);
}

TEST_F(FileOperationsCallbackTest, AMissingSourceRaisesTheFileError)
{
    // Creating the callback for a missing folder succeeds; the error comes only when the entries
    // are counted.
    CFileOperationsCallback callback(dialog.Ptr(), PacketTesting::W(Path("missing")));
    bool raised = false;
    try {
        callback.GetFilesCount();
    } catch (PObj::CFileException* e) {
        raised = true;
        e->Delete();
    }
    EXPECT_TRUE(raised);
}

}  // namespace
