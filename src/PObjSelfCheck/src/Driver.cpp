// The driver of the suite: the fixed order of the self-checks, the progress display, and the set-up
// and tear-down of the object library around a run.
#include <cstring>

#include "PObj/ApplicationFolders.h"
#include "PObj/Core.h"
#include "PObj/DelayLoad.h"
#include "PObj/FileSystem.h"
#include "PObj/LibraryInit.h"
#include "PObj/MessageBox.h"
#include "PObj/Messages.h"
#include "PObj/PortLayer.h"
#include "PObj/RegistryKey.h"
#include "PObj/Time.h"
#include "PObjSelfCheck/SelfCheckInterfaces.h"
#include "Tests.h"

using PObj::CUnicodeString;

namespace {

const wchar_t* const registryRoot = L"Software\\Zarvo\\Pelm Objects Test";
const wchar_t* const appTitle = L"Pelm Objects Test";
const wchar_t* const applicationDataPath = L"Zarvo\\PelmObjects\\9.0";
const wchar_t* const sharedResourceModule = L"PObjSelfCheckShared";
const wchar_t* const resourcePrefixMain = L"PObjSelfCheckResMain";
const wchar_t* const resourcePrefixAdditional = L"PObjSelfCheckResAdditional";
const wchar_t* const selfCheckLibrary = L"PObjSelfCheck";

TSelfCheckEntryHook entryHook = nullptr;
TSelfCheckEntryHook stepHook = nullptr;

void testObjectWithFalse()
{
    testObject(false);
}

struct CEntry {
    const char* name;
    void (*run)();
};

// The self-checks in the order they run.
const CEntry entries[] = {
    {"testCustomScenarios", testCustomScenarios},
    {"testAlloc", testAlloc},
    {"testArchive", testArchive},
    {"testArray", testArray},
    {"testBitRow", testBitRow},
    {"testBitSet", testBitSet},
    {"testByteOrder", testByteOrder},
    {"testCharSet", testCharSet},
    {"testCommandLine", testCommandLine},
    {"testCopyOnWritePtr", testCopyOnWritePtr},
    {"testDll", testDll},
    {"testDynamicPagedBitSet", testDynamicPagedBitSet},
    {"testFastArray", testFastArray},
    {"testFastMemoryFile", testFastMemoryFile},
    {"testFile", testFile},
    {"testFileMapping", testFileMapping},
    {"testFileSystem", testFileSystem},
    {"testGlobalMemoryFile", testGlobalMemoryFile},
    {"testIniFile", testIniFile},
    {"testList", testList},
    {"testLock", testLock},
    {"testMap", testMap},
    {"testMath", testMath},
    {"testMatrix", testMatrix},
    {"testMemoryFile", testMemoryFile},
    {"testMultithreading", testMultithreading},
    {"testObject", testObjectWithFalse},
    {"testPagedBitSet", testPagedBitSet},
    {"testProcessTools", testProcessTools},
    {"testPtrArray", testPtrArray},
    {"testRational", testRational},
    {"testRectangles", testRectangles},
    {"testResources", testResources},
    {"testRleArray", testRleArray},
    {"testSetup", testSetup},
    {"testSort", testSort},
    {"testString", testString},
    {"testTempFile", testTempFile},
    {"testTextStream", testTextStream},
    {"testTime", testTime},
    {"testUnicodeSet", testUnicodeSet},
    {"testUnicodeString", testUnicodeString},
    {"testVector", testVector},
    {"testVerInfo", testVerInfo},
    {"testVirtualFileSystem", testVirtualFileSystem},
    {"testVirtualMemoryFile", testVirtualMemoryFile},
    {"testErrors", testErrors},
};
constexpr int entryCount = sizeof(entries) / sizeof(entries[0]);

const char* const* entryNames()
{
    static const char* names[entryCount + 1] = {};
    if (names[0] == nullptr)
        for (int i = 0; i < entryCount; i++)
            names[i] = entries[i].name;
    return names;
}

void showProgress(const CUnicodeString& text)
{
    CUnicodeString line = PObj::CTime::GetCurrentTime().UnicodeFormat(L"[%H:%M:%S] ") + text;
    PObj::MessageBoxW(nullptr, line.Ptr(), nullptr, 0);
}

// Removes the run's root in both hives; the results are not examined.
void cleanUp()
{
    PObj::CRegistryKey* key = new PObj::CRegistryKey;
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        key->Open(root, CUnicodeString(), 1, 0);
        key->DeleteSubKey(CUnicodeString(registryRoot));
        key->Close();
    }
    delete key;
}

}  // namespace

void SetProgressText(const CUnicodeString& text)
{
    showProgress(text);
}

void AddProgressMessage(const CUnicodeString& text)
{
    showProgress(text);
}

void AddProgressMessage(PObj::CException* exception)
{
    PObj::Warning(exception);
}

bool SelfCheckStepSelected(const char* name)
{
    return stepHook == nullptr || stepHook(name);
}

void TestAll(bool flag)
{
    (void)flag;  // the object self-check takes it and does not use it
    for (const CEntry& entry : entries)
        if (entryHook == nullptr || entryHook(entry.name))
            entry.run();
}

void testVerInfo()
{
    SetProgressText(L"Version info testing is disabled");
}

extern "C" {

PELM_EXPORT bool TestInit()
{
    cleanUp();
    CUnicodeString resources = PObj::FileSystem::GetResourcesDir();
    CUnicodeString sharedModule =
        PObj::FileSystem::Merge(resources, PortLayer::BuildModuleName(CUnicodeString(sharedResourceModule)));
    PObj::SetAppTitle(CUnicodeString(appTitle));
    PObj::AddResourceModule(sharedModule);
    if (!PObj::Initialize(CUnicodeString(registryRoot), CUnicodeString(registryRoot)))
        return false;
    PObj::FileSystem::SetRelativeApplicationDataPath(CUnicodeString(applicationDataPath));
    PObj::AddResourcePrefix(PObj::FileSystem::GetResourcesDir(), CUnicodeString(resourcePrefixMain));
    PObj::AddResourcePrefix(PObj::FileSystem::GetResourcesDir(), CUnicodeString(resourcePrefixAdditional));
    // The library loads itself by its file name, from its own folder.
    PObj::LoadModule(PObj::FileSystem::Merge(PObj::FileSystem::GetCurrentModuleDir(),
                                             PortLayer::BuildModuleName(CUnicodeString(selfCheckLibrary))));
    return true;
}

PELM_EXPORT void TestDeinit()
{
    PObj::Clean();
    cleanUp();
}

PELM_EXPORT void StartProcess() {}

PELM_EXPORT void FinishProcess()
{
    AddProgressMessage(CUnicodeString(L"Test successfully completed."));
}

PELM_EXPORT void SetSelfCheckEntryHook(TSelfCheckEntryHook hook)
{
    entryHook = hook;
}

PELM_EXPORT void SetSelfCheckStepHook(TSelfCheckEntryHook hook)
{
    stepHook = hook;
}

PELM_EXPORT const char* const* GetSelfCheckEntries()
{
    return entryNames();
}

}  // extern "C"
