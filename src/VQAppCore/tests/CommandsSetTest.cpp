// Command sets with their default in a module resource and the user's version in the settings.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "AppCoreTesting.h"
#include "PObj/PortResources.h"
#include "PObj/SyncSetup.h"
#include "PObj/Strings.h"
#include "VQAppCore/CommandsSet.h"

namespace {

const wchar_t* ResourceNumber(uintptr_t value)
{
    return reinterpret_cast<const wchar_t*>(value);
}

// A module of the test's own (an address stands for its handle) holding command-set resources.
class CommandsSetTest : public AppCoreStoreTest {
protected:
    void SetUp() override
    {
        AppCoreStoreTest::SetUp();
        // Title "Edit" (32-bit characters and a zero), then 40001, a separator, 40002.
        std::vector<unsigned char> data;
        for (wchar_t ch : std::wstring(L"Edit"))
            data.insert(data.end(), {static_cast<unsigned char>(ch), 0, 0, 0});
        data.insert(data.end(), {0, 0, 0, 0, 0x41, 0x9C, 0x00, 0x00, 0x42, 0x9C});
        PortLayer::AddResourceW(Module(), ResourceNumber(0x102), ResourceNumber(130), data.data(),
                                static_cast<DWORD>(data.size()));
        const unsigned char odd[] = {'O', 0, 0, 0, 0, 0, 0, 0, 0x41, 0x9C, 0x42};
        PortLayer::AddResourceW(Module(), ResourceNumber(0x102), L"OddSet", odd, sizeof odd);
    }
    void TearDown() override
    {
        PortLayer::DeleteResources(Module());
        AppCoreStoreTest::TearDown();
    }
    static HMODULE Module()
    {
        static int module;
        return &module;
    }
    static std::vector<unsigned> Commands(const CCommandsSet& set)
    {
        std::vector<unsigned> commands;
        for (int i = 0; i < set.GetCommands().Size(); i++)
            commands.push_back(set.GetCommands()[i]);
        return commands;
    }
    static std::string Stored(const wchar_t* key)
    {
        PObj::CSyncSetupArray<CCommandsSet::TCommands> stored(L"Toolbars", key);
        return PObj::WideToUtf8(stored.GetString().Ptr(), stored.GetString().Length()).Ptr();
    }
    static void Store(const wchar_t* key, const CCommandsSet::TCommands& values)
    {
        PObj::CSyncSetupArray<CCommandsSet::TCommands> stored(L"Toolbars", key);
        stored.Set(values);
    }
};

TEST_F(CommandsSetTest, DefaultsComeFromTheResource)
{
    CCommandsSet set(130u);
    EXPECT_EQ((std::vector<unsigned>{40001, 0, 40002}), Commands(set));
    EXPECT_EQ(PObj::CUnicodeString(L"Edit"), set.GetTitle());
    EXPECT_TRUE(set.IsResourceID(130u));
    EXPECT_FALSE(set.IsResourceID(131u));
    EXPECT_FALSE(set.IsResourceID(L"130"));
    CCommandsSet copy(set);
    EXPECT_EQ(Commands(set), Commands(copy));
    EXPECT_TRUE(copy.IsResourceID(130u));

    // An odd length after the identifier is an internal error; whole values are still read.
    try {
        CCommandsSet odd(L"OddSet");
        ADD_FAILURE() << "no internal error";
    } catch (PObj::CInternalError* e) {
        e->Delete();
    }
    // A missing resource leaves the set empty after an internal error.
    try {
        CCommandsSet missing(999u);
        ADD_FAILURE() << "no internal error";
    } catch (PObj::CInternalError* e) {
        e->Delete();
    }
}

TEST_F(CommandsSetTest, SaveWritesOnlyWhatDiffersAndLoadNeedsTheMark)
{
    CCommandsSet set(130u);
    // Nothing stored and the default: nothing written.
    EXPECT_FALSE(set.Save(L"Toolbars"));
    EXPECT_EQ("", Stored(L"130"));
    EXPECT_FALSE(set.Load(L"Toolbars"));

    set.GetCommands().Add(40003);
    EXPECT_TRUE(set.Save(L"Toolbars"));
    EXPECT_EQ("0,40001,0,40002,40003", Stored(L"130"));
    EXPECT_FALSE(set.Save(L"Toolbars"));  // equal to the stored value

    CCommandsSet fresh(130u);
    EXPECT_TRUE(fresh.Load(L"Toolbars"));
    EXPECT_EQ((std::vector<unsigned>{40001, 0, 40002, 40003}), Commands(fresh));

    // A stored value without the leading 0 is ignored by Load and overwritten by Save.
    CCommandsSet::TCommands foreign;
    foreign.Add(5);
    foreign.Add(40001);
    Store(L"130", foreign);
    CCommandsSet other(130u);
    EXPECT_FALSE(other.Load(L"Toolbars"));
    EXPECT_EQ((std::vector<unsigned>{40001, 0, 40002}), Commands(other));
    EXPECT_TRUE(other.Save(L"Toolbars"));
    EXPECT_EQ("0,40001,0,40002", Stored(L"130"));
}

}  // namespace
