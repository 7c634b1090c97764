// The batch holder over real untitled folders made by the engine in a temporary base folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "Cocoa/NSAlert.h"
#include "EngineTesting.h"
#include "PObj/MessageBox.h"
#include "PObj/TempFile.h"
#include "PObjTesting.h"
#include "PacketTesting.h"
#include "VQAppCore/BatchHolder.h"
#include "VQAppCore/DebugOptions.h"

namespace {

// Drives the batch holder against real directories and checks what it leaves on disk: which folder
// it takes, whether the lock file Untitled12.exl stays, and whether closing deletes or keeps the
// folder. SetUp redirects the untitled base folder through the process-wide debug support object,
// and TearDown undoes that along with the option flags the tests flip. Several tests begin with
// LeaveUntitled, which imitates an abandoned session, and then open, scan or refuse that folder
// with a second holder. Questions are answered by NSAlertResponder or a switched message handler,
// so no test waits for a user.
class BatchHolderTest : public PacketTesting::CTempFolderTest {
protected:
    void SetUp() override
    {
        PacketTesting::CTempFolderTest::SetUp();
        CPelmDebugSupport::GetInstance().SetUntitledBatchFolder(PacketTesting::W(folder));
        NSAlertResponder::reset();
        NSAlertResponder::setEchoToStderr(false);
    }
    void TearDown() override
    {
        CPelmDebugSupport& debug = CPelmDebugSupport::GetInstance();
        // With an empty override GetUntitledBaseFolder falls back to its own default under
        // XDG_STATE_HOME, which one test below relies on.
        debug.SetUntitledBatchFolder(PObj::CUnicodeString());
        // The options are reset here and not at the end of a test because a failing ASSERT leaves
        // the test body early, while TearDown still runs.
        debug.GetTechOptions()->SetAttribute(CPelmDebugSupport::TO_UntitledInMemory, false);
        debug.GetTechOptions()->SetAttribute(CPelmDebugSupport::TO_DontCacheRecognizerSession, false);
        NSAlertResponder::reset();
        PacketTesting::CTempFolderTest::TearDown();
    }
    // An untitled folder with pages that a holder left behind (closed, folder and lock file kept).
    std::string LeaveUntitled(int pages)
    {
        CBatchHolder holder;
        // EXPECT is needed here: the ASSERT macros return void and would not compile in a function
        // that returns a string.
        EXPECT_TRUE(holder.TryCreateUntitledBatch());
        for (int i = 0; i < pages; i++)
            EngineTesting::AddPage(holder.Batch());
        // Without the commit a later holder could not count on finding the pages; the recovery
        // tests compare their number.
        holder.Batch()->GetPages()->Commit();
        std::string path = PacketTesting::N(holder.Batch()->GetPath());
        // CloseBatch would delete the untitled folder, so the abandoned state can only be made
        // with this call.
        holder.CloseUntitledBatch();
        return path;
    }
    static std::string Name(const std::string& path) { return std::filesystem::path(path).filename().string(); }
};

TEST_F(BatchHolderTest, NewUntitledFoldersTakeTheFirstFreeNumber)
{
    // Numbers 0 and 1 are taken by bare directories without a lock file. The name alone makes a
    // number occupied, so the holder must go on to 2.
    std::filesystem::create_directory(Path("Untitled.VQ12.0"));
    std::filesystem::create_directory(Path("Untitled.VQ12.1"));
    CBatchHolder holder;
    ASSERT_TRUE(holder.TryCreateUntitledBatch());
    EXPECT_TRUE(holder.IsFolderHooked());
    std::string path = PacketTesting::N(holder.Batch()->GetPath());
    EXPECT_EQ("Untitled.VQ12.2", Name(path));
    EXPECT_TRUE(std::filesystem::exists(path + "/Untitled12.exl"));
    struct stat st;
    ASSERT_EQ(0, stat(path.c_str(), &st));
    // The mask drops the file type bits of st_mode and leaves the permissions, which must grant
    // access to the owner only.
    EXPECT_EQ(0700u, st.st_mode & 0777u);
    EXPECT_EQ(static_cast<uint32_t>(Engine::BPM_Folder), static_cast<uint32_t>(holder.Batch()->GetProcessingParams().Mode));

    // Closing the untitled batch deletes its folder.
    holder.CloseBatch();
    EXPECT_EQ(nullptr, holder.Batch());
    EXPECT_FALSE(holder.IsFolderHooked());
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(BatchHolderTest, TheScanOffersOnlyRealFreeUntitledFolders)
{
    const std::string held = LeaveUntitled(1);     // number 0
    // Folder 0 is still on disk after its holder closed, so this second call gets number 1.
    const std::string lost = LeaveUntitled(2);     // number 1
    ASSERT_EQ("Untitled.VQ12.1", Name(lost));
    // From here on come decoys that each break one condition: a suffix that is no number, a
    // negative number, a plain file, a folder without its lock file, and a symbolic link. The
    // copies are complete document folders, so -1 can be rejected only for its name and 8 only for
    // the removed file.
    std::filesystem::create_directory(Path("Untitled.VQ12.abc"));
    std::filesystem::copy(lost, Path("Untitled.VQ12.-1"), std::filesystem::copy_options::recursive);
    std::ofstream(Path("Untitled.VQ12.7")) << "plain file";
    std::filesystem::copy(lost, Path("Untitled.VQ12.8"), std::filesystem::copy_options::recursive);
    std::filesystem::remove(Path("Untitled.VQ12.8/Untitled12.exl"));
    // The link leads to the folder that is the right answer, so a scan that followed links would
    // find nothing wrong with its contents.
    std::filesystem::create_directory_symlink(lost, Path("Untitled.VQ12.9"));

    // Folder 0 is held by a live holder.
    CPacketLockFile other;
    // The lock object must stay alive until the scan is over; it is what makes folder 0 count as
    // in use.
    ASSERT_TRUE(other.Lock(PacketTesting::W(held + "/Untitled12.exl")));

    CBatchHolder holder;
    ASSERT_TRUE(holder.TryOpenLostUntitledBatch());
    EXPECT_EQ(lost, PacketTesting::N(holder.Batch()->GetPath()));
    EXPECT_EQ(2, holder.Batch()->GetPages()->GetCount());
    EXPECT_TRUE(holder.IsFolderHooked());
    // One question in total means the user is asked about the chosen folder and not about the held
    // one or the decoys. No answer is scripted, and the default one accepts the recovery.
    ASSERT_EQ(1u, NSAlertResponder::questions().size());
    EXPECT_EQ("The document was not closed properly.", NSAlertResponder::questions()[0].messageText);
    // A folder the scan rejects is skipped, not cleaned up.
    EXPECT_TRUE(std::filesystem::exists(Path("Untitled.VQ12.8")));
}

TEST_F(BatchHolderTest, RefusingRecoveryDeletesTheFolderAndAcceptingRestores)
{
    const std::string first = LeaveUntitled(1);
    const std::string second = LeaveUntitled(1);
    // Only one answer is scripted. The first OpenBatch uses it up as a refusal; the second gets
    // the default answer and restores.
    NSAlertResponder::scriptButton(1);
    CBatchHolder holder;
    bool restored = false;
    EXPECT_FALSE(holder.OpenBatch(PacketTesting::W(first), restored));
    EXPECT_FALSE(restored);
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_EQ(nullptr, holder.Batch());

    // The same holder is used again on purpose: a refused recovery must leave it empty and ready
    // to open another folder.
    ASSERT_TRUE(holder.OpenBatch(PacketTesting::W(second), restored));
    EXPECT_TRUE(restored);
    EXPECT_TRUE(holder.IsFolderHooked());
    // Closing it as untitled keeps the folder and its lock file for a later recovery.
    holder.CloseUntitledBatch();
    EXPECT_TRUE(std::filesystem::exists(second + "/Untitled12.exl"));
    EXPECT_TRUE(holder.OpenUntitledBatch(PacketTesting::W(second)));
    EXPECT_EQ(1, holder.Batch()->GetPages()->GetCount());
}

TEST_F(BatchHolderTest, AnOrdinaryDocumentIsClosedNotDeleted)
{
    const std::string path = LeaveUntitled(1);
    // The lock file is what marks a folder as an unclosed untitled batch. Without it OpenBatch
    // restores nothing, does not hook the folder, and CloseBatch leaves it on disk.
    std::filesystem::remove(path + "/Untitled12.exl");
    CBatchHolder holder;
    bool restored = false;
    ASSERT_TRUE(holder.OpenBatch(PacketTesting::W(path), restored));
    EXPECT_FALSE(restored);
    EXPECT_FALSE(holder.IsFolderHooked());
    holder.CloseBatch();
    EXPECT_TRUE(std::filesystem::exists(path));
    // DeleteBatch is accepted even though CloseBatch has already closed the document.
    EXPECT_TRUE(holder.DeleteBatch());
}

// Answers every question with one answer and keeps the texts asked.
class CScriptedMessages : public PObj::CMessageHandler {
public:
    explicit CScriptedMessages(int answer) : answer(answer) {}
    // The caption and the button flags are ignored, so the same code comes back whichever buttons
    // were offered.
    int ShowMessage(HWND, const PObj::CUnicodeString& text, const PObj::CUnicodeString&, UINT) override
    {
        asked.push_back(PacketTesting::N(text));
        return answer;
    }
    int answer;
    std::vector<std::string> asked;
};

TEST_F(BatchHolderTest, AnOldDocumentIsConvertedInACopyInANewUntitledFolder)
{
    const std::string path = LeaveUntitled(2);
    std::filesystem::remove(path + "/Untitled12.exl");
    const std::string engineFile = path + "/engine.xml";
    std::string xml;
    {
        // The inner block closes the input stream before the same file is opened for writing.
        std::ifstream in(engineFile);
        xml.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const size_t at = xml.find("version=\"2\"");
    ASSERT_NE(std::string::npos, at);
    // The search text is 11 characters long, quotes included, and so is its replacement; only the
    // digit changes and the rest of the file keeps its place.
    xml.replace(at, 11, "version=\"1\"");
    // The temporary stream is flushed and closed at the end of this statement, so OpenBatch reads
    // a complete file.
    std::ofstream(engineFile) << xml;
    {
        // Here 7 is the refusing answer and 6, further down, the accepting one. The block destroys
        // the refusing handler's switcher and holder before the second pair is set up.
        CScriptedMessages refuse(7);
        PObj::CMessageHandlerSwitcher switcher(&refuse);
        CBatchHolder holder;
        bool restored = false;
        EXPECT_FALSE(holder.OpenBatch(PacketTesting::W(path), restored));
        ASSERT_EQ(1u, refuse.asked.size());
        EXPECT_EQ("The document " + path +
                      " was created in a previous version of Zarvo Pelmark.\nYou can create a copy and convert it "
                      "into a new document.\nDo you want to create a copy and convert it?",
                  refuse.asked[0]);
        EXPECT_EQ(nullptr, holder.Batch());
        EXPECT_FALSE(holder.IsFolderHooked());
    }
    CScriptedMessages accept(6);
    PObj::CMessageHandlerSwitcher switcher(&accept);
    CBatchHolder holder;
    bool restored = false;
    ASSERT_TRUE(holder.OpenBatch(PacketTesting::W(path), restored));
    const std::string copy = PacketTesting::N(holder.Batch()->GetPath());
    // The original document still occupies number 0, so the copy takes 1.
    EXPECT_EQ("Untitled.VQ12.1", Name(copy));
    EXPECT_TRUE(holder.IsFolderHooked());
    EXPECT_EQ(2, holder.Batch()->GetPages()->GetCount());
    // The original stays as it was: still of the old version, not hooked.
    std::ifstream in(engineFile);
    std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The text compared is the edited one with version 1, so a conversion done in place would show
    // up here.
    EXPECT_EQ(xml, after);
    EXPECT_FALSE(std::filesystem::exists(path + "/Untitled12.exl"));
}

TEST_F(BatchHolderTest, TheDefaultBaseFolderIsPrivateToTheUser)
{
    CPelmDebugSupport::GetInstance().SetUntitledBatchFolder(PObj::CUnicodeString());
    const char* saved = std::getenv("XDG_STATE_HOME");
    // The value is copied because setenv may invalidate the pointer from getenv; afterwards that
    // pointer serves only to tell whether the variable was set.
    const std::string savedValue = saved ? saved : "";
    setenv("XDG_STATE_HOME", Path("state").c_str(), 1);
    std::filesystem::create_directories(Path("state/Pelmark/untitled"));
    // The folder exists beforehand with wider rights, so the call must narrow 0755 to 0700 and not
    // merely create new folders correctly. An explicit chmod also keeps the umask out of the test.
    chmod(Path("state/Pelmark/untitled").c_str(), 0755);
    EXPECT_EQ(Path("state/Pelmark/untitled"), PacketTesting::N(CBatchHolder::GetUntitledBaseFolder()));
    struct stat st;
    ASSERT_EQ(0, stat(Path("state/Pelmark/untitled").c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 0777u);

    // A link planted in place of the folder is refused.
    std::filesystem::remove_all(Path("state/Pelmark"));
    std::filesystem::create_directories(Path("state/Pelmark"));
    std::filesystem::create_directory(Path("elsewhere"));
    // The link's target is an ordinary usable directory, so only its being a link can cause the
    // refusal.
    std::filesystem::create_directory_symlink(Path("elsewhere"), Path("state/Pelmark/untitled"));
    bool refused = false;
    try {
        CBatchHolder::GetUntitledBaseFolder();
    } catch (PObj::CFileException* e) {
        refused = true;
        // The exception is thrown as a pointer and has to be released through its own Delete.
        e->Delete();
    }
    EXPECT_TRUE(refused);
    if (saved)
        setenv("XDG_STATE_HOME", savedValue.c_str(), 1);
    else
        unsetenv("XDG_STATE_HOME");
}

// A job's working copy left by a killed job is removed by the next job; one a living job holds,
// and every folder of the user's documents, stay.
TEST_F(BatchHolderTest, LeftJobFoldersAreRemovedAndDocumentsStay)
{
    std::string left;
    {
        CBatchHolder job;
        ASSERT_TRUE(job.TryCreateUntitledBatch());
        EngineTesting::AddPage(job.Batch());
        job.Batch()->GetPages()->Commit();
        // This puts Untitled12.job into the folder, the marker that separates a job's working copy
        // from a user's document.
        job.MarkJobFolder();
        left = PacketTesting::N(job.Batch()->GetPath());
        job.CloseUntitledBatch();  // as a killed job leaves it
    }
    ASSERT_TRUE(std::filesystem::exists(left + "/Untitled12.job"));
    const std::string document = LeaveUntitled(2);
    // This holder stays open across the cleanup, so its folder is marked as a job's but still
    // locked.
    CBatchHolder running;
    ASSERT_TRUE(running.TryCreateUntitledBatch());
    running.MarkJobFolder();
    const std::string held = PacketTesting::N(running.Batch()->GetPath());

    // Three folders meet the cleanup: left is marked and free, so it goes; document is free but
    // unmarked, so it stays; held is marked but in use, so it stays.
    CBatchHolder::RemoveLeftJobFolders();
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_TRUE(std::filesystem::exists(document + "/engine.xml"));
    EXPECT_TRUE(std::filesystem::exists(held + "/Untitled12.job"));
    EXPECT_TRUE(running.IsFolderHooked());
    running.CloseBatch();
}

TEST_F(BatchHolderTest, MemoryBatchAndModeFlags)
{
    CPelmDebugSupport& debug = CPelmDebugSupport::GetInstance();
    debug.GetTechOptions()->SetAttribute(CPelmDebugSupport::TO_UntitledInMemory, true);
    CBatchHolder holder;
    ASSERT_TRUE(holder.TryCreateUntitledBatch());
    EXPECT_FALSE(holder.IsFolderHooked());
    // The path is kept in its own string because it is needed after CloseBatch, when the holder
    // has no batch to ask.
    const PObj::CUnicodeString path = holder.Batch()->GetPath();
    EXPECT_TRUE(PObj::FileSystem::IsVirtualObject(path));
    CBatchProcessingParams params = holder.Batch()->GetProcessingParams();
    // Both bits of the mask must be set, so comparing with zero would not be enough.
    EXPECT_EQ(0xCu, params.Flags & 0xCu);
    EXPECT_EQ(1, params.Mode);
    EXPECT_EQ(0u, params.Flags & 0x10u);

    debug.GetTechOptions()->SetAttribute(CPelmDebugSupport::TO_DontCacheRecognizerSession, true);
    // Carries the changed option into the batch that is already open: bit 0x10 appears after this
    // call and is gone after the next one.
    holder.UpdateShellDebugOptions();
    EXPECT_EQ(0x10u, holder.Batch()->GetProcessingParams().Flags & 0x10u);
    debug.GetTechOptions()->SetAttribute(CPelmDebugSupport::TO_DontCacheRecognizerSession, false);
    holder.UpdateShellDebugOptions();
    EXPECT_EQ(0u, holder.Batch()->GetProcessingParams().Flags & 0x10u);

    holder.CloseBatch();
    EXPECT_FALSE(PObj::FileSystem::AccessDir(path));
    // Nothing may have been written to the real base folder while the batch lived in memory.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

}  // namespace
