// Port-layer scenarios: locale information, environment expansion, folders, system messages, the
// system-log message handler, sleeping, events, handles, threads, synchronisation, path
// normalisation, formatting, file replacement, character classes and heaps.
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>

#include "PObj/Archive.h"
#include "PObj/Environment.h"
#include "PObj/EventLogMessageHandler.h"
#include "PObj/FileShare.h"
#include "PObj/FileSystem.h"
#include "PObj/MessageBox.h"
#include "PObj/PortConsole.h"
#include "PObj/PortLocale.h"
#include "PObj/PortSystem.h"
#include "PObj/PortSystemServices.h"
#include "PObj/PortThreads.h"
#include "PObj/TempFile.h"
#include "PObj/TextForms.h"
#include "Tests.h"

using PObj::CUnicodeString;

// Checks the port layer's versions of Windows calls, each scenario standing by itself and listed
// by name in the table of testCustomScenarios, which also takes in the two cross-process scenarios
// declared here. The thread scenarios share the globals below: the main thread holds section1
// while it creates threads, so they begin their work only when it lets go. Text appended by the
// threads, or a counter they raise together, then shows whether waiting and locking kept the
// order. The main thread waits for its threads before it reads such a result.
void testCreateProcess();
void testMutexMultiprocess();

namespace {

const char* const selfCheckSource = "../CustomScenarios";

// A critical section initialised and deleted with the file.
struct CSection {
    CRITICAL_SECTION section;
    CSection() { InitializeCriticalSection(&section); }
    ~CSection() { DeleteCriticalSection(&section); }
    void Enter() { EnterCriticalSection(&section); }
    void Leave() { LeaveCriticalSection(&section); }
};

// Start gate for new threads; see passGate.
CSection section1;
// Collects what the threads append, so its content shows the order in which they ran. Mostly no
// lock is needed because each writer starts after the previous one has ended; the ThreadMain5
// group uses threadMain5Lock.
CUnicodeString text1;
CSection threadMain5Lock;
CSection sectionThread6;
CUnicodeString eventTestValue;
// Guards the appends to eventTestValue of the main thread and the event thread.
CSection eventTestLock;
// Set before the threads of a round are created and only read by them.
int CounterIncrements;
// Receives the id of a new thread from CreateThread and is also handed to that thread as its
// parameter.
DWORD id;
// Entry 0 is the base thread; entry i + 1 is the thread that waits for entry i.
HANDLE chainWaits[30];

const wchar_t* const longMutexName =
    L"A long mutex name, made of six phrases/each of them with spaces, commas and hyphens/so that the port layer "
    L"must keep it whole/even where the system limits a name/for shared objects to far fewer characters/and still "
    L"find the same long-lived mutex again - twice";

HANDLE const invalidHandle = INVALID_HANDLE_VALUE;

// Creating calls report failure in two ways, CreateFileW with INVALID_HANDLE_VALUE and others with
// null, so both are refused.
bool valid(HANDLE handle)
{
    return handle != nullptr && handle != invalidHandle;
}

// --- locale, environment, folders, messages ---------------------------------------------------

void checkGetLocaleInfoValue(DWORD locale, DWORD type, CUnicodeString expected)
{
    wchar_t buffer[1024] = {};
    const int written = GetLocaleInfoW(locale, type, buffer, 1024);
    // The length includes the terminating zero, so even an empty value gives at least 1.
    SELF_CHECK(written >= 1);
    SELF_CHECK(expected == buffer);
}

void testGetLocaleInfo()
{
    SetProgressText(L"\tTesting GetLocaleInfo");
    // Each row is a locale, the kind of information asked for and the text expected for it.
    const struct {
        DWORD locale;
        DWORD type;
        const wchar_t* expected;
    } rows[] = {
        {0x0009, 0x5, L"1"},
        {0x0009, 0x1002, L"United States"},
        {0x10409, 0xE, L"."},
        {0x40409, 0xF, L","},
        {0x30409, 0x43, L"December"},
        {0x0019, 0x2E, L"\u043F\u044F\u0442\u043D\u0438\u0446\u0430"},
        {0x81019, 0xE, L","},
        {0x008C, 0x100A, L"9"},
        {0x3008C, 0x48, L"\u063A\u0628\u0631\u06AB\u0648\u0644\u0649"},
        {0x000A, 0x14, L"\u20AC"},
        {0x3001A, 0x50, L""},
        {0x0804, 0x80000008, L"\u4E2D\u534E\u4EBA\u6C11\u5171\u548C\u56FD"},
    };
    for (const auto& row : rows)
        checkGetLocaleInfoValue(row.locale, row.type, row.expected);
    checkGetLocaleInfoValue(0x0804, 0x8,
                            CUnicodeString("\xE4\xB8\xAD\xE5\x8D\x8E\xE4\xBA\xBA\xE6\xB0\x91\xE5\x85\xB1\xE5\x92\x8C"
                                           "\xE5\x9B\xBD",
                                           65001));
    checkGetLocaleInfoValue(0x7C1A, 0x1002, L"Serbia");
    checkGetLocaleInfoValue(0, 0x1002, L"United States");
    checkGetLocaleInfoValue(0x0800, 0x1002, L"United States");
    checkGetLocaleInfoValue(0x0400, 0x1F, L"M/d/yyyy");
    // Without a buffer the call only tells the size needed: 2 is one character and the terminating
    // zero.
    SELF_CHECK(GetLocaleInfoW(0x0806, 0x12, nullptr, 0) == 2);
    // An unknown locale gives 0 and sets the last error.
    SELF_CHECK(GetLocaleInfoW(123456789, 0x14, nullptr, 0) == 0);
    SELF_CHECK(GetLastError() == 87);
}

void testExpandEnvironmentVariable()
{
    struct CExpansion {
        const wchar_t* text;
        const wchar_t* result;
    };
    auto expand = [](const CExpansion* rows, int count) {
        for (int i = 0; i < count; i++)
            SELF_CHECK(PObj::ExpandEnvironmentStringsW(rows[i].text) == rows[i].result);
    };
    // A null value removes the variable, so values inherited from the caller's environment cannot
    // disturb the rows.
    for (const wchar_t* name : {L"a", L"b", L"c"})
        SELF_CHECK(PObj::SetEnvironmentVariable(name, nullptr));
    // Names that are not set stay in the text together with their percent signs.
    const CExpansion unset[] = {{L"%a%%b%%c%", L"%a%%b%%c%"}, {L"%a%b%%c%", L"%a%b%%c%"}};
    expand(unset, 2);
    SELF_CHECK(PObj::SetEnvironmentVariable(L"a", L"1 2 3"));
    const CExpansion onlyA[] = {
        {L"%a%%b%%c%", L"1 2 3%b%%c%"},     {L"%a%%a%%c%", L"1 2 31 2 3%c%"},
        {L"%b%%a%%c%", L"%b%1 2 3%c%"},     {L"%b%%c%%a%", L"%b%%c%1 2 3"},
        {L"%b%%c%%a%%", L"%b%%c%1 2 3%"},   {L"%b%%c%%a%%%", L"%b%%c%1 2 3%%"},
    };
    expand(onlyA, 6);
    SELF_CHECK(PObj::SetEnvironmentVariable(L"b", L"hello"));
    SELF_CHECK(PObj::SetEnvironmentVariable(L"c", L"!@#$%^&*()"));
    // The value of c contains a percent sign itself and must be inserted as it is. In "%a%%b%%c"
    // the last name has no closing sign and stays. In "%%a%%b%%c%" the signs pair up as empty
    // names, which leaves a, b and c outside any pair, so the text does not change.
    const CExpansion all[] = {
        {L"%a%%b%%c%", L"1 2 3hello!@#$%^&*()"},
        {L"a%a%%b%%c%", L"a1 2 3hello!@#$%^&*()"},
        {L"a%a%%b%%c", L"a1 2 3hello%c"},
        {L"aa%a%%b%%c%a", L"aa1 2 3hello!@#$%^&*()a"},
        {L"aa%a%X%b%%c%a", L"aa1 2 3Xhello!@#$%^&*()a"},
        {L"%a%%b%%c%%", L"1 2 3hello!@#$%^&*()%"},
        {L"%%a%%b%%c%", L"%%a%%b%%c%"},
        {L"%a%b%c%", L"1 2 3b!@#$%^&*()"},
    };
    expand(all, 8);
    SELF_CHECK(PObj::SetEnvironmentVariable(L"ab", nullptr));
    // The closing sign of an unknown name is used up: in "%ab%c%" it does not also open "%c%",
    // although c is set.
    const CExpansion noAb[] = {{L"%ab%c%", L"%ab%c%"}, {L"%ab%%c%", L"%ab%!@#$%^&*()"}};
    expand(noAb, 2);
    SELF_CHECK(PObj::SetEnvironmentVariable(L"ab", L"9 8 7"));
    const CExpansion ab[] = {{L"%ab%%c%", L"9 8 7!@#$%^&*()"}};
    expand(ab, 1);
    // An empty value is not the same as a removed variable: now "%ab%" expands to nothing instead
    // of staying in the text.
    SELF_CHECK(PObj::SetEnvironmentVariable(L"ab", L""));
    const CExpansion emptyAb[] = {{L"%ab%%c%", L"!@#$%^&*()"}};
    expand(emptyAb, 1);
}

void testMakeAccessDeleteDirInstance(CUnicodeString path)
{
    using namespace PObj::FileSystem;
    // A folder left by an earlier run would break the check that follows.
    if (AccessDir(path))
        DelTree(path, false);
    SELF_CHECK(!AccessDir(path));
    MakeDir(path);
    SELF_CHECK(AccessDir(path));
    const CUnicodeString child = CombinePath(path, L"childDir[!@#-{}]");
    // The file gets the same name as the folder it lies in.
    const CUnicodeString file = CombinePath(path, path);
    SELF_CHECK(!AccessDir(child));
    MakeDir(child);
    { PObj::CFile created(file, 0x4012); }
    SELF_CHECK(AccessDir(child));
    // A file is not a folder, even though the path exists.
    SELF_CHECK(!AccessDir(file));
    SELF_CHECK(AccessFile(file, 0xFF00FF00));
    // Removes the folder with the child folder and the file inside it.
    DelTree(path, false);
    SELF_CHECK(!AccessDir(path));
    SELF_CHECK(!AccessDir(child));
    SELF_CHECK(!AccessFile(file, 0xFF00FF00));
}

void testMakeDir()
{
    SetProgressText(L"\tTesting MakeDir");
    // Brackets, quotes and question marks mean something in patterns or shells; here they must be
    // taken as plain characters of a name.
    for (const wchar_t* path : {L"test", L"test[test]", L"[test]", L"[]", L"[][][]", L"[!test]",
                                L"Directory with \"quotes\" and {}-?,,,:!"})
        testMakeAccessDeleteDirInstance(path);
}

void testFormatMessage()
{
    SetProgressText(L"\tTesting FormatMessage");
    wchar_t* text = nullptr;
    // With these flags the call allocates the text and stores its address, hence the cast of a
    // pointer to the pointer. Message 0 yields nothing, so the pointer must stay null.
    SELF_CHECK(FormatMessageW(0x3100, nullptr, 0, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr) == 0);
    SELF_CHECK(text == nullptr);
    SELF_CHECK(FormatMessageW(0x3100, nullptr, 2, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr) >= 1);
    SELF_CHECK(text != nullptr);
    if (text != nullptr)
        SELF_CHECK(CUnicodeString(text) == L"The system cannot find the file specified.");
    // LocalFree returns null on success, and also when text is still null.
    SELF_CHECK(LocalFree(text) == nullptr);
}

void testEventLog()
{
    // The inner block ends the switcher before the handler is deleted, so the handler is never in
    // use after its end.
    PObj::CEventLogMessageHandler* handler = new PObj::CEventLogMessageHandler(CUnicodeString());
    {
        PObj::CMessageHandlerSwitcher switcher(handler, true, false);
        PObj::MessageBoxW(nullptr, L"Test launched", nullptr, 0);
    }
    delete handler;
}

// "~" at the start of a path stands for the home folder.
CUnicodeString homePath(const wchar_t* path)
{
    // Without HOME the path is returned unchanged, tilde included.
    const char* home = getenv("HOME");
    if (path[0] != L'~' || home == nullptr)
        return path;
    return CUnicodeString(home) + (path + 1);
}

void testAccessDirOnEmpty()
{
    SetProgressText(L"\tTesting FileSystem::AccessDir on empty directory");
    const CUnicodeString path = homePath(L"~/PelmObjTestDir");
    if (PObj::FileSystem::AccessDir(path))
        PObj::FileSystem::DelTree(path, false);
    SELF_CHECK(!PObj::FileSystem::AccessDir(path));
    PObj::FileSystem::MakeDir(path);
    SELF_CHECK(PObj::FileSystem::AccessDir(path));
    PObj::FileSystem::DelTree(path, false);
}

void testMakeFullPathOnUnixPaths()
{
    SetProgressText(L"\tTesting FileSystem::MakeFullPath on unix paths");
    // Each ".." takes away the folder before it, and repeated or trailing slashes vanish except
    // for the root's own: "/home/../home/../home/." comes down to "/home".
    const struct {
        const wchar_t* path;
        const wchar_t* result;
    } rows[] = {
        {L"/./.", L"/"},
        {L"//", L"/"},
        {L"/", L"/"},
        {L"/home/../home/../home/../", L"/"},
        {L"/home/../home/../home/..///", L"/"},
        {L"/./home/../home/../home/../", L"/"},
        {L"/home/../home/../home/..", L"/"},
        {L"/home/../home/../home/.", L"/home"},
    };
    CUnicodeString path;
    for (const auto& row : rows) {
        path = row.path;
        // Works in place, so path is assigned anew for each row.
        PObj::FileSystem::MakeFullPath(path);
        SELF_CHECK(path == row.result);
    }
}

void testFormat()
{
    SetProgressText(L"\tTesting Format function");
    PObj::CString text;
    text = PObj::Format("%d", 0xABCD);
    SELF_CHECK(text == "43981");
    text = PObj::Format("%x", 0xABCD);
    SELF_CHECK(text == "abcd");
    text = PObj::Format("0x%X", 0xABCD);
    SELF_CHECK(text == "0xABCD");
    // Padded with zeros to eight digits, the "0x" not counted.
    text = PObj::Format("0x%08X", 0xABCD);
    SELF_CHECK(text == "0x0000ABCD");
    text = PObj::Format("%04X", 0);
    SELF_CHECK(text == "0000");
}

// A share mode of 0 asks for sole use of the file, so a caller has to close its handle before the
// file is opened again.
HANDLE openReadWrite(const wchar_t* name, DWORD disposition)
{
    return CreateFileW(name, 0xC0000000, 0, nullptr, disposition, 0x80, nullptr);
}

void testMoveFileReplace()
{
    SetProgressText(L"\tTesting replace file");
    const wchar_t* const names[2] = {L"TestMoveFile1.txt", L"TestMoveFile2.txt"};
    const wchar_t* const texts[2] = {L"This is testInfo of first file", L"This is testInfo of second file"};
    HANDLE mappings[2] = {};
    void* views[2] = {};
    for (int i = 0; i < 2; i++) {
        HANDLE file = openReadWrite(names[i], 4);
        SELF_CHECK(valid(file));
        // The mapping is larger than a new file, which grows to 1024 bytes to hold it.
        mappings[i] = CreateFileMappingW(file, nullptr, 4, 0, 1024, nullptr);
        SELF_CHECK(valid(mappings[i]));
        // The mapping keeps the file in use, so the handle is not needed for the views.
        CloseHandle(file);
    }
    for (int i = 0; i < 2; i++) {
        views[i] = valid(mappings[i]) ? MapViewOfFile(mappings[i], 2, 0, 0, 1024) : nullptr;
        SELF_CHECK(views[i] != nullptr);
        if (views[i] != nullptr)
            memcpy(views[i], texts[i], (wcslen(texts[i]) + 1) * sizeof(wchar_t));
    }
    // Views and mappings are given up before the move so that nothing still uses either file.
    for (int i = 0; i < 2; i++) {
        SELF_CHECK(views[i] == nullptr || UnmapViewOfFile(views[i]));
        SELF_CHECK(!valid(mappings[i]) || CloseHandle(mappings[i]));
    }
    // The second file exists already and must be replaced: afterwards the first name is gone and
    // the second one holds the first text.
    MoveFileExW(names[0], names[1], 1);
    SELF_CHECK(openReadWrite(names[0], 3) == invalidHandle);
    SELF_CHECK(GetLastError() == 2);
    HANDLE file = openReadWrite(names[1], 3);
    SELF_CHECK(valid(file));
    if (valid(file)) {
        HANDLE mapping = CreateFileMappingW(file, nullptr, 4, 0, 1024, nullptr);
        SELF_CHECK(valid(mapping));
        void* view = valid(mapping) ? MapViewOfFile(mapping, 2, 0, 0, 1024) : nullptr;
        SELF_CHECK(view != nullptr);
        if (view != nullptr) {
            SELF_CHECK(wcscmp(static_cast<const wchar_t*>(view), texts[0]) == 0);
            SELF_CHECK(UnmapViewOfFile(view));
        }
        if (valid(mapping))
            CloseHandle(mapping);
        SELF_CHECK(CloseHandle(file));
    }
    // The first name is deleted too, in case the move did not take place.
    DeleteFileW(names[0]);
    DeleteFileW(names[1]);
}

void testIsASCII()
{
    SetProgressText(L"\tTesting iswascii");
    for (wint_t c : {L'S', L' ', L':', L'\n', L'\t', L'7', L'~', L'\\', L'\r'})
        SELF_CHECK(iswascii(c));
    // Some of these have a low byte in the ASCII range, 0x2030 for example ends in 0x30, so a test
    // that looks at the low byte alone would fail here.
    for (wint_t c : {0x00A9, 0x0411, 0x2030, 0x0202, 0x00A1, 0x00A7, 0x20AC, 0x0402, 0x6F22, 0x53E3, 0x96F7,
                     0x4EBA, 0x84CB, 0x3059, 0xAD6D, 0xBC15, 0x0648, 0x0643, 0x0623, 0x266B, 0x221A, 0xFEFF})
        SELF_CHECK(!iswascii(c));
}

// --- sleeping, events, handles ------------------------------------------------------------------

void testSleep()
{
    SetProgressText(L"\tTesting sleep");
    time_t before = time(nullptr);
    Sleep(7000);
    time_t after = time(nullptr);
    // time counts whole seconds, so a sleep of 7 seconds can show as 7 or 8; 7 to 9 are accepted.
    SELF_CHECK(after - before > 6 && after - before < 10);
    before = time(nullptr);
    for (int i = 0; i < 30; i++)
        Sleep(100);
    after = time(nullptr);
    // Thirty sleeps of 100 ms make 3 seconds; 2 to 4 are accepted.
    SELF_CHECK(after - before > 1 && after - before < 5);
}

void appendEventText(const CUnicodeString& text)
{
    eventTestLock.Enter();
    eventTestValue += text;
    eventTestLock.Leave();
}

void eventRounds(HANDLE event)
{
    for (int i = 0; i < 3; i++) {
        WaitForSingleObject(event, INFINITE);
        appendEventText(CUnicodeString::Formatted(L"%d", i));
        // The event does not reset itself after a wait, so without this call the next round would
        // run at once. The main thread sets it again only after a second, which leaves time for
        // the append and the reset.
        ResetEvent(event);
    }
}

DWORD EventWaitThread1(void* parameter)
{
    HANDLE event = static_cast<HANDLE>(parameter);
    SELF_CHECK(event != nullptr);
    eventRounds(event);
    return 0;
}

DWORD EventWaitThread2(void* parameter)
{
    const wchar_t* name = static_cast<const wchar_t*>(parameter);
    SELF_CHECK(name != nullptr);
    // The second thread reaches the event by name, through a handle of its own that it closes
    // itself.
    HANDLE event = OpenEventW(0, FALSE, name);
    SELF_CHECK(valid(event));
    eventRounds(event);
    SELF_CHECK(CloseHandle(event) == 1);
    return 0;
}

// Runs one thread against a named event. The thread receives the event's handle, or the given
// parameter in its place.
void eventScenario(const wchar_t* name, LPTHREAD_START_ROUTINE function, void* parameterOrNull)
{
    HANDLE event = CreateEventW(nullptr, TRUE, TRUE, name);
    SELF_CHECK(valid(event));
    // The event is created set. It must be reset before the thread exists, or the first digit
    // could come before the first bar.
    SELF_CHECK(ResetEvent(event) == 1);
    HANDLE thread = CreateThread(nullptr, 0, function, parameterOrNull ? parameterOrNull : event, 0, nullptr);
    SELF_CHECK(valid(thread));
    for (int i = 0; i < 3; i++) {
        Sleep(1000);
        // The bar is appended before the event is set, so each digit of the thread follows its
        // bar: "|0|1|2".
        appendEventText(L"|");
        SELF_CHECK(SetEvent(event) == 1);
    }
    SELF_CHECK(WaitForSingleObject(thread, INFINITE) == 0);
    eventTestLock.Enter();
    SELF_CHECK(eventTestValue == L"|0|1|2");
    eventTestLock.Leave();
    SELF_CHECK(CloseHandle(event) == 1);
    SELF_CHECK(CloseHandle(thread) == 1);
}

void testEvents()
{
    SetProgressText(L"\tTesting events");
    eventScenario(L"TestEvent1", EventWaitThread1, nullptr);
    // The second scenario expects the same text from an empty start.
    eventTestValue.Empty();
    // An array that is not const, because the thread parameter is a plain void pointer.
    static wchar_t secondName[] = L"TestEvent2";
    eventScenario(secondName, EventWaitThread2, secondName);
}

DWORD ThreadMain0(void*)
{
    return 7;
}

void testHandles()
{
    SetProgressText(L"\tTesting HANDLE's");
    SELF_CHECK(!CloseHandle(nullptr) && GetLastError() == 6);
    SELF_CHECK(!CloseHandle(reinterpret_cast<HANDLE>(66)) && GetLastError() == 6);
    const CUnicodeString path(L"Test.txt");
    if (PObj::FileSystem::AccessFile(path, 0xFF00FF00))
        PObj::FileSystem::Remove(path);
    SELF_CHECK(!PObj::FileSystem::AccessFile(path, 0xFF00FF00));
    HANDLE file = CreateFileW(path.Ptr(), 0x80000000, 0, nullptr, 3, 0x80, nullptr);
    SELF_CHECK(file == invalidHandle && GetLastError() == 2);
    // The handle of a failed open is not a handle that can be closed.
    SELF_CHECK(!CloseHandle(file) && GetLastError() == 6);
    file = openReadWrite(path.Ptr(), 4);
    SELF_CHECK(valid(file));
    DWORD written = 0;
    // 11 bytes are the ten characters and the terminating zero.
    SELF_CHECK(WriteFile(file, "Test write", 11, &written, nullptr) && written == 11);
    SELF_CHECK(!WriteFile(invalidHandle, "Test write", 11, &written, nullptr) && GetLastError() == 6);
    SELF_CHECK(CloseHandle(file));
    // A closed handle must be refused for writing and for closing, just like one that never
    // existed.
    SELF_CHECK(!WriteFile(file, "Test write", 11, &written, nullptr) && GetLastError() == 6);
    SELF_CHECK(!CloseHandle(file) && GetLastError() == 6);
    file = openReadWrite(path.Ptr(), 3);
    SELF_CHECK(valid(file));
    HANDLE thread = CreateThread(nullptr, 0, ThreadMain0, nullptr, 0, nullptr);
    SELF_CHECK(valid(thread));
    // A live handle of the wrong kind is refused as well: a thread cannot be mapped as a file.
    SELF_CHECK(CreateFileMappingW(thread, nullptr, 0x40, 0, 1024, nullptr) == nullptr && GetLastError() == 6);
    HANDLE mapping = CreateFileMappingW(file, nullptr, 0x40, 0, 1024, nullptr);
    SELF_CHECK(valid(mapping));
    SELF_CHECK(CloseHandle(mapping));
    // The mapping has extended the file from 11 to 1024 bytes.
    SELF_CHECK(GetFileSize(file, nullptr) == 1024);
    SELF_CHECK(CloseHandle(file));
    SELF_CHECK(CloseHandle(thread));

    // TRUE makes the creator the owner, so the first release succeeds without a wait and the
    // second fails.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, L"TestMutexName");
    SELF_CHECK(valid(mutex));
    SELF_CHECK(ReleaseMutex(mutex));
    SELF_CHECK(!ReleaseMutex(mutex) && GetLastError() == 288);
    SELF_CHECK(CloseHandle(mutex));
    mutex = CreateMutexW(nullptr, FALSE, L"TestMutexName1");
    SELF_CHECK(valid(mutex));
    SELF_CHECK(WaitForSingleObject(mutex, INFINITE) == 0);
    SELF_CHECK(ReleaseMutex(mutex));
    SELF_CHECK(CloseHandle(mutex));

    SELF_CHECK(wcslen(longMutexName) == 259);
    // Both handles must reach the same mutex, which needs the whole name kept. The last error of
    // 183 shows that the second call found an existing one.
    HANDLE first = CreateMutexW(nullptr, FALSE, longMutexName);
    SELF_CHECK(valid(first));
    SELF_CHECK(WaitForSingleObject(first, INFINITE) == 0);
    HANDLE second = CreateMutexW(nullptr, TRUE, longMutexName);
    SELF_CHECK(valid(second));
    SELF_CHECK_CALL(GetLastError() == 183);
    // TRUE gives no ownership of an existing mutex, so the second handle needs a wait of its own.
    // The thread already owns the mutex, so the wait returns at once and raises the count to 2;
    // one release through each handle frees it and a third fails.
    SELF_CHECK(WaitForSingleObject(second, INFINITE) == 0);
    SELF_CHECK(ReleaseMutex(first));
    SELF_CHECK(ReleaseMutex(second));
    SELF_CHECK(!ReleaseMutex(second));
    SELF_CHECK(CloseHandle(first));
    SELF_CHECK(WaitForSingleObject(second, INFINITE) == 0);  // left open and owned

    mutex = CreateMutexW(nullptr, FALSE, L"/\u0411\u84CB\u266B.e0\\");
    SELF_CHECK(valid(mutex));
    SELF_CHECK(WaitForSingleObject(mutex, INFINITE) == 0);
    SELF_CHECK(ReleaseMutex(mutex));
    SELF_CHECK(CloseHandle(mutex));
}

// --- threads -------------------------------------------------------------------------------------

void passGate()
{
    // Blocks until the main thread leaves section1 and then leaves at once, so that all waiting
    // threads pass one after another.
    section1.Enter();
    section1.Leave();
}

DWORD ThreadMain2(void* parameter)
{
    passGate();
    SELF_CHECK(parameter == &id);
    Sleep(200);
    // The gate makes sure that CreateThread has stored the id before it is compared here.
    SELF_CHECK(GetCurrentThreadId() == *static_cast<DWORD*>(parameter));
    return 42;
}

DWORD ThreadMain3(void* parameter)
{
    passGate();
    SELF_CHECK(parameter == &id);
    Sleep(200);
    HANDLE self = WinGetCurrentThreadW();
    HANDLE duplicate = nullptr;
    // Closing the duplicate and the handle to itself must not end the thread, which goes on to
    // check its id.
    SELF_CHECK(DuplicateHandle(nullptr, self, nullptr, &duplicate, 0, FALSE, 2));
    SELF_CHECK(CloseHandle(duplicate));
    CloseHandle(self);
    SELF_CHECK(GetCurrentThreadId() == *static_cast<DWORD*>(parameter));
    return 42;
}

DWORD ThreadMain4(void*)
{
    passGate();
    Sleep(123);
    text1 += L"ThreadMain4";
    return 42;
}

DWORD ThreadMain5(void* parameter)
{
    // A thread handle can be waited for by many threads; all of them are released when that thread
    // ends.
    SELF_CHECK(WaitForSingleObject(static_cast<HANDLE>(parameter), INFINITE) == 0);
    // The waiters wake together, so their appends need a lock.
    threadMain5Lock.Enter();
    text1 += L"ThreadMain5";
    threadMain5Lock.Leave();
    return 0;
}

DWORD ChainWaitBaseThread(void*)
{
    passGate();
    Sleep(123);
    return 42;
}

DWORD ChainWaitThread(void* parameter)
{
    const int i = *static_cast<int*>(parameter);
    // Returns when the thread before it in the chain has ended; only one thread at a time
    // therefore appends, and no lock is needed.
    SELF_CHECK(WaitForSingleObject(chainWaits[i], INFINITE) == 0);
    Sleep(123);
    text1 += PObj::UnicodeStr(i, 10);
    return 42;
}

void testThreads()
{
    SetProgressText(L"\tTesting threads");
    // Held while the thread is created, so that it cannot read id before it is filled in.
    section1.Enter();
    HANDLE thread = CreateThread(nullptr, 0, ThreadMain2, &id, 0, &id);
    SELF_CHECK(valid(thread));
    section1.Leave();
    SELF_CHECK(WaitForSingleObject(thread, INFINITE) == 0);
    SELF_CHECK(CloseHandle(thread));
    SELF_CHECK(GetCurrentThreadId() != id);
    // Kept because the next CreateThread overwrites id.
    const DWORD firstId = id;

    section1.Enter();
    thread = CreateThread(nullptr, 0, ThreadMain3, &id, 0, &id);
    SELF_CHECK(valid(thread));
    section1.Leave();
    // This time nothing waits on the handle: the pause is longer than the thread's own sleep of
    // 200 ms.
    Sleep(500);
    SELF_CHECK(CloseHandle(thread));
    SELF_CHECK(GetCurrentThreadId() != id);
    SELF_CHECK(firstId != id);

    section1.Enter();
    thread = CreateThread(nullptr, 0, ThreadMain3, &id, 0, &id);
    // Closing the only handle does not stop the thread. It is still held at the gate, so it can be
    // opened again by its id.
    SELF_CHECK(CloseHandle(thread));
    HANDLE opened = OpenThread(0, FALSE, id);
    SELF_CHECK(opened != invalidHandle);
    section1.Leave();
    SELF_CHECK(WaitForSingleObject(opened, INFINITE) == 0);
    // A finished thread stays signalled, so a second wait succeeds too.
    SELF_CHECK(WaitForSingleObject(opened, INFINITE) == 0);
    SELF_CHECK(CloseHandle(opened));
    SELF_CHECK(!CloseHandle(opened) && GetLastError() == 6);

    section1.Enter();
    text1.Empty();
    CUnicodeString expected(L"ThreadMain4");
    HANDLE main4 = CreateThread(nullptr, 0, ThreadMain4, nullptr, 0, nullptr);
    SELF_CHECK(main4 != invalidHandle);
    HANDLE waiters[20];
    for (HANDLE& waiter : waiters) {
        waiter = CreateThread(nullptr, 0, ThreadMain5, main4, 0, nullptr);
        SELF_CHECK(waiter != invalidHandle);
        // All waiters append the same text, so the order in which they wake does not matter; only
        // ThreadMain4 has to come first.
        expected += L"ThreadMain5";
    }
    DWORD code = 0;
    // 259 is reported while the thread has not ended, and it cannot end before the gate opens.
    SELF_CHECK(GetExitCodeThread(waiters[0], &code) && code == 259);
    section1.Leave();
    for (HANDLE waiter : waiters) {
        SELF_CHECK(WaitForSingleObject(waiter, INFINITE) == 0);
        Sleep(10);
    }
    SELF_CHECK(text1 == expected);
    SELF_CHECK(CloseHandle(main4));
    for (HANDLE waiter : waiters) {
        SELF_CHECK(CloseHandle(waiter));
        SELF_CHECK(!CloseHandle(waiter));
    }

    section1.Enter();
    text1.Empty();
    expected.Empty();
    int indexes[29];
    chainWaits[0] = CreateThread(nullptr, 0, ChainWaitBaseThread, nullptr, 0, nullptr);
    SELF_CHECK(chainWaits[0] != invalidHandle);
    for (int i = 0; i < 29; i++) {
        // Each thread gets the address of its own element. The address of i would show a later
        // number by the time the thread reads it.
        indexes[i] = i;
        chainWaits[i + 1] = CreateThread(nullptr, 0, ChainWaitThread, &indexes[i], 0, nullptr);
        SELF_CHECK(chainWaits[i + 1] != invalidHandle);
        // The chain must run strictly in order, giving the numbers 0 to 28 one after another.
        expected += PObj::UnicodeStr(i, 10);
    }
    SELF_CHECK(GetExitCodeThread(chainWaits[0], &code) && code == 259);
    section1.Leave();
    for (HANDLE chained : chainWaits) {
        SELF_CHECK(WaitForSingleObject(chained, INFINITE) == 0);
        Sleep(10);
    }
    SELF_CHECK(text1 == expected);
    for (HANDLE chained : chainWaits)
        SELF_CHECK(CloseHandle(chained));
}

// --- synchronisation -----------------------------------------------------------------------------

DWORD ThreadMain1(void* parameter)
{
    SELF_CHECK(parameter != nullptr);
    // The delay makes a wait that returns too early visible: "Thread0" would then come first in
    // text1.
    Sleep(500);
    text1 += L"Thread1";
    return *static_cast<DWORD*>(parameter);
}

DWORD ThreadMain6(void* parameter)
{
    SELF_CHECK(parameter != nullptr);
    int* counter = static_cast<int*>(parameter);
    for (int i = 0; i < CounterIncrements; i++) {
        sectionThread6.Enter();
        (*counter)++;
        sectionThread6.Leave();
    }
    return 0;
}

DWORD ThreadMain7(void* parameter)
{
    SELF_CHECK(parameter != nullptr);
    int* counter = static_cast<int*>(parameter);
    HANDLE mutex = CreateMutexW(nullptr, TRUE, L"ThreadMain7Mutex");
    // Read straight after the creation, before another call can change it.
    const DWORD error = GetLastError();
    SELF_CHECK(valid(mutex));
    // All threads ask for ownership, but only the one that really creates the mutex gets it. That
    // thread skips its first wait: otherwise it would own the mutex twice, and the single release
    // per round would leave the others blocked.
    bool owned = error != 183;
    for (int i = 0; i < CounterIncrements; i++) {
        if (!owned)
            SELF_CHECK(WaitForSingleObject(mutex, INFINITE) == 0);
        owned = false;
        (*counter)++;
        SELF_CHECK(ReleaseMutex(mutex));
    }
    SELF_CHECK(CloseHandle(mutex));
    return 0;
}

// Lets 2 to 65 threads raise one counter under the lock of the given function. The counter lives
// on this stack frame, so all threads must end before the round does.
void testParallelAppend(LPTHREAD_START_ROUTINE function)
{
    for (int n = 2; n <= 65; n++) {
        // Keeps the total work about equal for all n. The division drops the remainder: for 3
        // threads it is 666666 each and 1999998 together, so the sum is compared with the product
        // and not with 2000000.
        CounterIncrements = 2000000 / n;
        int counter = 0;
        HANDLE threads[65];
        int started = 0;
        for (int i = 0; i < n; i++) {
            threads[started] = CreateThread(nullptr, 0, function, &counter, 0, nullptr);
            SELF_CHECK(valid(threads[started]));
            // Only valid handles are kept, so the array has no gaps for the common wait.
            if (valid(threads[started]))
                started++;
        }
        // Waits for all of them in one call. The last round has 65 handles, one more than the 64
        // Windows itself accepts.
        SELF_CHECK(WaitForMultipleObjects(static_cast<DWORD>(started), threads, TRUE, INFINITE) == 0);
        for (int i = 0; i < started; i++) {
            SELF_CHECK(CloseHandle(threads[i]));
            SELF_CHECK(!CloseHandle(threads[i]));
        }
        // A lost increment would make the counter smaller.
        SELF_CHECK(counter == CounterIncrements * n);
        if (n % 5 == 0)
            SetProgressText(CUnicodeString::Formatted(L"\t\ttested upto %d threads..", n));
    }
}

void testSyncrinozation()
{
    SetProgressText(L"\tTesting syncronization");
    text1.Empty();
    DWORD value = 42;
    HANDLE thread = CreateThread(nullptr, 0, ThreadMain1, &value, 0, nullptr);
    SELF_CHECK(valid(thread));
    SELF_CHECK(WaitForSingleObject(thread, INFINITE) == 0);
    // The thread has ended, so the handle stays signalled and the second wait returns at once.
    SELF_CHECK(WaitForSingleObject(thread, INFINITE) == 0);
    text1 += L"Thread0";
    DWORD code = 0;
    // After the wait the code must no longer be the one that stands for a running thread.
    SELF_CHECK(GetExitCodeThread(thread, &code) && code != 259);
    SELF_CHECK(text1 == L"Thread1Thread0");
    SELF_CHECK(CloseHandle(thread));
    SELF_CHECK(!CloseHandle(thread) && GetLastError() == 6);
    SetProgressText(L"\t\tTesting parallel append: critical section");
    testParallelAppend(ThreadMain6);
    SetProgressText(L"\t\tTesting parallel append: mutex");
    testParallelAppend(ThreadMain7);
}

void testHeaps()
{
    SetProgressText(L"\tTesting heaps..");
    // Starts without committed memory and may grow to 0xA00000 bytes, 10 MiB.
    HANDLE heap = HeapCreate(0, 0, 0xA00000);
    SELF_CHECK(valid(heap));
    SELF_CHECK(HeapDestroy(heap));
}

}  // namespace

void testCustomScenarios()
{
    SetProgressText(L"Testing custom scenarios..");
    // Independent steps: the program that runs the suite may run some of them only.
    const struct {
        const char* name;
        void (*run)();
    } scenarios[] = {
        {"testGetLocaleInfo", testGetLocaleInfo},
        {"testExpandEnvironmentVariable", testExpandEnvironmentVariable},
        {"testMakeDir", testMakeDir},
        {"testFormatMessage", testFormatMessage},
        {"testEventLog", testEventLog},
        {"testSleep", testSleep},
        {"testEvents", testEvents},
        {"testCreateProcess", testCreateProcess},
        {"testMutexMultiprocess", testMutexMultiprocess},
        {"testAccessDirOnEmpty", testAccessDirOnEmpty},
        {"testMakeFullPathOnUnixPaths", testMakeFullPathOnUnixPaths},
        {"testFormat", testFormat},
        {"testHandles", testHandles},
        {"testThreads", testThreads},
        {"testSyncrinozation", testSyncrinozation},
        {"testMoveFileReplace", testMoveFileReplace},
        {"testIsASCII", testIsASCII},
        {"testHeaps", testHeaps},
    };
    for (const auto& scenario : scenarios)
        if (SelfCheckStepSelected(scenario.name))
            scenario.run();
}
