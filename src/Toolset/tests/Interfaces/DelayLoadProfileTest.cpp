// Delay-load profiles: the file format, applying the flags, staying inside the installation, real
// libraries loaded on first creation or at once, and the guard between processes.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "PObj/Core.h"
#include "PObj/DelayLoad.h"
#include "PObj/PortSync.h"
#include "PObjTesting.h"
#include "ProbeModule.h"
#include "Toolset/Interfaces/DelayLoadProfile.h"

namespace {

namespace fs = std::filesystem;
using DelayLoad::CModuleInfo;
using DelayLoad::CProfile;
typedef std::vector<unsigned char> Bytes;

std::string Utf8(const PObj::CUnicodeString& text)
{
    return PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr();
}

PObj::CUnicodeString Wide(const std::string& text)
{
    return PObj::CUnicodeString(text.c_str());
}

std::string InstallationDir()
{
    return Utf8(DelayLoad::GetInstallationDir());
}

// A name of this test run, so that runs side by side keep apart.
std::string RunName(const std::string& what)
{
    return "InterfacesTests-" + std::to_string(getpid()) + "-" + what;
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

PObj::CPtr<CModuleInfo> Module(const wchar_t* name, int flags, std::vector<const wchar_t*> classes)
{
    PObj::CPtr<CModuleInfo> module(new CModuleInfo);
    module->ModuleName = name;
    module->Flags = flags;
    for (const wchar_t* c : classes)
        module->ClassNames.Add(PObj::CUnicodeString(c));
    return module;
}

std::string RegisteredModule(const wchar_t* className)
{
    PObj::CUnicodeString path;
    return PObj::GetDelayLoadedObjectModule(className, path) ? Utf8(path) : std::string("(none)");
}

bool IsLoaded(const std::string& path)
{
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

template <typename F>
int FileErrorOf(F&& statement)
{
    try {
        statement();
    } catch (PObj::CFileException* e) {
        int type = e->ErrorType();
        e->Delete();
        return type;
    }
    return -1;
}

// Files of one test inside the installation folder, removed afterwards.
class ProfileFiles : public ::testing::Test {
protected:
    std::string Track(const std::string& path)
    {
        tracked.push_back(path);
        return path;
    }
    ~ProfileFiles() override
    {
        std::error_code ignored;
        for (const std::string& path : tracked)
            fs::remove_all(path, ignored);
    }
    std::vector<std::string> tracked;
};

// "DLPF", version 1, value 7, one module "Tools\Probe.dll" with flags 3, class "A.B" and the second
// name "x".
Bytes GoldenProfile()
{
    Bytes bytes = {'D', 'L', 'P', 'F', 1, 7, 0, 0, 0, 1, 0, 0, 0, 0, 15};
    for (char ch : std::string("Tools\\Probe.dll")) {
        bytes.push_back(static_cast<unsigned char>(ch));
        bytes.push_back(0);
    }
    Bytes tail = {3, 0, 0, 0, 1, 0, 0, 0, 3, 'A', 0, '.', 0, 'B', 0, 1, 0, 0, 0, 1, 'x', 0};
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

TEST_F(ProfileFiles, SavesTheFormatAndLoadsItWithPlatformModuleNames)
{
    std::string path = Track(fs::temp_directory_path() / (RunName("format") + ".dlp"));
    PObj::CPtr<CProfile> profile(new CProfile);
    profile->ProfileValue = 7;
    PObj::CPtr<CModuleInfo> module = Module(L"Tools\\Probe.dll", 3, {L"A.B"});
    module->SecondNames.Add(PObj::CUnicodeString(L"x"));
    profile->Modules.Add(module);
    profile->Save(Wide(path));
    EXPECT_EQ(GoldenProfile(), ReadFile(path));

    PObj::CPtr<CProfile> loaded(new CProfile);
    loaded->Load(Wide(path));
    EXPECT_EQ(7, loaded->ProfileValue);
    ASSERT_EQ(1, loaded->Modules.Size());
    const CModuleInfo& read = *loaded->Modules[0];
    EXPECT_EQ("libProbe.so", Utf8(read.ModuleName));
    EXPECT_EQ(3, read.Flags);
    ASSERT_EQ(1, read.ClassNames.Size());
    EXPECT_EQ("A.B", Utf8(read.ClassNames[0]));
    ASSERT_EQ(1, read.SecondNames.Size());
    EXPECT_EQ("x", Utf8(read.SecondNames[0]));
}

// What a damaged archive raised: the check error's id, or "end of file" for the file exception of
// reading past the end of the data.
template <typename F>
std::wstring ProfileDamageOf(F&& statement, std::wstring* firstParam = nullptr)
{
    try {
        return PObjTesting::CheckErrorOf(statement, firstParam);
    } catch (PObj::CFileException* e) {
        const bool end = e->ErrorType() == PObj::CFileException::endOfFile;
        if (firstParam)
            *firstParam = e->FileName().Ptr();
        e->Delete();
        return end ? L"end of file" : L"file error";
    }
}

TEST_F(ProfileFiles, LoadingChecksSignatureVersionsCountsAndModuleNames)
{
    std::string path = Track(fs::temp_directory_path() / (RunName("damaged") + ".dlp"));
    const Bytes golden = GoldenProfile();
    auto changed = [&](size_t at, std::vector<unsigned char> with, size_t replacing) {
        Bytes bytes = golden;
        bytes.erase(bytes.begin() + at, bytes.begin() + at + replacing);
        bytes.insert(bytes.begin() + at, with.begin(), with.end());
        return bytes;
    };
    struct Case {
        const char* what;
        Bytes bytes;
        const wchar_t* error;
    } cases[] = {
        {"signature", changed(0, {'D', 'L', 'P', 'X'}, 4), L"ERR_BAD_ARCHIVE"},
        {"newer profile", changed(4, {2}, 1), L"ERR_BAD_ARCHIVE_VERSION"},
        {"negative count", changed(9, {0xFF, 0xFF, 0xFF, 0xFF}, 4), L"ERR_BAD_ARCHIVE"},
        {"count beyond the end", changed(9, {0x00, 0x00, 0x01, 0x00}, 4), L"ERR_BAD_ARCHIVE"},
        {"newer module record", changed(13, {1}, 1), L"ERR_BAD_ARCHIVE_VERSION"},
        {"truncated", Bytes(golden.begin(), golden.end() - 3), L"ERR_BAD_ARCHIVE"},
        {"short file", Bytes{'D', 'L'}, L"end of file"},  // a read past the end of the data
    };
    std::wstring param;
    for (const Case& c : cases) {
        WriteFile(path, c.bytes);
        PObj::CPtr<CProfile> profile(new CProfile);
        EXPECT_EQ(c.error, ProfileDamageOf([&] { profile->Load(Wide(path)); }, &param)) << c.what;
    }
    EXPECT_EQ(path, Utf8(param.c_str()));  // the archive's file name

    // The first format has no profile value; an upper-case extension is a module name alike.
    WriteFile(path, changed(4, {0}, 5));
    PObj::CPtr<CProfile> old(new CProfile);
    old->ProfileValue = 5;
    old->Load(Wide(path));
    EXPECT_EQ(0, old->ProfileValue);
    EXPECT_EQ(1, old->Modules.Size());
    EXPECT_EQ("libProbe.so", Utf8(DelayLoad::convertModuleName(L"C:\\Program Files\\Probe.DLL")));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { DelayLoad::convertModuleName(L"Probe.dylib"); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { DelayLoad::convertModuleName(L"Probe"); }));

    // A missing file is the file error of opening it.
    PObj::CPtr<CProfile> missing(new CProfile);
    EXPECT_EQ(static_cast<int>(ERROR_FILE_NOT_FOUND),
              FileErrorOf([&] { missing->Load(Wide(path + ".missing")); }));
}

TEST(DelayLoadProfile, ProfileNamesReplaceOnlyTheExtension)
{
    struct Case {
        const wchar_t* module;
        const char* profile;
    } cases[] = {
        {L"/opt/app/libEngine.so", "/opt/app/libEngine.dlp"},
        {L"/opt/app.d/libEngine", "/opt/app.d/libEngine.dlp"},
        {L"libEngine.1.so", "libEngine.1.dlp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.profile, Utf8(CProfile::GetModuleProfileFileName(c.module)));
    EXPECT_EQ(Utf8(PObj::FileSystem::GetCurrentModuleDir()) + "ToolsetInterfacesTests.dlp",
              Utf8(CProfile::GetCurrentModuleProfileFileName()));
    EXPECT_EQ(Utf8(PObj::FileSystem::GetCurrentModuleDir()), InstallationDir());
}

TEST_F(ProfileFiles, ApplyRegistersClassesByTheFlagsOfTheirModules)
{
    std::string sub = RunName("flags");
    std::string folder = Track(InstallationDir() + sub);
    fs::create_directory(folder);
    WriteFile(folder + "/libPresent.so", Bytes{});
    PObj::CPtr<CProfile> profile(new CProfile);
    profile->Modules.Add(Module(L"libPresent.so", CModuleInfo::MF_Optional, {L"Flags.Present1", L"Flags.Present2"}));
    profile->Modules.Add(Module(L"libAbsent.so", CModuleInfo::MF_Optional, {L"Flags.Absent"}));
    profile->Modules.Add(Module(L"libPresent.so", CModuleInfo::MF_Ignored, {L"Flags.Ignored"}));
    profile->Modules.Add(Module(L"libPlain.so", 0, {L"Flags.Plain"}));
    profile->Apply(false, Wide(sub));

    EXPECT_EQ(folder + "/libPresent.so", RegisteredModule(L"Flags.Present1"));
    EXPECT_EQ(folder + "/libPresent.so", RegisteredModule(L"Flags.Present2"));
    EXPECT_EQ("(none)", RegisteredModule(L"Flags.Absent"));
    EXPECT_EQ("(none)", RegisteredModule(L"Flags.Ignored"));
    EXPECT_EQ(folder + "/libPlain.so", RegisteredModule(L"Flags.Plain"));  // registered, not loaded
    EXPECT_TRUE(PObj::IsClassRegistered(L"Flags.Plain"));
    EXPECT_FALSE(PObj::IsClassRegistered(L"Flags.Absent"));

    // The module of a class that cannot be loaded gives no object; loading it directly is the
    // file error of a missing module.
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(PObj::DoCreateObject(L"Flags.Plain"));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(static_cast<int>(ERROR_MOD_NOT_FOUND), FileErrorOf([&] { PObj::LoadModule(Wide(folder + "/libPlain.so")); }));
}

TEST_F(ProfileFiles, ProfilesAndModulesAreTakenOnlyFromInsideTheInstallation)
{
    const int denied = static_cast<int>(ERROR_ACCESS_DENIED);
    PObj::CPtr<CProfile> empty(new CProfile);
    for (const char* folder : {"..", "../bin", "sub/../../x", "/tmp", "sub\\..\\..\\x"})
        EXPECT_EQ(denied, FileErrorOf([&] { empty->Apply(false, Wide(folder)); })) << folder;
    for (const wchar_t* name : {L"/usr/lib/libEvil.so", L"../libEvil.so", L"sub/../../libEvil.so", L""}) {
        PObj::CPtr<CProfile> profile(new CProfile);
        profile->Modules.Add(Module(name, 0, {L"Inside.Evil"}));
        EXPECT_EQ(denied, FileErrorOf([&] { profile->Apply(false, PObj::CUnicodeString()); }));
    }
    EXPECT_EQ("(none)", RegisteredModule(L"Inside.Evil"));

    std::string outside = Track(fs::temp_directory_path() / RunName("outside"));
    fs::create_directory(outside);
    WriteFile(outside + "/libHost.dlp", GoldenProfile());
    EXPECT_EQ(denied, FileErrorOf([&] { CProfile::ApplyModuleProfile(Wide(outside + "/libHost.so"), false); }));
    EXPECT_EQ(denied, FileErrorOf([&] {
                  CProfile::ApplyModuleProfile(Wide(InstallationDir() + "../" + RunName("up") + ".so"), false);
              }));

    // A stored name with folders keeps only its file name, so it lands in the installation folder.
    std::string path = Track(InstallationDir() + RunName("folders") + ".dlp");
    PObj::CPtr<CProfile> profile(new CProfile);
    profile->Modules.Add(Module(L"..\\..\\Evil.dll", 0, {L"Inside.Renamed"}));
    profile->Save(Wide(path));
    CProfile::ApplyModuleProfile(Wide(path), false);
    EXPECT_EQ(InstallationDir() + "libEvil.so", RegisteredModule(L"Inside.Renamed"));
}

TEST_F(ProfileFiles, AProfileMakesAClassOfANotYetLoadedLibraryCreatableByName)
{
    const std::string library = InstallationDir() + "libInterfacesTestModuleL.so";
    const wchar_t* className = L"InterfacesTestModuleL.Probe";
    std::string profilePath = Track(InstallationDir() + RunName("lazy") + ".dlp");
    PObj::CPtr<CProfile> profile(new CProfile);
    profile->Modules.Add(Module(L"InterfacesTestModuleL.dll", 0, {className}));
    profile->Save(Wide(profilePath));

    ASSERT_FALSE(IsLoaded(library));
    EXPECT_FALSE(PObj::IsClassRegistered(className));
    CProfile::ApplyModuleProfile(Wide(InstallationDir() + RunName("lazy") + ".so"), false);
    EXPECT_FALSE(IsLoaded(library));
    EXPECT_TRUE(PObj::IsClassRegistered(className));

    PObj::CPtr<IInterfacesProbe> probe = PObj::CreateObject<IInterfacesProbe>(className);
    ASSERT_TRUE(probe);
    EXPECT_EQ("Probe L", Utf8(probe->Name()));
    EXPECT_TRUE(IsLoaded(library));
    EXPECT_TRUE(PObj::CreateObject<IInterfacesProbe>(className));  // loaded once, created again
}

TEST_F(ProfileFiles, ModulesMarkedForItLoadAtOnceAfterEveryClassIsRegistered)
{
    const std::string library = InstallationDir() + "libInterfacesTestModuleE.so";
    std::string profilePath = Track(InstallationDir() + RunName("eager") + ".dlp");
    PObj::CPtr<CProfile> profile(new CProfile);
    profile->Modules.Add(Module(L"InterfacesTestModuleE.dll", CModuleInfo::MF_LoadAtOnce, {L"InterfacesTestModuleE.Probe"}));
    // Listed after it; its missing file would fail to load if anything tried.
    profile->Modules.Add(Module(L"InterfacesTestsLater.dll", 0, {PROBE_LATER_CLASS_NAME}));
    profile->Save(Wide(profilePath));

    ASSERT_FALSE(IsLoaded(library));
    CProfile::ApplyModuleProfile(Wide(profilePath), false);
    ASSERT_TRUE(IsLoaded(library));
    void* handle = dlopen(library.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    auto sawLater = reinterpret_cast<TProbeSawLaterClass>(dlsym(handle, "ProbeSawLaterClass"));
    dlclose(handle);
    ASSERT_TRUE(sawLater);
    EXPECT_TRUE(sawLater());
    EXPECT_EQ(InstallationDir() + "libInterfacesTestsLater.so", RegisteredModule(PROBE_LATER_CLASS_NAME));
}

TEST_F(ProfileFiles, AMissingProfileIsReadAfterTheProcessMakingItReleasesTheGuard)
{
    std::string base = InstallationDir() + RunName("guarded");
    std::string profilePath = Track(base + ".dlp");
    int ready[2];
    ASSERT_EQ(0, pipe(ready));
    pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
        int code = 1;
        try {
            CProfile::CGuard guard(Wide(profilePath));
            code = write(ready[1], "g", 1) == 1 ? 2 : 3;
            usleep(300 * 1000);  // let the parent find no profile and wait for the guard
            PObj::CPtr<CProfile> made(new CProfile);
            made->Modules.Add(Module(L"InterfacesTestsGuarded.dll", 0, {L"Guarded.Class"}));
            made->Save(Wide(profilePath + ".part"));
            code = rename((profilePath + ".part").c_str(), profilePath.c_str()) == 0 ? 0 : 4;
        } catch (PObj::CException* e) {
            e->Delete();
        }
        _exit(code);
    }
    close(ready[1]);
    char signal = 0;
    ASSERT_EQ(1, read(ready[0], &signal, 1));
    close(ready[0]);
    CProfile::ApplyModuleProfile(Wide(base + ".so"), false);
    EXPECT_EQ(InstallationDir() + "libInterfacesTestsGuarded.so", RegisteredModule(L"Guarded.Class"));
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace

namespace ProfilingMarkerTesting {

// The guard holds the named mutex that marks profiling of the module as active, for every process.
TEST(ProfileGuard, HoldsTheNamedProfilingMutex)
{
    const std::string folder = fs::temp_directory_path().string() + "/PelmGuard-" + std::to_string(getpid());
    fs::create_directories(folder);
    const PObj::CUnicodeString profile = PObj::CUnicodeString((folder + "/./Marked.dlp").c_str());
    const wchar_t* name = L"Zarvo.DelayLoadProfilingActive.Marked.dlp";
    {
        DelayLoad::CProfile::CGuard guard(profile);
        HANDLE marker = OpenMutexW(SYNCHRONIZE, FALSE, name);
        ASSERT_NE(nullptr, marker);
        // Held: another thread cannot take it.
        DWORD taken = 0;
        std::thread([&] { taken = WaitForSingleObject(marker, 0); }).join();
        EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), taken);
        CloseHandle(marker);
    }
    EXPECT_EQ(nullptr, OpenMutexW(SYNCHRONIZE, FALSE, name));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
    fs::remove_all(folder);
}

}  // namespace ProfilingMarkerTesting
