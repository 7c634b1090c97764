// The spelling ignored-words storage: words per language, its listeners, merging and its archive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PObj/Ptr.h"
#include "PObjTesting.h"
#include "PelmUI/IgnoredWords.h"
#include "PelmUITesting.h"

namespace {

using PelmUITesting::Bytes;

// Logs each notification as "name:word/language". Several sinks write to one vector, which is what
// makes the order between listeners visible. The vector is held by reference and must outlive the
// sinks.
class RecordingSink : public ISpellingIgnoredWordsStorageNotification {
public:
    explicit RecordingSink(std::vector<std::wstring>& log, const wchar_t* name) : log(log), name(name) {}
    void NotifyWordStatusChanged(const PObj::CUnicodeString& word, const PObj::CUnicodeString& language) override
    {
        log.push_back(name + L":" + PObjTesting::W(word) + L"/" + PObjTesting::W(language));
    }

private:
    std::vector<std::wstring>& log;
    std::wstring name;
};

PObj::CPtr<ISpellingIgnoredWordsStorage> newStorage()
{
    return PObj::CreateObject<ISpellingIgnoredWordsStorage>(L"PelmUI.SpellingIgnoredWordsStorage");
}

// Gives one line per language, in stored order, as "language:word,word"; a language without words
// gives "language:". It works on the stored bytes because HasWord can only confirm words already
// known to the caller.
std::vector<std::wstring> wordsOf(ISpellingIgnoredWordsStorage* storage)
{
    // Through the archive, which lists every language and word in order.
    Bytes bytes = PelmUITesting::StoreObject(storage);
    PObj::CPtr<ISpellingIgnoredWordsStorage> copy = newStorage();
    PelmUITesting::LoadObject(copy, bytes);
    // Makes each use of this helper a round-trip check as well: what was stored must load into an
    // equal object.
    EXPECT_TRUE(PObj::IsEqualBySerialization(storage, copy));
    std::vector<std::wstring> out;
    // Decode: version, count, then per entry the language and the words.
    size_t at = 1;
    // Reads four bytes, low byte first, and moves on. The highest byte is widened to unsigned
    // before the shift, since as an int a value of 0x80 or more would be shifted into the sign
    // bit.
    auto u32 = [&]() {
        uint32_t v = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
        at += 4;
        return v;
    };
    // The length is a single byte that counts two-byte characters, not bytes: a length of 2 moves
    // the position by 1 + 4 = 5.
    auto text = [&]() {
        int length = bytes[at++];
        std::wstring s;
        for (int i = 0; i < length; i++, at += 2)
            s += static_cast<wchar_t>(bytes[at] | bytes[at + 1] << 8);
        return s;
    };
    uint32_t entries = u32();
    for (uint32_t e = 0; e < entries; e++) {
        std::wstring language = text();
        uint32_t count = u32();
        std::wstring line = language + L":";
        for (uint32_t k = 0; k < count; k++)
            line += (k ? L"," : L"") + text();
        out.push_back(line);
    }
    return out;
}

TEST(IgnoredWordsTest, AddingAndDeletingTellTheListenersInPriorityOrder)
{
    PObj::CPtr<ISpellingIgnoredWordsStorage> storage = newStorage();
    std::vector<std::wstring> log;
    RecordingSink low(log, L"5"), high(log, L"10");
    // Listeners are managed through a separate interface of the same object, hence the cast from
    // the storage.
    auto* source = PObj::CheckCast<INotifySource<ISpellingIgnoredWordsStorageNotification>>(storage.Ptr());
    // The lower priority subscribes first but is told last, which shows that the number decides
    // and not the order of subscription.
    source->Advise(&low, 5);
    source->Advise(&high, 10);

    storage->AddWord(L"word", L"English");
    storage->AddWord(L"word", L"English");  // present: no one told
    storage->AddWord(L"word", L"German");
    EXPECT_EQ((std::vector<std::wstring>{L"10:word/English", L"5:word/English", L"10:word/German", L"5:word/German"}),
              log);
    EXPECT_TRUE(storage->HasWord(L"word", L"English"));
    // Word and language are both compared with regard to case, so "Word" and "english" are not
    // found.
    EXPECT_FALSE(storage->HasWord(L"Word", L"English"));
    EXPECT_FALSE(storage->HasWord(L"word", L"english"));

    log.clear();
    // A missing word in a known language, then a known word in an unknown language: neither is an
    // error and neither reaches the listeners.
    storage->DeleteWord(L"missing", L"English");
    storage->DeleteWord(L"word", L"French");
    EXPECT_TRUE(log.empty());
    storage->DeleteWord(L"word", L"English");
    EXPECT_EQ((std::vector<std::wstring>{L"10:word/English", L"5:word/English"}), log);
    EXPECT_FALSE(storage->HasWord(L"word", L"English"));
    // The emptied language stays and is archived.
    EXPECT_EQ((std::vector<std::wstring>{L"English:", L"German:word"}), wordsOf(storage));
    // The sinks are local objects that go away before the storage, which was declared first, so
    // they must be withdrawn while they still exist.
    source->Unadvise(&low);
    source->Unadvise(&high);
}

TEST(IgnoredWordsTest, MergeAppendsMissingWordsAndLanguages)
{
    PObj::CPtr<ISpellingIgnoredWordsStorage> target = newStorage();
    PObj::CPtr<ISpellingIgnoredWordsStorage> other = newStorage();
    target->AddWord(L"b", L"English");
    other->AddWord(L"a", L"English");
    other->AddWord(L"b", L"English");
    other->AddWord(L"B", L"English");
    other->AddWord(L"x", L"Russian");
    // The target's own "b" keeps its place; "a" and "B" are appended in the other storage's order.
    // The second "b" is skipped as a duplicate, whereas "B" counts as a word of its own. Russian
    // is unknown to the target and is added with its word.
    target->Merge(other);
    EXPECT_EQ((std::vector<std::wstring>{L"English:b,a,B", L"Russian:x"}), wordsOf(target));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { target->Merge(nullptr); }));
    // Reset drops the languages too, unlike DeleteWord, which leaves an emptied language in the
    // archive.
    target->Reset();
    EXPECT_TRUE(wordsOf(target).empty());
}

TEST(IgnoredWordsTest, ArchiveBytesAndDamagedArchives)
{
    PObj::CPtr<ISpellingIgnoredWordsStorage> storage = newStorage();
    storage->AddWord(L"ab", L"En");
    const Bytes expected = {0x01, 0x01, 0, 0, 0, 0x02, 'E', 0, 'n', 0, 0x01, 0, 0, 0, 0x02, 'a', 0, 'b', 0};
    EXPECT_EQ(expected, PelmUITesting::StoreObject(storage));

    PObj::CPtr<ISpellingIgnoredWordsStorage> loaded = newStorage();
    // Present before loading to show that an archive replaces the contents and is not merged into
    // them.
    loaded->AddWord(L"old", L"De");
    PelmUITesting::LoadObject(loaded, expected);
    EXPECT_TRUE(loaded->HasWord(L"ab", L"En"));
    EXPECT_FALSE(loaded->HasWord(L"old", L"De"));
    // Version 0 has the same layout; an empty count gives an empty storage.
    Bytes v0 = expected;
    v0[0] = 0x00;
    PelmUITesting::LoadObject(loaded, v0);
    EXPECT_TRUE(loaded->HasWord(L"ab", L"En"));
    // The storage still holds a word from the load before, so its being empty afterwards is the
    // work of this load.
    PelmUITesting::LoadObject(loaded, Bytes{0x01, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_TRUE(wordsOf(loaded).empty());

    Bytes newer = expected;
    newer[0] = 0x02;
    EXPECT_EQ(L"ERR_BAD_ARCHIVE_VERSION", PelmUITesting::LoadError(loaded, newer));
    // A negative word count: the entries before it stay.
    Bytes negative = {0x01, 0x02, 0, 0, 0, 0x01, 'E', 0, 0x00, 0, 0, 0, 0x01, 'F', 0, 0xFF, 0xFF, 0xFF, 0xFF};
    // Loading is not all or nothing. The old contents are gone and the first language is already
    // in when the second one fails, so after this error the storage holds neither the old state
    // nor the complete new one.
    EXPECT_EQ(L"ERR_BAD_ARCHIVE", PelmUITesting::LoadError(loaded, negative));
    EXPECT_EQ((std::vector<std::wstring>{L"E:"}), wordsOf(loaded));
    // A count far beyond the bytes is refused before anything is made for it.
    EXPECT_EQ(L"ERR_BAD_ARCHIVE", PelmUITesting::LoadError(loaded, Bytes{0x01, 0x00, 0x00, 0x00, 0x10}));
}

}  // namespace
