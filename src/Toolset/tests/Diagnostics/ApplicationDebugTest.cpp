/*
 * Checks the diagnostics objects that the modules of one process share: objects registered under a
 * name, the application-debug object with its logs and dump settings, and the list of callbacks
 * run at exit. Most tests work on local objects; where the sharing itself is the point, they use
 * the process-wide registration and load a test library as a second module. Refused operations are
 * seen as internal errors through RaisedAt, which compares the source name and line. The at-exit
 * callbacks append letters to one shared string, so a test clears it first and then reads the
 * order of the calls from it.
 */
#include <dlfcn.h>

#include <string>
#include <vector>

#include "DiagnosticsModule.h"
#include "DiagnosticsTesting.h"
#include "PObjTesting.h"
#include "PObj/Core.h"
#include "PObj/Setup.h"
#include "Toolset/Diagnostics/ApplicationDebug.h"
#include "Toolset/Diagnostics/AtExit.h"

using namespace DebugTools;
using DiagnosticsTesting::Wide;

namespace {

using DiagnosticsTesting::CRecordingLog;

class CProbeObject : public PObj::IObject {
};

// The address of this pointer, not its text, is the template argument of CSingletonRegistrator, so
// it needs static storage and cannot move into the test.
inline constexpr const wchar_t* ProbeClassName = L"DiagnosticsTests.SingletonProbe";

void* openTestModule()
{
    const PObj::CUnicodeString folder = PObj::FileSystem::GetCurrentModuleDir();
    // The library is looked for beside the running module, whatever the working directory is. No
    // separator is added, so the folder has to end with one.
    const std::string path = std::string(PObj::WideToUtf8(folder.Ptr(), folder.Length()).Ptr()) +
                             "libDiagnosticsTestModule.so";
    // RTLD_NOW resolves the library's symbols at once, so a missing one gives null here, with a
    // text from dlerror(), and not a failure at the first call.
    return dlopen(path.c_str(), RTLD_NOW);
}

}  // namespace

TEST(SingletonObject, IsFoundByNameWhileRegisteredAndStaysCachedAfterwards)
{
    // Made before the registration, so that one cache goes through a miss, a hit and a use after
    // the release.
    CGlobalObjectCachedPtr<PObj::IObject> cache(ProbeClassName);
    EXPECT_EQ(nullptr, GetGlobalObject<PObj::IObject>(ProbeClassName).Ptr());
    EXPECT_EQ(nullptr, cache.GetCachedObject());  // not found yet: asked again next time

    // This pointer holds the object until the test ends, so the comparisons after the release
    // still concern a live object.
    PObj::CPtr<PObj::IObject> object(new CProbeObject);
    {
        CSingletonRegistrator<&ProbeClassName> registrator;
        registrator.Register(object);
        EXPECT_EQ(object.Ptr(), GetGlobalObject<PObj::IObject>(ProbeClassName).Ptr());
        EXPECT_EQ(object.Ptr(), cache.GetCachedObject());
        // A second registration under the name is refused.
        CSingletonRegistrator<&ProbeClassName> second;
        EXPECT_TRUE(DiagnosticsTesting::RaisedAt("./Src/SingletonObject", 33, [&] { second.Register(object); }));
        registrator.Release();
    }
    EXPECT_FALSE(PObj::IsClassRegistered(ProbeClassName));
    EXPECT_EQ(nullptr, GetGlobalObject<PObj::IObject>(ProbeClassName).Ptr());
    // A lookup by name and the cache part here: the lookup yields null again, while the cache
    // gives back what it found at its first hit.
    EXPECT_EQ(object.Ptr(), cache.GetCachedObject());
}

TEST(ApplicationDebug, IsTheSameObjectInEveryModule)
{
    IApplicationDebug* applicationDebug = GetAppDebug();
    ASSERT_NE(nullptr, applicationDebug);
    // The folder comes from the object that the test environment registered before the first test.
    EXPECT_EQ(Wide(DiagnosticsTesting::DumpFolder()), applicationDebug->GetDumpPath());

    void* module = openTestModule();
    ASSERT_NE(nullptr, module) << dlerror();
    auto moduleGetAppDebug = reinterpret_cast<TModuleGetAppDebug>(dlsym(module, "DiagnosticsModuleGetAppDebug"));
    auto moduleWriteMainLog = reinterpret_cast<TModuleWriteMainLog>(dlsym(module, "DiagnosticsModuleWriteMainLog"));
    ASSERT_TRUE(moduleGetAppDebug && moduleWriteMainLog);
    // Equal addresses show that the library found the registered object and did not make one of
    // its own.
    EXPECT_EQ(applicationDebug, moduleGetAppDebug());

    // The library's own main formatter writes into the log registered here.
    PObj::CPtr<CRecordingLog> log(new CRecordingLog);
    PObj::CPtr<ILog> previous = applicationDebug->SetLog(log.Ptr(), PObj::CUnicodeString());
    moduleWriteMainLog(L"from the library\r\n");
    // The application-debug object outlives this test, so the previous main log goes back before
    // the recorder is checked and released.
    applicationDebug->SetLog(previous, PObj::CUnicodeString());
    EXPECT_EQ(std::vector<std::wstring>{L"from the library\r\n"}, log->records);
    dlclose(module);
}

TEST(ApplicationDebug, RefusesASecondRegistration)
{
    PObj::CPtr<IApplicationDebug> other(new CApplicationDebugImpl(L"/nowhere", MDT_FullDump));
    EXPECT_TRUE(DiagnosticsTesting::RaisedAt("./Src/SingletonObject", 33, [&] { CApplicationDebugRegistrator second(other); }));
    // The refused registration leaves the first object in place.
    EXPECT_NE(other.Ptr(), GetAppDebug());
}

TEST(ApplicationDebug, KeepsLogsByNameWithAOneEntryCache)
{
    // A local object that is not registered, so the logs set here do not touch those of the test
    // program.
    CApplicationDebugImpl applicationDebug(L"/dumps", MDT_MiniDump);
    PObj::CPtr<ILog> first(new CRecordingLog);
    PObj::CPtr<ILog> second(new CRecordingLog);
    PObj::CPtr<ILog> main(new CRecordingLog);

    EXPECT_EQ(nullptr, applicationDebug.SetLog(first, L"worker").Ptr());
    EXPECT_EQ(first.Ptr(), applicationDebug.GetLog(L"worker"));
    EXPECT_EQ(first.Ptr(), applicationDebug.GetLog(L"worker"));  // from the cache
    // A miss between two hits: an unknown name must not be answered with the cached log, nor spoil
    // the next lookup of "worker".
    EXPECT_EQ(nullptr, applicationDebug.GetLog(L"never"));
    EXPECT_EQ(first.Ptr(), applicationDebug.GetLog(L"worker"));

    EXPECT_EQ(first.Ptr(), applicationDebug.SetLog(second, L"worker").Ptr());
    // The cache last held the first log for "worker", so an entry not refreshed by SetLog would
    // show up here.
    EXPECT_EQ(second.Ptr(), applicationDebug.GetLog(L"worker"));

    // The empty name is a key like the others: null until a log is set, and setting it leaves
    // "worker" alone.
    EXPECT_EQ(nullptr, applicationDebug.GetLog(L""));
    EXPECT_EQ(nullptr, applicationDebug.SetLog(main, L"").Ptr());
    EXPECT_EQ(main.Ptr(), applicationDebug.GetLog(L""));
    EXPECT_EQ(second.Ptr(), applicationDebug.GetLog(L"worker"));

    // A null log leaves an entry that yields null.
    EXPECT_EQ(second.Ptr(), applicationDebug.SetLog(nullptr, L"worker").Ptr());
    EXPECT_EQ(nullptr, applicationDebug.GetLog(L"worker"));
}

TEST(ApplicationDebug, AnEmptyDumpPathIsAnInternalError)
{
    CApplicationDebugImpl applicationDebug(PObj::CUnicodeString(), MDT_MiniDump);
    // The constructor accepts the empty path. The error comes from the getters, and from
    // GetDumpType() as well, although it returns no path.
    EXPECT_TRUE(DiagnosticsTesting::RaisedAt("Src/ApplicationDebugImpl", 35, [&] { applicationDebug.GetDumpPath(); }));
    EXPECT_TRUE(DiagnosticsTesting::RaisedAt("Src/ApplicationDebugImpl", 42, [&] { applicationDebug.GetDumpType(); }));
}

TEST(ApplicationDebug, ApplicationFoldersAndTheFullDumpSetting)
{
    EXPECT_EQ(PObj::CUnicodeString(L"./Zarvo/Probe/12.00"), CApplicationDebugImpl::GetDefaultStoreRelative(L"Probe"));
    EXPECT_EQ(PObj::CUnicodeString(L"./Software/Zarvo/Probe/12.00"),
              CApplicationDebugImpl::GetDefaultRegistryRelative(L"Probe"));

    // With one argument the constructor takes an application name and derives the dump folder from
    // it, below the data folder of the scratch root.
    CApplicationDebugImpl unset(L"Probe");
    EXPECT_EQ(Wide(DiagnosticsTesting::Root() + "/data/Zarvo/Probe/12.00/Dumps"), unset.GetDumpPath());
    EXPECT_EQ(MDT_MiniDump, unset.GetDumpType());

    PObj::CSetup<bool> saveFullDumps(CApplicationDebugImpl::GetDefaultRegistryRelative(L"Probe"), L"SaveFullDumps",
                                     false, PObj::ST_MachineAbsolute);
    saveFullDumps.Set(true);
    EXPECT_EQ(MDT_FullDump, CApplicationDebugImpl(L"Probe").GetDumpType());
    EXPECT_EQ(MDT_MiniDump, unset.GetDumpType());  // read once, at construction
    // The setting is stored outside the object, so without this a later object for "Probe" would
    // read true.
    saveFullDumps.DeleteValue();
}

// --- at-exit callbacks ------------------------------------------------------------------------

namespace {

// Shared by the callbacks, which are plain functions and mostly get a null data pointer.
std::wstring calls;

void callbackA(void*)
{
    calls += L"A";
}
void callbackB(void*)
{
    // The letter is added before the error is raised, so the failed call still shows in the order.
    calls += L"B";
    PObj::GenerateCheck(PObj::ERR_SYSTEM, L"B failed");
}
void callbackC(void*)
{
    calls += L"C";
}

class CWarningRecorder : public PObj::CMessageHandler {
public:
    // Copies the text, so the record does not depend on how long the exception object lives.
    void ShowWarning(PObj::CException* exception) override { warnings.push_back(exception->MessageText().Ptr()); }
    std::vector<std::wstring> warnings;
};

}  // namespace

TEST(AtExit, RunsLastInFirstOutAndAWarningDoesNotStopTheRest)
{
    CWarningRecorder recorder;
    // Declared after the recorder, so it is destroyed first and the recorder outlives its time as
    // the current handler.
    PObj::CMessageHandlerSwitcher switcher(&recorder);
    calls.clear();
    CAtExitImpl list;
    list.AddCallback(&callbackA, nullptr);
    list.AddCallback(&callbackB, nullptr);
    list.AddCallback(&callbackC, nullptr);
    list.ProcessAll();
    // Added as A, B, C and run as C, B, A. The error of B becomes one warning, and A still runs.
    EXPECT_EQ(L"CBA", calls);
    ASSERT_EQ(1u, recorder.warnings.size());
    EXPECT_NE(std::wstring::npos, recorder.warnings[0].find(L"B failed"));

    // The list is empty afterwards.
    calls.clear();
    list.ProcessAll();
    EXPECT_EQ(L"", calls);
}

TEST(AtExit, AddsASingletonCallbackOnce)
{
    calls.clear();
    int data = 0;
    int other = 0;
    CAtExitImpl list;
    list.AddCallbackSingleton(&callbackA, &data);
    list.AddCallbackSingleton(&callbackA, &data);
    // The same function with the same data is dropped without an error, but with other data it is
    // refused. One entry remains, so the run gives a single "A".
    EXPECT_TRUE(DiagnosticsTesting::RaisedAt("Src/AtExitImpl", 71, [&] { list.AddCallbackSingleton(&callbackA, &other); }));
    list.ProcessAll();
    EXPECT_EQ(L"A", calls);
}

namespace {

void addDuringProcessing(void* list)
{
    // Runs inside ProcessAll() and gets the list itself as its data. RaisedAt catches the internal
    // error, so it does not leave the callback, and the outcome is noted in the shared string.
    calls += DiagnosticsTesting::RaisedAt("Src/AtExitImpl", 61,
                                          [&] { static_cast<CAtExitImpl*>(list)->AddCallback(&callbackA, nullptr); })
                 ? L"refused"
                 : L"added";
}

}  // namespace

TEST(AtExit, RefusesCallbacksWhileRunning)
{
    calls.clear();
    CAtExitImpl list;
    list.AddCallback(&addDuringProcessing, &list);
    list.ProcessAll();
    EXPECT_EQ(L"refused", calls);
}

TEST(AtExit, TheRegisteredListIsRunByOnExitFromEveryModule)
{
    calls.clear();
    // Registered once for the program: a module keeps the list it found until it unloads.
    static CAtExitRegistrator registrator;
    IAtExit* list = CAtExitRegistrator::GetObjectW();
    ASSERT_NE(nullptr, list);
    list->AddCallback(&callbackA, nullptr);

    void* module = openTestModule();
    ASSERT_NE(nullptr, module) << dlerror();
    auto moduleAddAtExit = reinterpret_cast<TModuleAddAtExit>(dlsym(module, "DiagnosticsModuleAddAtExit"));
    ASSERT_NE(nullptr, moduleAddAtExit);
    EXPECT_TRUE(moduleAddAtExit(&callbackC, nullptr));

    IAtExit::OnExit();
    // The library added C after this program added A, so "CA" shows one common list, run from its
    // end.
    EXPECT_EQ(L"CA", calls);
    dlclose(module);
}
