// Messages and resources: the shared resource module, the table of interface languages and their
// system languages, texts in the process's and in a thread's language, the languages cache under ten
// threads, the lists of messages saved to files, and a prefix without libraries.
#include "PObj/Archive.h"
#include "PObj/FileShare.h"
#include "PObj/FileSystem.h"
#include "PObj/LanguageIds.h"
#include "PObj/Messages.h"
#include "PObj/PortLayer.h"
#include "PObj/PortSystem.h"
#include "PObj/PortThreads.h"
#include "PObj/TempFile.h"
#include "PObj/TextForms.h"
#include "Tests.h"

using PObj::CUnicodeString;

namespace {

const char* const selfCheckSource = "../ResourcesTest";

const PObj::CMessage MSG_RESOURCE_MODULE(L"MSG_RESOURCE_MODULE");
const PObj::CMessage MSG_FIRST_PREFIX(L"MSG_FIRST_PREFIX");
const PObj::CMessage MSG_SECOND_PREFIX(L"MSG_SECOND_PREFIX");
const PObj::CMessage MSG_TEST_LANG(L"MSG_TEST_LANG");

const int threadCount = 10;
const int passCount = 100;

// The texts of the three language-dependent messages for a language code.
void checkTexts(int language)
{
    const CUnicodeString code = PObj::UnicodeStr(language, 10);
    SELF_CHECK(MSG_RESOURCE_MODULE.Text() == L"ResourceModule");
    SELF_CHECK(MSG_FIRST_PREFIX.Text() == CUnicodeString(L"First") + code);
    SELF_CHECK(MSG_SECOND_PREFIX.Text() == CUnicodeString(L"Second") + code);
}

void testMessages()
{
    checkTexts(PObj::GetCurrentLanguageCode());
    SELF_CHECK(MSG_TEST_LANG.UnicodeStr(0) == L"Test0");
    SELF_CHECK(MSG_TEST_LANG.UnicodeStr(1) == L"Test1");
}

void testThreadMessages()
{
    checkTexts(PObj::GetCurrentThreadLanguageCode());
}

DWORD testThreadProc(void*)
{
    try {
        for (int pass = 0; pass < passCount; pass++) {
            PObj::SetCurrentThreadLanguageCode((PObj::GetCurrentThreadLanguageCode() + 1) % 2);
            testThreadMessages();
            PObj::SetMaxLanguagesCacheSize((PObj::GetMaxLanguagesCacheSize() + 1) % 3);
        }
    } catch (PObj::CException* exception) {
        PObj::Warning(exception);
        exception->Delete();
    }
    return 0;
}

void testThreadLanguages(int noted)
{
    PObj::SetCurrentLanguageCode(1);
    testMessages();
    SELF_CHECK(PObj::GetCurrentThreadLanguageCode() == PObj::GetCurrentLanguageCode());
    PObj::SetCurrentThreadLanguageCode(0);
    SELF_CHECK(PObj::GetCurrentThreadLanguageCode() == 0);
    SELF_CHECK(PObj::GetCurrentLanguageCode() == 1);
    testThreadMessages();
    PObj::SetCurrentThreadLanguageCode(-1);
    PObj::SetCurrentLanguageCode(noted);

    SetProgressText(L"Starting resources test threads...");
    SELF_CHECK(PObj::GetMaxLanguagesCacheSize() == 0);
    HANDLE threads[threadCount] = {};
    int started = 0;
    for (int i = 0; i < threadCount; i++) {
        DWORD id = 0;
        threads[started] = CreateThread(nullptr, 0, testThreadProc, nullptr, 0, &id);
        SELF_CHECK_CALL(threads[started] != nullptr);
        if (threads[started] != nullptr)
            started++;
    }
    if (started > 0)
        WaitForMultipleObjects(static_cast<DWORD>(started), threads, TRUE, INFINITE);
    for (int i = 0; i < started; i++)
        CloseHandle(threads[i]);
    PObj::SetMaxLanguagesCacheSize(0);
    SetProgressText(L"...Resources test threads succeeded");
}

// Writes a list of messages to a fresh temporary path and checks that the file holds text.
template <typename Save>
void testSavedList(bool fullPath, Save&& save)
{
    CUnicodeString name = PObj::TempFile::New(L"tmp", L"tmp");
    if (fullPath) {
        PObj::FileSystem::MakeFullPath(name);
        PObj::FileSystem::RemoveIgnoreErrors(name);
    } else {
        PObj::FileSystem::Remove(name);
    }
    save(name);
    CUnicodeString text;
    PObj::CFile::ReadText(name, text, 0);
    SELF_CHECK(!text.IsEmpty());
    PObj::TempFile::Delete(name);
}

}  // namespace

void testResources()
{
    SetProgressText(L"Testing resources");
    SELF_CHECK(GetModuleHandleW(PortLayer::BuildModuleName(L"PObjSelfCheckShared").Ptr()) != nullptr);

    SELF_CHECK(PObj::NumberOfLanguages() == 2);
    if (PObj::NumberOfLanguages() >= 2) {
        SELF_CHECK(PObj::GetLanguageCode(0) == 0);
        SELF_CHECK(PObj::GetLanguageCode(1) == 1);
    }
    SELF_CHECK(PObj::FindLanguageIndex(2) == -1);
    SELF_CHECK(PObj::CanDisplayLanguage(0));

    SELF_CHECK((PObj::GetSystemLanguageIdFromInterfaceCode(0) & 0x3FF) == 9);
    SELF_CHECK((PObj::GetSystemLanguageIdFromInterfaceCode(2) & 0x3FF) == 7);
    SELF_CHECK(PObj::GetInterfaceCodeFromSystemLanguageId(1033) == 0);
    SELF_CHECK(PObj::GetInterfaceCodeFromSystemLanguageId(3079) == 2);
    SELF_CHECK(PObj::GetInterfaceCodeFromSystemLanguageId(1056) == -1);

    testMessages();
    const int noted = PObj::GetCurrentLanguageCode();
    PObj::SetCurrentLanguageCode(0);
    testMessages();
    if (PObj::IsLanguageSupported(1))
        testThreadLanguages(noted);

    testSavedList(false, [](const CUnicodeString& path) { PObj::SaveUndefinedMessages(path); });
    testSavedList(true, [](const CUnicodeString& path) { PObj::SaveAllMessages(path); });

    PObj::AddResourcePrefix(PObj::FileSystem::GetResourcesDir(), L"NotExistingPrefix");
    PObj::RemoveResourcePrefix(L"NotExistingPrefix");
}
