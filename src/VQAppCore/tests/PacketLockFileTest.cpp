// The document lock file: one holder at a time, in this process or another.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "PObjTesting.h"
#include "PacketTesting.h"
#include "VQAppCore/PacketLockFile.h"

namespace {

class PacketLockFileTest : public PacketTesting::CTempFolderTest {
protected:
    // Only builds the name; no file is created until something locks it.
    PObj::CUnicodeString LockPath() const { return PacketTesting::W(Path("Untitled12.exl")); }
};

TEST_F(PacketLockFileTest, SecondLockFailsInThisProcessAndInAChildUntilReleased)
{
    CPacketLockFile first;
    ASSERT_TRUE(first.Lock(LockPath()));
    EXPECT_TRUE(first.IsLocked());
    EXPECT_EQ(LockPath(), first.GetLockName());

    CPacketLockFile second;
    // A lock held elsewhere is reported as false, not raised, and the losing object stays usable:
    // it takes the lock further down.
    EXPECT_FALSE(second.Lock(LockPath()));
    EXPECT_FALSE(second.IsLocked());
    // A separate process is refused too, so the lock does not rest on bookkeeping inside this one.
    EXPECT_EQ("locked=0\n", Child({"lock", Path("Untitled12.exl")}));

    // The argument tells whether to delete the file: false keeps it, true at the end of the test
    // removes it.
    first.Unlock(false);
    EXPECT_TRUE(std::filesystem::exists(Path("Untitled12.exl")));
    EXPECT_EQ("locked=1\n", Child({"lock", Path("Untitled12.exl")}));
    EXPECT_TRUE(second.Lock(LockPath()));
    // Abort gives up the lock but leaves the file, and the name can be locked again.
    second.Abort();
    EXPECT_FALSE(second.IsLocked());
    EXPECT_TRUE(std::filesystem::exists(Path("Untitled12.exl")));
    EXPECT_TRUE(first.Lock(LockPath()));
    first.Unlock(true);
    EXPECT_FALSE(std::filesystem::exists(Path("Untitled12.exl")));
}

TEST_F(PacketLockFileTest, ALeftoverFileIsLockedAgainAndEmptied)
{
    // The temporary stream closes at the end of the statement, leaving 11 bytes that locking must
    // cut to 0.
    std::ofstream(Path("Untitled12.exl")) << "left behind";
    {
        CPacketLockFile lock;
        ASSERT_TRUE(lock.Lock(LockPath()));
        EXPECT_EQ(0u, std::filesystem::file_size(Path("Untitled12.exl")));
    }
    // The destructor unlocks and removes the file.
    EXPECT_FALSE(std::filesystem::exists(Path("Untitled12.exl")));
}

// Mind the direction of the answer: true means the lock could be taken, false that someone holds
// it.
TEST_F(PacketLockFileTest, CheckIsLockedProbesWithoutLeavingAFile)
{
    const PObj::CUnicodeString dir = PacketTesting::W(folder);
    EXPECT_TRUE(CPacketLockFile::CheckIsLocked(dir, L"Untitled12.exl"));
    EXPECT_FALSE(std::filesystem::exists(Path("Untitled12.exl")));

    // A file that was there before the probe must survive it.
    std::ofstream(Path("Untitled12.exl")).close();
    EXPECT_TRUE(CPacketLockFile::CheckIsLocked(dir, L"Untitled12.exl"));
    EXPECT_TRUE(std::filesystem::exists(Path("Untitled12.exl")));

    CPacketLockFile holder;
    ASSERT_TRUE(holder.Lock(LockPath()));
    EXPECT_FALSE(CPacketLockFile::CheckIsLocked(dir, L"Untitled12.exl"));
    // The failed probe must not disturb the existing holder.
    EXPECT_TRUE(holder.IsLocked());
}

TEST_F(PacketLockFileTest, MisuseIsAnInternalErrorAndOtherFileErrorsAreRaised)
{
    CPacketLockFile lock;
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { lock.GetLockName(); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { lock.Unlock(true); }));
    ASSERT_TRUE(lock.Lock(LockPath()));
    // Locking twice through one object raises, unlike a second object, which gets false; the first
    // lock stays held.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { lock.Lock(LockPath()); }));
    EXPECT_TRUE(lock.IsLocked());

    CPacketLockFile missingFolder;
    bool raised = false;
    try {
        // A missing parent folder is not a busy lock, so it raises instead of answering false.
        missingFolder.Lock(PacketTesting::W(Path("no/such/Untitled12.exl")));
    } catch (PObj::CFileException* e) {
        raised = true;
        e->Delete();
    }
    EXPECT_TRUE(raised);
}

}  // namespace
