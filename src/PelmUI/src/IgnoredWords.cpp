// The spelling ignored-words storage.
#include "PelmUI/IgnoredWords.h"

#include "PObj/Archive.h"
#include "PObj/Array.h"
#include "PObj/Core.h"
#include "PObj/PointerArray.h"

namespace {

// Keeps the words the speller is to ignore, as one entry per language with a plain list of words,
// and finds both by linear search. AddWord and DeleteWord tell the sinks after a real change,
// while Merge, Reset and loading change the lists silently. An entry is created when a language
// gets its first word and stays when its last word is deleted, so an empty list is a normal state.
// Merge works only between two stores of this class, because it reads the other's entries
// directly.
class CSpellingIgnoredWordsStorage : public ISpellingIgnoredWordsStorage,
                                     public CNotifySourceImpl<INotifySource<ISpellingIgnoredWordsStorageNotification>> {
public:
    bool HasWord(const PObj::CUnicodeString& word, const PObj::CUnicodeString& language) const override
    {
        const CLanguageWordsArray* entry = find(language);
        return entry && indexOf(entry->words, word) >= 0;
    }
    void AddWord(const PObj::CUnicodeString& word, const PObj::CUnicodeString& language) override
    {
        CLanguageWordsArray* entry = find(language);
        // A word already listed returns here, so the list holds no duplicate and the sinks hear
        // nothing.
        if (entry && indexOf(entry->words, word) >= 0)
            return;
        if (!entry) {
            entry = new CLanguageWordsArray;
            entry->language = language;
            entries.Add(entry);
        }
        entry->words.Add(word);
        // Sent after the list has changed, so a sink that calls HasWord gets the new answer.
        notify(word, language);
    }
    void DeleteWord(const PObj::CUnicodeString& word, const PObj::CUnicodeString& language) override
    {
        CLanguageWordsArray* entry = find(language);
        // An unknown language and an unknown word both give -1, and the deletion is then silently
        // skipped.
        const int index = entry ? indexOf(entry->words, word) : -1;
        if (index < 0)
            return;
        entry->words.DeleteAt(index, 1);
        notify(word, language);
    }
    void Reset() override { entries.DeleteAll(); }
    void Merge(const ISpellingIgnoredWordsStorage* other) override
    {
        const CSpellingIgnoredWordsStorage* source = dynamic_cast<const CSpellingIgnoredWordsStorage*>(other);
        if (!source) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        // With "a, b" here and "b, c" in the source for the same language, the result is "a, b,
        // c". Merging a store with itself finds every word present and changes nothing.
        for (int i = 0; i < source->entries.Size(); i++) {
            const CLanguageWordsArray* from = source->entries[i];
            CLanguageWordsArray* entry = find(from->language);
            if (!entry) {
                entry = new CLanguageWordsArray;
                entry->language = from->language;
                from->words.CopyTo(entry->words);
                entries.Add(entry);
                continue;
            }
            for (int k = 0; k < from->words.Size(); k++)
                if (indexOf(entry->words, from->words[k]) < 0)
                    entry->words.Add(from->words[k]);
        }
    }
    // Version 1: the entry count, then per entry the language and its words.
    void Serialize(PObj::CArchive& archive) override
    {
        archive.SerializeVersion(1);
        if (archive.IsStoring()) {
            archive << entries.Size();
            for (int i = 0; i < entries.Size(); i++) {
                archive << entries[i]->language;
                archive << entries[i]->words.Size();
                for (int k = 0; k < entries[i]->words.Size(); k++)
                    archive << entries[i]->words[k];
            }
            return;
        }
        // Loading replaces the content; it does not merge with it.
        Reset();
        int count = 0;
        archive >> count;
        archive.CheckCount(count > 0 ? count : 0, 1);
        for (int i = 0; i < count; i++) {
            PObj::CUnicodeString language;
            archive >> language;
            int words = 0;
            archive >> words;
            // A negative word count is refused as a bad archive before an entry is made for it.
            if (words < 0)
                PObj::GenerateCheck(PObj::ERR_BAD_ARCHIVE, archive.Name());
            archive.CheckCount(words, 1);
            CLanguageWordsArray* entry = new CLanguageWordsArray;
            entry->language = language;
            // The entry joins the array before its words are read, so if a read throws midway the
            // entry is still held by the array and not just by a local pointer.
            entries.Add(entry);
            for (int k = 0; k < words; k++) {
                PObj::CUnicodeString word;
                archive >> word;
                entry->words.Add(word);
            }
        }
    }

private:
    struct CLanguageWordsArray {
        PObj::CUnicodeString language;
        PObj::CArray<PObj::CUnicodeString> words;
    };

    static int indexOf(const PObj::CArray<PObj::CUnicodeString>& words, const PObj::CUnicodeString& word)
    {
        for (int i = 0; i < words.Size(); i++)
            if (words[i] == word)
                return i;
        return -1;
    }
    // The result points at the stored entry, so changes through it change the store. It must not
    // be kept across Reset.
    CLanguageWordsArray* find(const PObj::CUnicodeString& language) const
    {
        for (int i = 0; i < entries.Size(); i++)
            if (entries[i]->language == language)
                return entries[i];
        return nullptr;
    }
    // The sinks get the word and its language but not whether it was added or deleted; HasWord
    // tells them that.
    void notify(const PObj::CUnicodeString& word, const PObj::CUnicodeString& language)
    {
        ForEachSink([&](ISpellingIgnoredWordsStorageNotification* sink) { sink->NotifyWordStatusChanged(word, language); });
    }

    PObj::CPointerArray<CLanguageWordsArray> entries;
};

PObj::CClassRegistrar<CSpellingIgnoredWordsStorage> registrarIgnoredWords(L"PelmUI.SpellingIgnoredWordsStorage");

}  // namespace
