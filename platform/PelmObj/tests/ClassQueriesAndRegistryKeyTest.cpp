// The class registry's queries, the registry key that deletes a whole sub-tree, module file names
// and children started in a process group of their own.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

#include "PObj/Core.h"
#include "PObj/DelayLoad.h"
#include "PObj/PortProcess.h"
#include "PObj/Ptr.h"
#include "PObj/RegistryKey.h"
#include "PObjTesting.h"

namespace {

class CQueriedClass : public PObj::IObject {};
class CUnqueriedClass : public PObj::IObject {};

PObj::CPtr<PObj::IObject> createQueried()
{
    return PObj::CPtr<PObj::IObject>(new CQueriedClass);
}

TEST(ClassQueriesTest, NamesTypesAndDelayLoadedModules)
{
    PObj::RegisterCreateObjectFunction(&createQueried, typeid(CQueriedClass), L"Queries.Queried");
    PObj::RegisterDelayLoadedObjectModule(L"Queries.Later", L"/nowhere/libQueriesLater.so");

    EXPECT_TRUE(PObj::IsRegisteredClassName(L"Queries.Queried"));
    EXPECT_TRUE(PObj::IsRegisteredClassName(L"Queries.Later"));
    EXPECT_FALSE(PObj::IsRegisteredClassName(L"Queries.Unknown"));
    EXPECT_TRUE(PObj::HasRegisteredClassName(typeid(CQueriedClass)));
    EXPECT_FALSE(PObj::HasRegisteredClassName(typeid(CUnqueriedClass)));

    PObj::CPtr<PObj::IObject> object = PObj::DoCreateObject(L"Queries.Queried");
    EXPECT_TRUE(PObj::IsObjectOfClass(object.Ptr(), L"Queries.Queried"));
    EXPECT_FALSE(PObj::IsObjectOfClass(object.Ptr(), L"Queries.Later"));
    EXPECT_FALSE(PObj::IsObjectOfClass(nullptr, L"Queries.Queried"));

    EXPECT_EQ(&createQueried, PObj::GetRegisteredCreateFunction(L"Queries.Queried"));
    EXPECT_EQ(nullptr, PObj::GetRegisteredCreateFunction(L"Queries.Later")) << "its module is not loaded";
    EXPECT_EQ(L"/nowhere/libQueriesLater.so", PObjTesting::W(PObj::GetRegisteredClassDelayLoadedModule(L"Queries.Later")));
    EXPECT_EQ(L"", PObjTesting::W(PObj::GetRegisteredClassDelayLoadedModule(L"Queries.Queried")));

    std::vector<PObj::CUnicodeString> names;
    PObj::GetRegisteredClassesNames(names);
    int queried = 0, later = 0;
    for (const PObj::CUnicodeString& name : names) {
        queried += name == PObj::CUnicodeString(L"Queries.Queried");
        later += name == PObj::CUnicodeString(L"Queries.Later");
    }
    EXPECT_EQ(1, queried);
    EXPECT_EQ(1, later);
    PObj::UnregisterCreateObjectFunction(typeid(CQueriedClass));
    EXPECT_FALSE(PObj::HasRegisteredClassName(typeid(CQueriedClass)));
}

TEST(ModuleNameTest, ASharedLibraryIsLibNameDotSo)
{
    EXPECT_EQ(L"libDelayLoadProbe.so", PObjTesting::W(PortLayer::BuildModuleName(L"DelayLoadProbe")));
}

class RegistryKeyTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "registry-key-XXXXXX").string();
        ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
        folder = pattern;
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    void TearDown() override
    {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    std::string folder;
};

TEST_F(RegistryKeyTest, DeletesASubKeyWithEverythingBelowIt)
{
    for (const wchar_t* path : {L"Software\\Zarvo\\Run\\A\\Deep", L"Software\\Zarvo\\Run\\B", L"Software\\Zarvo\\Keep"}) {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                                 nullptr));
        const DWORD value = 1;
        RegSetValueExW(key, L"value", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
    }
    PObj::CRegistryKey key;
    ASSERT_EQ(ERROR_SUCCESS, key.Open(HKEY_CURRENT_USER, PObj::CUnicodeString(), 1, 0));
    EXPECT_EQ(ERROR_SUCCESS, key.DeleteSubKey(L"Software\\Zarvo\\Run"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, key.DeleteSubKey(L"Software\\Zarvo\\Run"));
    key.Close();
    EXPECT_FALSE(key.IsOpen());
    HKEY probe = nullptr;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Zarvo\\Run", 0, KEY_READ, &probe));
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Zarvo\\Keep", 0, KEY_READ, &probe));
    RegCloseKey(probe);
    // Deleting needs an open key.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { key.DeleteSubKey(L"Software"); }));
}

TEST(ProcessGroupTest, AChildStartedInANewGroupLeadsIt)
{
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
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), PortLayer::WaitForProcess(process.hProcess, 10000));
    PortLayer::CloseProcessHandle(process.hThread);
    PortLayer::CloseProcessHandle(process.hProcess);
}

}  // namespace
