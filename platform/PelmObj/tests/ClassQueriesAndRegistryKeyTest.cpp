// The class registry's queries, the registry key that deletes a whole sub-tree, module file names
// and children started in a process group of their own.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "PObj/Core.h"
#include "PObj/DelayLoad.h"
#include "PObj/PortProcess.h"
#include "PObj/Ptr.h"
#include "PObj/RegistryKey.h"
#include "PObj/Setup.h"
#include "PObjTesting.h"

namespace {

// Two distinct types, so that queries by typeid can be asked for a registered class and for one
// that no test registers.
class CQueriedClass : public PObj::IObject {};
class CUnqueriedClass : public PObj::IObject {};

// The address of this function matters as much as its result: the registry hands it back in
// GetRegisteredCreateFunction and matches it when a single registration is removed.
PObj::CPtr<PObj::IObject> createQueried()
{
    return PObj::CPtr<PObj::IObject>(new CQueriedClass);
}

TEST(ClassQueriesTest, NamesTypesAndDelayLoadedModules)
{
    PObj::RegisterCreateObjectFunction(&createQueried, typeid(CQueriedClass), L"Queries.Queried");
    // Here a name is tied to a module path, not to a function. The name counts as registered at
    // once, but the queries below must answer without a creation function for it.
    PObj::RegisterDelayLoadedObjectModule(L"Queries.Later", L"/nowhere/libQueriesLater.so");

    EXPECT_TRUE(PObj::IsRegisteredClassName(L"Queries.Queried"));
    EXPECT_TRUE(PObj::IsRegisteredClassName(L"Queries.Later"));
    EXPECT_FALSE(PObj::IsRegisteredClassName(L"Queries.Unknown"));
    EXPECT_TRUE(PObj::HasRegisteredClassName(typeid(CQueriedClass)));
    EXPECT_FALSE(PObj::HasRegisteredClassName(typeid(CUnqueriedClass)));

    PObj::CPtr<PObj::IObject> object = PObj::DoCreateObject(L"Queries.Queried");
    EXPECT_TRUE(PObj::IsObjectOfClass(object.Ptr(), L"Queries.Queried"));
    EXPECT_FALSE(PObj::IsObjectOfClass(object.Ptr(), L"Queries.Later"));
    // A null object belongs to no class; the query answers false instead of raising.
    EXPECT_FALSE(PObj::IsObjectOfClass(nullptr, L"Queries.Queried"));

    EXPECT_EQ(&createQueried, PObj::GetRegisteredCreateFunction(L"Queries.Queried"));
    EXPECT_EQ(nullptr, PObj::GetRegisteredCreateFunction(L"Queries.Later")) << "its module is not loaded";
    EXPECT_EQ(L"/nowhere/libQueriesLater.so", PObjTesting::W(PObj::GetRegisteredClassDelayLoadedModule(L"Queries.Later")));
    // A class registered with a function has no module path, which shows as an empty text.
    EXPECT_EQ(L"", PObjTesting::W(PObj::GetRegisteredClassDelayLoadedModule(L"Queries.Queried")));

    std::vector<PObj::CUnicodeString> names;
    PObj::GetRegisteredClassesNames(names);
    // The list may hold classes registered elsewhere in the process, so the test counts its own
    // two names instead of checking the size. Each must appear exactly once.
    int queried = 0, later = 0;
    for (const PObj::CUnicodeString& name : names) {
        queried += name == PObj::CUnicodeString(L"Queries.Queried");
        later += name == PObj::CUnicodeString(L"Queries.Later");
    }
    EXPECT_EQ(1, queried);
    EXPECT_EQ(1, later);
    // The registry outlives the test. The next one registers the same type under another name and
    // checks whether that type is registered, so nothing of it may remain from here.
    PObj::UnregisterCreateObjectFunction(typeid(CQueriedClass));
    EXPECT_FALSE(PObj::HasRegisteredClassName(typeid(CQueriedClass)));
}

// Two modules each carrying a copy of one class register it with their own function: the one that
// goes away takes only its own registration with it.
PObj::CPtr<PObj::IObject> createQueriedElsewhere()
{
    return PObj::CPtr<PObj::IObject>(new CQueriedClass);
}

TEST(ClassQueriesTest, UnregisteringOneModulesFunctionLeavesTheOtherModulesRegistration)
{
    PObj::RegisterCreateObjectFunction(&createQueried, typeid(CQueriedClass), L"Queries.Shared");
    // The second registration under the same name and type hides the first without replacing it.
    // That is why removing the newer function below brings the older one back.
    PObj::RegisterCreateObjectFunction(&createQueriedElsewhere, typeid(CQueriedClass), L"Queries.Shared");
    EXPECT_EQ(&createQueriedElsewhere, PObj::GetRegisteredCreateFunction(L"Queries.Shared")) << "the newest wins";

    PObj::UnregisterCreateObjectFunction(typeid(CQueriedClass), &createQueriedElsewhere);
    EXPECT_EQ(&createQueried, PObj::GetRegisteredCreateFunction(L"Queries.Shared"));
    // A registration is removed only when type and function both match. Here the function is right
    // and the type wrong, so the entry stays.
    PObj::UnregisterCreateObjectFunction(typeid(CUnqueriedClass), &createQueried);
    EXPECT_TRUE(PObj::HasRegisteredClassName(typeid(CQueriedClass))) << "another class with the function removes nothing";

    // The second function is registered again so that two entries exist; removing by type alone
    // must take both.
    PObj::RegisterCreateObjectFunction(&createQueriedElsewhere, typeid(CQueriedClass), L"Queries.Shared");
    PObj::UnregisterCreateObjectFunction(typeid(CQueriedClass));
    EXPECT_FALSE(PObj::IsRegisteredClassName(L"Queries.Shared")) << "without a function every registration goes";
}

TEST(ModuleNameTest, ASharedLibraryIsLibNameDotSo)
{
    EXPECT_EQ(L"libDelayLoadProbe.so", PObjTesting::W(PortLayer::BuildModuleName(L"DelayLoadProbe")));
}

class RegistryKeyTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so it needs a writable string, and
        // folder can be assigned only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "registry-key-XXXXXX").string();
        ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
        folder = pattern;
        // Set in the environment, the folder is also inherited by a child made with fork, which is
        // how the two processes of the typed-values test share one setting.
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    void TearDown() override
    {
        // The overload with an error code reports a failure without throwing, so a failed clean-up
        // cannot raise out of TearDown.
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    std::string folder;
};

TEST_F(RegistryKeyTest, DeletesASubKeyWithEverythingBelowIt)
{
    // Run gets one child with a child of its own and one without, while Keep is its sibling.
    // Deleting Run must go down two levels and still spare Keep.
    for (const wchar_t* path : {L"Software\\Zarvo\\Run\\A\\Deep", L"Software\\Zarvo\\Run\\B", L"Software\\Zarvo\\Keep"}) {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                                 nullptr));
        const DWORD value = 1;
        RegSetValueExW(key, L"value", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
    }
    PObj::CRegistryKey key;
    // The empty path opens HKEY_CURRENT_USER itself, so the names given to DeleteSubKey are full
    // paths from there.
    ASSERT_EQ(ERROR_SUCCESS, key.Open(HKEY_CURRENT_USER, PObj::CUnicodeString(), 1, 0));
    EXPECT_EQ(ERROR_SUCCESS, key.DeleteSubKey(L"Software\\Zarvo\\Run"));
    // The repeated call shows that Run itself went, not just the keys below it.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, key.DeleteSubKey(L"Software\\Zarvo\\Run"));
    key.Close();
    EXPECT_FALSE(key.IsOpen());
    HKEY probe = nullptr;
    // The result is checked through the plain registry calls, not through the class under test. A
    // failed open gives no key, so only the probe of Keep is closed.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Zarvo\\Run", 0, KEY_READ, &probe));
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Zarvo\\Keep", 0, KEY_READ, &probe));
    RegCloseKey(probe);
    // Deleting needs an open key.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { key.DeleteSubKey(L"Software"); }));
}

// Values keep their type: a 32-bit number written by another process reads back here as type 4 with
// its 4 bytes, and the key's value calls answer each kind with its type and size.
TEST_F(RegistryKeyTest, ValuesKeepTheirTypeAcrossProcesses)
{
    // The child only writes the value and leaves through _exit, which skips the exit handlers and
    // keeps it from running the rest of the tests a second time. Its exit code carries the
    // outcome, as a failed expectation in the child would not reach the parent.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HKEY key = nullptr;
        const DWORD five = 5;
        const bool ok = RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Zarvo\\Typed", 0, nullptr, 0, KEY_ALL_ACCESS,
                                        nullptr, &key, nullptr) == ERROR_SUCCESS &&
                        RegSetValueExW(key, L"DWordValue", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&five), 4) ==
                            ERROR_SUCCESS;
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    // Waiting first guarantees that the value is written before this process opens the key.
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    PObj::CRegistryKey key;
    ASSERT_EQ(ERROR_SUCCESS, key.Open(HKEY_LOCAL_MACHINE, L"Software\\Zarvo\\Typed", 1, 2));
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), key.GetValueType(L"DWordValue"));
    // Without a buffer the call only answers the value's size; with one it also copies the data.
    EXPECT_EQ(4u, key.QueryValue(L"DWordValue"));
    DWORD read = 0;
    EXPECT_EQ(4u, key.QueryValue(L"DWordValue", &read, sizeof read));
    EXPECT_EQ(5u, read);
    // A typed setting reads the number as its text.
    PObj::CUnicodeString text;
    // The name is given in lower case although it was written as DWordValue: value names are found
    // regardless of case.
    EXPECT_TRUE(PObj::ReadSetupValue(true, L"Software\\Zarvo\\Typed", L"dwordvalue", text));
    EXPECT_EQ(L"5", PObjTesting::W(text));

    // The number needs 33 bits, so storing or reading only the low 32 would show.
    const unsigned long long big = 0x123456789ull;
    const BYTE bytes[] = {0x00, 0x7F, 0xFF};
    const wchar_t words[] = L"a b";
    struct {
        const wchar_t* name;
        DWORD type;
        const void* data;
        DWORD size;
        DWORD answered;  // the size read back
    } const cases[] = {
        {L"Text", REG_SZ, words, sizeof words, sizeof words},
        {L"Expand", REG_EXPAND_SZ, words, sizeof words, sizeof words},
        {L"Big", REG_QWORD, &big, 8, 8},
        {L"Bytes", REG_BINARY, bytes, 3, 3},
        {L"Nothing", REG_BINARY, nullptr, 0, 0},
    };
    // Sizes are in bytes and, for the texts, include the ending null. The empty value has size 0
    // but keeps its type, which is what tells it from a missing value: that one also answers size
    // 0, but type REG_NONE.
    for (const auto& c : cases) {
        SCOPED_TRACE(PObjTesting::W(PObj::CUnicodeString(c.name)));
        ASSERT_EQ(ERROR_SUCCESS, key.SetValue(c.name, c.type, c.data, c.size));
        EXPECT_EQ(c.type, key.GetValueType(c.name));
        EXPECT_EQ(c.answered, key.QueryValue(c.name));
        // The buffer is one byte larger than the value, so the answer must be the value's size and
        // not the buffer's: for Bytes, 3 from a buffer of 4.
        std::vector<BYTE> buffer(c.answered + 1, 0xAA);
        EXPECT_EQ(c.answered, key.QueryValue(c.name, buffer.data(), static_cast<DWORD>(buffer.size())));
        // For an empty value, answered - 1 would wrap round to the largest DWORD, and the data
        // pointer is null.
        if (c.answered > 0) {
            EXPECT_EQ(0, memcmp(buffer.data(), c.data, c.answered));
            // A buffer one byte short takes nothing.
            EXPECT_EQ(0u, key.QueryValue(c.name, buffer.data(), c.answered - 1));
        }
    }
    EXPECT_EQ(L"a b", PObjTesting::W(key.QueryStringValue(L"Text", L"fallback")));
    // The fallback is used for a value of another type as well as for a missing one; a number
    // stored as REG_QWORD is not turned into text here.
    EXPECT_EQ(L"fallback", PObjTesting::W(key.QueryStringValue(L"Big", L"fallback")));
    EXPECT_EQ(L"fallback", PObjTesting::W(key.QueryStringValue(L"Missing", L"fallback")));
    EXPECT_EQ(ERROR_SUCCESS, key.DeleteValue(L"DWordValue"));
    EXPECT_EQ(static_cast<DWORD>(REG_NONE), key.GetValueType(L"DWordValue"));
    EXPECT_EQ(0u, key.QueryValue(L"DWordValue"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, key.DeleteValue(L"DWordValue"));
    key.Close();
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { key.GetValueType(L"Text"); }));
}

TEST(ProcessGroupTest, AChildStartedInANewGroupLeadsIt)
{
    // CreateProcessW may write into its command line, so this is an array and not a literal. The
    // shell replaces $$ by its own process id and so stops itself, which keeps it alive while its
    // group is examined.
    wchar_t commandLine[] = L"/bin/sh -c \"kill -STOP $$; exit 0\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine, nullptr, nullptr, FALSE, CREATE_NEW_PROCESS_GROUP, nullptr,
                               nullptr, &startup, &process));
    const pid_t pid = static_cast<pid_t>(process.dwProcessId);
    // The child stops itself: its group is its own, not ours.
    for (int i = 0; i < 200 && ::getpgid(pid) != pid; i++)
        usleep(10000);
    EXPECT_EQ(pid, ::getpgid(pid));
    EXPECT_NE(::getpgrp(), ::getpgid(pid));
    ::kill(-pid, SIGKILL);
    // SIGKILL ends even a stopped process, so the wait can finish. It was sent to the negative id,
    // meaning the whole group, and this reaches the child only because the group's id is the
    // child's own.
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), PortLayer::WaitForProcess(process.hProcess, 10000));
    // The thread and process handles are separate, and each has to be closed.
    PortLayer::CloseProcessHandle(process.hThread);
    PortLayer::CloseProcessHandle(process.hProcess);
}

}  // namespace
