// Helpers shared by the self-checks: the progress display and the report of a broken expectation.
#pragma once

#include "PObj/Object.h"
#include "PObj/Strings.h"

// Whether the step of a self-check made of independent steps is to run now (the program that runs
// the suite may select steps); true when nobody selects.
bool SelfCheckStepSelected(const char* name);

// Shows "[HH:MM:SS] " and the text through the object library's message box.
void SetProgressText(const PObj::CUnicodeString& text);
// The same display, for messages within a self-check.
void AddProgressMessage(const PObj::CUnicodeString& text);
// Reports an expected exception whose text is worth showing, as a warning.
void AddProgressMessage(PObj::CException* exception);

// A broken expectation: an internal error of kind 0 at the check's line, with the self-check's source
// path (each source file defines 'selfCheckSource'). The self-check goes on when the report returns.
#define SELF_CHECK(condition)                                                     \
    do {                                                                          \
        if (!(condition))                                                         \
            ::PObj::GenerateInternalError(0, selfCheckSource, __LINE__, 0);       \
    } while (0)

// A failed port-layer call: kind 1 with the system's last error.
#define SELF_CHECK_CALL(condition)                                                            \
    do {                                                                                      \
        if (!(condition))                                                                     \
            ::PObj::GenerateInternalError(1, selfCheckSource, __LINE__, ::GetLastError());    \
    } while (0)

// The suite's message constants (the error self-check's source file).
extern const PObj::CMessage ERR_1;
extern const PObj::CMessage ERR_INTERNAL_1;
extern const PObj::CMessage ERR_INTERNAL_2;

// The self-checks, in the order the driver runs them.
void testCustomScenarios();
void testAlloc();
void testArchive();
void testArray();
void testBitRow();
void testBitSet();
void testByteOrder();
void testCharSet();
void testCommandLine();
void testCopyOnWritePtr();
void testDll();
void testDynamicPagedBitSet();
void testFastArray();
void testFastMemoryFile();
void testFile();
void testFileMapping();
void testFileSystem();
void testGlobalMemoryFile();
void testIniFile();
void testList();
void testLock();
void testMap();
void testMath();
void testMatrix();
void testMemoryFile();
void testMultithreading();
void testObject(signed char flag);
void testPagedBitSet();
void testProcessTools();
void testPtrArray();
void testRational();
void testRectangles();
void testResources();
void testRleArray();
void testSetup();
void testSort();
void testString();
void testTempFile();
void testTextStream();
void testTime();
void testUnicodeSet();
void testUnicodeString();
void testVector();
void testVerInfo();
void testVirtualFileSystem();
void testVirtualMemoryFile();
void testErrors();

#include "PObj/Archive.h"
#include "PObj/MemoryFile.h"

// Stores the value through an archive into a memory file, loads a new value back from the start of
// the file and reports a difference as a broken expectation of "../Tests".
template <typename T>
void testObjectSerialize(const T& value)
{
    PObj::CMemoryFile file;
    {
        PObj::CArchive archive(&file, PObj::CArchive::store, 4096);
        archive << value;
        archive.Close();
    }
    file.Seek(0, PObj::CBaseFile::begin);
    T loaded;
    {
        PObj::CArchive archive(&file, PObj::CArchive::load, 4096);
        archive >> loaded;
        archive.Close();
    }
    if (!(loaded == value))
        ::PObj::GenerateInternalError(0, "../Tests", __LINE__, 0);
}
