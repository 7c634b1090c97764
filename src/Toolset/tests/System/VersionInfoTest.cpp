// The version records modules carry from the build, read from their files.
#include <gtest/gtest.h>

#include "PObjTesting.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "PObj/FileSystem.h"
#include "PObj/VersionInfo.h"

namespace VersionInfoTesting {

using PObjTesting::W;

// The name is appended directly, so the folder has to end with a separator already.
PObj::CUnicodeString InProgramFolder(const wchar_t* name)
{
    return PObj::FileSystem::GetCurrentModuleDir() + PObj::CUnicodeString(name);
}

}  // namespace VersionInfoTesting

TEST(VersionInfo, ModulesCarryTheRecordOfTheBuild)
{
    using VersionInfoTesting::W;
    // The record is read from the file of the running program, so these values are those of the
    // test program itself.
    const PObj::CVerInfo program(PObj::FileSystem::GetCurrentModuleFileName());
    ASSERT_TRUE(program.HasFixedFileInfo());
    PObj::CVersion product, file;
    EXPECT_TRUE(program.GetProductVersion(product));
    EXPECT_TRUE(program.GetFileVersion(file));
    EXPECT_EQ(PObj::CVersion(12, 0, 100, 501), product);
    EXPECT_EQ(product, file);
    struct Case {
        const wchar_t* key;
        const wchar_t* value;
    };
    // An empty value stands both for an entry without text and for a key that is not there.
    // "Company" is only the beginning of "CompanyName", so keys have to match as a whole.
    const Case cases[] = {
        {L"CompanyName", L"Zarvo"},           {L"ProductName", L"Pelmark"},
        {L"InternalName", L"SystemTests"},    {L"FileDescription", L"Pelmark SystemTests"},
        {L"OriginalFilename", L"SystemTests"}, {L"LegalCopyright", L"Copyright (C) Zarvo"},
        {L"PrivateBuild", L""},               {L"Company", L""},
        {L"", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::wstring(c.value), W(program.GetString(c.key))) << W(c.key);

    // A library of the suite has its own record.
    const PObj::CVerInfo library(VersionInfoTesting::InProgramFolder(L"libDiagnosticsTestModule.so"));
    EXPECT_TRUE(library.HasFixedFileInfo());
    EXPECT_EQ(L"DiagnosticsTestModule", W(library.GetString(L"InternalName")));
    EXPECT_EQ(L"libDiagnosticsTestModule.so", W(library.GetString(L"OriginalFilename")));
    // So has every message library.
    const PObj::CVerInfo messages(VersionInfoTesting::InProgramFolder(L"libShell0.so"));
    EXPECT_EQ(L"Pelmark messages Shell 0", W(messages.GetString(L"FileDescription")));
}

TEST(VersionInfo, FilesWithoutARecordHaveNone)
{
    char path[] = "/tmp/versioninfo-XXXXXX";
    // mkstemp replaces the X characters in path with a unique ending and creates the file. The
    // descriptor is not needed, since the content is written by name below.
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    // The literal is split because "\x7FELF" would take the E as a further hexadecimal digit. The
    // stream is a temporary, so the file is written and closed by the end of this statement,
    // before it is examined.
    std::ofstream(path) << "\x7F" "ELF not really";
    // Covers a real library without a record, a file with no more than the first bytes of one, a
    // missing file and an empty name. None of them raises an error; they just have no record.
    const PObj::CUnicodeString files[] = {
        VersionInfoTesting::InProgramFolder(L"libCocoa.so"),  // a platform library, not a module of the suite
        PObj::CUnicodeString(path),
        L"/nonexistent/file",
        L"",
    };
    for (const PObj::CUnicodeString& name : files) {
        const PObj::CVerInfo info(name);
        EXPECT_FALSE(info.HasFixedFileInfo()) << VersionInfoTesting::W(name);
        PObj::CVersion version(1, 2, 3, 4);
        EXPECT_FALSE(info.GetProductVersion(version));
        EXPECT_EQ(PObj::CVersion(1, 2, 3, 4), version);
        EXPECT_TRUE(info.GetString(L"ProductName").IsEmpty());
    }
    unlink(path);
}
