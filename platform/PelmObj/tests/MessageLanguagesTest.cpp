// The interface languages follow the message libraries of the registered prefixes; texts by
// language, thread languages, the languages cache and the saved message lists.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#include <atomic>
#include <vector>

#include "PObj/FileSystem.h"
#include "PObj/Messages.h"
#include "PObjTesting.h"

namespace {

// Checks which languages are offered as message prefixes come and go, which text a thread gets,
// and what the saved lists contain. Prefixes, current language and cache size are shared by the
// whole program, so the fixture records what a test registers and resets the rest afterwards. A
// language is known by its code, while the list is walked by index; Languages translates one into
// the other.
std::vector<int> Languages()
{
    std::vector<int> codes;
    for (int i = 0; i < PObj::NumberOfLanguages(); i++)
        codes.push_back(PObj::GetLanguageCode(i));
    return codes;
}

// The application's component prefixes and the suite's two fixture components, all in the folder
// of the programs and libraries.
const wchar_t* const applicationPrefixes[] = {L"Shell",         L"Engine",      L"PelmUI",   L"MorphoRes",
                                              L"TechResources", L"TrainerText", L"AutoTasks"};
const wchar_t* const fixturePrefixes[] = {L"PObjSelfCheckResMain", L"PObjSelfCheckResAdditional"};

class MessageLanguages : public testing::Test {
protected:
    // Remembers each prefix for TearDown. A test may also remove a prefix itself; TearDown then
    // removes it a second time, so removing one that is not registered has to be harmless.
    void Register(std::initializer_list<const wchar_t*> prefixes)
    {
        for (const wchar_t* prefix : prefixes) {
            PObj::AddResourcePrefix(PObj::FileSystem::GetCurrentModuleDir(), prefix);
            registered.push_back(prefix);
        }
    }
    void TearDown() override
    {
        for (const wchar_t* prefix : registered)
            PObj::RemoveResourcePrefix(prefix);
        // -1 takes away the thread's own language, so the next test's thread follows the program's
        // language, which is set to 0.
        PObj::SetCurrentThreadLanguageCode(-1);
        PObj::SetCurrentLanguageCode(0);
        PObj::SetMaxLanguagesCacheSize(0);
    }
    // Holds the pointers, not copies of the text; the tests pass string literals, which outlive
    // it.
    std::vector<const wchar_t*> registered;
};

TEST_F(MessageLanguages, TheApplicationKeepsItsListAndTheSuiteSeesItsTwoLanguages)
{
    const std::vector<int> builtIn = Languages();
    // The codes have gaps, so index and code differ: index 10 is code 14.
    const std::vector<int> suite = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 15, 16, 17, 20, 22, 23, 24, 26, 27, 62, 63, 64, 65, 69};
    EXPECT_EQ(suite, builtIn);

    // Registered one by one and left in place, so the check sees the seven together.
    for (const wchar_t* prefix : applicationPrefixes)
        Register({prefix});
    EXPECT_EQ(suite, Languages());
    for (const wchar_t* prefix : applicationPrefixes)
        PObj::RemoveResourcePrefix(prefix);

    // A prefix without libraries (a module's own resources not installed) changes nothing.
    Register({L"NotExistingPrefix"});
    EXPECT_EQ(suite, Languages());
    Register({fixturePrefixes[0], fixturePrefixes[1]});
    // As soon as prefixes with libraries are registered, their languages replace the built-in
    // list. Code 2 was in that list but now has no index and cannot be chosen.
    EXPECT_EQ((std::vector<int>{0, 1}), Languages());
    EXPECT_EQ(-1, PObj::FindLanguageIndex(2));
    EXPECT_FALSE(PObj::SetCurrentLanguageCode(2));
    EXPECT_TRUE(PObj::CanDisplayLanguage(0));
    EXPECT_FALSE(PObj::CanDisplayLanguage(2));
    // Removing a prefix that has libraries takes its languages away with it.
    PObj::RemoveResourcePrefix(L"NotExistingPrefix");
    PObj::RemoveResourcePrefix(fixturePrefixes[0]);
    PObj::RemoveResourcePrefix(fixturePrefixes[1]);
    PObj::RemoveResourcePrefix(L"NeverRegistered");
    EXPECT_EQ(suite, Languages());
}

TEST_F(MessageLanguages, EachThreadReadsItsOwnLanguageWhileTheCacheShrinks)
{
    Register({fixturePrefixes[0], fixturePrefixes[1]});
    const PObj::CMessage first(L"MSG_FIRST_PREFIX");
    EXPECT_EQ(L"First0", PObjTesting::W(first.Text()));
    // Asks for a language directly, without changing the current one.
    EXPECT_EQ(L"First1", PObjTesting::W(PObj::GetMessageText(first, 1)));

    ASSERT_TRUE(PObj::SetCurrentLanguageCode(1));
    // A thread without a language of its own reports the program's. Once it has one, that wins for
    // this thread, while the program's stays at 1.
    EXPECT_EQ(1, PObj::GetCurrentThreadLanguageCode());
    ASSERT_TRUE(PObj::SetCurrentThreadLanguageCode(0));
    EXPECT_EQ(1, PObj::GetCurrentLanguageCode());
    EXPECT_EQ(L"First0", PObjTesting::W(first.Text()));
    // A code that is not offered is refused and the thread keeps 0.
    EXPECT_FALSE(PObj::SetCurrentThreadLanguageCode(4));
    EXPECT_EQ(0, PObj::GetCurrentThreadLanguageCode());
    ASSERT_TRUE(PObj::SetCurrentThreadLanguageCode(-1));
    EXPECT_EQ(L"First1", PObjTesting::W(first.Text()));

    // One language at a time in the cache: every switch unloads the other's libraries.
    PObj::SetMaxLanguagesCacheSize(1);
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; t++)
        threads.emplace_back([&wrong, &first, t] {
            for (int pass = 0; pass < 50; pass++) {
                // Neighbouring threads want different languages and swap on each pass: at pass 0
                // threads 0 and 2 read language 0 while 1 and 3 read language 1. With room for one
                // language in the cache, texts are thus asked for while another thread needs the
                // other language.
                const int language = (t + pass) % 2;
                PObj::SetCurrentThreadLanguageCode(language);
                const std::wstring expected = L"Second" + std::to_wstring(language);
                // "first" is one object shared by the threads, the other message is built anew on
                // each pass; both must follow the calling thread's language.
                if (PObjTesting::W(PObj::CMessage(L"MSG_SECOND_PREFIX").Text()) != expected ||
                    PObjTesting::W(first.Text()) != L"First" + std::to_wstring(language))
                    wrong++;
            }
        });
    // The threads refer to locals of this test, so they must be joined before it goes on.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, wrong.load());
}

TEST_F(MessageLanguages, SavedListsAreMessageTables)
{
    Register({fixturePrefixes[0], fixturePrefixes[1]});
    std::string pattern = (std::filesystem::temp_directory_path() / "message-lists-XXXXXX").string();
    // mkdtemp writes the real folder name over the X's, so the paths below may be built only after
    // it.
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    const std::string all = pattern + "/all.msg", undefined = pattern + "/undefined.msg";
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    // Asking for the text of an unknown name is what gets it listed as undefined, with empty text,
    // so this must come before the lists are saved.
    PObj::CMessage(L"MSG_NOWHERE_AT_ALL").Text();
    ASSERT_TRUE(PObj::SetCurrentLanguageCode(1));
    PObj::SaveAllMessages(PObj::CUnicodeString(all.c_str()));
    PObj::SaveUndefinedMessages(PObj::CUnicodeString(undefined.c_str()));
    const std::string allText = read(all), undefinedText = read(undefined);
    EXPECT_NE(std::string::npos, allText.find("MSG_FIRST_PREFIX \"First1\"\n")) << allText;
    EXPECT_NE(std::string::npos, allText.find("MSG_TEST_LANG \"Test1\"\n")) << allText;
    // The core's own messages have no text in these libraries: listed with their English text.
    EXPECT_NE(std::string::npos, undefinedText.find("ERR_BAD_ARCHIVE \"%0 is corrupted.\"\n")) << undefinedText;
    EXPECT_NE(std::string::npos, undefinedText.find("MSG_NOWHERE_AT_ALL \"\"\n")) << undefinedText;
    EXPECT_EQ(std::string::npos, undefinedText.find("MSG_FIRST_PREFIX")) << undefinedText;
    // A folder that does not exist: the file exception.
    bool raised = false;
    try {
        PObj::SaveAllMessages(PObj::CUnicodeString((pattern + "/none/all.msg").c_str()));
    } catch (PObj::CFileException* e) {
        raised = true;
        e->Delete();
    }
    EXPECT_TRUE(raised);
    std::filesystem::remove_all(pattern);
}

}  // namespace
